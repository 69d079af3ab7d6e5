import QtQuick 2.9
import QtQuick.Controls 2.2

// On/off switch: accent track when on, grey when off; faint while it
// cannot be used.
Switch {
    id: root

    width: 36
    height: 20
    padding: 0
    opacity: enabled ? 1.0 : 0.3

    indicator: Rectangle {
        width: root.width
        height: root.height
        radius: 10
        color: root.checked ? "#0A59F7" : "#888888"

        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: 2
            x: root.checked !== root.mirrored ? parent.width - width - 2 : 2
            color: "white"
        }
    }

    contentItem: Item {}
}
