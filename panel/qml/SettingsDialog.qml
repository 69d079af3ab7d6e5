import QtQuick 2.9
import QtQuick.Window 2.2

// Placeholder: this screen is built later; it keeps the file set whole.
Window {
    property var parent: null
    width: 800
    height: 480
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "#F1F3F5"

    function open() {
        show();
    }
}
