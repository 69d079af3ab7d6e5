import QtQuick 2.9
import QtQuick.Window 2.2

// Placeholder: the main window is built later; it keeps the file set whole.
Window {
    id: window
    visible: true
    width: 800
    height: 480
    minimumWidth: 800
    minimumHeight: 480
    maximumWidth: 800
    maximumHeight: 480
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#F1F3F5"
    onClosing: vxInterface.appRuning = false

    MainView {
        anchors.fill: parent
        window: window
    }
}
