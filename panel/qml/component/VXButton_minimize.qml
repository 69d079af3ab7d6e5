import QtQuick 2.9

// Minimise bar of the main window's toolbar.
Rectangle {
    id: root
    property real margins: 4
    property color strokecolor: "black"
    property real lineWidth: 1
    signal clicked()
    signal doubleClicked()

    width: 20
    height: 20
    radius: 4
    color: mouseArea.containsMouse ? "gray" : "transparent"
    opacity: mouseArea.pressed ? 0.3 : mouseArea.containsMouse ? 0.7 : 0.9

    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 2 * root.margins
        height: root.lineWidth
        color: root.strokecolor
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
    }
}
