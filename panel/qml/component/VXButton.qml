import QtQuick 2.9
import QtQuick.Controls 2.2

// The panel's push button: a pill in the accent colour (special_mode) or
// in a faint grey with accent text.
Button {
    id: root
    property bool special_mode: false
    // The width that shows the text on one line, the pill's round ends
    // included; a row short of room makes its buttons taller instead.
    readonly property real fitWidth: Math.ceil(contentItem.implicitWidth) + leftPadding + rightPadding + 16
    signal doubleClicked()

    implicitWidth: 100
    implicitHeight: 40
    height: 36
    padding: 2
    font.pixelSize: 15
    opacity: enabled ? 1.0 : 0.4

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.special_mode ? "white" : "#0A59F7"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    background: Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: 20
        color: root.special_mode ? "#0A59F7" : "#0f000000"
        border.width: root.visualFocus ? 2 : 0
        border.color: "#0A59F7"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: mouseArea.pressed ? "#88e5e5e5" : mouseArea.containsMouse ? "#88f2f2f2" : "transparent"
        }
    }

    ToolTip.visible: contentItem.truncated && mouseArea.containsMouse
    ToolTip.text: text

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
    }
}
