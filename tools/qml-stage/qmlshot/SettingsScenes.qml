import QtQuick 2.9
import com.pelvane.VXInterface 1.0

// The settings window on each of its pages, filled as a printer would fill
// it: an MFP on the network with Wi-Fi, security and toner mixing. The
// "-none" pages are those of a panel without a printer, whose reads fail;
// "settings-advanced-reset" waits for a restarting printer's values after a
// factory reset, and "settings-advanced-back" shows the values read again
// once the printer was switched off and on; "settings-net-offline" shows the
// network page of a printer that went offline; "settings-toast-*" show the
// window's notices: a write the printer took, toner mixing refused while it
// prints or is offline, and the test page sent.
QtObject {
    id: scenes
    property var view: null
    property var host: null
    property var dialog: null
    property var extra: null

    readonly property var names: sceneNames.settings
    readonly property QtObject sceneNames: SceneNames { }

    readonly property var common: ({
        "sleeptime": 5, "name": "", "place": 1, "firmware_version": "V3.0.12.0417",
        "model_name": "Norvel MFP-2310DW", "serial_no": "NV2310A0042"
    })
    readonly property var advanced: ({
        "low_humidity_mode": 0, "leading_edge": 1, "side_to_side": -2, "image_density": 0, "toner_stir_support": 1
    })
    readonly property var wifi: ({
        "enable": true, "ssid": "Office-5G", "password": "", "encryption": 3, "wepkeyid": 0, "isEnabled": true,
        "aplist": ["Office-5G", "Office-Guest", "Lab"], "aplist_encryption": [3, 0, 129]
    })
    readonly property var wired: ({
        "mode": 4, "dnsMode": true, "address": "192.168.1.20", "subnetMask": "255.255.255.0",
        "gatewayAddress": "192.168.1.1", "dns": "192.168.1.1"
    })
    readonly property var wireless: ({
        "mode": 3, "dnsMode": false, "address": "192.168.2.31", "subnetMask": "255.255.255.0",
        "gatewayAddress": "192.168.2.1", "dns": "192.168.2.1"
    })

    function has(scene) {
        return names.indexOf(scene) >= 0;
    }

    function child(list, objectName) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i].objectName === objectName)
                return list[i];
        }
        return null;
    }

    function answer(cmd, record) {
        vxInterface.deliverResult(cmd, 0, JSON.stringify(record));
    }

    // The settings window's content (pages, actions) once a scene opened it.
    function settings() {
        return child(dialog.contentItem.children, "settings");
    }

    // Opens the settings window on the scene's page and returns the window to photograph.
    function show(scene) {
        var uidata = child(view.data, "uidata");
        uidata.currentDevice = {
            "name": "office", "url": "socket://192.168.1.20", "model": "Norvel MFP-2310DW", "mfp": true,
            "support_net": true, "support_wifi": true, "support_safe": true, "support_duplex": true,
            "is_dark": true, "is_default": true
        };
        uidata.scanpath = "/home/user/Pictures/Scans";
        var offline = {
            "status": 241, "simple_status": VXInterface.Status_Offline, "toner": 0, "enableScan": false,
            "enableCopy": false, "enableSetting": false, "nextpage": false, "error_str": "", "error_detail": "",
            "error_url": "", "simple_status_str": qsTranslate("StatusPaser", "ResStr_Offline")
        };
        if (scene.indexOf("-none") > 0) {
            // As the panel starts when the search finds no printer.
            uidata.currentDevice = { "name": "", "url": "usb://UsbDevice?address=1", "mfp": true, "is_dark": true };
            uidata.deviceStatus = offline;
        }
        vxInterface.setScanDataHandle(uidata);
        dialog = view.openDialog("SettingsDialog.qml", host, {}, null);
        var settings = scenes.settings();
        switch (scene) {
        case "settings-common":
            settings.button2.clicked();
            answer(VXInterface.CMD_GetCommonSettings, common);
            break;
        case "settings-net":
            settings.button3.clicked();
            answer(VXInterface.CMD_GetNet, { "mode": 7, "ipv4": wired, "wifi_ipv4": wireless, "wifi": wifi });
            break;
        case "settings-net-end":
            // the end of the page, with a static mask the rule refuses (a
            // field the user cannot edit shows no error)
            settings.button3.clicked();
            var refused = JSON.parse(JSON.stringify(wireless));
            refused.mode = 4;
            refused.subnetMask = "255.255.255.255";
            answer(VXInterface.CMD_GetNet, { "mode": 7, "ipv4": wired, "wifi_ipv4": refused, "wifi": wifi });
            var scroller = settings.scroller;
            scroller.contentY = Qt.binding(function () { return Math.max(0, scroller.contentHeight - scroller.height); });
            break;
        case "settings-net-wrong":
            // a static wired address typed with a part above 255
            settings.button3.clicked();
            answer(VXInterface.CMD_GetNet, { "mode": 7, "ipv4": wired, "wifi_ipv4": wireless, "wifi": wifi });
            settings.page.sections.itemAt(0).address.text = "192.168.1.256";
            break;
        case "settings-net-zero":
            // a static wired address and mask typed as 0.0.0.0, which would
            // cut the printer off the network
            settings.button3.clicked();
            answer(VXInterface.CMD_GetNet, { "mode": 7, "ipv4": wired, "wifi_ipv4": wireless, "wifi": wifi });
            settings.page.sections.itemAt(0).address.text = "0.0.0.0";
            settings.page.sections.itemAt(0).mask.text = "0.0.0.0";
            break;
        case "settings-net-offline":
            // the printer went offline while its network page was open
            settings.button3.clicked();
            answer(VXInterface.CMD_GetNet, { "mode": 7, "ipv4": wired, "wifi_ipv4": wireless, "wifi": wifi });
            uidata.deviceStatus = offline;
            break;
        case "settings-net-kept":
            // the network the printer keeps is out of reach, and its WPA
            // password was typed 64 characters long, not all hexadecimal
            settings.button3.clicked();
            var kept = JSON.parse(JSON.stringify(wifi));
            kept.ssid = "Attic";
            kept.password = "attic-secret";
            answer(VXInterface.CMD_GetNet, { "mode": 7, "ipv4": wired, "wifi_ipv4": wireless, "wifi": kept });
            settings.page.passwordField.text = new Array(65).join("p");
            break;
        case "settings-safe":
            settings.button4.clicked();
            answer(VXInterface.CMD_GetJobAutoCancel, { "enable": 1 });
            break;
        case "settings-advanced":
            settings.button5.clicked();
            answer(VXInterface.CMD_GetAdvancedSettings, { "low_humidity_mode": 0, "leading_edge": 1, "side_to_side": -2,
                                                          "image_density": 0, "toner_stir_support": 1 });
            break;
        case "settings-common-none":
            settings.button2.clicked();
            vxInterface.deliverResult(VXInterface.CMD_GetCommonSettings, -1, "");
            break;
        case "settings-advanced-none":
            settings.button5.clicked();
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings, -1, "");
            break;
        case "settings-advanced-reset":
            // reset while the printer restarts: the values shown are no
            // longer the printer's
            settings.button5.clicked();
            answer(VXInterface.CMD_GetAdvancedSettings, { "low_humidity_mode": 0, "leading_edge": 2, "side_to_side": -6,
                                                          "image_density": 2, "toner_stir_support": 1 });
            uidata.deviceStatus = offline;
            vxInterface.deliverResult(VXInterface.CMD_FactoryReset, 0, "");
            extra = vxInterface.findWindow("messageBox");
            extra.hide();
            extra.destroy();
            extra = null;
            break;
        case "settings-advanced-back":
            // off and on again, the margins changed at the printer meanwhile
            settings.button5.clicked();
            answer(VXInterface.CMD_GetAdvancedSettings, advanced);
            vxInterface.deliverStatus(0, JSON.stringify(offline));
            var ready = JSON.parse(JSON.stringify(offline));
            ready.status = VXInterface.Ready;
            ready.simple_status = VXInterface.Status_Ready;
            ready.toner = 80;
            ready.enableScan = ready.enableCopy = ready.enableSetting = true;
            ready.simple_status_str = qsTranslate("StatusPaser", "ResStr_Ready");
            vxInterface.deliverStatus(0, JSON.stringify(ready));
            answer(VXInterface.CMD_GetAdvancedSettings, { "low_humidity_mode": 0, "leading_edge": -1, "side_to_side": 4,
                                                          "image_density": 2, "toner_stir_support": 1 });
            break;
        case "settings-toast-saved":
            settings.button5.clicked();
            answer(VXInterface.CMD_GetAdvancedSettings, advanced);
            vxInterface.deliverResult(VXInterface.CMD_SetAdvancedSettings, 0, "");
            break;
        case "settings-toast-unclog":
        case "settings-toast-offline":
            settings.button5.clicked();
            answer(VXInterface.CMD_GetAdvancedSettings, advanced);
            uidata.deviceStatus = scene === "settings-toast-offline" ? offline : {
                "status": VXInterface.Printing, "simple_status": VXInterface.Status_Printing, "toner": 80,
                "enableScan": false, "enableCopy": false, "enableSetting": true, "nextpage": false, "error_str": "",
                "error_detail": "", "error_url": "", "simple_status_str": qsTranslate("StatusPaser", "ResStr_Printing")
            };
            settings.page.save(5);
            break;
        case "settings-toast-test-page":
            settings.button2.clicked();
            answer(VXInterface.CMD_GetCommonSettings, common);
            settings.page.save(3);
            break;
        case "settings-about":
        case "settings-about-text":
            settings.button6.clicked();
            break;
        case "settings-wifi":
            settings.state = "state_wifi";
            answer(VXInterface.CMD_GetWifi, { "enable": true, "ssid": "Lab", "password": "", "encryption": 1, "wepkeyid": 2,
                                              "aplist": wifi.aplist, "aplist_encryption": wifi.aplist_encryption });
            break;
        case "settings-ipv4":
            settings.state = "state_ipv4";
            answer(VXInterface.CMD_GetIpv4, wired);
            break;
        case "settings-softap":
            settings.state = "state_softap";
            answer(VXInterface.CMD_GetSoftap, { "enable": true, "ssid": "Norvel-Direct", "password": "12345678" });
            break;
        case "settings-password":
            settings.state = "state_password";
            break;
        case "settings-savetime":
            settings.state = "state_savetime";
            answer(VXInterface.CMD_GetSavetime, { "sleeptime": 12 });
            break;
        }
        if (scene === "settings-fuser-ask" || scene === "settings-fuser-done") {
            // the reset fuser link: its question, then the printer's answer
            settings.button5.clicked();
            answer(VXInterface.CMD_GetAdvancedSettings, { "low_humidity_mode": 0, "leading_edge": 1, "side_to_side": -2,
                                                          "image_density": 0, "toner_stir_support": 1 });
            settings.page.save(3);
            extra = vxInterface.findWindow("confirmMessageBox");
            if (scene === "settings-fuser-done") {
                extra.accepted();
                extra.destroy();
                vxInterface.deliverResult(VXInterface.CMD_ResetFusingsc, 0, "");
                extra = vxInterface.findWindow("messageBox");
            }
            return extra;
        }
        if (scene === "settings-about-text") {
            settings.page.save(0);
            extra = child(settings.data, "about0");
            return extra;
        }
        return dialog;
    }
}
