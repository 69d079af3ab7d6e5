import QtQuick 2.9

// The small pill-shaped action button of the settings pages (Save).
Rectangle {
    id: root
    property alias text: label
    signal clicked()
    signal doubleClicked()

    width: Math.max(72, label.implicitWidth + 24)
    height: 28
    radius: 14
    color: "#0c000000"
    opacity: !enabled ? 0.3 : mouseArea.containsMouse ? 0.7 : 0.9

    Text {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 15
        color: "#0A59F7"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
    }
}
