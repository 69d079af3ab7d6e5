import QtQuick 2.9

// The dialog window of the shade-aware dialogs: rounder, without icon and
// title; closing it also lifts the main view's window shade.
VXDialog {
    id: root
    property bool is_showclose: true

    // Lifts the window shade of the main view, when this dialog runs in its scope.
    function shadeOff() {
        if (typeof windowShadeItem !== "undefined" && windowShadeItem)
            windowShadeItem.enabled = false;
    }

    radius: 20
    showIcon: false
    showClose: is_showclose
    onHasClosed: shadeOff()
}
