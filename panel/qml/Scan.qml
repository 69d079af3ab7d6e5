import QtQuick 2.9

// Placeholder: this screen is built later; it keeps the file set whole.
ScanForm {
    property var window: null
    signal back()
}
