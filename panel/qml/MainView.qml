import QtQuick 2.9
import "component"

// Placeholder: the main view's screen is built later. What stands here
// already is what every dialog relies on: the dialog factory, its openers
// and the shared popups, all reachable from the scope of the screens and
// dialogs this view creates.
MainViewForm {
    id: root
    property var window: null
    property bool is_ar: vxInterface.getCntr()
    property bool is_zh: false

    // Creates the dialog of `source` (a path under the tree's root) with
    // `parent` and `properties`, lets `init` set it up (mode, texts,
    // handlers) and opens it centred on `parent`. Returns the dialog, or
    // null when it cannot be made.
    function openDialog(source, parent, properties, init) {
        vxInterface.sloveUiFlicker();
        var component = Qt.createComponent(source);
        vxInterface.sloveUiFlicker();
        var dialog = null;
        if (component.status === Component.Ready) {
            dialog = component.createObject(parent, properties);
            vxInterface.sloveUiFlicker();
            if (dialog === null) {
                console.log("fail to create object");
                return null;
            }
            if (typeof init === "function") {
                init(dialog);
                vxInterface.sloveUiFlicker();
            }
            vxInterface.sloveUiFlicker();
            dialog.parent = parent;
            dialog.open();
        } else if (component.status === Component.Error) {
            console.log("fail:", component.errorString());
            return null;
        }
        vxInterface.sloveUiFlicker();
        return dialog;
    }

    function openMessageBox(window, message, init) {
        return openDialog("MessageBox.qml", window, { "message": message }, init);
    }

    function openMessageBoxNoClose(window, message, init) {
        return openDialog("MessageBoxNoClose.qml", window, { "message": message }, init);
    }

    function openConfirmMessageBox(window, message, init) {
        return openDialog("ConfirmMessageBox.qml", window, { "message": message }, init);
    }

    function openCheckIPWindow(window, message, init) {
        return openDialog("CheckIPWindow.qml", window, { "message": message }, init);
    }

    function openCheckIPWindowWarning(window, message, init) {
        return openDialog("CheckIPWindowWarning.qml", window, { "message": message }, init);
    }

    function openTonerMessageBox(window, message, init) {
        windowShadeItem.enabled = true;
        return openDialog(is_zh ? "TonerMessageBox.qml" : "TonerMessageBoxAbroad.qml", window,
                          { "message": message }, init);
    }

    function openTonerResetBox(window, message, init) {
        return openDialog("TonerResetBox.qml", window, { "message": message }, init);
    }

    Uidata {
        id: uidata
        objectName: "uidata"
    }

    VXRefreshPopup {
        id: refresh_dialog
        objectName: "refresh_dialog"
        x: (root.width - width) / 2
        y: (root.height - height) / 2
    }

    VXToastPopup {
        id: toast_dialog
        objectName: "toast_dialog"
        text_setting: qsTr("ResStr_Setting_Successfully")
    }

    VXToastPopup {
        id: toast
        objectName: "toast"
        text_setting: qsTr("ResStr_Toast_Copy_Job")
    }

    RDShadeItem {
        id: windowShadeItem
        objectName: "windowShadeItem"
        anchors.fill: parent
        z: 100
    }
}
