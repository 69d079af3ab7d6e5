import QtQuick 2.9
import QtQuick.Controls 2.2
import "component"

// The scan screen's layout: three panels side by side, of which the logic
// shows one at a time: the settings (how to place the original, the scan
// settings, the Scan button), the scanned pages, and the editor of one
// page with its brightness and contrast bubbles. The progress of a scan is
// a popup over all of it. Right to left, everything is mirrored. Texts made
// at run time (the upper-cased buttons) name their context: left to qsTr,
// they would take the context of the screen that derives from this layout.
Item {
    id: root
    property bool is_ar: false

    property alias settingsPanel: settingsPanel
    property alias backButton: backButton
    property alias title: title
    property alias guideText: guideText
    property alias settingsView: settingsView
    property alias settings: settings
    property alias viewFilesButton: viewFilesButton
    property alias cancelButton: cancelButton
    property alias scanButton: scanButton

    property alias pagesPanel: pagesPanel
    property alias pagesBackButton: pagesBackButton
    property alias pagesTitle: pagesTitle
    property alias deleteButton: deleteButton
    property alias imageView: imageView
    property alias openFolderButton: openFolderButton
    property alias scanAgainButton: scanAgainButton
    property alias pdfButton: pdfButton
    property alias finishButton: finishButton

    property alias editPanel: editPanel
    property alias editBackButton: editBackButton
    property alias editTitle: editTitle
    property alias toolRow: toolRow
    property alias contrastTool: contrastTool
    property alias brightnessTool: brightnessTool
    property alias rotateButton: rotateButton
    property alias editor: editor
    property alias editCancelButton: editCancelButton
    property alias okButton: okButton
    property alias bubbleCatcher: bubbleCatcher
    property alias brightnessBubble: brightnessBubble
    property alias brightnessTitle: brightnessTitle
    property alias brightnessValue: brightnessValue
    property alias brightnessSlider: brightnessSlider
    property alias contrastBubble: contrastBubble
    property alias contrastTitle: contrastTitle
    property alias contrastValue: contrastValue
    property alias contrastSlider: contrastSlider

    property alias progressPopup: progressPopup
    property alias progress: progress
    property alias progressText: progress.text

    width: 2400
    height: 448
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Item {
        id: settingsPanel
        objectName: "settingsPanel"
        x: 0
        width: 800
        height: parent.height

        Item {
            id: functionHalf
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 400

            Item {
                width: parent.width
                height: 48

                VXButton_back {
                    id: backButton
                    objectName: "backButton"
                    anchors.left: parent.left
                    anchors.leftMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    isar0: root.is_ar
                }

                Text {
                    id: title
                    objectName: "title"
                    anchors.left: backButton.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("ResStr_ExtraAdd_Scan")
                    font.pixelSize: 20
                    opacity: 0.44
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }

            Image {
                id: guide
                anchors.horizontalCenter: parent.horizontalCenter
                y: 64
                width: 242
                height: 242
                source: "images/scanguide.png"
                fillMode: Image.PreserveAspectFit
            }

            Text {
                id: guideText
                objectName: "guideText"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: guide.bottom
                anchors.topMargin: 12
                width: parent.width - 48
                text: qsTr("name_a186")
                font.pixelSize: 15
                opacity: 0.9
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }

        Item {
            id: settingsHalf
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 400

            Rectangle {
                id: settingsCard
                anchors.horizontalCenter: parent.horizontalCenter
                y: 80
                width: 352
                height: 176
                radius: 8
                color: "#ffffff"
                clip: true

                Flickable {
                    id: settingsView
                    objectName: "settingsView"
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: settings.height
                    boundsBehavior: Flickable.StopAtBounds

                    ScanSettings {
                        id: settings
                        objectName: "scanSettings"
                        width: 352
                        is_ar: root.is_ar
                    }
                }
            }

            VXButton_detail {
                id: viewFilesButton
                objectName: "viewFilesButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: settingsCard.bottom
                anchors.topMargin: 16
                width: 352
                height: 56
                radius: 8
                color: "#ffffff"
                margin: 16
                is_ar: root.is_ar
                text1: qsTr("ResStr_View_Scanned_Files")
                text3: qsTr("ResStr_View_Scanned_Files")
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 24
                width: 304
                spacing: 16

                VXButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    width: 144
                    text: qsTranslate("ScanForm.ui", "ResStr_Cancel").toUpperCase()
                }

                VXButton {
                    id: scanButton
                    objectName: "scanButton"
                    width: 144
                    special_mode: true
                    text: qsTranslate("ScanForm.ui", "ResStr_Start_Scan").toUpperCase()
                }
            }
        }
    }

    Item {
        id: pagesPanel
        objectName: "pagesPanel"
        x: 800
        width: 800
        height: parent.height

        Item {
            width: parent.width
            height: 48

            VXButton_back {
                id: pagesBackButton
                objectName: "pagesBackButton"
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                isar0: root.is_ar
            }

            Text {
                id: pagesTitle
                objectName: "pagesTitle"
                anchors.left: pagesBackButton.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 72
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_drag_reorder")
                font.pixelSize: 20
                opacity: 0.44
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }

        VXImageButton {
            id: deleteButton
            objectName: "deleteButton"
            anchors.right: parent.right
            anchors.rightMargin: 24
            y: 12
            width: 24
            height: 24
            source: "images/delete.png"
        }

        ImageView {
            id: imageView
            objectName: "imageView"
            anchors.left: parent.left
            anchors.leftMargin: 28
            y: 64
            width: 764
            height: 300
            is_ar: root.is_ar
        }

        // 160 px buttons, wider where a text needs it while the row fits
        // the panel; past that the visible buttons share the row and their
        // texts take two lines.
        Row {
            id: resultButtons
            readonly property int shown: pdfButton.visible ? 4 : 3
            readonly property real room: 800 - 2 * 16 - spacing * (shown - 1)
            readonly property bool squeezed: Math.max(160, openFolderButton.fitWidth)
                                             + Math.max(160, scanAgainButton.fitWidth)
                                             + (pdfButton.visible ? Math.max(160, pdfButton.fitWidth) : 0)
                                             + Math.max(160, finishButton.fitWidth) > room
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 16

            VXButton {
                id: openFolderButton
                objectName: "openFolderButton"
                width: resultButtons.squeezed ? resultButtons.room / resultButtons.shown : Math.max(160, fitWidth)
                height: resultButtons.squeezed ? 48 : 36
                text: qsTranslate("ScanForm.ui", "ResStr_open_save_folder").toUpperCase()
            }

            VXButton {
                id: scanAgainButton
                objectName: "scanAgainButton"
                width: resultButtons.squeezed ? resultButtons.room / resultButtons.shown : Math.max(160, fitWidth)
                height: resultButtons.squeezed ? 48 : 36
                text: qsTranslate("ScanForm.ui", "ResStr_scan_again").toUpperCase()
            }

            VXButton {
                id: pdfButton
                objectName: "pdfButton"
                width: resultButtons.squeezed ? resultButtons.room / resultButtons.shown : Math.max(160, fitWidth)
                height: resultButtons.squeezed ? 48 : 36
                text: qsTranslate("ScanForm.ui", "ResStr_save_as_pdf").toUpperCase()
            }

            VXButton {
                id: finishButton
                objectName: "finishButton"
                width: resultButtons.squeezed ? resultButtons.room / resultButtons.shown : Math.max(160, fitWidth)
                height: resultButtons.squeezed ? 48 : 36
                special_mode: true
                text: qsTranslate("ScanForm.ui", "ResStr_Finish").toUpperCase()
            }
        }
    }

    Item {
        id: editPanel
        objectName: "editPanel"
        x: 1600
        width: 800
        height: parent.height

        Item {
            width: parent.width
            height: 48

            VXButton_back {
                id: editBackButton
                objectName: "editBackButton"
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                isar0: root.is_ar
            }

            Text {
                id: editTitle
                objectName: "editTitle"
                anchors.left: editBackButton.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ResStr_edit_pic")
                font.pixelSize: 20
                opacity: 0.44
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }

        Item {
            id: toolRow
            objectName: "toolRow"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 56
            width: 118
            height: 24

            VXImageButton {
                id: contrastTool
                objectName: "contrastTool"
                anchors.left: parent.left
                width: 24
                height: 24
                fillMode: Image.Pad
            }

            VXImageButton {
                id: brightnessTool
                objectName: "brightnessTool"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 24
                height: 24
                fillMode: Image.Pad
            }

            VXImageButton {
                id: rotateButton
                objectName: "rotateButton"
                anchors.right: parent.right
                width: 24
                height: 24
                fillMode: Image.Pad
                source: "images/rotate.png"
            }
        }

        VXBrightnessContrast {
            id: editor
            objectName: "editor"
            anchors.centerIn: parent
            width: 194
            height: 274
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 16

            VXButton {
                id: editCancelButton
                objectName: "editCancelButton"
                width: 144
                text: qsTranslate("ScanForm.ui", "ResStr_Cancel").toUpperCase()
            }

            VXButton {
                id: okButton
                objectName: "okButton"
                width: 144
                special_mode: true
                text: qsTranslate("ScanForm.ui", "ResStr_OK").toUpperCase()
            }
        }

        // Takes the presses outside an open bubble, and passes them on.
        MouseArea {
            id: bubbleCatcher
            objectName: "bubbleCatcher"
            anchors.fill: parent
            enabled: brightnessBubble.visible || contrastBubble.visible
        }

        Rectangle {
            id: brightnessBubble
            objectName: "brightnessBubble"
            anchors.horizontalCenter: toolRow.horizontalCenter
            anchors.top: toolRow.bottom
            anchors.topMargin: 10
            width: 400
            height: 123
            radius: 16
            color: "#ffffff"
            visible: false

            MouseArea {
                anchors.fill: parent
            }

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.top
                source: "images/who_selected.png"
            }

            Text {
                id: brightnessTitle
                objectName: "brightnessTitle"
                anchors.left: parent.left
                anchors.leftMargin: 24
                y: 24
                font.pixelSize: 15
                opacity: 0.9
            }

            Text {
                id: brightnessValue
                objectName: "brightnessValue"
                anchors.right: parent.right
                anchors.rightMargin: 24
                y: 24
                font.pixelSize: 15
                opacity: 0.9
            }

            VXProgressBar {
                id: brightnessSlider
                objectName: "brightnessSlider"
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.right: parent.right
                anchors.rightMargin: 24
                y: 76
                is_ar: root.is_ar
            }
        }

        Rectangle {
            id: contrastBubble
            objectName: "contrastBubble"
            anchors.horizontalCenter: toolRow.horizontalCenter
            anchors.horizontalCenterOffset: -47
            anchors.top: toolRow.bottom
            anchors.topMargin: 10
            width: 400
            height: 123
            radius: 16
            color: "#ffffff"
            visible: false

            MouseArea {
                anchors.fill: parent
            }

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.top
                source: "images/who_selected.png"
            }

            Text {
                id: contrastTitle
                objectName: "contrastTitle"
                anchors.left: parent.left
                anchors.leftMargin: 24
                y: 24
                font.pixelSize: 15
                opacity: 0.9
            }

            Text {
                id: contrastValue
                objectName: "contrastValue"
                anchors.right: parent.right
                anchors.rightMargin: 24
                y: 24
                font.pixelSize: 15
                opacity: 0.9
            }

            VXProgressBar {
                id: contrastSlider
                objectName: "contrastSlider"
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.right: parent.right
                anchors.rightMargin: 24
                y: 76
                is_ar: root.is_ar
            }
        }
    }

    Popup {
        id: progressPopup
        objectName: "progressPopup"
        x: 0
        y: 0
        width: 800
        height: root.height
        modal: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        background: Item {}

        ScanProgress {
            id: progress
            objectName: "scanProgress"
            anchors.centerIn: parent
            is_ar: root.is_ar
        }
    }
}
