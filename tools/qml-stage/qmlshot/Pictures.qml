import QtQuick 2.9

// Every PNG of the tree with its name; small icons shown at twice their size.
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
                "contrast_unselected.png", "wifi.png"]

            Rectangle {
                readonly property real zoom: Math.min(2, 108 / Math.max(picture.implicitWidth, picture.implicitHeight))
                width: 112
                height: 122
                color: modelData === "who_selected.png" ? "#c8ccd2" : "white"
                radius: 6

                Image {
                    id: picture
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 2
                    width: implicitWidth * parent.zoom
                    height: implicitHeight * parent.zoom
                    source: "qrc:/images/" + modelData
                    smooth: parent.zoom < 1
                }
                Text {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideMiddle
                    font.pixelSize: 9
                    text: modelData + " " + picture.implicitWidth + "x" + picture.implicitHeight
                }
            }
        }
    }
}
