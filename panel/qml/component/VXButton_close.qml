import QtQuick 2.9

// Close cross of toolbars and dialogs.
Rectangle {
    id: root
    property real margins: 4
    signal clicked()
    signal doubleClicked()

    width: 20
    height: 20
    radius: 4
    color: mouseArea.containsMouse ? "gray" : "transparent"
    opacity: mouseArea.pressed ? 0.3 : mouseArea.containsMouse ? 0.7 : 0.9
    onMarginsChanged: cross.requestPaint()

    Canvas {
        id: cross
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d");
            ctx.reset();
            ctx.strokeStyle = "black";
            ctx.lineWidth = 1;
            ctx.beginPath();
            ctx.moveTo(root.margins, root.margins);
            ctx.lineTo(width - root.margins, height - root.margins);
            ctx.moveTo(width - root.margins, root.margins);
            ctx.lineTo(root.margins, height - root.margins);
            ctx.stroke();
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
    }
}
