import QtQuick 2.9
import QtQuick.Window 2.2
import "qrc:/"
import "qrc:/component"

// The main window's stand-in for screenshots: the main view (with the
// dialog factory and shared popups) and room for the galleries. show()
// sets up one named scene and returns the window to photograph.
Window {
    id: host
    width: 800
    height: 480
    visible: true
    color: "#F1F3F5"
    title: "qmlshot"

    readonly property var scenes: [
        "messagebox-0", "messagebox-1", "messagebox-2",
        "messageboxnoclose-0", "messageboxnoclose-1", "messageboxnoclose-5", "messageboxnoclose-6",
        "confirm-0", "confirm-1",
        "checkip", "checkip-typed", "checkipwarning",
        "toner-abroad", "toner-zh",
        "guide-1", "guide-2", "guide-3", "guide-4",
        "login", "busy", "toast", "toner-hint", "controls", "pictures", "testpage"
    ]
    property var dialog: null

    function popup(name) {
        for (var i = 0; i < view.data.length; ++i) {
            if (view.data[i].objectName === name)
                return view.data[i];
        }
        return null;
    }

    function withMode(mode) {
        return function (d) { d.mode = mode; };
    }

    // Opens the scene and returns the window that shows it.
    function show(scene) {
        if (scene === "toner-hint") {
            hint.show();
            return host;
        }
        if (scene === "controls" || scene === "pictures" || scene === "testpage") {
            gallery.source = { "controls": "Gallery.qml", "pictures": "Pictures.qml", "testpage": "TestPage.qml" }[scene];
            return host;
        }
        var parts = scene.split("-");
        var mode = parseInt(parts[parts.length - 1]);
        switch (parts[0]) {
        case "messagebox":
            dialog = view.openMessageBox(host, qsTr("ResStr_Msg_IP_changed"), withMode(mode));
            return dialog;
        case "messageboxnoclose":
            dialog = view.openMessageBoxNoClose(host, qsTr("ResStr_This_operation_will_reset_the_toner"), withMode(mode));
            return dialog;
        case "confirm":
            dialog = view.openConfirmMessageBox(host, qsTr("ResStr_click_yes_reset_printer"), withMode(mode));
            return dialog;
        case "checkip":
            dialog = view.openCheckIPWindow(host, "192.168.1.20", null);
            if (scene === "checkip-typed")
                dialog.text = "192.168.1.35";
            return dialog;
        case "checkipwarning":
            dialog = view.openCheckIPWindowWarning(host, "", null);
            return dialog;
        case "toner":
            view.is_zh = scene === "toner-zh";
            dialog = view.openTonerMessageBox(host, qsTr("ResStr_Replace_Cartridge_Notice_One"), null);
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

    // Closes what show() opened.
    function reset() {
        if (dialog) {
            dialog.hide();
            dialog.destroy();
            dialog = null;
        }
        popup("refresh_dialog").close();
        popup("toast_dialog").close();
        popup("windowShadeItem").enabled = false;
        hint.hide();
        gallery.source = "";
    }

    MainView {
        id: view
        anchors.fill: parent
        window: host
    }

    Loader {
        id: gallery
        anchors.fill: parent
    }

    KTWarningPopup {
        id: hint
        x: vxInterface.rightToLeft ? 260 : 240
        y: 60
        is_ar: vxInterface.rightToLeft
        popuptext: qsTr("ResStr_Remaining_Toner_Toast")
    }
}
