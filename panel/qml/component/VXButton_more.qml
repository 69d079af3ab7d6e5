import QtQuick 2.9

// "More" button of the main window's toolbar: four dots in a square.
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

    Repeater {
        model: 4
        Rectangle {
            x: index % 2 === 0 ? root.margins : root.width - root.margins - width
            y: index < 2 ? root.margins : root.height - root.margins - height
            width: 2
            height: 2
            radius: 1
            color: root.strokecolor
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
    }
}
