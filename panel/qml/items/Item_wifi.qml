import QtQuick 2.9
import "../JSapi.js" as JSapi

// The Wi-Fi page: the network, its password (typed anew each time) and its
// encryption; the WEP key shows only for WEP.
Item_wifiForm {
    id: root
    signal save(int action)

    readonly property int wepEncryption: 1
    property var setting_wifi: defaults()
    property bool wifiEnable: false
    property string ssid: ""
    property int encryption: 0
    property int wepkeyid: 0
    property var aplist: []
    property var aplist_encryption: []

    function defaults() {
        return { "enable": false, "ssid": "", "password": "", "encryption": 0, "wepkeyid": 0,
                 "aplist": [], "aplist_encryption": [] };
    }

    function getWifiSettings() {
        return { "enable": wifiEnable, "ssid": ssid, "password": passwordField.text,
                 "encryption": encryption, "wepkeyid": wepkeyid };
    }

    function setWifiSettings(record) {
        setting_wifi = JSapi.deepCopy(record, defaults());
        wifiEnable = setting_wifi.enable;
        ssid = setting_wifi.ssid;
        encryption = setting_wifi.encryption;
        wepkeyid = setting_wifi.wepkeyid;
        aplist_encryption = setting_wifi.aplist_encryption;
        aplist = setting_wifi.aplist;
    }

    function wireKey(i) {
        var key = keyButtons.itemAt(i);
        key.checked = Qt.binding(function () { return wepkeyid === i; });
        key.clicked.connect(function () { wepkeyid = i; });
    }

    wifiSwitch.checked: wifiEnable
    wifiSwitch.onToggled: wifiEnable = wifiSwitch.checked
    ssidChoice.model: aplist
    ssidChoice.currentIndex: aplist.indexOf(ssid)
    ssidChoice.onActivated: {
        ssid = aplist[index];
        encryption = (aplist_encryption[index] | 0) % 128;
    }
    encryptionChoice.currentIndex: encryption
    encryptionChoice.onActivated: encryption = index
    keyChoices.visible: encryption === wepEncryption

    saveButton.enabled: wifiEnable !== setting_wifi.enable || ssid !== setting_wifi.ssid
                        || encryption !== setting_wifi.encryption || wepkeyid !== setting_wifi.wepkeyid
                        || passwordField.text !== ""
    saveButton.onClicked: root.save(0)

    Component.onCompleted: {
        for (var k = 0; k < keyButtons.count; ++k)
            wireKey(k);
    }
}
