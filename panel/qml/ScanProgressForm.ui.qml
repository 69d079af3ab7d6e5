import QtQuick 2.9
import "component"

// The scan's progress panel: what is happening and how far, a thin bar,
// and the round button that stops the scan. Right to left, the bar fills
// from the right and the button sits on the left.
Rectangle {
    id: root
    property bool is_ar: false

    property alias text: text
    property alias track: track
    property alias fill: fill
    property alias closeButton: closeButton

    width: 400
    height: 100
    radius: 16
    color: "#ffffff"
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Text {
        id: text
        objectName: "progressText"
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 22
        text: qsTr("ResStr_Scanning")
        font.pixelSize: 15
        opacity: 0.9
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }

    Rectangle {
        id: track
        objectName: "progressTrack"
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: closeButton.verticalCenter
        width: 312
        height: 6
        radius: 3
        color: "#e6e6e6"

        Rectangle {
            id: fill
            objectName: "progressFill"
            anchors.left: parent.left
            anchors.leftMargin: 1
            anchors.verticalCenter: parent.verticalCenter
            height: 4
            radius: 2
            color: "#0A59F7"
        }
    }

    VXButton_close {
        id: closeButton
        objectName: "progressClose"
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 56
        width: 24
        height: 24
        radius: 12
        margins: 7
        color: "#e6e6e6"
    }
}
