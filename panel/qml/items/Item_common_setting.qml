import QtQuick 2.9

// Placeholder: this screen is built later; it keeps the file set whole.
Item_common_settingForm {
    signal save(int action)
}
