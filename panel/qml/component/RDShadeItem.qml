import QtQuick 2.9

// Dims the whole view while a dialog that asks for attention is open.
Rectangle {
    property real dialogWidth: 300
    property real dialogHeight: 200

    enabled: false
    color: "black"
    opacity: enabled ? 0.2 : 0

    Behavior on opacity {
        NumberAnimation {
            duration: 500
            easing.type: Easing.OutQuart
        }
    }
}
