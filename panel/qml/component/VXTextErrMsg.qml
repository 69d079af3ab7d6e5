import QtQuick 2.9

// An error or status line, vertically centred. A text too long for its box
// at 15 px steps down to 12 px, still legible, before it would be cut.
Text {
    property bool is_ar: false

    font.pixelSize: 15
    fontSizeMode: Text.Fit
    minimumPixelSize: 12
    opacity: 0.9
    wrapMode: Text.WordWrap
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    LayoutMirroring.enabled: is_ar
}
