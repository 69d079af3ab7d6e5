import QtQuick 2.9
import QtQuick.Controls 2.2

// A short notice in a grey pill that closes itself 2 s after it opened.
// Opening it again while it shows keeps the first closing time.
Popup {
    id: root
    property string text_setting: ""
    property alias toastSetting_text: label

    x: parent ? (parent.width - width) / 2 : 0
    y: 380
    width: label.implicitWidth + 32
    height: 36
    modal: true
    padding: 0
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
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Timer {
        id: closer
        interval: 2000
        onTriggered: root.close()
    }
}
