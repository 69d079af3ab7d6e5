import QtQuick 2.9
import "component"

// A question without title bar: one button (mode 0) or yes and no (mode 1).
RDDialog {
    id: root
    objectName: "confirmMessageBox"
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

    // As tall as the message needs, and never shorter than the short
    // questions' 185 px.
    width: 400
    height: Math.max(185, toolbar.height + content.height + 10)
    is_showclose: false

    Item {
        id: content
        width: parent.width
        height: text.anchors.topMargin + text.height + buttons.anchors.topMargin + buttons.height + 20
        LayoutMirroring.enabled: root.is_ar
        LayoutMirroring.childrenInherit: true

        Text {
            id: text
            objectName: "message"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 8
            width: 380
            text: root.message
            font.pixelSize: 18
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }

        Item {
            id: buttons
            anchors.top: text.bottom
            anchors.topMargin: 30
            width: parent.width
            height: 40

            VXButton {
                objectName: "okButton"
                visible: root.mode !== 1
                anchors.horizontalCenter: parent.horizontalCenter
                width: 168
                height: 36
                special_mode: true
                text: root.okstring
                onClicked: root.accept()
            }

            VXButton {
                objectName: "yesButton"
                visible: root.mode === 1
                anchors.left: parent.left
                anchors.leftMargin: 60
                width: 125
                height: 40
                special_mode: true
                text: root.yesstring
                onClicked: root.accept()
            }

            VXButton {
                objectName: "noButton"
                visible: root.mode === 1
                anchors.right: parent.right
                anchors.rightMargin: 60
                width: 125
                height: 40
                text: root.nostring
                onClicked: root.reject()
            }
        }
    }
}
