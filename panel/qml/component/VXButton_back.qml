import QtQuick 2.9

// Back arrow of the screens' title bars; it points right in right-to-left
// screens, where back is on the other side.
Rectangle {
    id: root
    property bool isar0: false
    signal clicked()
    signal doubleClicked()

    width: 24
    height: 24
    radius: 4
    color: mouseArea.containsMouse ? "gray" : "transparent"
    opacity: mouseArea.pressed ? 0.3 : mouseArea.containsMouse ? 0.7 : 0.9
    onIsar0Changed: arrow.requestPaint()

    Canvas {
        id: arrow
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d");
            ctx.reset();
            ctx.strokeStyle = "black";
            ctx.lineWidth = 1;
            ctx.lineCap = "round";
            ctx.lineJoin = "round";
            var tip = root.isar0 ? width - 6 : 6;
            var tail = root.isar0 ? 6 : width - 6;
            var wing = root.isar0 ? tip - 6 : tip + 6;
            ctx.beginPath();
            ctx.moveTo(tail, height / 2);
            ctx.lineTo(tip, height / 2);
            ctx.moveTo(wing, height / 2 - 6);
            ctx.lineTo(tip, height / 2);
            ctx.lineTo(wing, height / 2 + 6);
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
