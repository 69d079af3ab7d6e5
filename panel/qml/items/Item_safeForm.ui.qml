import QtQuick 2.9
import "../component"

// Layout of the security page: automatic job clearing and the two clear links.
Item {
    id: root
    property bool is_ar: false
    property alias autoCancelSwitch: autoCancelSwitch
    property alias clearRemainsRow: clearRemainsRow
    property alias clearMemoryRow: clearMemoryRow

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
        height: rows.height + 16
        radius: 8
        color: "#ffffff"

        Column {
            id: rows
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 8
            width: 560

            VXItem_setting {
                id: autoCancelRow
                isar: root.is_ar
                show_bottom_line: false
                text1: qsTr("ResStr_job_clear_auto")

                VXSwitch {
                    id: autoCancelSwitch
                    objectName: "autoCancelSwitch"
                    parent: autoCancelRow.item_container
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            VXText {
                width: 560
                bottomPadding: 12
                text: qsTr("ResStr_job_clear_auto_des")
                is_ar: root.is_ar
                font.pixelSize: 12
                opacity: 0.44
                horizontalAlignment: Text.AlignLeft
            }

            Rectangle {
                width: 560
                height: 1
                color: "gray"
                opacity: 0.1
            }

            VXItem_setting {
                id: clearRemainsRow
                objectName: "clearRemainsRow"
                isar: root.is_ar
                text1: qsTr("ResStr_xigu_remain_clear")
                text2: qsTr("ResStr_clear")
            }

            VXItem_setting {
                id: clearMemoryRow
                objectName: "clearMemoryRow"
                isar: root.is_ar
                show_bottom_line: false
                text1: qsTr("ResStr_clear_memory")
                text2: qsTr("ResStr_clear")
            }
        }
    }
}
