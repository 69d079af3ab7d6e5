import QtQuick 2.9
import QtQuick.Controls 2.2

// A text link with an arrow at its end ("view details"); right-to-left
// screens show text3 at the right with the arrow pointing left.
Rectangle {
    id: root
    property string text1: ""
    property string text3: ""
    property real margin: 0
    property bool is_ar: false
    // The width that shows the text on one line, and the height of the
    // text as laid out: a holder short of width makes the text wrap.
    readonly property real fitWidth: Math.ceil(label.implicitWidth) + arrow.width + 2 + margin
    // The narrowest width that shows the text on two lines, broken at a space.
    readonly property real twoLineWidth: {
        var words = label.text.split(" ");
        var widest = metrics.advanceWidth(label.text);
        for (var i = 1; i < words.length; ++i) {
            widest = Math.min(widest, Math.max(metrics.advanceWidth(words.slice(0, i).join(" ")),
                                               metrics.advanceWidth(words.slice(i).join(" "))));
        }
        return Math.ceil(widest) + 1 + arrow.width + 2 + margin;
    }
    readonly property real textHeight: label.height
    signal clicked()

    width: 76
    height: 24
    color: "transparent"
    // Lays itself out by is_ar, whatever the screen around it mirrors.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    opacity: mouseArea.pressed ? 0.3 : mouseArea.containsMouse ? 0.7 : 0.9

    Image {
        id: arrow
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: root.is_ar ? undefined : parent.right
        anchors.left: root.is_ar ? parent.left : undefined
        anchors.rightMargin: root.margin
        anchors.leftMargin: root.margin
        source: root.is_ar ? "../images/arrowleft.png" : "../images/arrowright.png"
    }

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: root.is_ar ? parent.right : arrow.left
        anchors.left: root.is_ar ? arrow.right : parent.left
        anchors.rightMargin: root.is_ar ? root.margin : 2
        anchors.leftMargin: root.is_ar ? 2 : root.margin
        text: root.is_ar ? root.text3 : root.text1
        font.pixelSize: 15
        color: "#0A59F7"
        horizontalAlignment: root.is_ar ? Text.AlignLeft : Text.AlignRight
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        ToolTip.visible: truncated && mouseArea.containsMouse
        ToolTip.text: text
    }

    FontMetrics {
        id: metrics
        font: label.font
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
