import QtQuick 2.9
import "../JSapi.js" as JSapi

// The device settings page: the sleep timer (1 to 30 minutes), the test
// page and the printer's information. Save is offered once the name, the
// place or the sleep time differs from what the printer reported.
Item_common_settingForm {
    id: root
    signal save(int action)

    // The record the page starts from until the printer's one arrives.
    readonly property var defaults: ({
        "sleeptime": 1, "name": "Norvel Printer", "place": 0,
        "firmware_version": "", "model_name": "", "serial_no": ""
    })
    property var setting_common: JSapi.deepCopy(defaults, {})
    // The stored time stays what the page shows and writes back, until the
    // user moves the slider: a save of the other fields keeps it.
    property bool sleepMoved: false
    property bool loading: false
    readonly property int sleeptime: sleepMoved ? JSapi.sleepMinutes(sleepSlider.value)
                                                : JSapi.shownSleepTime(setting_common.sleeptime)

    function getCommonSettings() {
        return {
            "sleeptime": sleeptime,
            "name": nameField.text,
            "place": placeChoice.currentIndex,
            "firmware_version": setting_common.firmware_version,
            "model_name": setting_common.model_name,
            "serial_no": setting_common.serial_no
        };
    }

    function setCommonSettings(record) {
        loading = true;
        setting_common = JSapi.deepCopy(record, JSapi.deepCopy(defaults, {}));
        sleepMoved = false;
        sleepSlider.value = JSapi.sleepSliderValue(setting_common.sleeptime);
        nameField.text = setting_common.name;
        placeChoice.currentIndex = setting_common.place;
        firmwareValue.text = setting_common.firmware_version;
        modelValue.text = setting_common.model_name;
        serialValue.text = setting_common.serial_no;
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

    testPageRow.onClicked: root.save(3)
    nameRow.onClicked: root.save(1)
    scanFolderRow.onClicked: root.save(2)
    resetRow.onClicked: root.save(4)

    saveButton.enabled: nameField.text !== setting_common.name
                        || placeChoice.currentIndex !== setting_common.place
                        || sleeptime !== setting_common.sleeptime
    saveButton.onClicked: root.save(0)

    Component.onCompleted: setCommonSettings({})
}
