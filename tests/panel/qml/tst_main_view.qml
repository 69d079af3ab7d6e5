import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import com.pelvane.VXInterface 1.0
import "qrc:/"

// The main view against the stand-in bridge: what the printer list, the
// status and the command results make it show and send. Each case builds
// a fresh view after choosing what the printer search finds.
Item {
    id: top
    width: 800
    height: 480

    Component {
        id: viewMaker
        MainView {
            anchors.fill: parent
        }
    }

    TestCase {
        id: test
        name: "MainView"
        when: windowShown

        property var view: null
        property var mainWindow: null

        readonly property var darkMfp: ({
            "name": "Office", "url": "usb://Norvel/M3?serial=A1", "model": "Norvel M3", "mfp": true,
            "is_dark": true, "is_default": true, "support_wifi": true, "support_net": true,
            "support_duplex": false, "support_safe": false
        })
        readonly property var lightMfp: ({
            "name": "Lab", "url": "dnssd://Lab._pdl-datastream._tcp.local/", "model": "Norvel M7",
            "mfp": true, "is_dark": false, "is_default": false, "support_wifi": false,
            "support_net": true, "support_duplex": false, "support_safe": false
        })
        readonly property var networkMfp: ({
            "name": "Hall", "url": "socket://127.0.0.2:9100", "model": "Norvel M3", "mfp": true,
            "is_dark": true, "is_default": false, "support_wifi": true, "support_net": true,
            "support_duplex": false, "support_safe": false
        })
        readonly property var printerOnly: ({
            "name": "Desk", "url": "usb://Norvel/G2?serial=B2", "model": "Norvel G2", "mfp": false,
            "is_dark": false, "is_default": false, "support_wifi": false, "support_net": false,
            "support_duplex": true, "support_safe": false
        })
        readonly property var readSettings: ({
            "low_humidity_mode": 0, "leading_edge": 1, "side_to_side": -2, "image_density": 2,
            "toner_stir_support": 1
        })

        // A view whose search finds `devices` and names `first` first; the
        // first printer's selection has come back.
        function make(devices, first) {
            vxInterface.deviceList = devices;
            vxInterface.firstDevice = first === undefined ? 0 : first;
            view = viewMaker.createObject(top, { "window": top.Window.window });
            verify(view !== null);
            if (devices.length > 0)
                tryVerify(function () { return shared().currentDevice.name === devices[vxInterface.firstDevice].name; });
        }

        // The printer as the status poll reports it, through the bridge.
        function report(simple, extra) {
            var status = {
                "status": 0, "simple_status": simple, "toner": 60, "enableScan": true,
                "enableCopy": true, "enableSetting": true, "nextpage": false,
                "simple_status_str": "status " + simple, "error_str": "", "error_detail": "",
                "error_url": ""
            };
            for (var key in extra)
                status[key] = extra[key];
            vxInterface.deliverStatus(0, JSON.stringify(status));
        }

        // A selected printer, ready, whose advanced settings have been read.
        function makeReady(device, settings) {
            make([device]);
            report(VXInterface.Status_Ready);
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0,
                                      JSON.stringify(settings || readSettings));
            vxInterface.clearCommands();
        }

        function shared() {
            return vxInterface.getScanDataHandle();
        }

        function part(name) {
            return findChild(view, name);
        }

        function sent() {
            return vxInterface.commands();
        }

        function choose(combo, index) {
            combo.currentIndex = index;
            combo.activated(index);
        }

        function cleanup() {
            vxInterface.dropsWhileBusy = false;
            for (var name of ["messageBox", "messageBoxNoClose", "checkIPWindow", "checkIPWindowWarning",
                              "tonerMessageBoxAbroad", "tonerResetBox"]) {
                var window = vxInterface.findWindow(name);
                if (window)
                    window.destroy();
            }
            if (view)
                view.destroy();
            view = null;
            if (mainWindow)
                mainWindow.destroy();
            mainWindow = null;
            vxInterface.appRuning = true;
            tryVerify(function () { return shared() === null; });
            vxInterface.deviceList = [];
            vxInterface.savedAddress = "";
            vxInterface.isMainView = true;
            vxInterface.clearCommands();
            openedUrls.clear();
        }

        function test_start_up_selects_the_first_printer() {
            make([darkMfp, networkMfp, printerOnly], 1);
            var combo = part("printerCombo");
            compare(combo.count, 3);
            compare(combo.currentIndex, 1);
            compare(combo.currentText, "Hall");
            compare(vxInterface.connectedDevices(), [1]);
            compare(sent()[0].cmd, VXInterface.CMD_GetAdvancedSettings1);
            compare(part("statusText").text, "ResStr_getting_info");
            verify(!part("copyTile").enabled);
            verify(!part("densityCombo").enabled);
            compare(part("densityCard").opacity, 0.5);
            // the card dims its combo box once, not twice
            compare(part("densityCombo").opacity, 1);
        }

        function test_no_printer_found() {
            make([]);
            compare(part("printerCombo").currentIndex, -1);
            compare(part("statusText").text, "ResStr_Offline");
            compare(vxInterface.connectedDevices(), []);
            compare(sent().length, 1);
            compare(sent()[0].cmd, VXInterface.CMD_GetAdvancedSettings1);
            verify(!part("copyTile").enabled && !part("scanTile").enabled);
            verify(!part("densityCombo").enabled);
        }

        function test_choosing_a_printer_selects_it_and_reads_its_settings() {
            make([darkMfp, lightMfp]);
            vxInterface.clearCommands();
            choose(part("printerCombo"), 1);
            compare(vxInterface.connectedDevices(), [1]);
            compare(sent()[0].cmd, VXInterface.CMD_GetAdvancedSettings1);
            verify(String(part("printerPicture").source).endsWith("images/Light.png"));
        }

        function test_status_text_follows_the_printer_once_its_settings_are_read() {
            make([darkMfp]);
            report(VXInterface.Status_Ready, { "simple_status_str": "Standby" });
            compare(part("statusText").text, "ResStr_getting_info");
            report(VXInterface.Status_Offline, { "simple_status_str": "Offline" });
            compare(part("statusText").text, "Offline");
            report(VXInterface.Status_Ready, { "simple_status_str": "Standby" });
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify(readSettings));
            compare(part("statusText").text, "Standby");
        }

        function test_settings_are_read_again_when_the_printer_is_back() {
            make([darkMfp]);
            vxInterface.clearCommands();
            report(VXInterface.Status_Offline);
            report(VXInterface.Status_Offline);
            compare(sent().length, 0);
            report(VXInterface.Status_Sleep);
            compare(sent().length, 1);
            compare(sent()[0].cmd, VXInterface.CMD_GetAdvancedSettings1);
            report(VXInterface.Status_Ready);
            compare(sent().length, 1);
        }

        // The printer was off when the view started, so its settings were
        // never read: Copy and Scan come once they are, as soon as the
        // printer is back in a state that answers. Low toner may last for
        // weeks; a printer warming up is read once it is ready.
        function test_printer_back_in_another_state_data() {
            return [
                { tag: "ready with a warning", simple: VXInterface.Status_Warning, readAtOnce: true },
                { tag: "warming up", simple: VXInterface.Status_WarmingUp, readAtOnce: false },
            ];
        }

        function test_printer_back_in_another_state(row) {
            make([darkMfp]);
            report(VXInterface.Status_Offline);
            vxInterface.clearCommands();
            report(row.simple, { "simple_status_str": "Back" });
            compare(sent().length, row.readAtOnce ? 1 : 0);
            if (!row.readAtOnce) {
                verify(!part("scanTile").enabled);
                report(VXInterface.Status_Ready, { "simple_status_str": "Back" });
                compare(sent().length, 1);
            }
            compare(sent()[0].cmd, VXInterface.CMD_GetAdvancedSettings1);
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify(readSettings));
            compare(part("statusText").text, "Back");
            verify(part("scanTile").enabled && part("copyTile").enabled);
        }

        // A factory reset made in the settings window changes the density
        // behind the view: it is read again as after the printer was offline,
        // with the next status from a printer that is ready, else once it is
        // back.
        function test_density_is_read_again_after_a_factory_reset_data() {
            return [
                { tag: "ready", simple: VXInterface.Status_Ready, result: 0, readAt: "once" },
                { tag: "asleep", simple: VXInterface.Status_Sleep, result: 0, readAt: "once" },
                { tag: "restarting", simple: VXInterface.Status_Offline, result: 0, readAt: "back" },
                { tag: "reset refused", simple: VXInterface.Status_Ready, result: 4 },
            ];
        }

        function test_density_is_read_again_after_a_factory_reset(row) {
            makeReady(darkMfp, { "low_humidity_mode": 0, "leading_edge": 2, "side_to_side": -6, "image_density": 2, "toner_stir_support": 0 });
            compare(part("densityCombo").currentIndex, 1);
            report(row.simple);
            vxInterface.clearCommands();
            vxInterface.deliverResult(VXInterface.CMD_FactoryReset, row.result, "");
            // The open settings page reads first; the view with the next status.
            compare(sent().length, 0);
            report(row.simple);
            compare(sent().length, row.readAt === "once" ? 1 : 0);
            if (row.readAt === "back") {
                report(VXInterface.Status_Ready);
                compare(sent().length, 1);
            }
            if (row.readAt === undefined) {
                report(VXInterface.Status_Ready);
                compare(sent().length, 0);
                return;
            }
            compare(sent()[0].cmd, VXInterface.CMD_GetAdvancedSettings1);
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify(
                { "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 0, "toner_stir_support": 0 }));
            compare(part("densityCombo").currentIndex, 0);
            report(VXInterface.Status_Ready);
            compare(sent().length, 1);     // read once
        }

        // The bridge's busy gate drops a command sent while another waits
        // for its result. A command of another screen is on its way when the
        // printer comes back: the view's read goes out once the status has
        // opened the gate. A density change meets that command: its read is
        // made again, and the density goes out.
        function test_settings_read_meets_the_busy_gate_data() {
            return [
                { tag: "printer back", back: true, readAt: 0 },
                { tag: "density chosen", density: 2, readAt: 8 },
            ];
        }

        function test_settings_read_meets_the_busy_gate(row) {
            makeReady(darkMfp);
            var combo = part("densityCombo");
            compare(combo.currentIndex, 1);
            var reads = function () {
                return sent().filter(function (c) { return c.cmd === VXInterface.CMD_GetAdvancedSettings1; }).length;
            };
            vxInterface.dropsWhileBusy = true;
            report(VXInterface.Status_Ready);
            if (row.back) {
                report(VXInterface.Status_Offline);
                vxInterface.setCmd(VXInterface.CMD_GetCommonSettings, "");  // the settings window's
                vxInterface.clearCommands();
                report(VXInterface.Status_Ready);
            } else {
                vxInterface.setCmd(VXInterface.CMD_GetCommonSettings, "");
                vxInterface.clearCommands();
                choose(combo, row.density);
                compare(vxInterface.droppedCommands().map(function (c) { return c.cmd; }),
                        [VXInterface.CMD_GetAdvancedSettings1]);
                verify(!combo.enabled);
            }
            for (var second = 1; second <= row.readAt && reads() === 0; ++second)
                report(VXInterface.Status_Ready);
            compare(reads(), 1, "the view's read went out");
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify(
                { "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 0, "toner_stir_support": 0 }));
            if (row.back) {
                compare(combo.currentIndex, 0);
            } else {
                compare(sent()[sent().length - 1].cmd, VXInterface.CMD_SetAdvancedSettings);
                compare(JSON.parse(sent()[sent().length - 1].data).image_density, 3);
                vxInterface.deliverResult(VXInterface.CMD_SetAdvancedSettings, 0, "");
                compare(combo.currentIndex, 2);
            }
            verify(combo.enabled);
        }

        function test_toner_level_data() {
            return [
                { tag: "full", toner: 100, text: "ResStr_Remaining_Toner_High", colour: "green" },
                { tag: "70", toner: 70, text: "ResStr_Remaining_Toner_High", colour: "green" },
                { tag: "69", toner: 69, text: "ResStr_Remaining_Toner_Medium", colour: "#AD9200" },
                { tag: "40", toner: 40, text: "ResStr_Remaining_Toner_Medium", colour: "#AD9200" },
                { tag: "39", toner: 39, text: "ResStr_Remaining_Toner_Low", colour: "#CD8500" },
                { tag: "20", toner: 20, text: "ResStr_Remaining_Toner_Low", colour: "#CD8500" },
                { tag: "19", toner: 19, text: "ResStr_Remaining_Toner_Very_Low", colour: "red" },
                { tag: "empty", toner: 0, text: "ResStr_Remaining_Toner_Very_Low", colour: "red" },
            ];
        }

        function test_toner_level(row) {
            makeReady(darkMfp);
            report(VXInterface.Status_Ready, { "toner": row.toner });
            var level = part("tonerLevel");
            verify(level.visible);
            compare(level.text, row.text);
            verify(Qt.colorEqual(level.color, row.colour), String(level.color));
            // a level is read at a glance: at least 3:1 on the white card
            verify(contrastOnWhite(level.color) >= 3.0, String(level.color));
        }

        // The contrast ratio of a colour against white, as the accessibility
        // guidelines define it.
        function contrastOnWhite(colour) {
            function linear(c) {
                return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
            }
            var luminance = 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
            return 1.05 / (luminance + 0.05);
        }

        function test_toner_shows_only_when_the_printer_is_ready_for_it_data() {
            return [
                { tag: "settings not read yet", read: false, simple: VXInterface.Status_Ready, shown: false },
                { tag: "ready", read: true, simple: VXInterface.Status_Ready, shown: true },
                { tag: "printing", read: true, simple: VXInterface.Status_Printing, shown: true },
                { tag: "warming up", read: true, simple: VXInterface.Status_WarmingUp, shown: false },
                { tag: "offline", read: true, simple: VXInterface.Status_Offline, shown: false },
            ];
        }

        function test_toner_shows_only_when_the_printer_is_ready_for_it(row) {
            make([darkMfp]);
            if (row.read)
                vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify(readSettings));
            report(row.simple);
            compare(part("tonerLevel").visible, row.shown);
            compare(part("tonerLabel").visible, row.shown);
            compare(part("tonerInfo").visible, row.shown);
        }

        // The address check is for a printer reached by its address, once
        // the automatic repair has not brought it back.
        function test_address_link_data() {
            return [
                { tag: "USB printer", device: darkMfp, auto: false, result: null, link: false },
                { tag: "printer found by name on the network", device: lightMfp, auto: false, result: null, link: false },
                { tag: "network printer before the repair answers", device: networkMfp, auto: true, result: null, link: false },
                { tag: "network printer, repair made no change", device: networkMfp, auto: true,
                  result: { "result": 0, "data": { "ischangeIPSuccess": false } }, link: true },
                { tag: "network printer, repair moved the queue", device: networkMfp, auto: true,
                  result: { "result": 1, "data": { "ischangeIPSuccess": true } }, link: false },
                { tag: "network printer, repair failed", device: networkMfp, auto: true,
                  result: { "result": 1, "data": { "ischangeIPSuccess": false } }, link: true },
            ];
        }

        function test_address_link(row) {
            vxInterface.deviceList = [row.device];
            vxInterface.firstDevice = 0;
            view = viewMaker.createObject(top, { "window": top.Window.window });
            // Offline before the selection comes back.
            report(VXInterface.Status_Offline);
            tryVerify(function () { return shared().currentDevice.name === row.device.name; });
            var repairs = sent().filter(function (c) { return c.cmd === VXInterface.CMD_AutoChangIp; });
            compare(repairs.length, row.auto ? 1 : 0);
            if (row.auto)
                compare(repairs[0].data, "");
            if (row.result)
                vxInterface.deliverResult(VXInterface.CMD_AutoChangIp, row.result.result,
                                          JSON.stringify(row.result.data));
            compare(part("addressLink").visible, row.link);
            report(VXInterface.Status_Ready);
            verify(!part("addressLink").visible);
        }

        function test_network_printer_online_when_selected_reads_its_settings() {
            make([networkMfp]);
            var cmds = sent().map(function (c) { return c.cmd; });
            verify(cmds.indexOf(VXInterface.CMD_AutoChangIp) < 0);
            compare(cmds.filter(function (c) { return c === VXInterface.CMD_GetAdvancedSettings1; }).length, 2);
        }

        function failedAutoRepair() {
            vxInterface.deviceList = [networkMfp];
            vxInterface.firstDevice = 0;
            vxInterface.savedAddress = "192.168.1.20";
            view = viewMaker.createObject(top, { "window": top.Window.window });
            report(VXInterface.Status_Offline);
            tryVerify(function () { return shared().currentDevice.name === networkMfp.name; });
            vxInterface.deliverResult(VXInterface.CMD_AutoChangIp, 0, JSON.stringify({ "ischangeIPSuccess": false }));
            vxInterface.clearCommands();
            mouseClick(part("addressLink"));
            var check = vxInterface.findWindow("checkIPWindow");
            verify(check !== null);
            compare(check.message, "192.168.1.20");
            check.text = "192.168.1.35";
            mouseClick(findChild(check.contentItem, "okButton"));
            compare(sent().length, 1);
            compare(sent()[0].cmd, VXInterface.CMD_ChangIp);
            compare(JSON.parse(sent()[0].data), { "ip": "192.168.1.35" });
            verify(check.visible);
            return check;
        }

        function test_manual_repair_failure_offers_another_try() {
            var check = failedAutoRepair();
            vxInterface.deliverResult(VXInterface.CMD_ChangIp, 261, JSON.stringify({ "ischangeIPSuccess": 0 }));
            var warning = vxInterface.findWindow("checkIPWindowWarning");
            verify(warning !== null);
            mouseClick(findChild(warning.contentItem, "retryButton"));
            verify(vxInterface.findWindow("checkIPWindowWarning") === null);
            verify(check.visible);

            // A result of 0 that made no change fails as well.
            vxInterface.deliverResult(VXInterface.CMD_ChangIp, 0, JSON.stringify({ "ischangeIPSuccess": 0 }));
            warning = vxInterface.findWindow("checkIPWindowWarning");
            mouseClick(findChild(warning.contentItem, "moreButton"));
            compare(openedUrls.urls(), [view.addressRepairHelpUrl]);
            tryVerify(function () { return vxInterface.findWindow("checkIPWindow") === null; });
        }

        function test_manual_repair_cancel_or_success_ends_the_check_data() {
            return [
                { tag: "cancel", fail: true, button: "cancelButton" },
                { tag: "close button", fail: true, button: "" },
                { tag: "address changed", fail: false },
            ];
        }

        function test_manual_repair_cancel_or_success_ends_the_check(row) {
            failedAutoRepair();
            if (row.fail) {
                vxInterface.deliverResult(VXInterface.CMD_ChangIp, 261, JSON.stringify({ "ischangeIPSuccess": 0 }));
                var warning = vxInterface.findWindow("checkIPWindowWarning");
                if (row.button)
                    mouseClick(findChild(warning.contentItem, row.button));
                else
                    warning.toolbar.closed();
            } else {
                vxInterface.deliverResult(VXInterface.CMD_ChangIp, 0, JSON.stringify({ "ischangeIPSuccess": 1 }));
                verify(vxInterface.findWindow("checkIPWindowWarning") === null);
            }
            tryVerify(function () { return vxInterface.findWindow("checkIPWindow") === null; });
            compare(openedUrls.urls(), []);
        }

        function test_density_entry_follows_what_was_read_data() {
            return [
                { tag: "0", density: 0, entry: 0 },
                { tag: "1", density: 1, entry: 0 },
                { tag: "2", density: 2, entry: 1 },
                { tag: "3", density: 3, entry: 2 },
                { tag: "unknown value keeps the entry", density: 7, entry: 2 },
            ];
        }

        function test_density_entry_follows_what_was_read(row) {
            makeReady(darkMfp, { "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 3, "toner_stir_support": 0 });
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0,
                JSON.stringify({ "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": row.density, "toner_stir_support": 0 }));
            compare(part("densityCombo").currentIndex, row.entry);
            verify(part("densityCombo").enabled);
            compare(part("densityCard").opacity, 1);
        }

        function test_choosing_the_density_in_effect_sends_nothing() {
            makeReady(darkMfp);
            choose(part("densityCombo"), 1);
            compare(sent().length, 0);
            verify(part("densityCombo").enabled);
        }

        // The density goes out inside the whole advanced record, whose other
        // fields the settings window may have saved since this view read it:
        // the record is read again and only the density changes in it.
        function test_another_density_is_written_into_the_record_as_it_is_now() {
            makeReady(darkMfp);
            var combo = part("densityCombo");
            choose(combo, 2);
            compare(sent().length, 1);
            compare(sent()[0].cmd, VXInterface.CMD_GetAdvancedSettings1);
            verify(!combo.enabled);          // no second change before the answer
            // Top +2 / left -3 saved in the settings window meanwhile.
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify({
                "low_humidity_mode": 0, "leading_edge": 2, "side_to_side": -3, "image_density": 2,
                "toner_stir_support": 1
            }));
            compare(sent().length, 2);
            compare(sent()[1].cmd, VXInterface.CMD_SetAdvancedSettings);
            compare(JSON.parse(sent()[1].data), {
                "low_humidity_mode": 0, "leading_edge": 2, "side_to_side": -3, "image_density": 3,
                "toner_stir_support": 1
            });
            verify(!combo.enabled);
            compare(combo.currentIndex, 2);
            vxInterface.deliverResult(VXInterface.CMD_SetAdvancedSettings, 0, "");
            verify(combo.enabled);
            compare(combo.currentIndex, 2);
            var toast = part("toast_dialog");
            tryCompare(toast, "visible", true);
            compare(toast.text_setting, "ResStr_Setting_Successfully");
            choose(combo, 2);               // now in effect
            compare(sent().length, 2);
        }

        function test_density_change_that_cannot_read_the_record_sends_nothing_data() {
            return [
                { tag: "read fails", result: 4, data: "" },
                { tag: "density already in effect", result: 0, entry: 2,
                  data: JSON.stringify({ "low_humidity_mode": 0, "leading_edge": 1, "side_to_side": -2,
                                         "image_density": 3, "toner_stir_support": 1 }) },
            ];
        }

        function test_density_change_that_cannot_read_the_record_sends_nothing(row) {
            makeReady(darkMfp);
            var combo = part("densityCombo");
            choose(combo, 2);
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, row.result, row.data);
            compare(sent().length, 1);
            verify(combo.enabled);
            compare(combo.currentIndex, row.entry === undefined ? 1 : row.entry);
        }

        function test_failed_density_change_shows_the_density_in_effect() {
            makeReady(darkMfp);
            var combo = part("densityCombo");
            choose(combo, 0);
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify(readSettings));
            vxInterface.deliverResult(VXInterface.CMD_SetAdvancedSettings, 4, "busy");
            verify(combo.enabled);
            compare(combo.currentIndex, 1);
            compare(view.advancedSettings.image_density, 2);
            verify(!part("toast_dialog").visible);
            choose(combo, 1);               // the printer's own value: nothing to send
            compare(sent().length, 2);
        }

        function test_settings_pages_write_does_not_move_the_density() {
            makeReady(darkMfp);
            // The advanced settings page saves and fails: not this view's change.
            vxInterface.deliverResult(VXInterface.CMD_SetAdvancedSettings, 4, "busy");
            compare(part("densityCombo").currentIndex, 1);
            compare(view.advancedSettings.image_density, 2);
        }

        function test_density_change_waits_for_the_login_gate() {
            makeReady(darkMfp);
            var held = [];
            view.login = function (action) { held.push(action); };
            var combo = part("densityCombo");
            choose(combo, 2);
            compare(sent().length, 0);
            compare(combo.currentIndex, 1);  // the density in effect stays shown
            held[0]();
            compare(sent().length, 1);
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify(readSettings));
            compare(JSON.parse(sent()[1].data).image_density, 3);
            compare(combo.currentIndex, 2);
        }

        function test_printer_picture_tiles_and_density_card_data() {
            return [
                { tag: "dark MFP", device: darkMfp, picture: "Dark.png", tiles: true, cardY: 96 + 60 + 16 },
                { tag: "light MFP", device: lightMfp, picture: "Light.png", tiles: true, cardY: 96 + 60 + 16 },
                { tag: "printer without scanner", device: printerOnly, picture: "Gvt.png", tiles: false, cardY: 96 },
            ];
        }

        function test_printer_picture_tiles_and_density_card(row) {
            makeReady(row.device);
            verify(String(part("printerPicture").source).endsWith("images/" + row.picture));
            compare(part("copyTile").visible, row.tiles);
            compare(part("scanTile").visible, row.tiles);
            compare(part("densityCard").y, row.cardY);
            if (row.tiles)
                verify(part("copyTile").enabled && part("scanTile").enabled);
        }

        function test_tiles_follow_what_the_status_allows_data() {
            return [
                { tag: "ready", simple: VXInterface.Status_Ready, extra: {}, copy: true, scan: true },
                { tag: "offline", simple: VXInterface.Status_Offline, extra: {}, copy: false, scan: false },
                { tag: "scanning", simple: VXInterface.Status_Scanning, extra: { "enableScan": false, "enableCopy": false }, copy: false, scan: false },
                { tag: "copy only", simple: VXInterface.Status_Printing, extra: { "enableScan": false }, copy: true, scan: false },
            ];
        }

        function test_tiles_follow_what_the_status_allows(row) {
            makeReady(darkMfp);
            report(row.simple, row.extra);
            compare(part("copyTile").enabled, row.copy);
            compare(part("scanTile").enabled, row.scan);
            compare(part("densityCombo").enabled, row.copy);
        }

        function test_error_row_and_its_details() {
            makeReady(darkMfp);
            verify(!part("errorText").visible && !part("detailsButton").visible);
            report(VXInterface.Status_Error, { "error_str": "Paper jam", "error_url": "file:///opt/qnzel/FAQ/en_US00000190.html" });
            verify(part("errorMark").visible && part("errorText").visible && part("detailsButton").visible);
            compare(part("errorText").text, "Paper jam");
            mouseClick(part("detailsButton"));
            compare(openedUrls.urls(), ["file:///opt/qnzel/FAQ/en_US00000190.html"]);
            report(VXInterface.Status_Warning, { "error_str": "Toner low" });
            verify(part("errorText").visible);
            report(VXInterface.Status_Ready);
            verify(!part("errorMark").visible);
        }

        function test_failed_copy_or_scan_shows_its_text_data() {
            return [
                { tag: "copy", cmd: VXInterface.CMD_COPY, result: 4, text: "Printer busy. Try again later.", box: true },
                { tag: "scan", cmd: VXInterface.CMD_Scan, result: 104, text: "Scanner busy", box: true },
                { tag: "copy sent", cmd: VXInterface.CMD_COPY, result: 0, text: "", box: false },
                { tag: "failure without text", cmd: VXInterface.CMD_Scan, result: 103, text: "", box: false },
            ];
        }

        function test_failed_copy_or_scan_shows_its_text(row) {
            makeReady(darkMfp);
            vxInterface.deliverResult(row.cmd, row.result, row.text);
            var box = vxInterface.findWindow("messageBox");
            compare(box !== null, row.box);
            if (box)
                compare(box.message, row.text);
        }

        function test_copy_and_scan_tiles_open_their_screens_data() {
            return [
                { tag: "copy", tile: "copyTile", state: "copy", source: "Copy.qml" },
                { tag: "scan", tile: "scanTile", state: "scan", source: "Scan.qml" },
            ];
        }

        function test_copy_and_scan_tiles_open_their_screens(row) {
            makeReady(darkMfp);
            mouseClick(part(row.tile));
            compare(view.state, row.state);
            verify(!vxInterface.isMainView);
            var loader = part("screenLoader");
            verify(String(loader.source).endsWith(row.source));
            verify(loader.visible);
            verify(!part("printerHalf").visible && !part("functionHalf").visible);
            if (row.state === "scan")
                compare(loader.item.window, view.window);
            loader.item.back();
            compare(view.state, "main");
            verify(vxInterface.isMainView);
            compare(String(loader.source), "");
            verify(part("functionHalf").visible);
        }

        function test_toner_low_opens_the_dialog_under_the_shade() {
            makeReady(darkMfp);
            vxInterface.cmdTonerReset();
            var dialog = vxInterface.findWindow("tonerMessageBoxAbroad");
            verify(dialog !== null);
            compare(dialog.message, "ResStr_Replace_Cartridge_Notice_One");
            verify(part("windowShadeItem").enabled);
            mouseClick(findChild(dialog.contentItem, "cancelButton"));
            verify(!part("windowShadeItem").enabled);
        }

        function test_retry_answer_data() {
            return [
                { tag: "toner reset", toner: 100, box: false },
                { tag: "toner not reset", toner: 60, box: true },
            ];
        }

        function test_retry_answer(row) {
            makeReady(darkMfp);
            report(VXInterface.Status_Ready, { "toner": row.toner });
            vxInterface.deliverResult(VXInterface.CMD_IsRetry, 0, "");
            var box = vxInterface.findWindow("messageBox");
            compare(box !== null, row.box);
            if (row.box) {
                compare(box.mode, 2);
                compare(box.message, "ResStr_Replace_Cartridge_Retry_Notice");
                compare(box.yesstring, "ResStr_Replace_Cartridge_Notice_Again");
                verify(part("windowShadeItem").enabled);
                mouseClick(findChild(box.contentItem, "yesButton"));
                var guide = vxInterface.findWindow("tonerResetBox");
                verify(guide !== null);
                compare(guide.mode, 0);
            } else {
                tryCompare(part("toast_dialog"), "visible", true);
                compare(part("toast_dialog").text_setting, "ResStr_Replace_Cartridge_Success_Notice");
            }
        }

        function test_toner_recovery_confirmation_data() {
            return [
                { tag: "yes", button: "yesButton", cmd: VXInterface.CMD_TonerRecoveryAccept },
                { tag: "no", button: "noButton", cmd: VXInterface.CMD_TonerRecoveryCancel },
            ];
        }

        function test_toner_recovery_confirmation(row) {
            makeReady(darkMfp);
            vxInterface.cmdTonerConfirm();
            var box = vxInterface.findWindow("messageBoxNoClose");
            verify(box !== null);
            compare(box.mode, 1);
            compare(box.message, "ResStr_This_operation_will_reset_the_toner");
            mouseClick(findChild(box.contentItem, row.button));
            compare(sent().length, 1);
            compare(sent()[0].cmd, row.cmd);
        }

        function test_main_window() {
            var component = Qt.createComponent("qrc:/main.qml");
            compare(component.status, Component.Ready, component.errorString());
            mainWindow = component.createObject(null);
            var window = mainWindow;
            verify(window !== null);
            tryCompare(window, "visible", true);
            compare([window.width, window.height, window.minimumWidth, window.maximumHeight], [800, 480, 800, 480]);
            verify(window.flags & Qt.FramelessWindowHint);
            var main = window.contentItem.children[0];
            compare(main.window, window);
            compare(shared(), findChild(main, "uidata"));
            tryCompare(main, "width", 800);
            compare(main.height, 480);
            findChild(main, "toolbar").closed();
            verify(!window.visible);
            verify(!vxInterface.appRuning);
        }

        function test_scan_folder_is_kept_across_runs() {
            make([]);
            compare(shared().scanpath, vxInterface.defaultscanpath());
            shared().scanpath = "/tmp";
            view.destroy();
            view = null;
            tryVerify(function () { return shared() === null; });
            make([]);
            compare(shared().scanpath, "/tmp");
            shared().scanpath = "/tmp/no-such-folder";
            view.destroy();
            view = null;
            tryVerify(function () { return shared() === null; });
            make([]);   // a folder that went away gives the picture folder
            compare(shared().scanpath, vxInterface.defaultscanpath());
        }
    }
}
