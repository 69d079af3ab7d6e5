import QtQuick 2.9
import "../JSapi.js" as JSapi

// The sleep timer page: the timer of the device settings page on its own.
Item_savetimeForm {
    id: root
    signal save(int action)

    property var setting_savetime: ({ "sleeptime": 1 })
    readonly property int sleeptime: JSapi.sleepMinutes(sleepSlider.value)

    function getSavetimeSettings() {
        return { "sleeptime": sleeptime };
    }

    function setSavetimeSettings(record) {
        setting_savetime = JSapi.deepCopy(record, { "sleeptime": 1 });
        sleepSlider.value = JSapi.sleepSliderValue(setting_savetime.sleeptime);
    }

    sleepValue.text: qsTr("ResStr_min").arg(sleeptime)
    sleepSlider.onMinus: sleepSlider.value = JSapi.sleepSliderValue(sleeptime - 1)
    sleepSlider.onPlus: sleepSlider.value = JSapi.sleepSliderValue(sleeptime + 1)

    saveButton.enabled: sleeptime !== setting_savetime.sleeptime
    saveButton.onClicked: root.save(0)

    Component.onCompleted: setSavetimeSettings({})
}
