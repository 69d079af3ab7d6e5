import QtQuick 2.9
import QtQuick.Controls 2.2
import "qrc:/component"

// Every styled control once, in the direction the stand-in reports.
Rectangle {
    id: root
    readonly property bool rtl: vxInterface.rightToLeft
    color: "#F1F3F5"
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true

    VXToolbar {
        id: bar
        width: root.width
        text_title: "Toolbar title"
        is_ar: root.rtl
    }

    Rectangle {
        id: card
        x: 16
        y: 40
        width: 370
        height: 424
        radius: 8
        color: "white"

        Column {
            x: 12
            y: 10
            spacing: 9

            Row {
                spacing: 10
                VXButton { width: 120; text: "Accent"; special_mode: true }
                VXButton { width: 110; text: "Normal" }
                VXButton { width: 100; text: "Disabled"; enabled: false }
            }
            Row {
                spacing: 14
                VXButton_back { isar0: root.rtl }
                VXButton_close {}
                VXButton_minimize {}
                VXButton_more {}
                VXButton_detail { width: 110; text1: "View details"; text3: "View details"; is_ar: root.rtl }
                VXImageButton { source: "qrc:/images/rotate.png" }
                VXImageButton { source: "qrc:/images/delete.png" }
            }
            VXButton_function {
                width: 346
                text1: "Copy"
                text1_ar: "Copy"
                image: "qrc:/images/copy.png"
                image_ar: "qrc:/images/copy.png"
                is_ar: root.rtl
            }
            Row {
                spacing: 10
                VXButton_setting { text: "Checked"; checked: true; width: 110 }
                VXButton_setting { text: "Not checked"; width: 110 }
                VXButton_setting_function { text.text: "SAVE" }
            }
            Row {
                spacing: 12
                VXComboBox { width: 160; model: ["Standard", "High"]; is_ar: root.rtl }
                VXComboBox { width: 140; model: ["Disabled"]; enabled: false; is_ar: root.rtl }
            }
            Row {
                spacing: 16
                VXSpinbox { from: -6; to: 6; value: 2 }
                VXSwitch { checked: true }
                VXSwitch {}
                VXRadioButton { text: "Key1"; checked: true; width: 80 }
                VXRadioButton { text: "Key2"; width: 80 }
            }
            VXTextInput { width: 300; text: "secret-password"; password: true; echo_password: true }
            KTTextField { width: 300; ipstring: "192.168.1.20" }
        }
    }

    Rectangle {
        x: 402
        y: 40
        width: 382
        height: 424
        radius: 8
        color: "white"

        Column {
            x: 12
            y: 10
            spacing: 12

            VXProgressBar { width: 340; value: 0; is_ar: root.rtl }
            VXProgressBar { width: 340; value: 0.5; is_ar: root.rtl }
            VXProgressBar { width: 340; value: 1; is_ar: root.rtl }
            VXProgressBar { width: 340; value: 0.5; enabled: false; is_ar: root.rtl }
            VXText { width: 340; text: "VXText: wrapped body text of the panel at 15 px."; is_ar: root.rtl }
            VXTextErrMsg { width: 340; height: 24; color: "#e84026"; text: "VXTextErrMsg: Paper jam"; is_ar: root.rtl }
            VXTextButton { width: 340; text: "VXTextButton: a link"; is_ar: root.rtl }
            VXItem_setting {
                width: 358
                text1: "Setting row"
                text2: "CHANGE"
                text_detail: "A detail line under the label."
                show_detail: true
                isar: root.rtl
            }
            VXItem_setting {
                width: 358
                text1: "Row with control"
                isar: root.rtl
                VXSwitch { parent: item_container; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
}
