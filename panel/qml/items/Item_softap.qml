import QtQuick 2.9
import "../JSapi.js" as JSapi

// The soft access point page: Save once anything differs from what was read.
Item_softapForm {
    id: root
    signal save(int action)

    property var setting_softap: ({ "enable": false, "ssid": "", "password": "" })

    function getSoftapSettings() {
        return { "enable": enableSwitch.checked, "ssid": nameField.text, "password": passwordField.text };
    }

    function setSoftapSettings(record) {
        setting_softap = JSapi.deepCopy(record, { "enable": false, "ssid": "", "password": "" });
        enableSwitch.checked = setting_softap.enable;
        nameField.text = setting_softap.ssid;
        passwordField.text = setting_softap.password;
    }

    saveButton.enabled: enableSwitch.checked !== setting_softap.enable
                        || nameField.text !== setting_softap.ssid
                        || passwordField.text !== setting_softap.password
    saveButton.onClicked: root.save(0)
}
