import QtQuick 2.9
import QtQuick.Controls 2.2
import "component"

// Layout of the information window's content: a back button and the text.
Item {
    id: root
    property bool is_ar: false
    property alias backButton: backButton
    property alias textView: textView
    property alias textArea: textArea

    width: 800
    height: 438
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    VXButton_back {
        id: backButton
        objectName: "backButton"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 16
        isar0: root.is_ar
    }

    Flickable {
        id: textView
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: backButton.height + 8
        clip: true
        contentWidth: width
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        TextArea.flickable: TextArea {
            id: textArea
            objectName: "textArea"
            width: textView.width - 20
            readOnly: true
            wrapMode: TextArea.Wrap
            textFormat: TextArea.RichText
            font.pixelSize: 14
            background: null
        }
    }
}
