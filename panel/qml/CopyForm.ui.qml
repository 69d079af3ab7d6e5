import QtQuick 2.9
import QtQuick.Controls 2.2
import "component"

// The copy screen's layout: on one side the title bar and how to place the
// original, on the other the card with the copy settings and the Cancel and
// Copy buttons. Right to left, the sides change places. Texts made at run
// time (the upper-cased buttons) name their context: left to qsTr, they
// would take the context of the screen that derives from this layout.
Item {
    id: root
    property bool is_ar: false

    property alias functionHalf: functionHalf
    property alias settingsHalf: settingsHalf
    property alias backButton: backButton
    property alias title: title
    property alias guideText: guideText
    property alias settingsView: settingsView
    property alias settings: settings
    property alias cancelButton: cancelButton
    property alias copyButton: copyButton
    property alias doneButton: doneButton

    width: 800
    height: 448
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Item {
        id: functionHalf
        objectName: "functionHalf"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 400

        Item {
            id: topBar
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
                text: qsTr("ResStr_ExtraAdd_Copy")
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
            width: Math.min(parent.width - 48, 560)
            text: qsTr("ResStr_put_file_onto_scan_area")
            font.pixelSize: 15
            opacity: 0.9
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }

        VXButton {
            id: doneButton
            objectName: "doneButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            width: 192
            visible: false
            special_mode: true
            text: qsTranslate("CopyForm.ui", "ResStr_Finish").toUpperCase()
        }
    }

    Item {
        id: settingsHalf
        objectName: "settingsHalf"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 400

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 352
            height: 356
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
                // In sight while rows lie below the card's edge.
                ScrollBar.vertical: ScrollBar {
                    id: copyScrollBar
                    policy: settingsView.contentHeight > settingsView.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    contentItem: Rectangle {
                        implicitWidth: 6
                        radius: 3
                        color: "#808080"
                        opacity: copyScrollBar.policy === ScrollBar.AlwaysOn || copyScrollBar.active ? 1.0 : 0.0
                    }
                }

                CopySettings {
                    id: settings
                    objectName: "copySettings"
                    width: 352
                    is_ar: root.is_ar
                }
            }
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
                text: qsTranslate("CopyForm.ui", "ResStr_Cancel").toUpperCase()
            }

            VXButton {
                id: copyButton
                objectName: "copyButton"
                width: 144
                special_mode: true
                text: qsTranslate("CopyForm.ui", "ResStr_Start_Copy").toUpperCase()
            }
        }
    }
}
