import QtQuick 2.9
import "component"

// The address repair failed: check again, read more, or give up.
RDDialog {
    id: root
    objectName: "checkIPWindowWarning"
    property string message: ""
    property bool is_ar: vxInterface.getCntr()
    signal redetect()
    signal detail()
    signal cancel()

    function answer(emitSignal) {
        root.hide();
        emitSignal();
        root.destroy();
    }

    width: 400
    height: column.implicitHeight + 42

    Column {
        id: column
        width: 400
        spacing: 15
        LayoutMirroring.enabled: root.is_ar
        LayoutMirroring.childrenInherit: true

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "images/filled.png"
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 360
            text: qsTr("ResStr_IP_Address_Repair_Fail_Description")
            font.pixelSize: 18
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            VXButton {
                objectName: "retryButton"
                width: 168
                height: 36
                special_mode: true
                text: qsTr("ResStr_IP_Address_Repair_Fail_Retry")
                onClicked: root.answer(function () { root.redetect(); })
            }

            VXButton {
                objectName: "moreButton"
                width: 168
                height: 36
                text: qsTr("ResStr_IP_Address_Repair_Fail_More")
                onClicked: root.answer(function () { root.detail(); })
            }

            VXButton {
                objectName: "cancelButton"
                width: 168
                height: 36
                text: qsTr("ResStr_IP_Address_Repair_Fail_Cancel")
                onClicked: root.answer(function () { root.cancel(); })
            }
        }
    }
}
