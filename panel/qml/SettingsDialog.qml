import QtQuick 2.9
import QtQuick.Window 2.2
import "component"

// The settings window: it covers the main window, shows the settings screen
// under its own title bar and keeps the popups the pages report with.
Window {
    id: settingsWindow
    objectName: "settingsDialog"
    property var parent: null
    property bool is_ar: vxInterface.getCntr()
    // Emitted each time a write action passes the gate.
    signal loginPassed()

    // Shows the window over its parent, the main window.
    function open() {
        if (settingsWindow.parent) {
            settingsWindow.x = settingsWindow.parent.x;
            settingsWindow.y = settingsWindow.parent.y;
        }
        settingsWindow.show();
        settingsWindow.requestActivate();
    }

    // Every action that writes to the printer runs through here. The
    // printer's password is not asked for yet, so the gate lets the action
    // through at once; a check added here covers every page.
    function login(action) {
        settingsWindow.loginPassed();
        action();
    }

    function closeWindow() {
        settingsWindow.hide();
        vxInterface.isMainView = true;
        settingsWindow.destroy();
    }

    width: 800
    height: 480
    minimumWidth: 800
    minimumHeight: 480
    maximumWidth: 800
    maximumHeight: 480
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "#F1F3F5"

    VXToolbar {
        id: toolbar
        objectName: "toolbar"
        width: settingsWindow.width
        text_title: qsTr("ResStr_device_settings")
        is_mainwindow: false
        is_ar: settingsWindow.is_ar
        onClosed: settingsWindow.closeWindow()
        onMoved: {
            settingsWindow.x += dx;
            settingsWindow.y += dy;
        }
    }

    Settings {
        id: settings
        objectName: "settings"
        y: toolbar.height
        width: settingsWindow.width
        height: settingsWindow.height - toolbar.height - 10
        window: settingsWindow.parent
        gate: settingsWindow
        refreshPopup: refresh_dialog
        toast: toast_dialog
        refusalToast: toast_dialog2
    }

    VXRefreshPopup {
        id: refresh_dialog
        objectName: "refresh_dialog"
        x: (settingsWindow.width - width) / 2
        y: (settingsWindow.height - height) / 2
    }

    // The toasts open at (360, 200), or further left when a long one would
    // not fit there.
    VXToastPopup {
        id: toast_dialog
        objectName: "toast_dialog"
        x: Math.min(360, settingsWindow.width - width - sideMargin)
        y: 200
        text_setting: qsTr("ResStr_Setting_Successfully")
    }

    VXToastPopup {
        id: toast_dialog2
        objectName: "toast_dialog2"
        x: Math.min(360, settingsWindow.width - width - sideMargin)
        y: 200
    }
}
