import QtQuick 2.9

// Placeholder: this screen is built later; it keeps the file set whole.
Item {
    width: 640
    height: 448
}
