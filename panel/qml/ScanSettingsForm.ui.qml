import QtQuick 2.9
import "component"

// The scan settings list: colour mode, quality and scan area, one row each
// with its name on the left and its choice on the right. The rows under
// them stay hidden: a second area size, the document type, the resolution,
// and brightness and contrast, which the scan sends at their middle value.
// The entries made here at run time name their context: left to qsTr, they
// would take the context of the logic that derives from this layout.
Item {
    id: root
    property bool is_ar: false

    // The combo boxes' 210 px, less what the longest word of a row's name
    // needs beyond the room beside them (the logic measures it).
    property real comboWidth: 210
    property alias colorLabel: colorLabel
    property alias qualityLabel: qualityLabel
    property alias sizeLabel: sizeLabel
    property alias colorCombo: colorCombo
    property alias qualityCombo: qualityCombo
    property alias sizeCombo: sizeCombo
    property alias sizeCombo2: sizeCombo2
    property alias documentCombo: documentCombo
    property alias resolutionLabel: resolutionLabel
    property alias resolutionCombo: resolutionCombo
    property alias brightnessSlider: brightnessSlider
    property alias brightnessValue: brightnessValue
    property alias contrastSlider: contrastSlider
    property alias contrastValue: contrastValue

    width: 352
    height: rows.y + rows.height
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Column {
        id: rows
        y: 4
        width: parent.width

        Item {
            width: parent.width
            height: 56
            Text {
                id: colorLabel
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: colorCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_Color_Mode")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: colorCombo
                objectName: "colorCombo"
                width: root.comboWidth
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
                model: [qsTranslate("ScanSettingsForm.ui", "ResStr_Color"),
                    qsTranslate("ScanSettingsForm.ui", "ResStr_Black_White"),
                    qsTranslate("ScanSettingsForm.ui", "ResStr_Grayscale2")]
            }
        }

        Item {
            width: parent.width
            height: 56
            Text {
                id: qualityLabel
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: qualityCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_Scan_DPI")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: qualityCombo
                objectName: "qualityCombo"
                width: root.comboWidth
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
            }
        }

        Item {
            width: parent.width
            height: 56
            Text {
                id: sizeLabel
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: sizeCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_Scan_Size")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: sizeCombo
                objectName: "sizeCombo"
                width: root.comboWidth
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
                model: [qsTranslate("ScanSettingsForm.ui", "ResStr_A4_210_297mm"),
                    qsTranslate("ScanSettingsForm.ui", "ResStr_A5_148_x_210mm"),
                    qsTranslate("ScanSettingsForm.ui", "ResStr_B5_182_x_257mm"),
                    qsTranslate("ScanSettingsForm.ui", "ResStr_Letter_8_5_x_11")]
            }
        }

        Item {
            width: parent.width
            height: 56
            visible: false
            VXComboBox {
                id: sizeCombo2
                objectName: "sizeCombo2"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
                model: sizeCombo.model
            }
        }

        Item {
            width: parent.width
            height: 56
            visible: false
            VXComboBox {
                id: documentCombo
                objectName: "documentCombo"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
                model: 1
            }
        }

        Item {
            width: parent.width
            height: 56
            visible: false
            Text {
                id: resolutionLabel
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: resolutionCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: resolutionCombo
                objectName: "resolutionCombo"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
            }
        }

        Item {
            width: parent.width
            height: 64
            visible: false
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                y: 8
                text: qsTr("ResStr_Brightness")
                font.pixelSize: 15
                opacity: 0.6
            }
            Text {
                id: brightnessValue
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 8
                font.pixelSize: 15
                opacity: 0.6
            }
            VXProgressBar {
                id: brightnessSlider
                objectName: "scanBrightnessSlider"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 36
                is_ar: root.is_ar
            }
        }

        Item {
            width: parent.width
            height: 64
            visible: false
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                y: 8
                text: qsTr("ResStr_Contrast")
                font.pixelSize: 15
                opacity: 0.6
            }
            Text {
                id: contrastValue
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 8
                font.pixelSize: 15
                opacity: 0.6
            }
            VXProgressBar {
                id: contrastSlider
                objectName: "scanContrastSlider"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 36
                is_ar: root.is_ar
            }
        }
    }
}
