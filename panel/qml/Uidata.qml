import QtQuick 2.9
import Qt.labs.settings 1.0

// The screens' shared state. The bridge writes the printer list, the
// current printer and its status into it by name; every screen reads them
// here. It also keeps the scan folder from one run of the panel to the next.
QtObject {
    id: root
    // {deviceList: [device], first_device: index or -1}, after a search.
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
    // Stored under the application's organisation and name as the JSON
    // text {"scanpath": folder}.
    property Settings storageSettings: Settings {
        property string settings: ""
    }

    Component.onCompleted: {
        if (storageSettings.settings === "") {
            scanpath = vxInterface.defaultscanpath();
            return;
        }
        try {
            var stored = JSON.parse(storageSettings.settings);
            if (stored && typeof stored.scanpath === "string" && stored.scanpath !== "")
                scanpath = stored.scanpath;
        } catch (e) {
            console.log("stored settings unreadable:", storageSettings.settings);
        }
        scanpath = vxInterface.validscanpath(scanpath);
    }

    Component.onDestruction: storageSettings.settings = JSON.stringify({ "scanpath": scanpath })
}
