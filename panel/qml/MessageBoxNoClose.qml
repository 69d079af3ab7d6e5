import QtQuick 2.9
import "component"

// A message that must be answered through its buttons: modes 0 and 1 as
// the message box; mode 5 the OK button and mode 6 two larger buttons,
// both without the warning mark.
KTDialogNoClose {
    id: root
    objectName: "messageBoxNoClose"
    property string message: ""
    property int mode: 0
    property string okstring: qsTr("ResStr_OK_3")
    property string yesstring: qsTr("ResStr_Yes")
    property string nostring: qsTr("ResStr_No")
    property bool is_ar: vxInterface.getCntr()
    readonly property bool twoButtons: mode === 1 || mode === 6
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
            visible: root.mode !== 5 && root.mode !== 6
            anchors.horizontalCenter: parent.horizontalCenter
            source: "images/filled.png"
        }

        Text {
            objectName: "message"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 370
            text: root.message
            font.pixelSize: 18
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }

        Item {
            width: 400
            height: root.mode === 6 ? 40 : 36

            VXButton {
                objectName: "okButton"
                visible: !root.twoButtons
                anchors.horizontalCenter: parent.horizontalCenter
                width: 168
                height: 36
                special_mode: true
                text: root.okstring
                onClicked: root.accept()
            }

            VXButton {
                objectName: "yesButton"
                visible: root.twoButtons
                anchors.left: root.mode === 1 ? parent.left : undefined
                anchors.right: root.mode === 6 ? parent.right : undefined
                anchors.leftMargin: 40
                anchors.rightMargin: 60
                width: root.mode === 6 ? 125 : 100
                height: root.mode === 6 ? 40 : 36
                special_mode: true
                text: root.yesstring
                onClicked: root.accept()
            }

            VXButton {
                objectName: "noButton"
                visible: root.twoButtons
                anchors.left: root.mode === 6 ? parent.left : undefined
                anchors.right: root.mode === 1 ? parent.right : undefined
                anchors.leftMargin: 60
                anchors.rightMargin: 40
                width: root.mode === 6 ? 125 : 100
                height: root.mode === 6 ? 40 : 36
                text: root.nostring
                onClicked: root.reject()
            }
        }
    }
}
