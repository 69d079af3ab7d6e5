import QtQuick 2.9
import QtQuick.Controls 2.2

// Busy indicator: a modal popup with the turning ring. Callers open it
// before a command and close it on the result.
Popup {
    id: root

    width: 80
    height: 80
    modal: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    background: Item {}

    Image {
        anchors.fill: parent
        source: "../images/busyRefresh.png"
        fillMode: Image.PreserveAspectFit

        NumberAnimation on rotation {
            from: 0
            to: 360
            duration: 2000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
