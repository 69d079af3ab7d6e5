import QtQuick 2.9

// Every picture of the tree with its name and size, ten to a row: small
// icons shown at up to twice their size, the test pages decoded small
// (their sizes are those of the printed page).
Rectangle {
    color: "#F1F3F5"

    Flow {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 4

        Repeater {
            model: ["Dark.png", "Light.png", "Gvt.png", "printer_main.png", "toner.png", "help.png", "scanguide.png",
                "resetToner1.png", "resetToner2.png", "resetToner3.png", "resetToner4.png", "app.png",
                "busyRefresh.png", "filled.png", "fail.png", "appicon_printer.png", "printer.png", "copy.png",
                "scan.png", "tonerInfo.png", "password.png", "plus.png", "minus.png", "arrowright.png",
                "arrowleft.png", "selected.png", "unselected.png", "who_selected.png", "delete.png", "rotate.png",
                "brightness_selected.png", "brightness_unselected.png", "contrast_selected.png",
                "contrast_unselected.png", "wifi.png", "test-page.jpg", "test-page-m3-rtw.jpg", "test-page-GVT.jpg",
                "test-page-m3.jpg", "test-page-m7.jpg"]

            Rectangle {
                readonly property bool page: modelData.indexOf(".jpg") > 0
                readonly property string size: page ? "JPEG" : picture.implicitWidth + "x" + picture.implicitHeight
                readonly property real zoom: Math.min(2, 72 / Math.max(1, picture.implicitWidth),
                                                      82 / Math.max(1, picture.implicitHeight))
                width: 74
                height: 112
                color: modelData === "who_selected.png" ? "#c8ccd2" : "white"
                radius: 6

                Image {
                    id: picture
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 2
                    width: implicitWidth * parent.zoom
                    height: implicitHeight * parent.zoom
                    // A test page is thousands of pixels high: decoded at the size it is shown.
                    sourceSize.height: parent.page ? 82 : undefined
                    source: "qrc:/images/" + modelData
                    smooth: parent.zoom < 1
                }
                Column {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    width: parent.width
                    Repeater {
                        model: [modelData, parent.parent.size]
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideMiddle
                            font.pixelSize: 9
                            text: modelData
                        }
                    }
                }
            }
        }
    }
}
