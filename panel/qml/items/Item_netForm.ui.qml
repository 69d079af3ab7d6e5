import QtQuick 2.9
import "../component"

// Layout of the network page: the Wi-Fi card, then one card per IPv4
// configuration (wired, wireless) with the same six rows, and Save.
Item {
    id: root
    property bool is_ar: false
    property alias wifiCard: wifiCard
    property alias wifiSwitch: wifiSwitch
    property alias ssidChoice: ssidChoice
    property alias passwordField: passwordField
    property alias passwordError: passwordError
    property alias encryptionChoice: encryptionChoice
    property alias keyChoices: keyChoices
    property alias keyButtons: keyButtons
    // Items 0 (wired) and 1 (wireless); each offers address, ipType, mask,
    // gateway, dnsType and dns.
    property alias sections: sections
    property alias saveButton: saveButton
    // Texts that an expression below reshapes are translated in bindings of
    // their own: only a binding that is a bare qsTr finds this file's context.
    readonly property string wiredTitle: qsTr("ResStr_network_IP_Address")
    readonly property string wirelessTitle: qsTr("ResStr_wifi_IP_Address")
    readonly property string dhcpText: qsTr("ResStr_DHCP")
    readonly property string staticText: qsTr("ResStr_Static")
    readonly property string autoDnsText: qsTr("ResStr_Auto_DNS")
    readonly property string manualDnsText: qsTr("ResStr_Manual_DNS")
    // Why the printer cannot take the password as typed.
    readonly property string passwordTooLongText: qsTr("ResStr_Wifi_password_too_long")
    readonly property string passwordCharactersText: qsTr("ResStr_Text_has_characters_the_printer_cannot_take")
    readonly property string passwordWpaText: qsTr("ResStr_Wifi_password_wpa_length")
    readonly property string passwordWepText: qsTr("ResStr_Wifi_password_wep_length")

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
            id: wifiCard
            objectName: "wifiCard"
            width: 592
            height: wifiColumn.height + 16
            radius: 8
            color: "#ffffff"

            Column {
                id: wifiColumn
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 8
                width: 560

                VXItem_setting {
                    id: switchRow
                    visible: false
                    isar: root.is_ar

                    VXSwitch {
                        id: wifiSwitch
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
                    show_bottom_line: false
                    text1: qsTr("ResStr_printer_wifi_password")

                    VXTextInput {
                        id: passwordField
                        objectName: "passwordField"
                        parent: passwordRow.item_container
                        anchors.fill: parent
                        opacity: enabled ? 1.0 : 0.5
                        password: true
                        echo_password: true
                    }
                }

                VXFieldError {
                    id: passwordError
                    objectName: "passwordError"
                }

                VXItem_setting {
                    id: encryptionRow
                    visible: false
                    isar: root.is_ar

                    VXComboBox {
                        id: encryptionChoice
                        parent: encryptionRow.item_container
                        anchors.fill: parent
                        is_ar: root.is_ar
                        model: ["No Security", "WEP", "WPA-PSK-TKIP", "WPA2-PSK-AES", "Mixed Mode PSK"]
                    }
                }

                Row {
                    id: keyChoices
                    visible: false
                    spacing: 16

                    Repeater {
                        id: keyButtons
                        model: ["Key1", "Key2", "Key3", "Key4"]

                        VXRadioButton {
                            text: modelData
                        }
                    }
                }
            }
        }

        Repeater {
            id: sections
            model: [root.wiredTitle, root.wirelessTitle]

            Rectangle {
                property alias address: addressField
                property alias ipType: ipTypeChoice
                property alias mask: maskField
                property alias gateway: gatewayField
                property alias dnsType: dnsTypeChoice
                property alias dns: dnsField

                objectName: index === 0 ? "wiredSection" : "wirelessSection"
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
                        id: addressRow
                        isar: root.is_ar
                        text1: modelData

                        VXTextInput {
                            id: addressField
                            objectName: "address"
                            parent: addressRow.item_container
                            anchors.fill: parent
                            opacity: enabled ? 1.0 : 0.5
                            // The text breaks the field's rule, and is marked so.
                            property bool refused: false
                            property bool wrong: false
                        }
                    }

                    VXFieldError {
                        objectName: "addressError"
                        shown: addressField.wrong
                        text: qsTr("ResStr_The_entered_IP_address_is_wrong_please_confirm_and_enter_again")
                    }

                    VXItem_setting {
                        id: ipTypeRow
                        isar: root.is_ar
                        text1: qsTr("ResStr_IP_Type")

                        VXComboBox {
                            id: ipTypeChoice
                            objectName: "ipType"
                            parent: ipTypeRow.item_container
                            anchors.fill: parent
                            is_ar: root.is_ar
                            model: [root.dhcpText, root.staticText]
                        }
                    }

                    VXItem_setting {
                        id: maskRow
                        isar: root.is_ar
                        text1: qsTr("ResStr_Submask")

                        VXTextInput {
                            id: maskField
                            objectName: "mask"
                            parent: maskRow.item_container
                            anchors.fill: parent
                            opacity: enabled ? 1.0 : 0.5
                            // The text breaks the field's rule, and is marked so.
                            property bool refused: false
                            property bool wrong: false
                        }
                    }

                    VXFieldError {
                        objectName: "maskError"
                        shown: maskField.wrong
                        text: qsTr("ResStr_The_subnet_mask_input_error_please_input_again_after_confirmation")
                    }

                    VXItem_setting {
                        id: gatewayRow
                        isar: root.is_ar
                        text1: qsTr("ResStr_Gateway")

                        VXTextInput {
                            id: gatewayField
                            objectName: "gateway"
                            parent: gatewayRow.item_container
                            anchors.fill: parent
                            opacity: enabled ? 1.0 : 0.5
                            // The text breaks the field's rule, and is marked so.
                            property bool refused: false
                            property bool wrong: false
                        }
                    }

                    VXFieldError {
                        objectName: "gatewayError"
                        shown: gatewayField.wrong
                        text: qsTr("ResStr_The_entered_Gateway_is_wrong_please_confirm_and_enter_again")
                    }

                    VXItem_setting {
                        id: dnsTypeRow
                        isar: root.is_ar
                        text1: qsTr("ResStr_Dns_Type")

                        VXComboBox {
                            id: dnsTypeChoice
                            objectName: "dnsType"
                            parent: dnsTypeRow.item_container
                            anchors.fill: parent
                            is_ar: root.is_ar
                            model: [root.autoDnsText, root.manualDnsText]
                        }
                    }

                    VXItem_setting {
                        id: dnsRow
                        isar: root.is_ar
                        show_bottom_line: false
                        text1: qsTr("ResStr_DNS")

                        VXTextInput {
                            id: dnsField
                            objectName: "dns"
                            parent: dnsRow.item_container
                            anchors.fill: parent
                            opacity: enabled ? 1.0 : 0.5
                            // The text breaks the field's rule, and is marked so.
                            property bool refused: false
                            property bool wrong: false
                        }
                    }

                    VXFieldError {
                        objectName: "dnsError"
                        shown: dnsField.wrong
                        text: qsTr("ResStr_The_entered_DNS_is_wrong_please_confirm_and_enter_again")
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
