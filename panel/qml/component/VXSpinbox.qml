import QtQuick 2.9
import QtQuick.Controls 2.2

// A compact number field with minus and plus pictures at its ends; faint
// while it cannot be used.
SpinBox {
    id: root

    width: 77
    height: 19
    opacity: enabled ? 1.0 : 0.3
    from: 0
    to: 100
    value: 50
    font.pixelSize: 15
    padding: 0
    leftPadding: 17
    rightPadding: 17
    // Western digits whatever the locale, as every other number of the panel.
    // A minus sign has no direction of its own: in a field laid out right to
    // left it would follow the digits ("2-"). The left-to-right mark before
    // a negative value keeps the number as it is written.
    textFromValue: function (value) {
        return value < 0 ? "\u200e" + String(value) : String(value);
    }
    valueFromText: function (text) {
        return parseInt(text.replace(/\u200e/g, ""), 10);
    }
    validator: IntValidator {
        bottom: Math.min(root.from, root.to)
        top: Math.max(root.from, root.to)
    }

    contentItem: TextInput {
        text: root.textFromValue(root.value, root.locale)
        font: root.font
        opacity: 0.9
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !root.editable
        validator: root.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }

    down.indicator: Image {
        x: root.mirrored ? root.width - width : 0
        anchors.verticalCenter: parent.verticalCenter
        width: 15
        height: 15
        source: "../images/minus.png"
        opacity: root.down.pressed ? 0.3 : 1.0
    }

    up.indicator: Image {
        x: root.mirrored ? 0 : root.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: 15
        height: 15
        source: "../images/plus.png"
        opacity: root.up.pressed ? 0.3 : 1.0
    }

    background: Item {}
}
