import QtQuick 2.9
import QtQuick.Window 2.2
import com.pelvane.VXInterface 1.0
import "qrc:/"
import "qrc:/component"

// The main window's stand-in for screenshots and the fit test: the main
// view (with the dialog factory and shared popups) and room for the
// galleries. show() sets up one named scene and returns the window that
// shows it; the main view, copy and scan scenes show a sample printer in a
// sample state (main-status-<code>: in the state a printer code gives). A
// host shows one scene: the next scene gets a new host.
// The texts a scene passes to a dialog are those the panel passes, looked
// up in the context of the screen that passes them.
Window {
    id: host
    width: 800
    height: 480
    visible: true
    color: "#F1F3F5"
    title: "qmlshot"

    property var dialog: null

    function popup(name) {
        for (var i = 0; i < view.data.length; ++i) {
            if (view.data[i].objectName === name)
                return view.data[i];
        }
        return null;
    }

    readonly property var sampleMfp: ({
        "name": "Norvel-M3-Office", "url": "usb://Norvel/M3?serial=A1", "model": "Norvel M3",
        "mfp": true, "is_dark": true, "is_default": true, "support_wifi": true, "support_net": true,
        "support_duplex": false, "support_safe": false
    })
    readonly property var sampleNetworkMfp: ({
        "name": "Norvel-M7-Hall", "url": "socket://192.168.1.20:9100", "model": "Norvel M7",
        "mfp": true, "is_dark": false, "is_default": false, "support_wifi": true, "support_net": true,
        "support_duplex": false, "support_safe": false
    })
    readonly property var samplePrinter: ({
        "name": "Norvel-G2-Desk", "url": "usb://Norvel/G2?serial=B2", "model": "Norvel G2",
        "mfp": false, "is_dark": false, "is_default": false, "support_wifi": false, "support_net": true,
        "support_duplex": true, "support_safe": false
    })

    // Puts the main view on `device` in `simple` state as the bridge would:
    // the printer chosen, its settings read and its status reported.
    function printer(device, simple, extra) {
        var shared = vxInterface.getScanDataHandle();
        view.noPrinter = false;
        shared.model_deviceList = { "first_device": 0, "deviceList": [device] };
        view.printerCombo.model = [device.name];
        view.printerCombo.currentIndex = 0;
        var status = {
            "status": 0, "simple_status": simple, "toner": 80, "enableScan": true, "enableCopy": true,
            "enableSetting": true, "nextpage": false, "error_str": "", "error_detail": "", "error_url": "",
            "simple_status_str": qsTranslate("StatusPaser", "ResStr_Ready")
        };
        for (var key in extra)
            status[key] = extra[key];
        shared.deviceStatus = status;
        shared.currentDevice = device;
        vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify({
            "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 2,
            "toner_stir_support": 1
        }));
        if (simple === VXInterface.Status_Offline)
            vxInterface.deliverResult(VXInterface.CMD_AutoChangIp, 0, JSON.stringify({ "ischangeIPSuccess": false }));
    }

    // The main view on the sample MFP as the bridge shows it when the
    // printer reports `code` (scene main-status-<code>; the fit test goes
    // through every code this way).
    function showCode(code) {
        var status = vxInterface.statusOf(code);
        printer(sampleMfp, status.simple_status, status);
    }

    function copyScreen() {
        printer(sampleMfp, VXInterface.Status_Ready, {});
        view.showScreen("copy");
        return view.loader.item;
    }

    function withMode(mode) {
        return function (d) { d.mode = mode; };
    }

    function findItem(item, name) {
        if (item.objectName === name)
            return item;
        var children = item.data || [];
        for (var i = 0; i < children.length; ++i) {
            var found = findItem(children[i], name);
            if (found)
                return found;
        }
        return null;
    }

    // An action of the advanced settings page, as the page's link starts it
    // (past the password gate): the dialog it opens.
    function advancedAction(action, dialogName) {
        settingsScenes.show("settings-advanced");
        settingsScenes.settings().writeAction(action)();
        return vxInterface.findWindow(dialogName);
    }

    // Opens the scene and returns the window that shows it.
    function show(scene) {
        if (settingsScenes.has(scene))
            return settingsScenes.show(scene);
        if (scanScenes.has(scene))
            return scanScenes.show(scene);
        if (scene === "toner-hint") {
            printer(sampleMfp, VXInterface.Status_Ready, {});
            findItem(view, "tonerHint").show();
            return host;
        }
        if (scene === "controls" || scene === "pictures" || scene === "testpage") {
            gallery.source = { "controls": "Gallery.qml", "pictures": "Pictures.qml", "testpage": "TestPage.qml" }[scene];
            return host;
        }
        if (/^main-status-\d+$/.test(scene)) {
            showCode(parseInt(scene.substring(12), 10));
            return host;
        }
        switch (scene) {
        case "main":
            printer(sampleMfp, VXInterface.Status_Ready, {});
            return host;
        case "main-error":
            printer(sampleMfp, VXInterface.Status_Error, {
                "toner": 15, "enableScan": false, "enableCopy": false,
                "simple_status_str": qsTranslate("StatusPaser", "ResStr_Error"),
                "error_str": qsTranslate("StatusPaser", "ResStr_Paper_Jam_Nofeed")
            });
            return host;
        case "main-offline":
            printer(sampleNetworkMfp, VXInterface.Status_Offline, {
                "simple_status_str": qsTranslate("StatusPaser", "ResStr_Offline")
            });
            return host;
        case "main-printer":
            printer(samplePrinter, VXInterface.Status_Printing, {
                "toner": 45, "simple_status_str": qsTranslate("StatusPaser", "ResStr_Printing")
            });
            return host;
        case "more-menu":
            printer(sampleMfp, VXInterface.Status_Ready, {});
            view.moreMenu.open();
            return host;
        case "main-density-list":
            printer(sampleMfp, VXInterface.Status_Ready, {});
            findItem(view, "densityCombo").popup.open();
            return host;
        case "main-none":
            // As the panel starts when the search finds no printer.
            vxInterface.getScanDataHandle().currentDevice = {
                "name": "", "url": "usb://UsbDevice?address=1", "mfp": true, "is_dark": true
            };
            view.printerCombo.model = [];
            view.noPrinter = true;
            view.combo_density_opacity = false;
            return host;
        case "copy":
            copyScreen();
            return host;
        case "copy-lower":
            copyScreen().settingsView.contentY = 194;
            return host;
        case "copy-paper-list":
        case "copy-media-list":
            // The list opens under its box, which the scrolled card shows whole.
            copyScreen().settingsView.contentY = 194;
            findItem(view.loader.item, scene === "copy-paper-list" ? "paperCombo" : "mediaCombo").popup.open();
            return host;
        case "toast-copy":
            // the copy went out: the copy screen's notice over the main view
            copyScreen().startCopy();
            vxInterface.deliverResult(VXInterface.CMD_COPY, 0, "");
            return host;
        case "toast-cartridge":
            // the cartridge guide's last step, and the printer reads full
            printer(sampleMfp, VXInterface.Status_Ready, { "toner": 100 });
            vxInterface.deliverResult(VXInterface.CMD_IsRetry, 0, "");
            return host;
        case "copy-duplex":
            copyScreen().state = "duplex1";
            view.loader.item.sheetsTitle = qsTranslate("Copy", "name_a80");
            view.loader.item.sheetsText = qsTranslate("Copy", "ResStr_duplex_copy_Msg_2");
            return host;
        }
        var parts = scene.split("-");
        var mode = parseInt(parts[parts.length - 1]);
        switch (parts[0]) {
        case "messagebox":
            dialog = view.openMessageBox(host, qsTranslate("Settings", "ResStr_Msg_IP_changed"), withMode(mode));
            return dialog;
        case "messageboxnoclose":
            dialog = view.openMessageBoxNoClose(host, qsTranslate("MainView", "ResStr_This_operation_will_reset_the_toner"),
                                                withMode(mode));
            return dialog;
        case "confirm":
            if (scene === "confirm-factory-reset")
                return advancedAction(4, "messageBox");
            return advancedAction({ "drum": 1, "toner": 2, "fuser": 3 }[parts[1]], "confirmMessageBox");
        case "toner":
            if (scene === "toner-retry") {
                // The guide's last step asked the printer, which still reads 80 %.
                printer(sampleMfp, VXInterface.Status_Ready, {});
                vxInterface.deliverResult(VXInterface.CMD_IsRetry, 0, "");
                return vxInterface.findWindow("messageBox");
            }
            view.is_zh = scene === "toner-zh";
            dialog = view.openTonerMessageBox(host, qsTranslate("MainView", "ResStr_Replace_Cartridge_Notice_One"), null);
            return dialog;
        case "checkip":
            dialog = view.openCheckIPWindow(host, "192.168.1.20", null);
            if (scene === "checkip-typed")
                dialog.text = "192.168.1.35";
            if (scene === "checkip-wrong")
                dialog.text = "192.168.1.256";
            return dialog;
        case "checkipwarning":
            dialog = view.openCheckIPWindowWarning(host, "", null);
            return dialog;
        case "guide":
            dialog = view.openTonerResetBox(host, "", withMode(mode - 1));
            return dialog;
        case "login":
            dialog = view.openDialog("LoginDialog.qml", host, {}, null);
            return dialog;
        case "busy":
            popup("refresh_dialog").open();
            return host;
        case "toast":
            popup("toast_dialog").open();
            return host;
        }
        return null;
    }

    MainView {
        id: view
        anchors.fill: parent
        window: host
    }

    SettingsScenes {
        id: settingsScenes
        view: view
        host: host
    }

    ScanScenes {
        id: scanScenes
        view: view
        host: host
    }

    Loader {
        id: gallery
        anchors.fill: parent
    }
}
