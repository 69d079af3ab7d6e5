import QtQuick 2.9
import QtQuick.Controls 2.2

// A short notice in a grey pill that closes itself 2 s after it opened.
// Opening it again while it shows keeps the first closing time. The pill is
// as wide as its text on one line, but never wider than its window less a
// margin on either side: a longer text (a refusal, in German) wraps onto
// further lines and the pill grows in height.
Popup {
    id: root
    property string text_setting: ""
    property alias toastSetting_text: label
    // The room the pill leaves at the window's sides.
    readonly property int sideMargin: 24
    readonly property int textMargin: 16

    x: parent ? (parent.width - width) / 2 : 0
    y: 380
    width: Math.min(label.implicitWidth + 2 * textMargin,
                    parent ? parent.width - 2 * sideMargin : label.implicitWidth + 2 * textMargin)
    height: Math.max(36, label.implicitHeight + textMargin)
    modal: true
    padding: 0
    leftPadding: textMargin
    rightPadding: textMargin
    closePolicy: Popup.NoAutoClose
    onOpened: closer.start()
    onClosed: closer.stop()

    background: Rectangle {
        radius: 18
        color: "gray"
    }

    contentItem: Text {
        id: label
        text: root.text_setting
        font.pixelSize: 15
        color: "white"
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Timer {
        id: closer
        interval: 2000
        onTriggered: root.close()
    }
}
