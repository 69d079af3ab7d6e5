import QtQuick 2.9
import QtQuick.Controls 2.2
import QtGraphicalEffects 1.0
import "../JSapi.js" as JSapi

// The panel's combo box: a white rounded field whose list drops one pixel
// below it. Choosing an entry always emits activated, also when it is the
// entry already shown, so a screen can re-apply a choice.
ComboBox {
    id: root
    property bool is_ar: false

    width: 210
    height: 32
    font.pixelSize: 15
    // Dimmed when disabled, but the shown value still reads at 3:1 on white.
    opacity: enabled ? 1.0 : 0.48
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    contentItem: Text {
        id: shown
        leftPadding: 0
        rightPadding: 10
        text: root.displayText
        font: root.font
        opacity: 0.9
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    ToolTip.visible: shown.truncated && root.hovered && !root.popup.visible
    ToolTip.text: displayText

    indicator: Canvas {
        x: root.mirrored ? 12 : root.width - width - 12
        y: (root.height - height) / 2
        width: 9
        height: 7
        onPaint: {
            var ctx = getContext("2d");
            ctx.reset();
            ctx.fillStyle = "black";
            ctx.beginPath();
            ctx.moveTo(0, 0);
            ctx.lineTo(width, 0);
            ctx.lineTo(width / 2, height);
            ctx.closePath();
            ctx.fill();
        }
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 40
        color: "white"
        border.width: 1
        border.color: "#33000000"
        radius: 8
    }

    delegate: ItemDelegate {
        id: entry
        width: root.popup.width
        implicitWidth: 216
        implicitHeight: 48
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            text: root.textRole ? (Array.isArray(root.model) ? modelData[root.textRole] : model[root.textRole]) : modelData
            font: root.font
            opacity: 0.9
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 16
            color: entry.pressed ? "#dddddd" : entry.highlighted ? "#e8e8e8" : "white"
        }
    }

    // The list is as wide as the box, or as its longest entry needs; it
    // grows away from the box's outer end, which it keeps. Measured as it
    // opens: the entries do not change while it is open.
    popup: Popup {
        y: root.height + 1
        x: root.mirrored ? 0 : root.width - width
        onAboutToShow: {
            var entries = [];
            for (var i = 0; i < root.count; ++i)
                entries.push(root.textAt(i));
            // the entry's text and its delegate's padding on both sides
            width = Math.max(root.width, JSapi.widestText(entryMetrics, entries) + 2 * 12 + 2);
        }
        implicitHeight: contentItem.implicitHeight
        padding: 0

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Item {
            RectangularGlow {
                anchors.fill: card
                glowRadius: 10
                spread: 0.2
                color: "black"
                opacity: 0.3
                cornerRadius: card.radius + glowRadius
            }
            Rectangle {
                id: card
                anchors.fill: parent
                color: "white"
                radius: 16
            }
        }
    }

    TextMetrics {
        id: entryMetrics
        font: root.font
    }
}
