import QtQuick 2.9
import "component"

// Asks for the printer's actual address. OK reports it (accepted) and
// leaves the window open for the outcome; the caller destroys it. OK can
// only be pressed with a whole IPv4 address in the field; the field keeps
// what was typed and says so when it is not one.
RDDialog {
    id: root
    objectName: "checkIPWindow"
    property string message: ""
    property alias text: field.text
    property bool is_ar: vxInterface.getCntr()
    signal accepted()
    signal rejected()

    width: 400
    height: column.implicitHeight + 42

    Column {
        id: column
        width: 400
        spacing: 5
        LayoutMirroring.enabled: root.is_ar
        LayoutMirroring.childrenInherit: true

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 380
            text: qsTr("ResStr_IP_Address_Repair_Notice_Title")
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }

        KTTextField {
            id: field
            objectName: "addressField"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 380
            ipstring: root.message
        }

        VXFieldError {
            objectName: "addressError"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 380
            textWidth: 380
            shown: field.wrong
            text: qsTr("ResStr_The_entered_IP_address_is_wrong_please_confirm_and_enter_again")
        }

        Rectangle {
            x: 20
            width: 360
            height: 1
            color: "gray"
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 360
            text: qsTr("ResStr_IP_Address_Repair_Notice_Description")
            font.pixelSize: 12
            lineHeight: 1.5
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
        }

        Item {
            width: 400
            height: 46

            VXButton {
                objectName: "okButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                width: 168
                height: 36
                special_mode: true
                enabled: field.acceptable
                text: qsTr("ResStr_OK")
                onClicked: root.accepted()
            }
        }
    }
}
