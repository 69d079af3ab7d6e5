import QtQuick 2.9
import "component"

// A message with a warning mark and one (mode 0) or two buttons (modes 1
// and 2, which differ in size and side of the accent button).
VXDialog {
    id: root
    objectName: "messageBox"
    property string message: ""
    property int mode: 0
    property string okstring: qsTr("ResStr_OK_3")
    property string yesstring: qsTr("ResStr_Yes")
    property string nostring: qsTr("ResStr_No")
    property bool is_ar: vxInterface.getCntr()
    signal accepted()
    signal rejected()

    function accept() {
        root.hide();
        root.accepted();
        root.destroy();
    }

    function reject() {
        root.hide();
        root.rejected();
        root.destroy();
    }

    title: qsTr("ResStr_Norvel_Printer")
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
            objectName: "message"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 380
            text: root.message
            font.pixelSize: 18
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }

        Item {
            width: 400
            height: root.mode === 2 ? 40 : 36

            VXButton {
                objectName: "okButton"
                visible: root.mode === 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: 168
                height: 36
                special_mode: true
                text: root.okstring
                onClicked: root.accept()
            }

            VXButton {
                objectName: "yesButton"
                visible: root.mode === 1 || root.mode === 2
                anchors.left: root.mode === 1 ? parent.left : undefined
                anchors.right: root.mode === 2 ? parent.right : undefined
                anchors.leftMargin: 40
                anchors.rightMargin: 40
                width: root.mode === 2 ? 150 : 100
                height: root.mode === 2 ? 40 : 36
                special_mode: true
                text: root.yesstring
                onClicked: root.accept()
            }

            VXButton {
                objectName: "noButton"
                visible: root.mode === 1 || root.mode === 2
                anchors.left: root.mode === 2 ? parent.left : undefined
                anchors.right: root.mode === 1 ? parent.right : undefined
                anchors.leftMargin: 40
                anchors.rightMargin: 40
                width: root.mode === 2 ? 150 : 100
                height: root.mode === 2 ? 40 : 36
                text: root.nostring
                onClicked: root.reject()
            }
        }
    }
}
