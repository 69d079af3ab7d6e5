import QtQuick 2.9
import "../JSapi.js" as JSapi

// The sleep timer page: the timer of the device settings page on its own.
Item_savetimeForm {
    id: root
    signal save(int action)

    property var setting_savetime: ({ "sleeptime": 1 })
    // The stored time, as the device settings page shows it, until the user
    // moves the slider.
    property bool sleepMoved: false
    property bool loading: false
    readonly property int sleeptime: sleepMoved ? JSapi.sleepMinutes(sleepSlider.value)
                                                : JSapi.shownSleepTime(setting_savetime.sleeptime)

    function getSavetimeSettings() {
        return { "sleeptime": sleeptime };
    }

    function setSavetimeSettings(record) {
        loading = true;
        setting_savetime = JSapi.deepCopy(record, { "sleeptime": 1 });
        sleepMoved = false;
        sleepSlider.value = JSapi.sleepSliderValue(setting_savetime.sleeptime);
        loading = false;
    }

    function moveSleep(minutes) {
        sleepMoved = true;
        sleepSlider.value = JSapi.sleepSliderValue(minutes);
    }

    sleepValue.text: qsTr("ResStr_min").arg(sleeptime)
    // The time belongs to the slider: faint with it while the page is unread.
    sleepValue.opacity: sleepSlider.enabled ? 0.9 : 0.3
    sleepSlider.onValueChanged: if (!loading) sleepMoved = true
    sleepSlider.onMinus: moveSleep(sleeptime - 1)
    sleepSlider.onPlus: moveSleep(sleeptime + 1)

    saveButton.enabled: sleeptime !== setting_savetime.sleeptime
    saveButton.onClicked: root.save(0)

    Component.onCompleted: setSavetimeSettings({})
}
