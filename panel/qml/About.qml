import QtQuick 2.9

// The information window's content: its text is rich text whose links open
// in the desktop's browser.
AboutForm {
    id: root
    signal back()

    is_ar: vxInterface.getCntr()
    backButton.onClicked: root.back()
    textArea.onLinkActivated: Qt.openUrlExternally(link)
}
