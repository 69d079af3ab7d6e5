import QtQuick 2.9

// A row of a settings card: a label on the left, an optional detail text
// under it, an optional link at the top right and room for a control
// (`item_container`) at the right.
Item {
    id: root
    property string text1: ""
    property string text_detail: ""
    property string text2: ""
    property alias item_container: holder
    property bool show_bottom_line: true
    property bool show_detail: false
    property bool isar: false
    signal clicked()

    width: 560
    height: show_detail ? detail.height + 30 : 56
    LayoutMirroring.enabled: isar
    LayoutMirroring.childrenInherit: true

    VXText {
        id: label
        anchors.left: parent.left
        anchors.right: root.show_detail ? link.left : holder.left
        anchors.rightMargin: 8
        anchors.top: root.show_detail ? parent.top : undefined
        anchors.topMargin: root.show_detail ? 6 : 0
        anchors.verticalCenter: root.show_detail ? undefined : parent.verticalCenter
        text: root.text1
        is_ar: root.isar
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        maximumLineCount: 2
    }

    VXText {
        id: detail
        visible: root.show_detail
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        text: root.text_detail
        is_ar: root.isar
        font.pixelSize: 12
        opacity: 0.44
        horizontalAlignment: Text.AlignLeft
    }

    VXTextButton {
        id: link
        objectName: "link"
        visible: root.text2 !== ""
        anchors.right: parent.right
        anchors.top: root.show_detail ? parent.top : undefined
        anchors.topMargin: root.show_detail ? 6 : 0
        anchors.verticalCenter: root.show_detail ? undefined : parent.verticalCenter
        text: root.text2
        is_ar: root.isar
        wrapMode: Text.NoWrap
        onClicked: root.clicked()
    }

    Item {
        id: holder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 260
        height: 32
    }

    Rectangle {
        visible: root.show_bottom_line
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: "gray"
        opacity: 0.1
    }
}
