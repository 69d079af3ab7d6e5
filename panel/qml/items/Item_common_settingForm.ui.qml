import QtQuick 2.9
import "../component"

// Layout of the device settings page: sleep timer, test page, the printer's
// information, the rows kept hidden, and Save.
Item {
    id: root
    property bool is_ar: false
    property alias sleepSlider: sleepSlider
    property alias sleepValue: sleepValue
    property alias testPageRow: testPageRow
    property alias firmwareValue: firmwareValue
    property alias modelValue: modelValue
    property alias serialValue: serialValue
    property alias nameRow: nameRow
    property alias nameField: nameField
    property alias placeChoice: placeChoice
    property alias scanFolderRow: scanFolderRow
    property alias resetRow: resetRow
    property alias saveButton: saveButton
    // Texts that an expression below reshapes are translated in bindings of
    // their own: only a binding that is a bare qsTr finds this file's context.
    readonly property string testPageButtonText: qsTr("ResStr_print_test_page_button")
    readonly property string changeText: qsTr("ResStr_Change")
    readonly property string resetText: qsTr("ResStr_reset_printer")
    readonly property string meetingRoomText: qsTr("ResStr_meeting_room")
    readonly property string officeText: qsTr("ResStr_office")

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
            id: sleepCard
            width: 592
            height: sleepColumn.height + 32
            radius: 8
            color: "#ffffff"

            Column {
                id: sleepColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 8

                VXText {
                    width: parent.width
                    text: qsTr("ResStr_power_save_time_1_30")
                    is_ar: root.is_ar
                    horizontalAlignment: Text.AlignLeft
                }

                VXText {
                    width: parent.width
                    text: qsTr("ResStr_printer_auto_go_to_sleep")
                    is_ar: root.is_ar
                    font.pixelSize: 12
                    opacity: 0.44
                    horizontalAlignment: Text.AlignLeft
                }

                Item {
                    width: parent.width
                    height: 24

                    VXProgressBar {
                        id: sleepSlider
                        objectName: "sleepSlider"
                        anchors.left: parent.left
                        anchors.right: sleepValue.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        is_ar: root.is_ar
                    }

                    VXText {
                        id: sleepValue
                        objectName: "sleepValue"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        is_ar: root.is_ar
                        wrapMode: Text.NoWrap
                        horizontalAlignment: Text.AlignRight
                    }
                }
            }
        }

        Rectangle {
            id: testPageCard
            width: 592
            height: 80
            radius: 8
            color: "#ffffff"

            VXItem_setting {
                id: testPageRow
                objectName: "testPageRow"
                anchors.centerIn: parent
                width: 560
                isar: root.is_ar
                show_detail: true
                show_bottom_line: false
                text1: qsTr("ResStr_print_test_page")
                text_detail: qsTr("ResStr_print_test_page_info")
                text2: root.testPageButtonText.toUpperCase()
            }
        }

        Rectangle {
            id: informationCard
            width: 592
            height: informationColumn.height + 16
            radius: 8
            color: "#ffffff"

            Column {
                id: informationColumn
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 8
                width: 560

                VXItem_setting {
                    id: firmwareRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_FW_version")

                    VXText {
                        id: firmwareValue
                        objectName: "firmwareValue"
                        parent: firmwareRow.item_container
                        anchors.fill: parent
                        is_ar: root.is_ar
                        opacity: 0.44
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }

                VXItem_setting {
                    id: modelRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_printer_model")

                    VXText {
                        id: modelValue
                        objectName: "modelValue"
                        parent: modelRow.item_container
                        anchors.fill: parent
                        is_ar: root.is_ar
                        opacity: 0.44
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }

                VXItem_setting {
                    id: serialRow
                    isar: root.is_ar
                    show_bottom_line: false
                    text1: qsTr("ResStr_printer_sn")

                    VXText {
                        id: serialValue
                        objectName: "serialValue"
                        parent: serialRow.item_container
                        anchors.fill: parent
                        is_ar: root.is_ar
                        opacity: 0.44
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }

        // Rows the page keeps but does not show.
        Rectangle {
            id: hiddenCard
            visible: false
            width: 592
            height: hiddenColumn.height + 16
            radius: 8
            color: "#ffffff"

            Column {
                id: hiddenColumn
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 8
                width: 560

                VXItem_setting {
                    id: nameRow
                    isar: root.is_ar
                    show_detail: true
                    text1: qsTr("ResStr_device_name")
                    text_detail: qsTr("ResStr_after_edit_syn_other")
                    text2: root.changeText.toUpperCase()
                }

                Row {
                    spacing: 16

                    VXTextInput {
                        id: nameField
                        width: 260
                        maximumLength: 32
                    }

                    VXComboBox {
                        id: placeChoice
                        width: 200
                        is_ar: root.is_ar
                        model: [root.meetingRoomText, root.officeText]
                    }
                }

                VXItem_setting {
                    id: pluginRow
                    isar: root.is_ar

                    VXText {
                        parent: pluginRow.item_container
                        anchors.fill: parent
                        text: "1.0.17"
                        opacity: 0.44
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }

                VXItem_setting {
                    id: scanFolderRow
                    isar: root.is_ar
                    show_detail: true
                    text1: qsTr("ResStr_file_save")
                    text_detail: qsTr("ResStr_scan_file_will_save_to_path")
                    text2: root.changeText.toUpperCase()
                }

                VXItem_setting {
                    id: networkRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_network_config")
                }

                VXItem_setting {
                    id: resetRow
                    isar: root.is_ar
                    show_detail: true
                    show_bottom_line: false
                    text1: qsTr("ResStr_onkey_reset")
                    text_detail: qsTr("ResStr_click_reset_printer")
                    text2: root.resetText.toUpperCase()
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
