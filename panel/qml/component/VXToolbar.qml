import QtQuick 2.9

// Title bar of the frameless windows: icon and title on the left, window
// buttons on the right; dragging it reports how far the mouse moved.
Item {
    id: root
    property alias button_close: closeButton
    property alias button_minimize: minimizeButton
    property alias button_more: moreButton
    property string text_title: ""
    property alias text: title
    property bool is_mainwindow: true
    property bool is_showclose: true
    property bool is_showtitle: true
    property bool is_ar: false
    signal closed()
    signal minimize()
    signal more()
    signal moved(real dx, real dy)

    width: 800
    height: 32
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    MouseArea {
        property point pressedAt
        anchors.fill: parent
        onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: root.moved(mouse.x - pressedAt.x, mouse.y - pressedAt.y)
    }

    Image {
        id: icon
        visible: root.is_showtitle
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        source: "../images/appicon_printer.png"
    }

    Text {
        id: title
        visible: root.is_showtitle
        anchors.left: icon.right
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.text_title
        font.pixelSize: 15
        opacity: 0.44
    }

    Text {
        id: subtitle
        visible: root.is_showtitle
        anchors.left: title.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 15
        opacity: 0.44
    }

    VXButton_close {
        id: closeButton
        visible: root.is_showclose
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        onClicked: root.closed()
    }

    VXButton_minimize {
        id: minimizeButton
        visible: root.is_mainwindow
        anchors.right: closeButton.left
        anchors.rightMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        onClicked: root.minimize()
    }

    VXButton_more {
        id: moreButton
        visible: root.is_mainwindow
        anchors.right: minimizeButton.left
        anchors.rightMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        onClicked: root.more()
    }
}
