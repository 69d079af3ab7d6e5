import QtQuick 2.9
import QtQuick.Controls 2.2

// Plain text of the panel: 15 px, slightly muted, wrapped.
Text {
    id: root
    property bool is_ar: false
    property alias toolTip: tip

    font.pixelSize: 15
    opacity: 0.9
    wrapMode: Text.WordWrap
    LayoutMirroring.enabled: is_ar

    ToolTip {
        id: tip
        text: root.text
    }
}
