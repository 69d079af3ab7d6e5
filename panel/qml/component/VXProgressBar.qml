import QtQuick 2.9

// The panel's slider: a track, an accent fill and a round knob. Dragging
// the knob sets `value` (0 to 1, growing from the right in right-to-left
// screens); a click on the fill asks for less (`minus`), a click on the
// free track for more (`plus`), and the owner decides the step.
Item {
    id: root
    property real value: 0.5
    property bool draging: knobArea.drag.active
    property bool is_ar: false
    signal finished()
    signal minus()
    signal plus()

    readonly property real span: width - knob.width

    width: 210
    height: 20
    opacity: enabled ? 1.0 : 0.3

    Rectangle {
        id: track
        anchors.fill: parent
        radius: 12
        color: "black"
        opacity: 0.1
    }

    Rectangle {
        id: fill
        objectName: "fill"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        x: root.is_ar ? root.width - width : 0
        width: root.value * root.span + knob.width
        radius: 12
        color: "#0A59F7"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            var onFill = root.is_ar ? mouse.x >= fill.x : mouse.x <= fill.width;
            if (onFill)
                root.minus();
            else
                root.plus();
        }
    }

    Rectangle {
        id: knob
        objectName: "knob"
        width: 20
        height: 20
        radius: 10
        anchors.verticalCenter: parent.verticalCenter
        color: "#0A59F7"

        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 12
            radius: 6
            color: "white"
        }

        MouseArea {
            id: knobArea
            anchors.fill: parent
            drag.target: knob
            drag.axis: Drag.XAxis
            drag.minimumX: 0
            drag.maximumX: root.span
            drag.threshold: 1
            onPositionChanged: {
                if (!drag.active || root.span <= 0)
                    return;
                var fraction = knob.x / root.span;
                root.value = root.is_ar ? 1 - fraction : fraction;
            }
            onReleased: root.finished()
        }
    }

    // The knob follows the value except while the user holds it.
    Binding {
        target: knob
        property: "x"
        value: (root.is_ar ? 1 - root.value : root.value) * root.span
        when: !knobArea.drag.active
    }
}
