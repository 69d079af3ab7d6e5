import QtQuick 2.9

// An error or status line: vertically centred and cut at the end.
Text {
    property bool is_ar: false

    font.pixelSize: 15
    opacity: 0.9
    wrapMode: Text.WordWrap
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    LayoutMirroring.enabled: is_ar
}
