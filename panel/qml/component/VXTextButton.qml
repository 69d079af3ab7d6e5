import QtQuick 2.9

// A link in the accent colour; faint while it cannot be used, as the
// other controls of a disabled page are.
VXText {
    id: root
    property bool mouseCursor: true
    signal clicked()

    color: "#0A59F7"
    opacity: enabled ? 0.9 : 0.3
    toolTip.visible: truncated && mouseArea.containsMouse

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.mouseCursor ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
