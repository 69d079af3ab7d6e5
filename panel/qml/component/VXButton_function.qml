import QtQuick 2.9

// A white card button with a text and a picture (the main view's tiles and
// the scan screen's "view scanned files").
Rectangle {
    id: root
    property string text1: ""
    property url image: ""
    property string text1_ar: ""
    property url image_ar: ""
    property bool is_ar: false
    property bool disabled: !enabled
    signal clicked()
    signal doubleClicked()

    width: 352
    height: 60
    // Lays itself out by is_ar, whatever the screen around it mirrors.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    radius: 8
    color: mouseArea.containsMouse ? "#e5e5e5" : "#ffffff"
    opacity: disabled ? 0.5 : mouseArea.pressed ? 0.7 : mouseArea.containsMouse ? 0.9 : 1.0

    // Right to left the text runs from beside the picture to the right
    // margin, so a narrow card (the main view's tiles) keeps room for it.
    Text {
        x: root.is_ar ? picture.x + picture.width + 8 : 13
        width: root.is_ar ? root.width - x - 13 : picture.x - 13 - 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.is_ar ? root.text1_ar : root.text1
        font.pixelSize: 15
        opacity: 0.9
        horizontalAlignment: root.is_ar ? Text.AlignRight : Text.AlignLeft
        elide: Text.ElideRight
    }

    Image {
        id: picture
        x: root.is_ar ? 10 : root.width - width - 10
        width: 22
        height: 22
        anchors.verticalCenter: parent.verticalCenter
        source: root.is_ar ? root.image_ar : root.image
        fillMode: Image.PreserveAspectFit
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        enabled: !root.disabled
        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
    }
}
