import QtQuick 2.9
import com.pelvane.VXInterface 1.0
import "component"

// Toner low: ignore it, or go through the cartridge guide with a new
// cartridge at hand.
RDDialog {
    id: root
    objectName: "tonerMessageBoxAbroad"
    property string message: ""
    property bool is_ar: vxInterface.getCntr()
    signal accepted()
    signal rejected()

    // The guide opens after this dialog has closed, so the dialog carries
    // its own factory instead of relying on the caller's.
    function openDialog(source, parent, properties, init) {
        var component = Qt.createComponent(source);
        if (component.status === Component.Error) {
            console.log("fail:", component.errorString());
            return null;
        }
        var dialog = component.createObject(parent, properties);
        if (dialog === null) {
            console.log("fail to create object");
            return null;
        }
        if (typeof init === "function")
            init(dialog);
        dialog.parent = parent;
        dialog.open();
        return dialog;
    }

    function openTonerResetBox(window, message, init) {
        return openDialog("TonerResetBox.qml", window, { "message": message }, init);
    }

    width: 415
    height: 200
    is_showclose: false

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: root.is_ar
        LayoutMirroring.childrenInherit: true

        Image {
            id: mark
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            source: "images/filled.png"
        }

        Text {
            objectName: "message"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: mark.bottom
            anchors.topMargin: 10
            width: 380
            text: root.message
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }

        VXButton {
            objectName: "cancelButton"
            anchors.right: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: 180
            height: 40
            text: qsTr("ResStr_Replace_Cartridge_Cancel")
            onClicked: {
                root.hide();
                root.rejected();
                root.shadeOff();
                root.destroy();
            }
        }

        VXButton {
            objectName: "boughtButton"
            anchors.left: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: 180
            height: 40
            special_mode: true
            text: qsTr("ResStr_Replace_Cartridge_Bought")
            onClicked: {
                // Only hidden while the guide shows: the guide is made in
                // this dialog's scope, which must outlive it.
                root.close();
                var guide = root.openTonerResetBox(root.parent, "", null);
                if (guide === null) {
                    root.destroy();
                    return;
                }
                guide.visibleChanged.connect(function () {
                    if (!guide.visible)
                        root.destroy();
                });
            }
        }
    }
}
