import QtQuick 2.9
import "component"

// The copy settings list: one row per setting, its name on the left and
// its control on the right. The lists that depend on other choices (print
// type, paper size, paper type, pages per sheet) are filled by the logic.
// The entries made here at run time name their context: left to qsTr, they
// would take the context of the logic that derives from this layout.
Item {
    id: root
    property bool is_ar: false
    // Font size of the five density marks, by UI language.
    property int densityFont: 10
    // The 210 px of the fields and combo boxes, less what the longest word
    // of a row's name needs beyond the room beside them (the logic measures
    // it). The two sliders lie under their names and keep the card's width.
    property real controlWidth: 210

    property alias copiesInput: copiesInput
    property alias printTypeCombo: printTypeCombo
    property alias qualityCombo: qualityCombo
    property alias originalCombo: originalCombo
    property alias paperCombo: paperCombo
    property alias mediaCombo: mediaCombo
    property alias densitySlider: densitySlider
    property alias densityMark0: densityMark0
    property alias densityMark1: densityMark1
    property alias densityMark2: densityMark2
    property alias densityMark3: densityMark3
    property alias densityMark4: densityMark4
    property alias zoomSlider: zoomSlider
    property alias zoomValue: zoomValue
    property alias nupCombo: nupCombo
    property alias orientationCombo: orientationCombo

    width: 352
    height: rows.y + rows.height + 11
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Column {
        id: rows
        y: 11
        width: parent.width

        Item {
            width: parent.width
            height: 56
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: copiesInput.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_Copies")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXTextInput {
                id: copiesInput
                objectName: "copiesInput"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: root.controlWidth
                text: "1"
                maximumLength: 2
                // One digit that is not 0, and maybe one more: 1 to 99.
                validator: RegExpValidator {
                    regExp: /[1-9][0-9]?/
                }
            }
        }

        Item {
            width: parent.width
            height: 56
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: printTypeCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_2_sided")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: printTypeCombo
                objectName: "printTypeCombo"
                width: root.controlWidth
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
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: qualityCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_DPI")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: qualityCombo
                objectName: "qualityCombo"
                width: root.controlWidth
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
                model: [qsTranslate("CopySettingsForm.ui", "ResStr_Normal_600_300"),
                    qsTranslate("CopySettingsForm.ui", "ResStr_Fine_600_600")]
            }
        }

        Item {
            width: parent.width
            height: 56
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: originalCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_OriginalSize")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: originalCombo
                objectName: "originalCombo"
                width: root.controlWidth
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
                model: [qsTranslate("CopySettingsForm.ui", "ResStr_A4_210_297mm"),
                    qsTranslate("CopySettingsForm.ui", "ResStr_A5_148_x_210mm"),
                    qsTranslate("CopySettingsForm.ui", "ResStr_B5_182_x_257mm"),
                    qsTranslate("CopySettingsForm.ui", "ResStr_Letter_8_5_x_11")]
            }
        }

        Item {
            width: parent.width
            height: 56
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: paperCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_Output_Size")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: paperCombo
                objectName: "paperCombo"
                width: root.controlWidth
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
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: mediaCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_Media_Type")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: mediaCombo
                objectName: "mediaCombo"
                width: root.controlWidth
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
            }
        }

        // The name above, the slider and its marks across the card below:
        // beside the name, the five marks would have 42 px each.
        Item {
            width: parent.width
            height: densityMarks.y + densityMarks.height + 10
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 8
                text: qsTr("ResStr_Density")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXProgressBar {
                id: densitySlider
                objectName: "densitySlider"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 34
                is_ar: root.is_ar
            }
            // Lighter to darker; a right-to-left row puts them the other way.
            Row {
                id: densityMarks
                anchors.left: densitySlider.left
                anchors.top: densitySlider.bottom
                anchors.topMargin: 6
                width: densitySlider.width

                Text {
                    width: parent.width / 5
                    text: qsTr("ResStr_Density_Adjustment_extra_light")
                    font.pixelSize: root.densityFont
                    opacity: 0.6
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    MouseArea { id: densityMark0; objectName: "densityMark0"; anchors.fill: parent }
                }
                Text {
                    width: parent.width / 5
                    text: qsTr("ResStr_Density_Adjustment_light")
                    font.pixelSize: root.densityFont
                    opacity: 0.6
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    MouseArea { id: densityMark1; objectName: "densityMark1"; anchors.fill: parent }
                }
                Text {
                    width: parent.width / 5
                    text: qsTr("ResStr_Density_Adjustment_default")
                    font.pixelSize: root.densityFont
                    opacity: 0.6
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    MouseArea { id: densityMark2; objectName: "densityMark2"; anchors.fill: parent }
                }
                Text {
                    width: parent.width / 5
                    text: qsTr("ResStr_Density_Adjustment_dark")
                    font.pixelSize: root.densityFont
                    opacity: 0.6
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    MouseArea { id: densityMark3; objectName: "densityMark3"; anchors.fill: parent }
                }
                Text {
                    width: parent.width / 5
                    text: qsTr("ResStr_Density_Adjustment_extra_dark")
                    font.pixelSize: root.densityFont
                    opacity: 0.6
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    MouseArea { id: densityMark4; objectName: "densityMark4"; anchors.fill: parent }
                }
            }
        }

        // Laid out as the density row.
        Item {
            width: parent.width
            height: zoomValue.y + zoomValue.height + 10
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 8
                text: qsTr("ResStr_Image_Scaling_2")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXProgressBar {
                id: zoomSlider
                objectName: "zoomSlider"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 34
                is_ar: root.is_ar
            }
            Text {
                id: zoomValue
                objectName: "zoomValue"
                anchors.horizontalCenter: zoomSlider.horizontalCenter
                anchors.top: zoomSlider.bottom
                anchors.topMargin: 6
                font.pixelSize: 15
                opacity: 0.9
            }
        }

        Item {
            width: parent.width
            height: 56
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: nupCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_N_in_1_Copy")
                font.pixelSize: 15
                opacity: 0.6
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            VXComboBox {
                id: nupCombo
                objectName: "nupCombo"
                width: root.controlWidth
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                is_ar: root.is_ar
            }
        }

        // The orientation row is kept hidden; a copy is always sent upright.
        VXComboBox {
            id: orientationCombo
            visible: false
            is_ar: root.is_ar
        }
    }
}
