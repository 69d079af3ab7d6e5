import QtQuick 2.9

// Placeholder: this screen is built later; it keeps the file set whole.
GridView {
    width: 764
    height: 300
    cellWidth: 108
    cellHeight: 156
}
