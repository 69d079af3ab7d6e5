import QtQuick 2.9

// A dialog window that can only be left through its own buttons.
VXDialog {
    showClose: false
}
