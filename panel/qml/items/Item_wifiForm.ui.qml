import QtQuick 2.9
import "../component"

// Layout of the Wi-Fi page: switch, network, password, encryption, the WEP
// key, and Save.
Item {
    id: root
    property bool is_ar: false
    property alias wifiSwitch: wifiSwitch
    property alias ssidChoice: ssidChoice
    property alias passwordField: passwordField
    property alias encryptionChoice: encryptionChoice
    property alias keyChoices: keyChoices
    property alias keyButtons: keyButtons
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
            height: rows.height + 16
            radius: 8
            color: "#ffffff"

            Column {
                id: rows
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 8
                width: 560

                VXItem_setting {
                    id: switchRow
                    isar: root.is_ar

                    VXSwitch {
                        id: wifiSwitch
                        objectName: "wifiSwitch"
                        parent: switchRow.item_container
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }

                VXItem_setting {
                    id: ssidRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_printer_wifi_name")

                    VXComboBox {
                        id: ssidChoice
                        objectName: "ssidChoice"
                        parent: ssidRow.item_container
                        anchors.fill: parent
                        is_ar: root.is_ar
                    }
                }

                VXItem_setting {
                    id: passwordRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_printer_wifi_password")

                    VXTextInput {
                        id: passwordField
                        objectName: "passwordField"
                        parent: passwordRow.item_container
                        anchors.fill: parent
                        password: true
                        echo_password: true
                        maximumLength: 64
                    }
                }

                VXItem_setting {
                    id: encryptionRow
                    isar: root.is_ar
                    show_bottom_line: keyChoices.visible

                    VXComboBox {
                        id: encryptionChoice
                        objectName: "encryptionChoice"
                        parent: encryptionRow.item_container
                        anchors.fill: parent
                        is_ar: root.is_ar
                        model: ["No Security", "WEP", "WPA-PSK-TKIP", "WPA2-PSK-AES", "Mixed Mode PSK"]
                    }
                }

                Row {
                    id: keyChoices
                    objectName: "keyChoices"
                    height: 56
                    spacing: 16

                    Repeater {
                        id: keyButtons
                        model: ["Key1", "Key2", "Key3", "Key4"]

                        VXRadioButton {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                        }
                    }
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
