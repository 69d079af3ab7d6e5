import QtQuick 2.9
import "../JSapi.js" as JSapi

// The advanced page: consumable and fuser resets, toner mixing where the
// printer has it, the print registration and the factory reset. Save writes
// the registration; the image density and the mixing flag go back as read.
Item_advanced_settingsForm {
    id: root
    signal save(int action)

    readonly property var defaults: ({
        "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0,
        "image_density": 0, "toner_stir_support": 0
    })
    property var setting_advanced: JSapi.deepCopy(defaults, {})

    function getAdvancedSettings() {
        return {
            "low_humidity_mode": lowHumiditySwitch.checked ? 1 : 0,
            "leading_edge": leadingEdge.value,
            "side_to_side": sideToSide.value,
            "image_density": imageDensity.value,
            "toner_stir_support": setting_advanced.toner_stir_support
        };
    }

    function setAdvancedSettings(record) {
        setting_advanced = JSapi.deepCopy(record, JSapi.deepCopy(defaults, {}));
        lowHumiditySwitch.checked = setting_advanced.low_humidity_mode !== 0;
        leadingEdge.value = setting_advanced.leading_edge;
        sideToSide.value = setting_advanced.side_to_side;
        imageDensity.value = setting_advanced.image_density;
    }

    // The page keeps its place on screen whether the mixing card shows or not.
    height: Math.max(546 + (lowHumidityRow.visible ? lowHumidityRow.height : 0), column.height + 32)

    resetTonerLink.font.pixelSize: vxInterface.setFtForAdvanced()
    resetDrumLink.font.pixelSize: vxInterface.setFtForAdvanced()
    resetFuserLink.font.pixelSize: vxInterface.setFtForAdvanced()
    resetTonerLink.onClicked: root.save(2)
    resetDrumLink.onClicked: root.save(1)
    resetFuserLink.onClicked: root.save(3)
    stirCard.visible: setting_advanced.toner_stir_support !== 0
    stirRow.onClicked: root.save(5)
    factoryResetLink.onClicked: root.save(4)

    saveButton.enabled: (lowHumiditySwitch.checked ? 1 : 0) !== setting_advanced.low_humidity_mode
                        || leadingEdge.value !== setting_advanced.leading_edge
                        || sideToSide.value !== setting_advanced.side_to_side
    saveButton.onClicked: root.save(0)
}
