import QtQuick 2.9
import QtQuick.Controls 2.2

// Radio button with an accent dot; its text selects it too.
RadioButton {
    id: root
    property real radiosize: 24
    property alias vxtext: label

    font.pixelSize: 15
    opacity: enabled ? 1.0 : 0.3
    spacing: 8

    indicator: Rectangle {
        x: root.mirrored ? root.width - width - root.rightPadding : root.leftPadding
        y: (root.height - height) / 2
        width: root.radiosize
        height: root.radiosize
        radius: width / 2
        color: root.checked ? "#0A59F7" : "white"
        border.width: 1
        border.color: root.checked ? "#0A59F7" : "gray"

        Rectangle {
            anchors.centerIn: parent
            visible: root.checked
            width: root.radiosize - 10
            height: width
            radius: width / 2
            color: "white"
            border.color: "#0A59F7"
        }
    }

    contentItem: Text {
        id: label
        leftPadding: root.mirrored ? 0 : root.radiosize + root.spacing
        rightPadding: root.mirrored ? root.radiosize + root.spacing : 0
        text: root.text
        font: root.font
        color: "gray"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        ToolTip.visible: truncated && root.hovered
        ToolTip.text: text
    }
}
