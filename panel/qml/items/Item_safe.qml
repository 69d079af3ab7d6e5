import QtQuick 2.9
import "../JSapi.js" as JSapi

// The security page: the automatic job clearing switch writes as soon as it
// is toggled; the clear links act at once.
Item_safeForm {
    id: root
    signal save(int action)

    property var setting_safe: ({ "enable": 0 })

    function getSafeSettings() {
        return { "enable": autoCancelSwitch.checked ? 1 : 0 };
    }

    function setSafeSettings(record) {
        setting_safe = JSapi.deepCopy(record, { "enable": 0 });
        autoCancelSwitch.checked = setting_safe.enable === 1;
    }

    autoCancelSwitch.onToggled: root.save(0)
    clearRemainsRow.onClicked: root.save(1)
    clearMemoryRow.onClicked: root.save(2)
}
