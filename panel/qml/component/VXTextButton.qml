import QtQuick 2.9

// A link in the accent colour.
VXText {
    id: root
    property bool mouseCursor: true
    signal clicked()

    color: "#0A59F7"
    toolTip.visible: truncated && mouseArea.containsMouse

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.mouseCursor ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
