import QtQuick 2.9
import QtQuick.Window 2.2
import com.pelvane.VXInterface 1.0
import "component"

// The settings screen: each menu entry shows its page, asks the printer for
// the page's values and hands them over when they arrive; a page's save
// becomes the command that writes it, through the window's login gate.
SettingsForm {
    id: root
    // Given by the settings window.
    property var window: null          // the main window: message boxes centre on it
    property var gate: null            // the window, which offers login(action)
    property var refreshPopup: null
    property var toast: null
    property var refusalToast: null

    // Whether the printer's state allows settings; copied once the screen opens.
    property bool enableSetting: false
    // The network record of the last network save, and whether it names
    // another Wi-Fi network than the one the printer kept.
    property var netSent: null
    property bool netSentOtherNetwork: false
    // The values of the page shown may no longer be the printer's (it was
    // offline, or reset to its factory settings): the page stays disabled
    // and reads them again once the printer is ready or asleep, as the main
    // view reads its settings again.
    property bool readAgain: false
    readonly property var uidata: vxInterface.getScanDataHandle()
    readonly property var page: loader.item

    function device() {
        return uidata && uidata.currentDevice ? uidata.currentDevice : {};
    }

    // The menu ------------------------------------------------------------

    function choose(pageState) {
        root.state = pageState;
        scroller.contentY = 0;
    }

    function busy() {
        if (refreshPopup)
            refreshPopup.open();
    }

    // Disables the page until the printer's values for it have arrived.
    function ask(cmd, data, showBusy) {
        rightArea.enabled = false;
        if (showBusy)
            busy();
        pageRead.send(cmd, data);
    }

    function showScanpath(pageState) {
        choose(pageState);
        rightArea.enabled = true;
        page.setScanpathSettings({ "scanpath": uidata ? uidata.scanpath : "" });
    }

    function showCommon() {
        choose("state_setting2");
        ask(VXInterface.CMD_GetCommonSettings, "", enableSetting);
    }

    function showNet() {
        choose("state_setting3");
        var supportNet = !!device().support_net, supportWifi = !!device().support_wifi;
        page.support_net = supportNet;
        page.support_wifi = supportWifi;
        ask(VXInterface.CMD_GetNet, netRequest(), enableSetting);
    }

    // The network page's read: every part the printer offers.
    function netRequest() {
        var request = page.getNetSettings();
        request.mode = (page.support_net ? 1 : 0) + (page.support_wifi ? 6 : 0);
        return JSON.stringify(request);
    }

    function showSafe(pageState, alwaysBusy) {
        choose(pageState);
        ask(VXInterface.CMD_GetJobAutoCancel, "", enableSetting || alwaysBusy);
    }

    function showAdvanced(pageState, alwaysBusy) {
        choose(pageState);
        ask(VXInterface.CMD_GetAdvancedSettings, "", enableSetting || alwaysBusy);
    }

    function showAbout() {
        choose("state_setting6");
        rightArea.enabled = true;
    }

    // The read the shown page's menu entry makes; false for a page that
    // shows nothing of the printer's.
    function readShownPage() {
        switch (state) {
        case "state_setting2":
            ask(VXInterface.CMD_GetCommonSettings, "", enableSetting);
            return true;
        case "state_setting3":
            ask(VXInterface.CMD_GetNet, netRequest(), enableSetting);
            return true;
        case "state_setting4":
        case "state_setting7":
            ask(VXInterface.CMD_GetJobAutoCancel, "", enableSetting);
            return true;
        case "state_setting5":
        case "state_setting9":
            ask(VXInterface.CMD_GetAdvancedSettings, "", enableSetting);
            return true;
        }
        return false;
    }

    function pageReadsPrinter() {
        return ["state_setting2", "state_setting3", "state_setting4", "state_setting5",
                "state_setting7", "state_setting9"].indexOf(state) >= 0;
    }

    function statusChanged() {
        var simple = uidata ? (uidata.deviceStatus || {}).simple_status : undefined;
        if (simple === VXInterface.Status_Offline)
            valuesStale();
        // A printer ready but for a warning (toner near its end) answers as a
        // ready one, and may stay so for weeks.
        if (readAgain && (simple === VXInterface.Status_Ready || simple === VXInterface.Status_Sleep
                          || simple === VXInterface.Status_Warning)) {
            readAgain = false;
            readShownPage();
        }
    }

    // Save stays off until the page has the printer's values again, which
    // it asks for once the printer is back.
    function valuesStale() {
        readAgain = true;
        pageRead.cancel();
        if (pageReadsPrinter())
            rightArea.enabled = false;
    }

    is_ar: vxInterface.getCntr()

    button1.text: qsTr("ResStr_general_setting")
    button1.visible: !!device().mfp
    button1.checked: state === "state_setting1"
    button1.onClicked: showScanpath("state_setting1")

    button2.text: qsTr("ResStr_device_settings")
    button2.checked: state === "state_setting2"
    button2.onClicked: showCommon()

    button3.text: qsTr("ResStr_network_config")
    button3.visible: !!(device().support_wifi || device().support_net)
    button3.checked: state === "state_setting3"
    button3.onClicked: showNet()

    button4.text: qsTr("ResStr_security_setting")
    button4.visible: !!device().support_safe
    button4.checked: state === "state_setting4"
    button4.onClicked: showSafe("state_setting4", false)

    button5.text: qsTr("ResStr_User_Config")
    button5.checked: state === "state_setting5"
    button5.onClicked: showAdvanced("state_setting5", false)

    button6.text: qsTr("ResStr_vop_about")
    button6.checked: state === "state_setting6"
    button6.onClicked: showAbout()

    // Second entries of three pages; never shown.
    button7.text: qsTr("ResStr_security_setting")
    button7.checked: state === "state_setting7"
    button7.onClicked: showSafe("state_setting7", true)

    button8.text: qsTr("ResStr_scan_save_path")
    button8.checked: state === "state_setting8"
    button8.onClicked: showScanpath("state_setting8")

    button9.text: qsTr("ResStr_User_Config")
    button9.checked: state === "state_setting9"
    button9.onClicked: showAdvanced("state_setting9", true)

    // The pages. The last five are offered without a menu entry.
    states: [
        State { name: "state_setting1"; PropertyChanges { target: loader; source: "items/Item_scanpath.qml" } },
        State { name: "state_setting2"; PropertyChanges { target: loader; source: "items/Item_common_setting.qml" } },
        State { name: "state_setting3"; PropertyChanges { target: loader; source: "items/Item_net.qml" } },
        State { name: "state_setting4"; PropertyChanges { target: loader; source: "items/Item_safe.qml" } },
        State { name: "state_setting5"; PropertyChanges { target: loader; source: "items/Item_advanced_settings.qml" } },
        State { name: "state_setting6"; PropertyChanges { target: loader; source: "items/Item_about.qml" } },
        State { name: "state_setting7"; PropertyChanges { target: loader; source: "items/Item_safe.qml" } },
        State { name: "state_setting8"; PropertyChanges { target: loader; source: "items/Item_scanpath.qml" } },
        State { name: "state_setting9"; PropertyChanges { target: loader; source: "items/Item_advanced_settings.qml" } },
        State { name: "state_wifi"; PropertyChanges { target: loader; source: "items/Item_wifi.qml" } },
        State { name: "state_ipv4"; PropertyChanges { target: loader; source: "items/Item_ipv4.qml" } },
        State { name: "state_softap"; PropertyChanges { target: loader; source: "items/Item_softap.qml" } },
        State { name: "state_password"; PropertyChanges { target: loader; source: "items/Item_password.qml" } },
        State { name: "state_savetime"; PropertyChanges { target: loader; source: "items/Item_savetime.qml" } }
    ]

    loader.onLoaded: {
        loader.item.is_ar = root.is_ar;
        loader.item.save.connect(root.saved);
    }

    // Write actions ---------------------------------------------------------

    function send(cmd, record) {
        busy();
        vxInterface.setCmd(cmd, record === undefined ? "" : JSON.stringify(record));
    }

    function confirm(message, mode, cmd) {
        openConfirmMessageBox(window, message, function (dialog) {
            dialog.mode = mode;
            dialog.accepted.connect(function () { send(cmd); });
        });
    }

    // Mixing the toner is left to a printer that is idle or merely warns.
    function stirToner() {
        var status = uidata ? uidata.deviceStatus.status : VXInterface.Offline;
        var idle = [VXInterface.Ready, VXInterface.PowerSaving, VXInterface.TonerNearEnd,
                    VXInterface.OPCNearEnd, VXInterface.OverHeat, VXInterface.TouchPanelError];
        if (idle.indexOf(status) >= 0) {
            vxInterface.setCmd(VXInterface.CMD_Toner_Stir_Set, "");
            return;
        }
        refusalToast.text_setting = status === VXInterface.Offline
                ? qsTr("ResStr_toast_action_disabled_due_to_printer_offline")
                : qsTr("ResStr_Mixing_Powder_Error");
        refusalToast.open();
    }

    // The page goes to CUPS at once; the user hears that it went, or why not.
    function printTestPage() {
        var reason = vxInterface.printTestPageWhyNotSent();
        if (reason === "") {
            // The second toast: the first one keeps its "set up" text.
            refusalToast.text_setting = qsTr("ResStr_Test_page_sent");
            refusalToast.open();
        } else {
            openMessageBox(window, qsTr("ResStr_Test_page_not_sent") + "\n" + reason, null);
        }
    }

    function writeAction(action) {
        switch (state) {
        case "state_setting1":
        case "state_setting8":
            if (action === 0)
                return function () { uidata.scanpath = page.getScanpathSettings().scanpath; };
            break;
        case "state_setting2":
            if (action === 0) {
                return function () {
                    var common = page.getCommonSettings();
                    send(VXInterface.CMD_SetSavetime, { "name": common.name, "place": common.place, "sleeptime": common.sleeptime });
                };
            }
            if (action === 3)
                return printTestPage;
            if (action === 4)
                return function () { send(VXInterface.CMD_FactoryReset); };
            break;
        case "state_setting3":
            return function () {
                netSent = page.getNetSettings();
                netSentOtherNetwork = netSent.wifi.ssid !== page.setting_wifi.ssid;
                send(VXInterface.CMD_SetNet, netSent);
            };
        case "state_setting4":
        case "state_setting7":
            if (action === 0)
                return function () { send(VXInterface.CMD_SetJobAutoCancel, { "enable": page.getSafeSettings().enable }); };
            if (action === 1)
                return function () { send(VXInterface.CMD_ClearOPC); };
            if (action === 2)
                return function () { send(VXInterface.CMD_ClearMemory); };
            break;
        case "state_setting5":
        case "state_setting9":
            if (action === 0)
                return function () { send(VXInterface.CMD_SetAdvancedSettings, page.getAdvancedSettings()); };
            if (action === 1)
                return function () { confirm(qsTr("ResStr_This_operation_will_reset_the_drum"), 1, VXInterface.CMD_ResetDrum); };
            if (action === 2)
                return function () { confirm(qsTr("ResStr_This_operation_will_reset_the_toner"), 1, VXInterface.CMD_ResetToner); };
            if (action === 3)
                return function () { confirm(qsTr("ResStr_This_operation_will_reset_the_fuser"), 1, VXInterface.CMD_ResetFusingsc); };
            if (action === 4) {
                return function () {
                    openMessageBox(window, qsTr("ResStr_click_yes_reset_printer"), function (dialog) {
                        dialog.mode = 1;
                        dialog.yesstring = qsTr("ResStr_OK");
                        dialog.nostring = qsTr("ResStr_Cancel");
                        dialog.accepted.connect(function () { send(VXInterface.CMD_FactoryReset); });
                    });
                };
            }
            if (action === 5)
                return stirToner;
            break;
        case "state_wifi":
            return function () { send(VXInterface.CMD_SetWifi, page.getWifiSettings()); };
        case "state_ipv4":
            return function () { send(VXInterface.CMD_SetIpv4, page.getIpv4Settings()); };
        case "state_softap":
            return function () { send(VXInterface.CMD_SetSoftap, page.getSoftapSettings()); };
        case "state_password":
            return function () { send(VXInterface.CMD_SetPassword, page.getPasswordSettings()); };
        case "state_savetime":
            return function () { send(VXInterface.CMD_SetSavetime, page.getSavetimeSettings()); };
        }
        return null;
    }

    // A page asked for an action: the About links open their text, anything
    // that writes passes the login gate first.
    function saved(action) {
        if (state === "state_setting6") {
            var pages = [about0, about1, about2];
            if (action >= 0 && action < pages.length)
                pages[action].open();
            return;
        }
        var write = writeAction(action);
        if (write)
            gate.login(write);
    }

    // Results ---------------------------------------------------------------

    function parsed(data) {
        if (!data)
            return {};
        try {
            var record = JSON.parse(data);
            return record !== null && typeof record === "object" ? record : {};
        } catch (e) {
            console.log("unreadable settings:", data);
            return {};
        }
    }

    // A page's values count only while that page is shown; a failed read
    // leaves it disabled.
    function loaded(pageStates, result, data, setter) {
        if (result !== 0 || pageStates.indexOf(state) < 0 || !page)
            return;
        page[setter](parsed(data));
        rightArea.enabled = true;
        readAgain = false;
    }

    function failed() {
        openMessageBox(window, qsTr("ResStr_Setting_Fail"), null);
    }

    function reported(result, message) {
        if (result !== 0) {
            failed();
            return;
        }
        openMessageBox(window, message, function (dialog) { dialog.mode = 0; });
    }

    // The message names what the save changed; the page then shows what the
    // printer holds now, with nothing left to save.
    function netSaved(result) {
        var sent = netSent;
        netSent = null;
        var mode = sent ? sent.mode : 1;
        var changed = [];
        if (mode & 3)
            changed.push(qsTr("ResStr_Msg_IP_changed"));
        // Only a network the user chose is one the printer "now joins".
        if (mode & 4)
            changed.push(netSentOtherNetwork ? qsTr("ResStr_Msg_Wifi_changed") : qsTr("ResStr_Setting_Successfully"));
        reported(result, changed.join("\n"));
        if (result !== 0 || !sent || state !== "state_setting3" || !page)
            return;
        page.markSaved(sent);
        pageRead.send(VXInterface.CMD_GetNet, netRequest());
    }

    function received(cmd, result, data) {
        if (cmd === VXInterface.CMD_GetStatus)
            return;
        if (refreshPopup)
            refreshPopup.close();
        // A copy of the page's read answered late: the page has its values.
        if (!pageRead.answer(cmd))
            return;
        switch (cmd) {
        case VXInterface.CMD_GetCommonSettings:
            loaded(["state_setting2"], result, data, "setCommonSettings");
            break;
        case VXInterface.CMD_GetNet:
            loaded(["state_setting3"], result, data, "setNetSettings");
            break;
        case VXInterface.CMD_GetJobAutoCancel:
            loaded(["state_setting4", "state_setting7"], result, data, "setSafeSettings");
            break;
        case VXInterface.CMD_GetAdvancedSettings:
            loaded(["state_setting5", "state_setting9"], result, data, "setAdvancedSettings");
            break;
        case VXInterface.CMD_GetWifi:
            loaded(["state_wifi"], result, data, "setWifiSettings");
            break;
        case VXInterface.CMD_GetIpv4:
            loaded(["state_ipv4"], result, data, "setIpv4Settings");
            break;
        case VXInterface.CMD_GetSoftap:
            loaded(["state_softap"], result, data, "setSoftapSettings");
            break;
        case VXInterface.CMD_GetSavetime:
            loaded(["state_savetime"], result, data, "setSavetimeSettings");
            break;
        case VXInterface.CMD_SetNet:
            netSaved(result);
            break;
        case VXInterface.CMD_FactoryReset:
            reported(result, qsTr("ResStr_Msg_1"));
            if (result === 0) {
                valuesStale();
                statusChanged();
            }
            break;
        // What to do after the reset is told only once the printer has taken it.
        case VXInterface.CMD_ResetFusingsc:
            reported(result, qsTr("ResStr_Fuser_error_resolved").arg("20"));
            break;
        case VXInterface.CMD_SetCommonSettings:
        case VXInterface.CMD_SetIpv4:
        case VXInterface.CMD_SetSoftap:
        case VXInterface.CMD_SetWifi:
        case VXInterface.CMD_SetSavetime:
        case VXInterface.CMD_SetPassword:
        case VXInterface.CMD_SetAdvancedSettings:
        case VXInterface.CMD_ResetDrum:
        case VXInterface.CMD_ResetToner:
        case VXInterface.CMD_SetJobAutoCancel:
        case VXInterface.CMD_ClearOPC:
        case VXInterface.CMD_ClearMemory:
            if (result !== 0)
                failed();
            else if (toast)
                toast.open();
            break;
        }
    }

    Component.onCompleted: {
        vxInterface.cmdResult.connect(root.received);
        if (device().mfp)
            button1.clicked();
        else
            button6.clicked();
        enableSetting = uidata ? !!uidata.deviceStatus.enableSetting : false;
        if (uidata)
            uidata.deviceStatusChanged.connect(root.statusChanged);
    }
    Component.onDestruction: {
        vxInterface.cmdResult.disconnect(root.received);
        if (uidata)
            uidata.deviceStatusChanged.disconnect(root.statusChanged);
    }

    // The read of the page shown: it is made again until the printer answers.
    VXPrinterRead {
        id: pageRead
    }

    // The information windows of the About page's links.
    AboutDialog {
        id: about0
        objectName: "about0"
        parent: root.Window.window
        filepath: ":/copyright.html"
    }

    AboutDialog {
        id: about1
        objectName: "about1"
        parent: root.Window.window
        filepath: ":/hardware.html"
    }

    AboutDialog {
        id: about2
        objectName: "about2"
        parent: root.Window.window
        filepath: vxInterface.get_language() === 25 ? ":/agreement_CN.html" : ":/agreement_EN.html"
    }
}
