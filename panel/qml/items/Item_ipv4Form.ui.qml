import QtQuick 2.9
import "../component"

// Layout of the IPv4 page: address, address mode, mask, gateway, DNS mode
// and DNS server, and Save. A field keeps what is typed; its error shows
// under its row.
Item {
    id: root
    property bool is_ar: false
    property alias address: address
    property alias ipType: ipType
    property alias mask: mask
    property alias gateway: gateway
    property alias dnsType: dnsType
    property alias dns: dns
    property alias saveButton: saveButton
    // Texts that an expression below reshapes are translated in bindings of
    // their own: only a binding that is a bare qsTr finds this file's context.
    readonly property string dhcpText: qsTr("ResStr_DHCP")
    readonly property string staticText: qsTr("ResStr_Static")
    readonly property string autoDnsText: qsTr("ResStr_Auto_DNS")
    readonly property string manualDnsText: qsTr("ResStr_Manual_DNS")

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
                    id: addressRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_IP_Address")

                    VXTextInput {
                        id: address
                        objectName: "address"
                        parent: addressRow.item_container
                        anchors.fill: parent
                        opacity: enabled ? 1.0 : 0.5
                        // The text is marked as one the rule refuses.
                        property bool wrong: false
                    }
                }

                VXFieldError {
                    objectName: "addressError"
                    shown: address.wrong
                    text: qsTr("ResStr_The_entered_IP_address_is_wrong_please_confirm_and_enter_again")
                }

                VXItem_setting {
                    id: ipTypeRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_IP_Type")

                    VXComboBox {
                        id: ipType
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
                        id: mask
                        objectName: "mask"
                        parent: maskRow.item_container
                        anchors.fill: parent
                        opacity: enabled ? 1.0 : 0.5
                        // The text is marked as one the rule refuses.
                        property bool wrong: false
                    }
                }

                VXFieldError {
                    objectName: "maskError"
                    shown: mask.wrong
                    text: qsTr("ResStr_The_subnet_mask_input_error_please_input_again_after_confirmation")
                }

                VXItem_setting {
                    id: gatewayRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_Gateway")

                    VXTextInput {
                        id: gateway
                        objectName: "gateway"
                        parent: gatewayRow.item_container
                        anchors.fill: parent
                        opacity: enabled ? 1.0 : 0.5
                        // The text is marked as one the rule refuses.
                        property bool wrong: false
                    }
                }

                VXFieldError {
                    objectName: "gatewayError"
                    shown: gateway.wrong
                    text: qsTr("ResStr_The_entered_Gateway_is_wrong_please_confirm_and_enter_again")
                }

                VXItem_setting {
                    id: dnsTypeRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_Dns_Type")

                    VXComboBox {
                        id: dnsType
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
                        id: dns
                        objectName: "dns"
                        parent: dnsRow.item_container
                        anchors.fill: parent
                        opacity: enabled ? 1.0 : 0.5
                        // The text is marked as one the rule refuses.
                        property bool wrong: false
                    }
                }

                VXFieldError {
                    objectName: "dnsError"
                    shown: dns.wrong
                    text: qsTr("ResStr_The_entered_DNS_is_wrong_please_confirm_and_enter_again")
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
