import QtQuick 2.9
import "../component"

// Layout of the scan folder page: one card with the folder and its link.
Item {
    id: root
    property bool is_ar: false
    property alias folderField: folderField
    property alias changeLink: changeLink
    property alias saveButton: saveButton

    width: 640
    height: card.height + 32
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Rectangle {
        id: card
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: 592
        height: 128
        radius: 8
        color: "#ffffff"

        VXText {
            id: title
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            text: qsTr("ResStr_file_save")
            is_ar: root.is_ar
            horizontalAlignment: Text.AlignLeft
        }

        VXText {
            id: info
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: title.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 4
            text: qsTr("ResStr_scan_file_will_save_to_path")
            is_ar: root.is_ar
            font.pixelSize: 12
            opacity: 0.44
            horizontalAlignment: Text.AlignLeft
        }

        VXTextInput {
            id: folderField
            objectName: "folderField"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.bottomMargin: 16
            // 440 px, less what the link's text needs beyond its 104
            width: Math.min(440, card.width - 3 * 16 - changeLink.implicitWidth)
            height: 32
            readOnly: true
        }

        VXTextButton {
            id: changeLink
            objectName: "changeLink"
            anchors.left: folderField.right
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: folderField.verticalCenter
            text: qsTr("ResStr_Change")
            font.capitalization: Font.AllUppercase
            is_ar: root.is_ar
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }

    VXButton_setting_function {
        id: saveButton
        visible: false
        anchors.top: card.bottom
        anchors.right: card.right
        anchors.topMargin: 16
        text.text: qsTr("ResStr_save2")
        text.font.capitalization: Font.AllUppercase
    }
}
