import QtQuick 2.9

// Placeholder: this screen is built later; it keeps the file set whole.
// The bridge writes these three properties by name.
QtObject {
    property var model_deviceList
    property var currentDevice: ({
        "name": "", "url": "usb://UsbDevice?address=1", "mfp": true, "support_duplex": true,
        "support_net": true, "support_wifi": true, "is_dark": true, "support_safe": false,
        "is_default": false
    })
    property var deviceStatus: ({
        "status": 0, "simple_status_str": qsTr("ResStr_getting_info"), "toner": 60,
        "enableScan": true, "enableCopy": true, "enableSetting": true, "nextpage": false,
        "status_str": "", "error_str": "", "error_detail": "", "error_url": ""
    })
    property string scanpath: ""
}
