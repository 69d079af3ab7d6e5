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

    // The scan folder across runs, as {"scanpath": folder}. It is written
    // whenever the folder changes, so a panel that ends without closing its
    // window still starts in the folder chosen last.
    property Settings storageSettings: Settings {
        property string settings: ""
    }

    function store() {
        storageSettings.settings = JSON.stringify({ "scanpath": scanpath });
    }

    Component.onCompleted: {
        var folder = "";
        if (storageSettings.settings !== "") {
            try {
                var stored = JSON.parse(storageSettings.settings);
                if (stored && typeof stored.scanpath === "string")
                    folder = stored.scanpath;
            } catch (e) {
                console.log("stored scan folder unreadable:", e);
            }
            scanpath = vxInterface.validscanpath(folder);
        } else {
            scanpath = vxInterface.defaultscanpath();
        }
        // Only now: the loaded folder itself needs no writing back.
        root.scanpathChanged.connect(root.store);
    }
    Component.onDestruction: store()
}
