import QtQuick 2.9
import "../component"

// Layout of the About page: the program's picture, name and version, the
// links to the licence and agreement texts, and the copyright line.
Item {
    id: root
    property bool is_ar: false
    property alias versionText: versionText
    property alias sourceLink: sourceLink
    property alias firmwareSourceLink: firmwareSourceLink
    property alias agreementLink: agreementLink
    property alias copyrightText: copyrightText

    width: 640
    height: column.height + 64
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Column {
        id: column
        anchors.top: parent.top
        anchors.topMargin: 48
        anchors.horizontalCenter: parent.horizontalCenter
        width: 592
        spacing: 8

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            source: "../images/app.png"
        }

        VXText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("ResStr_Norvel_Printer")
            is_ar: root.is_ar
            font.pixelSize: 24
            font.bold: true
        }

        VXText {
            id: versionText
            objectName: "versionText"
            anchors.horizontalCenter: parent.horizontalCenter
            is_ar: root.is_ar
            font.pixelSize: 14
            opacity: 0.44
        }

        Item {
            width: 1
            height: 146 - 2 * parent.spacing
        }

        VXTextButton {
            id: sourceLink
            objectName: "sourceLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("ResStr_open_source_agreement")
            is_ar: root.is_ar
            font.pixelSize: 14
        }

        VXTextButton {
            id: firmwareSourceLink
            objectName: "firmwareSourceLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("ResStr_open_source_FW_agreement")
            is_ar: root.is_ar
            font.pixelSize: 14
        }

        VXTextButton {
            id: agreementLink
            objectName: "agreementLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("ResStr_user_agreement")
            is_ar: root.is_ar
            font.pixelSize: 14
        }

        VXText {
            id: copyrightText
            anchors.horizontalCenter: parent.horizontalCenter
            is_ar: root.is_ar
            font.pixelSize: 14
            opacity: 0.44
        }
    }
}
