import QtQuick 2.9

// A picture that acts as a button (delete, rotate, the editing tools).
Image {
    id: root
    property bool checked: false
    signal clicked()

    opacity: mouseArea.pressed ? 0.3 : mouseArea.containsMouse ? 0.7 : 1.0

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
