import QtQuick 2.9
import QtQuick.Controls 2.2

// An entry of the settings menu; the checked one is tinted with the accent.
Rectangle {
    id: root
    property string text: ""
    property bool checked: false
    signal clicked()
    signal doubleClicked()

    width: 136
    height: 36
    radius: 8
    color: checked ? "#1a0A59F7" : "#000A59F7"

    Text {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        text: root.text
        font.pixelSize: 15
        color: root.checked ? "#0A59F7" : "black"
        opacity: root.checked ? 1.0 : 0.9
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        ToolTip.visible: truncated && mouseArea.containsMouse
        ToolTip.text: text
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
    }
}
