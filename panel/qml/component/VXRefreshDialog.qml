import QtQuick 2.9
import QtQuick.Window 2.2

// The busy indicator as a window of its own.
Window {
    id: root
    property var parent: null

    // Shows the window centred on `parent`.
    function open() {
        if (root.parent) {
            root.x = root.parent.x + (root.parent.width - root.width) / 2;
            root.y = root.parent.y + (root.parent.height - root.height) / 2;
        }
        root.show();
    }

    width: 80
    height: 80
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "transparent"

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
