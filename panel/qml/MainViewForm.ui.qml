import QtQuick 2.9
import QtQuick.Controls 2.2
import "component"

// The main view's layout: title bar, the printer half (error row, picture,
// printer choice) and the function half (status card, Copy and Scan tiles,
// density card), and the loader that shows the copy and scan screens over
// both. Right to left, the two halves change places.
Item {
    id: root
    property bool is_ar: false

    property alias toolbar: toolbar
    property alias moreMenu: moreMenu
    property alias settingsEntry: settingsEntry
    property alias printerHalf: printerHalf
    property alias functionHalf: functionHalf
    property alias errorMark: errorMark
    property alias errorText: errorText
    property alias detailsButton: detailsButton
    property alias printerPicture: printerPicture
    property alias printerCombo: printerCombo
    property alias statusText: statusText
    property alias tonerLevel: tonerLevel
    property alias tonerLabel: tonerLabel
    property alias tonerInfo: tonerInfo
    property alias tonerHint: tonerHint
    property alias addressLink: addressLink
    property alias copyTile: copyTile
    property alias scanTile: scanTile
    property alias densityCard: densityCard
    property alias densityCombo: densityCombo
    property alias recommendArea: recommendArea
    property alias shopArea: shopArea
    property alias guideArea: guideArea
    property alias loader: loader

    width: 800
    height: 480
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: "#F1F3F5"
    }

    VXToolbar {
        id: toolbar
        objectName: "toolbar"
        width: root.width
        text_title: qsTr("ResStr_Norvel_Printer")
        is_ar: root.is_ar
    }

    Menu {
        id: moreMenu
        // 80 px unless the entry needs more; it grows away from the more
        // button, whose outer edge it keeps.
        x: root.is_ar ? 120 : 680 - width
        y: 26
        width: Math.max(80, settingsEntry.contentItem.implicitWidth + 16)
        padding: 0
        background: Rectangle {
            implicitWidth: 80
            radius: 8
            color: "white"
            border.width: 1
            border.color: "#1a000000"
        }

        MenuItem {
            id: settingsEntry
            objectName: "settingsEntry"
            width: moreMenu.width
            height: 36
            font.pixelSize: 14
            contentItem: Text {
                text: settingsEntry.text
                font: settingsEntry.font
                opacity: 0.9
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                radius: 8
                color: settingsEntry.highlighted ? "#e8e8e8" : "transparent"
            }
            text: qsTr("ResStr_device_settings")
            ToolTip.visible: contentItem.truncated && hovered
            ToolTip.text: text
        }
    }

    Item {
        id: printerHalf
        objectName: "printerHalf"
        anchors.left: parent.left
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        width: 400

        Item {
            id: errorRow
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            width: 376
            height: 48

            Image {
                id: errorMark
                objectName: "errorMark"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                source: "images/fail.png"
            }

            // The error text at its full size beside the details button on
            // one line: where it needs more than three lines, the button
            // wraps to give it the room.
            Text {
                id: errorAtFullSize
                visible: false
                width: errorRow.width - errorText.x - 8 - detailsHolder.oneLineWidth
                text: errorText.text
                font.pixelSize: 15
                wrapMode: Text.WordWrap
            }

            VXTextErrMsg {
                id: errorText
                objectName: "errorText"
                anchors.left: errorMark.right
                anchors.leftMargin: 8
                anchors.right: detailsHolder.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                // All the room between the title bar and the printer
                // picture: three lines at 15 px, four at 13 px; the longest
                // errors step down to them.
                height: 68
                color: "#e84026"
                is_ar: root.is_ar
            }

            // The button lays itself out by is_ar and mirrors nothing, so
            // its place at the row's end is kept by a holder that does. It
            // takes what its text needs on one line, up to what a
            // two-line error leaves, and wraps the text when even that is
            // short or a long error needs the room.
            Item {
                id: detailsHolder
                readonly property real oneLineWidth: Math.max(104, Math.min(detailsButton.fitWidth, 136))
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: errorAtFullSize.lineCount > 3 ? Math.min(oneLineWidth, detailsButton.twoLineWidth) : oneLineWidth
                height: Math.max(30, detailsButton.textHeight)

                VXButton_detail {
                    id: detailsButton
                    objectName: "detailsButton"
                    anchors.fill: parent
                    text1: qsTr("ResStr_View_Details")
                    text3: text1
                    is_ar: root.is_ar
                }
            }
        }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 72
            width: 220
            height: 220

            Image {
                id: printerPicture
                objectName: "printerPicture"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
        }

        VXComboBox {
            id: printerCombo
            objectName: "printerCombo"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 72 + 220 + 16
            width: 300
            is_ar: root.is_ar
        }
    }

    Item {
        id: functionHalf
        objectName: "functionHalf"
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        width: 400

        Rectangle {
            id: statusCard
            objectName: "statusCard"
            x: 24
            y: 8
            width: parent.width - 48
            height: 72
            radius: 8
            color: "#ffffff"

            VXText {
                id: statusText
                objectName: "statusText"
                is_ar: root.is_ar
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: tonerBox.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }

            Item {
                id: tonerBox
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                // 130 px, or what the level and its information button need
                width: Math.max(130, tonerLevel.implicitWidth + 4 + tonerInfo.width)

                Text {
                    id: tonerLevel
                    objectName: "tonerLevel"
                    anchors.right: tonerInfo.left
                    anchors.rightMargin: 4
                    anchors.left: parent.left
                    y: 14
                    font.pixelSize: 15
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                }

                VXImageButton {
                    id: tonerInfo
                    objectName: "tonerInfo"
                    anchors.right: parent.right
                    anchors.verticalCenter: tonerLevel.verticalCenter
                    width: 15
                    height: 15
                    source: "images/tonerInfo.png"
                }

                Text {
                    id: tonerLabel
                    objectName: "tonerLabel"
                    anchors.right: parent.right
                    anchors.left: parent.left
                    anchors.top: tonerLevel.bottom
                    anchors.topMargin: 4
                    text: qsTr("ResStr_Remaining_Toner")
                    font.pixelSize: 10
                    opacity: 0.44
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                }

                VXTextButton {
                    id: addressLink
                    objectName: "addressLink"
                    anchors.right: parent.right
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("ResStr_IP_Address_Repair_Detect")
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignRight
                    is_ar: root.is_ar
                }

                // The bubble's pointer sits under the information button.
                KTWarningPopup {
                    id: tonerHint
                    objectName: "tonerHint"
                    x: tonerInfo.x + tonerInfo.width / 2
                    y: tonerInfo.y + tonerInfo.height
                    verticalOffset: 8
                    is_ar: root.is_ar
                    popupx: root.is_ar ? -22 : 22 - (Math.min(contentItem.implicitWidth, 300) + 32)
                    popuptext: qsTr("ResStr_Remaining_Toner_Toast")
                }
            }
        }

        Item {
            id: tiles
            anchors.top: statusCard.bottom
            anchors.topMargin: 16
            x: 24
            width: statusCard.width
            height: copyTile.height

            // Holders put the tiles in reading order: the tiles themselves
            // mirror nothing.
            Item {
                anchors.left: parent.left
                width: 170
                height: copyTile.height

                VXButton_function {
                    id: copyTile
                    objectName: "copyTile"
                    width: 170
                    text1: qsTr("ResStr_ExtraAdd_Copy")
                    text1_ar: text1
                    image: "images/copy.png"
                    image_ar: image
                    is_ar: root.is_ar
                }
            }

            Item {
                anchors.right: parent.right
                width: 170
                height: scanTile.height

                VXButton_function {
                    id: scanTile
                    objectName: "scanTile"
                    width: 170
                    text1: qsTr("ResStr_ExtraAdd_Scan")
                    text1_ar: text1
                    image: "images/scan.png"
                    image_ar: image
                    is_ar: root.is_ar
                }
            }
        }

        // Under the tiles for a printer that copies and scans, right under
        // the status card for one that only prints.
        Rectangle {
            id: densityCard
            objectName: "densityCard"
            x: 24
            y: (copyTile.visible ? tiles.y + tiles.height : statusCard.y + statusCard.height) + 16
            width: statusCard.width
            height: 64
            radius: 8
            color: "#ffffff"

            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: densityCombo.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Print_Density")
                font.pixelSize: 14
                opacity: 0.9
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }

            VXComboBox {
                id: densityCombo
                objectName: "densityCombo"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 108
                height: 32
                font.pixelSize: 14
                is_ar: root.is_ar
                // A text made at run time takes the context of the screen
                // that derives from this layout, so it names its own.
                model: [qsTranslate("MainViewForm.ui", "Print_Density_Standard"),
                    qsTranslate("MainViewForm.ui", "Print_Density_Thick"),
                    qsTranslate("MainViewForm.ui", "Print_Density_Extra_Think")]
            }
        }

        // Shop and guide pictures; this panel keeps them hidden.
        Column {
            id: recommendArea
            objectName: "recommendArea"
            x: 24
            anchors.top: densityCard.bottom
            anchors.topMargin: 16
            width: statusCard.width
            spacing: 8
            visible: false

            Text {
                text: qsTr("name_a90")
                font.pixelSize: 15
                opacity: 0.9
            }

            Row {
                spacing: 12

                Image {
                    width: 170
                    height: 96
                    source: "images/toner.png"
                    fillMode: Image.PreserveAspectCrop

                    Column {
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        Text {
                            text: qsTr("name_a91")
                            font.pixelSize: 14
                        }
                        Text {
                            text: qsTr("name_a92")
                            font.pixelSize: 10
                            opacity: 0.6
                        }
                    }

                    MouseArea {
                        id: shopArea
                        anchors.fill: parent
                    }
                }

                Image {
                    width: 170
                    height: 96
                    source: "images/help.png"
                    fillMode: Image.PreserveAspectCrop

                    Column {
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        Text {
                            text: qsTr("name_a93")
                            font.pixelSize: 14
                        }
                        Text {
                            text: qsTr("name_a94")
                            font.pixelSize: 10
                            opacity: 0.6
                        }
                    }

                    MouseArea {
                        id: guideArea
                        anchors.fill: parent
                    }
                }
            }
        }
    }

    Loader {
        id: loader
        objectName: "screenLoader"
        y: 32
        width: root.width
        height: root.height - 32
        visible: false
    }
}
