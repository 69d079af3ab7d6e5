import QtQuick 2.9

// Text cut at the end that shows itself whole in a tool tip while hovered.
VXText {
    id: root
    signal pressed()

    elide: Text.ElideRight
    toolTip.visible: truncated && mouseArea.containsMouse

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onPressed: root.pressed()
    }
}
