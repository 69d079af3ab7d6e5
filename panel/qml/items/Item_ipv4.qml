import QtQuick 2.9
import "../JSapi.js" as JSapi

// The IPv4 page: one IPv4 configuration. Save needs a change, and every
// address the printer would take (static: address, mask and gateway;
// manual DNS: the server) must be whole, since a broken one would reach the
// printer as 0.0.0.0; a static address and mask must also leave the printer
// reachable, as on the network page.
Item_ipv4Form {
    id: root
    signal save(int action)

    property var setting_ipv4: defaults()
    property int mode: 0
    property bool dnsMode: false
    readonly property bool isStatic: mode === 4

    function defaults() {
        return { "mode": 0, "dnsMode": false, "address": "", "subnetMask": "", "gatewayAddress": "", "dns": "" };
    }

    function getIpv4Settings() {
        return { "mode": mode, "dnsMode": dnsMode, "address": address.text, "subnetMask": mask.text,
                 "gatewayAddress": gateway.text, "dns": dns.text };
    }

    function setIpv4Settings(record) {
        setting_ipv4 = JSapi.deepCopy(record, defaults());
        mode = setting_ipv4.mode;
        dnsMode = setting_ipv4.dnsMode;
        address.text = setting_ipv4.address;
        mask.text = setting_ipv4.subnetMask;
        gateway.text = setting_ipv4.gatewayAddress;
        dns.text = setting_ipv4.dns;
    }

    // A field keeps what was typed and marks it once typing on cannot mend
    // it, or once it is not being typed in.
    function checkField(field, rule, beginning) {
        field.wrong = Qt.binding(function () {
            return field.enabled && !rule(field.text) && (!field.input.activeFocus || !beginning(field.text));
        });
    }

    Component.onCompleted: {
        checkField(address, function (text) { return JSapi.isStaticAddress(text, mask.text); },
                   function (text) { return JSapi.isStaticAddressBeginning(text, mask.text); });
        checkField(mask, JSapi.isStaticMask, JSapi.isStaticMaskBeginning);
        checkField(gateway, JSapi.isIpv4Address, JSapi.isIpv4Beginning);
        checkField(dns, JSapi.isIpv4Address, JSapi.isIpv4Beginning);
    }

    address.enabled: isStatic
    mask.enabled: isStatic
    gateway.enabled: isStatic
    dns.enabled: dnsMode
    ipType.currentIndex: isStatic ? 1 : 0
    ipType.onActivated: mode = index === 1 ? 4 : 3
    dnsType.currentIndex: dnsMode ? 1 : 0
    dnsType.onActivated: dnsMode = index === 1

    saveButton.enabled: {
        var now = getIpv4Settings();
        var changed = JSapi.ipv4Changed(now, setting_ipv4);
        var whole = (!isStatic || (JSapi.isStaticAddress(now.address, now.subnetMask)
                                   && JSapi.isStaticMask(now.subnetMask) && JSapi.isIpv4Address(now.gatewayAddress)))
                && (!dnsMode || JSapi.isIpv4Address(now.dns));
        return changed && whole;
    }
    saveButton.onClicked: root.save(0)
}
