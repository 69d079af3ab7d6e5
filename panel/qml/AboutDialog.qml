import QtQuick 2.9
import QtQuick.Window 2.2
import "component"

// An information window of the About page, bound to one of the program's
// text pages; each opening reads the page anew.
Window {
    id: aboutWindow
    objectName: "aboutDialog"
    property var parent: null
    property string filepath: ""

    // Shows the window over its parent and loads the text a moment later,
    // once the window is up.
    function open() {
        if (aboutWindow.parent) {
            aboutWindow.x = aboutWindow.parent.x;
            aboutWindow.y = aboutWindow.parent.y;
        }
        aboutWindow.show();
        aboutWindow.requestActivate();
        loadTimer.restart();
    }

    width: 800
    height: 480
    minimumWidth: 800
    minimumHeight: 480
    maximumWidth: 800
    maximumHeight: 480
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "#F1F3F5"

    VXToolbar {
        id: toolbar
        width: aboutWindow.width
        text_title: qsTr("ResStr_vop_about")
        is_mainwindow: false
        is_ar: vxInterface.getCntr()
        onClosed: aboutWindow.close()
        onMoved: {
            aboutWindow.x += dx;
            aboutWindow.y += dy;
        }
    }

    About {
        id: about
        objectName: "about"
        y: toolbar.height
        width: aboutWindow.width
        height: aboutWindow.height - toolbar.height - 10
        onBack: aboutWindow.hide()
    }

    Timer {
        id: loadTimer
        interval: 50
        onTriggered: about.textArea.text = vxInterface.get_txt(aboutWindow.filepath)
    }
}
