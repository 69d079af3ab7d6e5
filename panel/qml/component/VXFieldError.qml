import QtQuick 2.9

// Why a field's text is refused, under the field's settings row. It is part
// of the page's layout, not a popup: it scrolls with its field and pushes
// the rows below down instead of covering the row above.
Item {
    id: root
    property bool shown: false
    property alias text: message.text
    // The message's width, at the field's end of the row.
    property alias textWidth: message.width

    width: 560
    height: shown ? message.height + 8 : 0
    visible: shown

    Text {
        id: message
        objectName: "message"
        anchors.right: parent.right
        anchors.top: parent.top
        width: 260
        font.pixelSize: 12
        color: "#e84026"
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignLeft
    }
}
