import QtQuick 2.9

// Placeholder: this screen is built later; it keeps the file set whole.
Item_advanced_settingsForm {
    signal save(int action)
}
