import QtQuick 2.9
import "../JSapi.js" as JSapi

// The network page: the Wi-Fi network and its password, and the wired and
// wireless IPv4 settings. A gateway or DNS field takes only an IPv4
// address, and a static address and mask only a pair the printer stays
// reachable on: a field keeps what was typed, marks it as wrong, and Save
// waits until it is mended. Save writes the parts that changed, named by
// the record's mode bits (1 wired, 2 wireless IPv4, 4 Wi-Fi).
Item_netForm {
    id: root
    signal save()

    property bool support_net: false
    property bool support_wifi: false

    // What the printer reported last; Save compares against it.
    property var setting_wifi: wifiDefaults()
    property var setting_ipv4: ipv4Defaults()
    property var setting_wifi_ipv4: ipv4Defaults()

    // The Wi-Fi choices as they stand.
    property bool wifiEnable: false
    property string ssid: ""
    property int encryption: 0
    property int wepkeyid: 0
    property var aplist: []
    property var aplist_encryption: []

    // The two choices of each IPv4 card: address mode (3 DHCP, 4 static)
    // and whether the DNS server is given by hand.
    property int wiredMode: 0
    property bool wiredDnsMode: false
    property int wirelessMode: 0
    property bool wirelessDnsMode: false

    // The password the printer holds for the network chosen: the field shows
    // it, so it counts as a change only once the user has made it another.
    readonly property string storedPassword: ssid === setting_wifi.ssid ? setting_wifi.password : ""
    // Why the printer or the network cannot take the password as it stands;
    // "" when they can.
    readonly property string passwordRefusal: passwordProblem(passwordField.text, encryption)
    // The network the printer keeps, shown even when its scan did not find
    // it; choosing it keeps its stored encryption.
    readonly property bool storedMissing: setting_wifi.ssid !== "" && aplist.indexOf(setting_wifi.ssid) < 0
    readonly property var networks: storedMissing ? aplist.concat([setting_wifi.ssid]) : aplist
    readonly property var networkEncryptions: storedMissing ? aplist_encryption.concat([setting_wifi.encryption])
                                                            : aplist_encryption
    // Nothing is written for Wi-Fi without a network to join.
    readonly property bool wifiChanged: support_wifi && ssid !== ""
                                        && (wifiEnable !== setting_wifi.enable
                                            || ssid !== setting_wifi.ssid
                                            || encryption !== setting_wifi.encryption
                                            || wepkeyid !== setting_wifi.wepkeyid
                                            || passwordField.text !== storedPassword)
    readonly property bool wiredChanged: support_net && sections.count > 0 && sectionChanged(0)
    readonly property bool wirelessChanged: support_wifi && sections.count > 1 && sectionChanged(1)
    // Only a refusal the user can mend holds Save back: a field that is not
    // editable (a DHCP address as the printer reports it) is not sent as
    // typed, whatever it shows.
    readonly property bool errorShown: {
        if (wifiChanged && passwordRefusal !== "")
            return true;
        for (var i = 0; i < sections.count; ++i) {
            var fields = sectionFields(i);
            for (var f = 0; f < fields.length; ++f) {
                if (fields[f].refused && fields[f].enabled && fields[f].visible)
                    return true;
            }
        }
        return false;
    }

    function passwordProblem(text, encryption) {
        var texts = { "characters": passwordCharactersText, "tooLong": passwordTooLongText,
                      "wpa": passwordWpaText, "wep": passwordWepText };
        var problem = JSapi.wifiPasswordProblem(text, encryption);
        return problem === "" ? "" : texts[problem];
    }

    function wifiDefaults() {
        return { "enable": false, "ssid": "", "password": "", "encryption": 0, "wepkeyid": 0,
                 "aplist": [], "aplist_encryption": [] };
    }

    function ipv4Defaults() {
        return { "mode": 0, "dnsMode": false, "address": "", "subnetMask": "", "gatewayAddress": "", "dns": "" };
    }

    function modeOf(i) {
        return i === 0 ? wiredMode : wirelessMode;
    }

    function dnsModeOf(i) {
        return i === 0 ? wiredDnsMode : wirelessDnsMode;
    }

    function setModes(i, mode, dnsMode) {
        if (i === 0) {
            wiredMode = mode;
            wiredDnsMode = dnsMode;
        } else {
            wirelessMode = mode;
            wirelessDnsMode = dnsMode;
        }
    }

    function sectionFields(i) {
        var view = sections.itemAt(i);
        return view ? [view.address, view.mask, view.gateway, view.dns] : [];
    }

    function sectionRecord(i) {
        var view = sections.itemAt(i);
        return {
            "mode": modeOf(i),
            "dnsMode": dnsModeOf(i),
            "address": view.address.text,
            "subnetMask": view.mask.text,
            "gatewayAddress": view.gateway.text,
            "dns": view.dns.text
        };
    }

    function sectionChanged(i) {
        return JSapi.ipv4Changed(sectionRecord(i), i === 0 ? setting_ipv4 : setting_wifi_ipv4);
    }

    function getNetSettings() {
        return {
            "mode": (wiredChanged ? 1 : 0) + (wirelessChanged ? 2 : 0) + (wifiChanged ? 4 : 0),
            "wifi": { "enable": wifiEnable, "ssid": ssid, "password": passwordField.text,
                      "encryption": encryption, "wepkeyid": wepkeyid },
            "ipv4": sectionRecord(0),
            "wifi_ipv4": sectionRecord(1)
        };
    }

    function loadSection(i, record) {
        setModes(i, record.mode, record.dnsMode);
        var view = sections.itemAt(i);
        view.address.text = record.address;
        view.mask.text = record.subnetMask;
        view.gateway.text = record.gatewayAddress;
        view.dns.text = record.dns;
    }

    function setNetSettings(record) {
        var mode = record.mode | 0;
        if (mode & 1) {
            setting_ipv4 = JSapi.deepCopy(record.ipv4, ipv4Defaults());
            loadSection(0, setting_ipv4);
        }
        if (mode & 2) {
            setting_wifi = JSapi.deepCopy(record.wifi, wifiDefaults());
            wifiEnable = setting_wifi.enable;
            ssid = setting_wifi.ssid;
            encryption = setting_wifi.encryption;
            wepkeyid = setting_wifi.wepkeyid;
            aplist_encryption = setting_wifi.aplist_encryption;
            aplist = setting_wifi.aplist;
            passwordField.text = setting_wifi.password;
            setting_wifi_ipv4 = JSapi.deepCopy(record.wifi_ipv4, ipv4Defaults());
            loadSection(1, setting_wifi_ipv4);
        }
    }

    // A field keeps what was typed. A text that breaks its rule holds Save
    // back; its error shows once typing on cannot mend it, or as soon as
    // the field is not being typed in (left, or filled by loading).
    function checkField(field, rule, beginning) {
        field.refused = Qt.binding(function () { return !rule(field.text); });
        field.wrong = Qt.binding(function () {
            return field.refused && field.enabled && (!field.input.activeFocus || !beginning(field.text));
        });
    }

    function wireSection(i) {
        var view = sections.itemAt(i);
        var isStatic = function () { return modeOf(i) === 4; };
        view.visible = Qt.binding(function () { return i === 0 ? support_net : support_wifi; });
        view.address.enabled = Qt.binding(isStatic);
        view.mask.enabled = Qt.binding(isStatic);
        view.gateway.enabled = Qt.binding(isStatic);
        view.dns.enabled = Qt.binding(function () { return dnsModeOf(i); });
        view.ipType.currentIndex = Qt.binding(function () { return isStatic() ? 1 : 0; });
        view.dnsType.currentIndex = Qt.binding(function () { return dnsModeOf(i) ? 1 : 0; });
        view.ipType.activated.connect(function (index) { setModes(i, index === 1 ? 4 : 3, dnsModeOf(i)); });
        view.dnsType.activated.connect(function (index) { setModes(i, modeOf(i), index === 1); });
        // Address and mask are editable, and so judged, only as static ones;
        // the address is judged against the mask beside it.
        checkField(view.address, function (text) { return JSapi.isStaticAddress(text, view.mask.text); },
                   function (text) { return JSapi.isStaticAddressBeginning(text, view.mask.text); });
        checkField(view.mask, JSapi.isStaticMask, JSapi.isStaticMaskBeginning);
        checkField(view.gateway, JSapi.isIpv4Address, JSapi.isIpv4Beginning);
        checkField(view.dns, JSapi.isIpv4Address, JSapi.isIpv4Beginning);
    }

    function wireKey(i) {
        var key = keyButtons.itemAt(i);
        key.checked = Qt.binding(function () { return wepkeyid === i; });
        key.clicked.connect(function () { wepkeyid = i; });
    }

    wifiCard.visible: support_wifi
    wifiSwitch.checked: wifiEnable
    wifiSwitch.onToggled: wifiEnable = wifiSwitch.checked
    encryptionChoice.currentIndex: encryption
    encryptionChoice.onActivated: encryption = index
    ssidChoice.model: networks
    ssidChoice.currentIndex: networks.indexOf(ssid)
    // Another network starts without a password; the one the printer uses
    // keeps the password it reported.
    ssidChoice.onActivated: {
        ssid = networks[index];
        encryption = (networkEncryptions[index] | 0) % 128;
        passwordField.text = ssid === setting_wifi.ssid ? setting_wifi.password : "";
    }

    // A field no one has typed in is not marked until it is to be saved.
    passwordError.shown: passwordRefusal !== "" && (passwordField.text !== "" || wifiChanged)
    passwordError.text: passwordRefusal

    saveButton.enabled: (wiredChanged || wirelessChanged || wifiChanged) && !errorShown
    saveButton.onClicked: {
        // The field being edited is checked as it loses focus, before anything is sent.
        root.forceActiveFocus();
        if (!saveButton.enabled)
            return;
        root.save();
    }

    // The printer took what was sent: it is what the page compares against
    // until the printer's own values arrive again, so Save waits for the
    // user's next change.
    function markSaved(sent) {
        if (sent.mode & 1)
            setting_ipv4 = JSapi.deepCopy(sent.ipv4, ipv4Defaults());
        if (sent.mode & 2)
            setting_wifi_ipv4 = JSapi.deepCopy(sent.wifi_ipv4, ipv4Defaults());
        if (sent.mode & 4) {
            var wifi = JSapi.deepCopy(setting_wifi, wifiDefaults());
            wifi.enable = sent.wifi.enable;
            wifi.ssid = sent.wifi.ssid;
            wifi.password = sent.wifi.password;
            wifi.encryption = sent.wifi.encryption;
            wifi.wepkeyid = sent.wifi.wepkeyid;
            setting_wifi = wifi;
        }
    }

    Component.onCompleted: {
        for (var i = 0; i < sections.count; ++i)
            wireSection(i);
        for (var k = 0; k < keyButtons.count; ++k)
            wireKey(k);
    }
}
