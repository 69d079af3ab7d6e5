import QtQuick 2.9
import "../component"

// Layout of the soft access point page: its switch, name and password, and Save.
Item {
    id: root
    property bool is_ar: false
    property alias enableSwitch: enableSwitch
    property alias nameField: nameField
    property alias passwordField: passwordField
    property alias saveButton: saveButton

    width: 640
    height: column.height + 32
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Column {
        id: column
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: 592
        spacing: 16

        Rectangle {
            width: 592
            height: fields.height + 32
            radius: 8
            color: "#ffffff"

            Column {
                id: fields
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 12

                VXSwitch {
                    id: enableSwitch
                    objectName: "enableSwitch"
                }

                VXTextInput {
                    id: nameField
                    objectName: "nameField"
                    width: 260
                    maximumLength: 32
                }

                VXTextInput {
                    id: passwordField
                    objectName: "passwordField"
                    width: 260
                    password: true
                    echo_password: true
                    maximumLength: 64
                }
            }
        }

        Item {
            width: 592
            height: saveButton.height

            VXButton_setting_function {
                id: saveButton
                objectName: "saveButton"
                anchors.right: parent.right
                text.text: qsTr("ResStr_save2")
                text.font.capitalization: Font.AllUppercase
            }
        }
    }
}
