import QtQuick 2.9
import "../component"

// Layout of the advanced page: the reset links, toner mixing, the print
// registration and the factory reset, and Save.
Item {
    id: root
    property bool is_ar: false
    property alias resetTonerLink: resetTonerLink
    property alias resetDrumLink: resetDrumLink
    property alias resetFuserLink: resetFuserLink
    property alias stirCard: stirCard
    property alias stirRow: stirRow
    property alias leadingEdge: leadingEdge
    property alias sideToSide: sideToSide
    property alias imageDensity: imageDensity
    property alias lowHumidityRow: lowHumidityRow
    property alias lowHumiditySwitch: lowHumiditySwitch
    property alias factoryResetLink: factoryResetLink
    property alias saveButton: saveButton
    property alias column: column
    // Texts that an expression below reshapes are translated in bindings of
    // their own: only a binding that is a bare qsTr finds this file's context.
    readonly property string stirButtonText: qsTr("ResStr_Mixing_Powder_Button")

    width: 640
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
            id: resetCard
            width: 592
            height: resetColumn.height + 32
            radius: 8
            color: "#ffffff"

            Column {
                id: resetColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 16

                VXText {
                    width: parent.width
                    text: qsTr("ResStr_reset_device")
                    is_ar: root.is_ar
                    horizontalAlignment: Text.AlignLeft
                }

                // The three links keep their 170 px and wrap: cut short,
                // the drum's and the fuser's read the same in some languages.
                Row {
                    spacing: 24

                    VXTextButton {
                        id: resetTonerLink
                        objectName: "resetTonerLink"
                        width: 170
                        text: qsTr("ResStr_Reset_Toner_Cartridge2")
                        font.capitalization: Font.AllUppercase
                        is_ar: root.is_ar
                        horizontalAlignment: Text.AlignLeft
                    }

                    VXTextButton {
                        id: resetDrumLink
                        objectName: "resetDrumLink"
                        width: 170
                        text: qsTr("ResStr_Reset_OPC2")
                        font.capitalization: Font.AllUppercase
                        is_ar: root.is_ar
                        horizontalAlignment: Text.AlignLeft
                    }

                    VXTextButton {
                        id: resetFuserLink
                        objectName: "resetFuserLink"
                        width: 170
                        text: qsTr("ResStr_Fuser_Error_Remove")
                        font.capitalization: Font.AllUppercase
                        is_ar: root.is_ar
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
        }

        Rectangle {
            id: stirCard
            objectName: "stirCard"
            width: 592
            height: stirRow.height + 16
            radius: 8
            color: "#ffffff"

            VXItem_setting {
                id: stirRow
                objectName: "stirRow"
                anchors.centerIn: parent
                isar: root.is_ar
                show_detail: true
                show_bottom_line: false
                text1: qsTr("ResStr_Mixing_Powder")
                text_detail: qsTr("ResStr_Mixing_Powder_Description")
                text2: root.stirButtonText.toUpperCase()
            }
        }

        Rectangle {
            id: registrationCard
            width: 592
            height: registrationColumn.height + 16
            radius: 8
            color: "#ffffff"

            Column {
                id: registrationColumn
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 8
                width: 560

                VXItem_setting {
                    id: leadingEdgeRow
                    isar: root.is_ar
                    text1: qsTr("ResStr_Leading_Edge_Registration")

                    VXSpinbox {
                        id: leadingEdge
                        objectName: "leadingEdge"
                        parent: leadingEdgeRow.item_container
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        from: -2
                        to: 2
                        value: 0
                    }
                }

                VXItem_setting {
                    id: sideToSideRow
                    isar: root.is_ar
                    show_bottom_line: false
                    text1: qsTr("ResStr_Side_to_side_Registration")

                    VXSpinbox {
                        id: sideToSide
                        objectName: "sideToSide"
                        parent: sideToSideRow.item_container
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        from: -6
                        to: 6
                        value: 0
                    }
                }

                VXItem_setting {
                    id: imageDensityRow
                    visible: false
                    isar: root.is_ar
                    text1: qsTr("ResStr_Image_Density")

                    VXSpinbox {
                        id: imageDensity
                        parent: imageDensityRow.item_container
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        from: -3
                        to: 3
                        value: 0
                    }
                }

                VXItem_setting {
                    id: lowHumidityRow
                    visible: false
                    isar: root.is_ar
                    text1: qsTr("ResStr_Low_Hunidity_Mode")

                    VXSwitch {
                        id: lowHumiditySwitch
                        parent: lowHumidityRow.item_container
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        Rectangle {
            id: factoryResetCard
            width: 592
            height: factoryResetColumn.height + 32
            radius: 8
            color: "#ffffff"

            Column {
                id: factoryResetColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 6

                Item {
                    width: parent.width
                    height: Math.max(factoryResetTitle.height, factoryResetLink.height)

                    VXText {
                        id: factoryResetTitle
                        anchors.left: parent.left
                        anchors.right: factoryResetLink.left
                        anchors.rightMargin: 8
                        text: qsTr("ResStr_onkey_reset")
                        is_ar: root.is_ar
                        horizontalAlignment: Text.AlignLeft
                    }

                    VXTextButton {
                        id: factoryResetLink
                        objectName: "factoryResetLink"
                        anchors.right: parent.right
                        text: qsTr("ResStr_reset_printer")
                        font.capitalization: Font.AllUppercase
                        is_ar: root.is_ar
                        color: "#990000"
                        wrapMode: Text.NoWrap
                    }
                }

                VXText {
                    width: parent.width
                    text: qsTr("ResStr_click_reset_printer")
                    is_ar: root.is_ar
                    font.pixelSize: 12
                    opacity: 0.44
                    horizontalAlignment: Text.AlignLeft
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
