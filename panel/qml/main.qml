import QtQuick 2.9
import QtQuick.Window 2.2

// The panel's one window: 800 x 480, frameless, in the middle of the screen.
Window {
    id: window
    visible: true
    width: 800
    height: 480
    minimumWidth: 800
    minimumHeight: 480
    maximumWidth: 800
    maximumHeight: 480
    x: (Screen.width - width) / 2
    y: (Screen.height - height) / 2
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#F1F3F5"

    // Minimising gives the window a frame for the task bar; it is
    // frameless again once it is back.
    onVisibilityChanged: {
        if (visibility !== Window.Minimized)
            flags = Qt.Window | Qt.FramelessWindowHint;
    }

    MainView {
        anchors.fill: parent
        window: window
    }
}
