import QtQuick 2.9
import QtQuick.Controls 2.2

// A hint bubble: grey, rounded, white text, with a small pointer above its
// right end (its left end in right-to-left screens). A click outside
// closes it.
Item {
    id: root
    property bool is_ar: false
    property alias popupVisible: bubble.visible
    property alias contentItem: bubble.contentItem
    property alias popupx: bubble.x
    property alias popupy: bubble.y
    property alias backgroundItem: bubble.background
    property string popuptext: ""
    property real borderWidth: 0
    property real verticalOffset: 20
    signal clickedMenu(int index)

    function show() {
        bubble.open();
    }

    function hide() {
        bubble.close();
    }

    Popup {
        id: bubble
        y: root.verticalOffset
        width: Math.min(label.implicitWidth, 300) + 32
        modal: true
        dim: false
        padding: 12
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

        background: Item {
            Rectangle {
                // the pointer: a grey square turned 45 degrees
                x: root.is_ar ? 16 : parent.width - width - 16
                y: -height / 2 + 2
                width: 12
                height: 12
                rotation: 45
                color: "gray"
            }
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: "gray"
                border.width: root.borderWidth
                border.color: "gray"
            }
        }

        contentItem: Text {
            id: label
            text: root.popuptext
            font.pixelSize: 13
            color: "white"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
