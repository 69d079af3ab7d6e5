// STAND-IN: the smallest main window, only until the panel's own resource
// tree (panel/qml, target qnzelpanelresources) is built in. Remove this
// folder when it is.
import QtQuick 2.9
import QtQuick.Window 2.2

Window {
    visible: true
    width: 800
    height: 480
    title: "qnzelvop"
    onClosing: vxInterface.appRuning = false
}
