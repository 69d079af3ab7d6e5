import QtQuick 2.9
import QtQuick.Controls 2.2
import QtQuick.Window 2.2
import QtTest 1.2
import com.pelvane.VXInterface 1.0
import "qrc:/"

// The settings window as the main view opens it, with the stand-in bridge
// answering for the printer: the page it opens on, how a page's values
// arrive, the address and mask rules of the network page, the mode bits
// of a network write, the sleep timer's range, the scan folder's storage
// and the login gate in front of every write.
Item {
    id: top
    width: 800
    height: 480

    MainView {
        id: view
        anchors.fill: parent
        window: top.Window.window
    }

    SignalSpy {
        id: gate
        signalName: "loginPassed"
    }

    TestCase {
        name: "Settings"
        when: windowShown

        property var dialog: null
        property var settings: null

        readonly property var mfp: ({
            "name": "office", "url": "socket://127.0.0.7", "model": "Norvel MFP", "mfp": true,
            "support_net": true, "support_wifi": true, "support_safe": true, "support_duplex": true,
            "is_dark": true, "is_default": true
        })

        // A network record as the printer reports it for mode 7.
        function netRecord() {
            return {
                "mode": 7,
                "ipv4": { "mode": 4, "dnsMode": false, "address": "192.168.1.20", "subnetMask": "255.255.255.0",
                          "gatewayAddress": "192.168.1.1", "dns": "192.168.1.1" },
                "wifi_ipv4": { "mode": 3, "dnsMode": false, "address": "192.168.2.30", "subnetMask": "255.255.255.0",
                               "gatewayAddress": "192.168.2.1", "dns": "0.0.0.0" },
                "wifi": { "enable": true, "ssid": "home", "password": "", "encryption": 3, "wepkeyid": 0,
                          "isEnabled": true, "aplist": ["home", "lab", "cafe"], "aplist_encryption": [3, 129, 0] }
            };
        }

        function uidata() {
            for (var i = 0; i < view.data.length; ++i) {
                if (view.data[i].objectName === "uidata")
                    return view.data[i];
            }
            return null;
        }

        function withChanges(base, changes) {
            var copy = JSON.parse(JSON.stringify(base));
            for (var key in changes)
                copy[key] = changes[key];
            return copy;
        }

        function initTestCase() {
            vxInterface.setScanDataHandle(uidata());
        }

        function open(device, status) {
            uidata().currentDevice = device;
            uidata().deviceStatus = { "status": status, "simple_status": 0, "toner": 80, "enableScan": true,
                                      "enableCopy": true, "enableSetting": true, "nextpage": false,
                                      "simple_status_str": "", "error_str": "", "error_detail": "", "error_url": "" };
            // What the main view asks of a newly chosen printer is not the window's.
            vxInterface.clearCommands();
            dialog = view.openDialog("SettingsDialog.qml", view.window, {}, null);
            verify(dialog !== null);
            tryCompare(dialog, "visible", true);
            settings = findChild(dialog.contentItem, "settings");
            verify(settings !== null);
            gate.target = dialog;
            gate.clear();
            // What the main view asked of the printer it was handed is not the
            // settings' business.
            vxInterface.clearCommands();
        }

        function closeAll(objectName) {
            var window;
            while ((window = vxInterface.findWindow(objectName)) !== null) {
                window.hide();
                window.destroy();
            }
        }

        // A part of the settings window: its items and its popups.
        function part(name) {
            return findChild(dialog.contentItem, name) || findChild(dialog, name);
        }

        function cleanup() {
            vxInterface.dropsWhileBusy = false;
            closeAll("messageBox");
            closeAll("confirmMessageBox");
            closeAll("about0");
            if (dialog) {
                dialog.destroy();
                dialog = null;
                settings = null;
            }
            vxInterface.clearCommands();
        }

        function sent() {
            return vxInterface.commands().map(function (c) {
                return { "cmd": c.cmd, "data": c.data ? JSON.parse(c.data) : null };
            });
        }

        // Chooses a page by its menu entry and answers the page's read with `record`.
        function show(button, cmd, record) {
            mouseClick(settings[button]);
            if (cmd !== undefined) {
                compare(sent()[0].cmd, cmd);
                verify(!settings.rightArea.enabled);
                vxInterface.deliverResult(cmd, 0, JSON.stringify(record));
            }
            verify(settings.rightArea.enabled);
            vxInterface.clearCommands();
            return settings.page;
        }

        // Shows one of the pages that no menu entry opens.
        function showOffered(pageState, cmd, record) {
            settings.state = pageState;
            if (cmd !== undefined)
                vxInterface.deliverResult(cmd, 0, JSON.stringify(record));
            return settings.page;
        }

        function test_opening_page_data() {
            return [
                { tag: "multifunction printer: the scan folder", device: {}, state: "state_setting1",
                  shown: [true, true, true, true, true, true] },
                { tag: "printer without scanner: About, no scan folder", device: { "mfp": false }, state: "state_setting6",
                  shown: [false, true, true, true, true, true] },
                { tag: "USB printer without network or security", device: { "support_net": false, "support_wifi": false, "support_safe": false },
                  state: "state_setting1", shown: [true, true, false, false, true, true] },
                { tag: "wired only", device: { "support_wifi": false, "support_safe": false },
                  state: "state_setting1", shown: [true, true, true, false, true, true] },
            ];
        }

        function test_opening_page(row) {
            open(withChanges(mfp, row.device), VXInterface.Ready);
            compare(settings.state, row.state);
            var shown = [], checked = [];
            for (var i = 1; i <= 9; ++i) {
                if (i <= 6)
                    shown.push(settings["button" + i].visible);
                else
                    verify(!settings["button" + i].visible);
                if (settings["button" + i].checked)
                    checked.push(i);
            }
            compare(shown, row.shown);
            compare(checked, [row.state === "state_setting1" ? 1 : 6]);
            verify(settings.rightArea.enabled);
            compare(vxInterface.commands().length, 0);   // neither page asks the printer
        }

        function test_values_reach_only_the_page_that_asked() {
            open(mfp, VXInterface.Ready);
            var busy = part("refresh_dialog");
            mouseClick(settings.button2);
            compare(sent(), [{ "cmd": VXInterface.CMD_GetCommonSettings, "data": null }]);
            verify(!settings.rightArea.enabled);
            verify(busy.visible);
            var record = { "sleeptime": 12, "name": "", "place": 1, "firmware_version": "V1.2.3",
                           "model_name": "Norvel MFP", "serial_no": "SN0042" };
            // another page's answer, then a failed read: the page stays disabled
            vxInterface.deliverResult(VXInterface.CMD_GetJobAutoCancel, 0, JSON.stringify({ "enable": 1 }));
            verify(!busy.visible);
            vxInterface.deliverResult(VXInterface.CMD_GetCommonSettings, -1, JSON.stringify(record));
            verify(!settings.rightArea.enabled);
            compare(findChild(settings.page, "firmwareValue").text, "");
            vxInterface.deliverResult(VXInterface.CMD_GetCommonSettings, 0, JSON.stringify(record));
            verify(settings.rightArea.enabled);
            compare(findChild(settings.page, "firmwareValue").text, "V1.2.3");
            compare(findChild(settings.page, "serialValue").text, "SN0042");
            compare(settings.page.sleeptime, 12);
            verify(!findChild(settings.page, "saveButton").enabled);
        }

        function test_sleep_timer_range_data() {
            return [
                { tag: "45 shows 30", stored: 45, shown: 30 },
                { tag: "a whole byte, 255, shows 30", stored: 255, shown: 30 },
                { tag: "30", stored: 30, shown: 30 },
                { tag: "12", stored: 12, shown: 12 },
                { tag: "1", stored: 1, shown: 1 },
                { tag: "0 shows 0, not a time the printer does not hold", stored: 0, shown: 0 },
                { tag: "-5 shows 0", stored: -5, shown: 0 },
                { tag: "sleep timer page, 45 shows 30", stored: 45, shown: 30, alone: true },
                { tag: "sleep timer page, 0 shows 0", stored: 0, shown: 0, alone: true },
            ];
        }

        function test_sleep_timer_range(row) {
            open(mfp, VXInterface.Ready);
            var page = row.alone
                    ? showOffered("state_savetime", VXInterface.CMD_GetSavetime, { "sleeptime": row.stored })
                    : show("button2", VXInterface.CMD_GetCommonSettings, { "sleeptime": row.stored, "name": "", "place": 0,
                                                                          "firmware_version": "", "model_name": "", "serial_no": "" });
            var slider = findChild(page, "sleepSlider");
            compare(page.sleeptime, row.shown);
            fuzzyCompare(slider.value, Math.max(0, row.shown - 1) / 29, 1e-9);
            // the knob stays on its track
            var knob = findChild(slider, "knob");
            verify(knob.x >= 0 && knob.x <= slider.width - knob.width);
            // the printer's own value is what Save compares with
            compare(findChild(page, "saveButton").enabled, row.stored !== row.shown);
        }

        // What Save writes back keeps the stored sleep time, even one the
        // slider has no place for, unless the user moved the slider.
        function test_save_keeps_the_stored_sleep_time_unless_moved_data() {
            return [
                { tag: "stored 0, nothing changed: nothing to save", stored: 0 },
                { tag: "stored 0, the name changed", stored: 0, change: function (page) { page.nameField.text = "Lab"; },
                  sent: 0 },
                { tag: "stored 0, plus", stored: 0, change: function (page) { page.sleepSlider.plus(); }, sent: 1 },
                { tag: "stored 0, minus: the shortest time", stored: 0, change: function (page) { page.sleepSlider.minus(); },
                  sent: 1 },
                { tag: "stored 12, minus", stored: 12, change: function (page) { page.sleepSlider.minus(); }, sent: 11 },
                { tag: "stored 0, knob dragged to the end", stored: 0, change: function (page) { page.sleepSlider.value = 1; },
                  sent: 30 },
                { tag: "sleep timer page, stored 0: nothing to save", stored: 0, alone: true },
                { tag: "sleep timer page, stored 0, plus", stored: 0, alone: true,
                  change: function (page) { page.sleepSlider.plus(); }, sent: 1 },
            ];
        }

        function test_save_keeps_the_stored_sleep_time_unless_moved(row) {
            open(mfp, VXInterface.Ready);
            var page = row.alone
                    ? showOffered("state_savetime", VXInterface.CMD_GetSavetime, { "sleeptime": row.stored })
                    : show("button2", VXInterface.CMD_GetCommonSettings, { "sleeptime": row.stored, "name": "", "place": 0,
                                                                          "firmware_version": "", "model_name": "", "serial_no": "" });
            vxInterface.clearCommands();
            settings.rightArea.enabled = true;
            var save = findChild(page, "saveButton");
            if (row.change)
                row.change(page);
            compare(save.enabled, row.sent !== undefined);
            if (row.sent === undefined)
                return;
            save.clicked();
            compare(sent().length, 1);
            compare(sent()[0].cmd, VXInterface.CMD_SetSavetime);
            compare(sent()[0].data.sleeptime, row.sent);
        }

        // A page the printer has not filled, because it did not answer or
        // there is none, cannot be used and looks so: its links, its plus
        // and minus buttons, its switch and Save are faint.
        function test_unread_page_looks_disabled_data() {
            return [
                { tag: "device settings", button: "button2", cmd: VXInterface.CMD_GetCommonSettings,
                  parts: ["sleepSlider", "sleepValue", "testPageRow/link", "saveButton"] },
                { tag: "security", button: "button4", cmd: VXInterface.CMD_GetJobAutoCancel,
                  parts: ["autoCancelSwitch", "clearRemainsRow/link", "clearMemoryRow/link"] },
                { tag: "advanced", button: "button5", cmd: VXInterface.CMD_GetAdvancedSettings,
                  parts: ["resetTonerLink", "resetDrumLink", "resetFuserLink", "stirRow/link", "leadingEdge",
                          "sideToSide", "factoryResetLink", "saveButton"] },
                { tag: "network", button: "button3", cmd: VXInterface.CMD_GetNet,
                  parts: ["ssidChoice", "passwordField", "wiredSection/ipType", "wiredSection/dnsType", "saveButton"] },
            ];
        }

        // How strongly an item is drawn: its opacity and its ancestors' up to the page.
        function drawnOpacity(item, page) {
            var opacity = 1;
            for (var at = item; at && at !== page; at = at.parent)
                opacity *= at.opacity;
            return opacity;
        }

        function pagePart(page, path) {
            var at = page;
            path.split("/").forEach(function (name) { at = findChild(at, name); });
            return at;
        }

        function test_unread_page_looks_disabled(row) {
            open(mfp, VXInterface.Ready);
            mouseClick(settings[row.button]);
            vxInterface.deliverResult(row.cmd, -1, "");
            var page = settings.page;
            row.parts.forEach(function (name) {
                var part = pagePart(page, name);
                verify(part !== null, name);
                verify(!part.enabled, name + " can be used");
                verify(drawnOpacity(part, page) <= 0.5, name + " looks usable: opacity " + drawnOpacity(part, page));
            });
            // once the printer answers, the same parts look usable
            mouseClick(settings[row.button]);
            vxInterface.deliverResult(row.cmd, 0, "{}");
            row.parts.forEach(function (name) {
                var part = pagePart(page === settings.page ? page : settings.page, name);
                if (name === "saveButton")
                    return;     // nothing changed yet
                verify(part.enabled, name);
                verify(drawnOpacity(part, settings.page) > 0.8, name + " looks unusable");
            });
        }

        // A factory reset takes the page's values away from the printer:
        // the page reads them again, as after the printer was offline, and
        // Save stays off until they are there (the old ones would undo the
        // reset).
        function test_factory_reset_reads_the_page_again_data() {
            var advanced = { "low_humidity_mode": 0, "leading_edge": 2, "side_to_side": -6, "image_density": 2, "toner_stir_support": 1 };
            var common = { "sleeptime": 12, "name": "", "place": 1, "firmware_version": "V1", "model_name": "M", "serial_no": "S" };
            return [
                { tag: "advanced page, printer ready", button: "button5", cmd: VXInterface.CMD_GetAdvancedSettings, record: advanced,
                  action: 4, simple: VXInterface.Status_Ready, result: 0 },
                { tag: "advanced page, printer restarting", button: "button5", cmd: VXInterface.CMD_GetAdvancedSettings,
                  record: advanced, action: 4, simple: VXInterface.Status_Offline, result: 0 },
                { tag: "advanced page, reset refused", button: "button5", cmd: VXInterface.CMD_GetAdvancedSettings,
                  record: advanced, action: 4, simple: VXInterface.Status_Ready, result: 4 },
                { tag: "device settings page", button: "button2", cmd: VXInterface.CMD_GetCommonSettings, record: common,
                  action: 4, simple: VXInterface.Status_Ready, result: 0, direct: true },
            ];
        }

        // What the settings window sent: the main view reads its own
        // settings again beside it.
        function settingsSent() {
            return sent().filter(function (c) { return c.cmd !== VXInterface.CMD_GetAdvancedSettings1; });
        }

        function status(simple) {
            return { "status": simple === VXInterface.Status_Offline ? 241 : 0, "simple_status": simple, "toner": 80,
                     "enableScan": simple !== VXInterface.Status_Offline, "enableCopy": simple !== VXInterface.Status_Offline,
                     "enableSetting": simple !== VXInterface.Status_Offline, "nextpage": false, "simple_status_str": "",
                     "error_str": "", "error_detail": "", "error_url": "" };
        }

        function test_factory_reset_reads_the_page_again(row) {
            open(mfp, VXInterface.Ready);
            var page = show(row.button, row.cmd, row.record);
            var save = findChild(page, "saveButton");
            page.save(row.action);
            if (!row.direct)
                mouseClick(findChild(vxInterface.findWindow("messageBox").contentItem, "yesButton"));
            compare(settingsSent(), [{ "cmd": VXInterface.CMD_FactoryReset, "data": null }]);
            vxInterface.clearCommands();
            uidata().deviceStatus = status(row.simple);
            vxInterface.deliverResult(VXInterface.CMD_FactoryReset, row.result, "");
            compare(vxInterface.findWindow("messageBox").message, row.result === 0 ? "ResStr_Msg_1" : "ResStr_Setting_Fail");
            if (row.result !== 0) {
                verify(settings.rightArea.enabled);
                compare(settingsSent().length, 0);
                return;
            }
            verify(!settings.rightArea.enabled);
            verify(!save.enabled);
            if (row.simple === VXInterface.Status_Offline) {
                compare(settingsSent().length, 0);
                uidata().deviceStatus = status(VXInterface.Status_Ready);
            }
            compare(settingsSent(), [{ "cmd": row.cmd, "data": null }]);
            verify(!settings.rightArea.enabled);
            vxInterface.deliverResult(row.cmd, 0, "{}");
            verify(settings.rightArea.enabled);
            verify(!save.enabled);      // the page shows what the printer holds now
            if (row.cmd === VXInterface.CMD_GetAdvancedSettings) {
                compare(findChild(page, "leadingEdge").value, 0);
                compare(findChild(page, "sideToSide").value, 0);
            }
            uidata().deviceStatus = status(VXInterface.Status_Ready);
            compare(settingsSent().length, 1);  // read once
        }

        // The printer's state changes while a page is open: an open cover
        // leaves the page as it is (the printer keeps its settings and takes
        // them); offline, the page cannot be used, and once the printer is
        // back the page shows what it holds then.
        // The printer may come back asleep, or ready but for a warning (toner
        // near its end), which can last for weeks: either way the page reads
        // its values again.
        function test_page_follows_the_printer_going_and_coming_back_data() {
            return [
                { tag: "back asleep", back: VXInterface.Status_Sleep },
                { tag: "back ready with a warning", back: VXInterface.Status_Warning },
            ];
        }

        function test_page_follows_the_printer_going_and_coming_back(data) {
            open(mfp, VXInterface.Ready);
            var page = show("button5", VXInterface.CMD_GetAdvancedSettings,
                            { "low_humidity_mode": 0, "leading_edge": 1, "side_to_side": 0, "image_density": 0, "toner_stir_support": 0 });
            var save = findChild(page, "saveButton");
            findChild(page, "sideToSide").value = 3;
            var coverOpen = status(VXInterface.Status_Error);
            coverOpen.status = 193;
            uidata().deviceStatus = coverOpen;
            verify(settings.rightArea.enabled);
            verify(save.enabled);
            compare(settingsSent().length, 0);

            uidata().deviceStatus = status(VXInterface.Status_Offline);
            verify(!settings.rightArea.enabled);
            verify(!save.enabled);
            compare(settingsSent().length, 0);
            uidata().deviceStatus = status(VXInterface.Status_Offline);
            compare(settingsSent().length, 0);
            uidata().deviceStatus = status(data.back);
            compare(settingsSent(), [{ "cmd": VXInterface.CMD_GetAdvancedSettings, "data": null }]);
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings, 0, JSON.stringify(
                { "low_humidity_mode": 0, "leading_edge": -1, "side_to_side": 2, "image_density": 0, "toner_stir_support": 0 }));
            verify(settings.rightArea.enabled);
            compare(findChild(page, "leadingEdge").value, -1);
            compare(findChild(page, "sideToSide").value, 2);
            verify(!save.enabled);
        }

        // With the bridge's busy gate (a command sent while another waits
        // for its result is dropped and never answered): the printer back,
        // or reset from the page, the page and the main view both read it
        // again at the same moment. The page goes first, the main view once
        // a status result has opened the gate; no ask is lost, and the page
        // shows the printer's new values within one status cycle (six
        // status results).
        function test_page_reads_again_past_the_busy_gate_data() {
            var advanced = { "low_humidity_mode": 0, "leading_edge": 2, "side_to_side": -6, "image_density": 2, "toner_stir_support": 1 };
            var common = { "sleeptime": 12, "name": "", "place": 1, "firmware_version": "V1", "model_name": "M", "serial_no": "S" };
            var otherNetwork = netRecord();
            otherNetwork.wifi.ssid = "lab";
            otherNetwork.wifi.encryption = 1;
            return [
                { tag: "advanced page, printer off and on", button: "button5", cmd: VXInterface.CMD_GetAdvancedSettings,
                  record: advanced, fresh: withChanges(advanced, { "leading_edge": 0 }), check: ["leadingEdge", "value", 0] },
                { tag: "advanced page, factory reset from the page", button: "button5", cmd: VXInterface.CMD_GetAdvancedSettings,
                  record: advanced, fresh: withChanges(advanced, { "leading_edge": 0 }), check: ["leadingEdge", "value", 0],
                  reset: true },
                { tag: "device settings page, printer off and on", button: "button2", cmd: VXInterface.CMD_GetCommonSettings,
                  record: common, fresh: withChanges(common, { "sleeptime": 3 }), check: ["", "sleeptime", 3] },
                { tag: "security page, printer off and on", button: "button4", cmd: VXInterface.CMD_GetJobAutoCancel,
                  record: { "enable": 1 }, fresh: { "enable": 0 }, check: ["autoCancelSwitch", "checked", false] },
                { tag: "network page, printer off and on", button: "button3", cmd: VXInterface.CMD_GetNet,
                  record: netRecord(), fresh: otherNetwork, check: ["ssidChoice", "currentText", "lab"] },
            ];
        }

        function test_page_reads_again_past_the_busy_gate(row) {
            open(mfp, VXInterface.Ready);
            var page = show(row.button, row.cmd, row.record);
            var shown = function () { return (row.check[0] ? findChild(page, row.check[0]) : page)[row.check[1]]; };
            verify(shown() !== row.check[2]);
            vxInterface.dropsWhileBusy = true;
            vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Ready)));
            verify(!vxInterface.busy);
            if (row.reset) {
                page.save(4);
                mouseClick(findChild(vxInterface.findWindow("messageBox").contentItem, "yesButton"));
                compare(settingsSent(), [{ "cmd": VXInterface.CMD_FactoryReset, "data": null }]);
                vxInterface.clearCommands();
                vxInterface.deliverResult(VXInterface.CMD_FactoryReset, 0, "");
                closeAll("messageBox");
            } else {
                vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Offline)));
                vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Offline)));
                verify(!settings.rightArea.enabled);
                vxInterface.clearCommands();
                vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Ready)));
            }
            var sentCommands = function () { return vxInterface.commands().map(function (c) { return c.cmd; }); };
            compare(sentCommands()[0], row.cmd, "the page read first");
            for (var second = 1; second <= 6 && sentCommands().length < 2; ++second)
                vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Ready)));
            compare(sentCommands(), [row.cmd, VXInterface.CMD_GetAdvancedSettings1]);
            compare(vxInterface.droppedCommands(), []);
            vxInterface.deliverResult(row.cmd, 0, JSON.stringify(row.fresh));
            verify(settings.rightArea.enabled);
            compare(shown(), row.check[2], "the page shows the printer's new values");
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify(
                { "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 0, "toner_stir_support": 1 }));
            // Answered: nobody asks again.
            vxInterface.clearCommands();
            for (var later = 0; later < 40; ++later)
                vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Ready)));
            compare(vxInterface.commands().length + vxInterface.droppedCommands().length, 0);
        }

        // The page's reads the bridge let through.
        function pageReads(cmd) {
            return vxInterface.commands().filter(function (c) { return c.cmd === cmd; }).length;
        }

        // A page chosen while another command waits for its result: the
        // bridge drops the page's read, which is made again after eight
        // status results (a read takes the printer seconds), each further
        // copy waiting twice as long as the one before. The printer away,
        // no copy goes; back, the page reads at once.
        function test_dropped_page_read_is_made_again_without_a_flood() {
            open(mfp, VXInterface.Ready);
            vxInterface.dropsWhileBusy = true;
            vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Ready)));
            vxInterface.setCmd(VXInterface.CMD_ClearOPC, "");
            mouseClick(settings.button5);
            compare(vxInterface.droppedCommands().map(function (c) { return c.cmd; }), [VXInterface.CMD_GetAdvancedSettings]);
            var sentAt = [];
            for (var second = 1; second <= 60; ++second) {
                vxInterface.clearCommands();
                vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Ready)));
                compare(vxInterface.droppedCommands().length, 0);
                if (pageReads(VXInterface.CMD_GetAdvancedSettings) > 0)
                    sentAt.push(second);
            }
            compare(sentAt, [8, 24, 56]);
            verify(!settings.rightArea.enabled);

            vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Offline)));
            vxInterface.clearCommands();
            for (var away = 0; away < 40; ++away)
                vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Offline)));
            compare(vxInterface.commands().length, 0);
            vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Ready)));
            compare(pageReads(VXInterface.CMD_GetAdvancedSettings), 1);
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings, 0, "{}");
            verify(settings.rightArea.enabled);
        }

        // A slow printer answers the read and then its copy, after the user
        // has begun to change the page: the copy's answer, from before the
        // change, is not put back. A read the page makes afresh is taken.
        function test_late_answer_of_a_copy_leaves_the_page_alone() {
            open(mfp, VXInterface.Ready);
            var record = { "sleeptime": 12, "name": "", "place": 1, "firmware_version": "V1", "model_name": "M", "serial_no": "S" };
            mouseClick(settings.button2);
            for (var second = 0; second < 8; ++second)
                vxInterface.deliverStatus(0, JSON.stringify(status(VXInterface.Status_Ready)));
            compare(pageReads(VXInterface.CMD_GetCommonSettings), 2);
            vxInterface.deliverResult(VXInterface.CMD_GetCommonSettings, 0, JSON.stringify(record));
            var page = settings.page, save = findChild(page, "saveButton");
            verify(settings.rightArea.enabled);
            page.sleepSlider.plus();
            compare(page.sleeptime, 13);
            vxInterface.deliverResult(VXInterface.CMD_GetCommonSettings, 0, JSON.stringify(record));
            compare(page.sleeptime, 13);
            verify(save.enabled);

            mouseClick(settings.button6);
            mouseClick(settings.button2);
            vxInterface.deliverResult(VXInterface.CMD_GetCommonSettings, 0, JSON.stringify(withChanges(record, { "sleeptime": 20 })));
            compare(settings.page.sleeptime, 20);
        }

        function test_address_and_mask_rules_data() {
            return [
                { tag: "127.0.0.1: loopback", field: "address", text: "127.0.0.1", ok: false },
                { tag: "224.0.0.1: multicast", field: "address", text: "224.0.0.1", ok: false },
                { tag: "10.0.0.01: leading zero", field: "address", text: "10.0.0.01", ok: false },
                { tag: "223.1.1.1", field: "address", text: "223.1.1.1", ok: true },
                { tag: "205.1.1.1", field: "address", text: "205.1.1.1", ok: true },
                { tag: "10.0.0.1", field: "address", text: "10.0.0.1", ok: true },
                { tag: "0.0.0.0: no host's address", field: "address", text: "0.0.0.0", ok: false },
                { tag: "0.1.2.3: network 0", field: "address", text: "0.1.2.3", ok: false },
                { tag: "192.168.1.0: network address of its /24", field: "address", text: "192.168.1.0", ok: false },
                { tag: "192.168.1.255: broadcast address of its /24", field: "address", text: "192.168.1.255", ok: false },
                { tag: "192.168.1.23: broadcast address of its /29", field: "address", text: "192.168.1.23",
                  mask: "255.255.255.248", ok: false },
                { tag: "192.168.1.22: a host of its /29", field: "address", text: "192.168.1.22", mask: "255.255.255.248",
                  ok: true },
                { tag: "192.168.1.21: a /31 has no broadcast address", field: "address", text: "192.168.1.21",
                  mask: "255.255.255.254", ok: true },
                { tag: "10.255.255.255: broadcast address of its /8", field: "address", text: "10.255.255.255",
                  mask: "255.0.0.0", ok: false },
                { tag: "10.0.0.255: a host of its /8", field: "address", text: "10.0.0.255", mask: "255.0.0.0", ok: true },
                { tag: "three parts", field: "address", text: "10.0.0", ok: false },
                { tag: "part above 255", field: "address", text: "10.0.0.256", ok: false },
                { tag: "empty", field: "address", text: "", ok: false },
                { tag: "gateway 127.0.0.1", field: "gateway", text: "127.0.0.1", ok: false },
                { tag: "gateway 192.168.1.254", field: "gateway", text: "192.168.1.254", ok: true },
                { tag: "gateway 0.0.0.0: none", field: "gateway", text: "0.0.0.0", ok: true },
                { tag: "dns 8.8.8.8", field: "dns", text: "8.8.8.8", ok: true, manualDns: true },
                { tag: "dns 8.8.8.08", field: "dns", text: "8.8.8.08", ok: false, manualDns: true },
                { tag: "mask 255.255.255.0", field: "mask", text: "255.255.255.0", ok: true },
                { tag: "mask 0.0.0.0: no network", field: "mask", text: "0.0.0.0", ok: false },
                { tag: "mask 255.255.255.252 makes the address its subnet's network address", field: "mask",
                  text: "255.255.255.252", ok: false, marked: "address" },
                { tag: "mask 255.255.254.0", field: "mask", text: "255.255.254.0", ok: true },
                { tag: "mask 128.0.0.0", field: "mask", text: "128.0.0.0", ok: true },
                { tag: "mask 255.255.255.255", field: "mask", text: "255.255.255.255", ok: false },
                { tag: "mask 255.255.0.255", field: "mask", text: "255.255.0.255", ok: false },
                { tag: "mask 255.255.255.01", field: "mask", text: "255.255.255.01", ok: false },
                { tag: "mask 255.0.255.0", field: "mask", text: "255.0.255.0", ok: false },
                { tag: "mask 255.255.255.1", field: "mask", text: "255.255.255.1", ok: false },
            ];
        }

        // Typed and left, or loaded, the text stays as it is and shows its
        // error exactly when it breaks the rule (the address's, when the
        // mask makes it no host's); Save waits for it. The card is static.
        function test_address_and_mask_rules(row) {
            open(mfp, VXInterface.Ready);
            var record = netRecord();
            record.ipv4.dnsMode = !!row.manualDns;
            if (row.mask)
                record.ipv4.subnetMask = row.mask;
            var page = show("button3", VXInterface.CMD_GetNet, record);
            var field = findChild(findChild(page, "wiredSection"), row.field);
            var error = findChild(findChild(page, "wiredSection"), (row.marked || row.field) + "Error");
            var before = field.text;
            verify(field.enabled);
            verify(!error.visible);

            field.input.forceActiveFocus();
            verify(field.input.activeFocus);
            field.text = row.text;
            page.forceActiveFocus();
            compare(field.text, row.text);
            compare(error.visible, !row.ok);
            compare(findChild(page, "saveButton").enabled, row.ok && row.text !== before);

            var member = { "address": "address", "mask": "subnetMask", "gateway": "gatewayAddress", "dns": "dns" };
            record.ipv4[member[row.field]] = row.text;
            vxInterface.deliverResult(VXInterface.CMD_GetNet, 0, JSON.stringify(record));
            compare(field.text, row.text);
            compare(error.visible, !row.ok);
            compare(findChild(page, "saveButton").enabled, false);   // nothing changed, or an error shows
            if (!row.ok) {
                // a change elsewhere cannot be saved past the error
                findChild(page, "passwordField").text = "secret";
                verify(!findChild(page, "saveButton").enabled);
            }
        }

        // Every key typed into an address field stays there: a text the rule
        // refuses is marked as soon as typing on cannot mend it, and Save
        // waits until it is mended.
        function test_typed_address_is_kept_and_marked_data() {
            return [
                { tag: "address 192.168.1.256", field: "address", text: "192.168.1.256", markedAt: "192.168.1.256" },
                { tag: "address 127.0.0.5", field: "address", text: "127.0.0.5", markedAt: "127" },
                { tag: "gateway with a letter", field: "gateway", text: "192.168.1.x", markedAt: "192.168.1.x" },
                { tag: "mask 255.255.255.255", field: "mask", text: "255.255.255.255", markedAt: "255.255.255.255" },
                { tag: "mask 255.0.255.0", field: "mask", text: "255.0.255.0", markedAt: "255.0.2" },
                { tag: "address with five parts", field: "address", text: "10.1.2.3.4", markedAt: "10.1.2.3." },
                { tag: "address on network 0", field: "address", text: "0.0.0.0", markedAt: "0" },
                { tag: "mask 0.0.0.0", field: "mask", text: "0.0.0.0", markedAt: "0" },
                { tag: "network address of the /24", field: "address", text: "192.168.1.0", markedAt: "192.168.1.0" },
                { tag: "broadcast address of the /24", field: "address", text: "192.168.1.255", markedAt: "192.168.1.255" },
                { tag: "unfinished address, left", field: "address", text: "192.168.1", leave: true },
                { tag: "whole address", field: "address", text: "192.168.1.21", ok: true },
            ];
        }

        function test_typed_address_is_kept_and_marked(row) {
            var page = showNet(netRecord()), save = findChild(page, "saveButton");
            var wired = findChild(page, "wiredSection");
            var field = findChild(wired, row.field), error = findChild(wired, row.field + "Error");
            field.input.forceActiveFocus();
            field.input.remove(0, field.text.length);
            compare(field.text, "");
            // Typed one key at a time, as the field's own input takes keys
            // (the settings window is not the test's to send keys to).
            var markedAt = null;
            for (var i = 0; i < row.text.length; ++i) {
                field.input.insert(field.input.cursorPosition, row.text[i]);
                if (error.visible && markedAt === null)
                    markedAt = field.text;
            }
            compare(field.text, row.text);
            verify(field.input.activeFocus);
            if (row.leave) {
                verify(!error.visible);            // still being typed
                verify(!save.enabled);
                page.forceActiveFocus();
                compare(field.text, row.text);
                verify(error.visible);
            } else {
                compare(markedAt, row.ok ? null : row.markedAt);
            }
            compare(save.enabled, !!row.ok);
            save.clicked();
            compare(writes().length, row.ok ? 1 : 0);
            if (row.ok)
                compare(writes()[0].data.ipv4.address, row.text);
        }

        // The IPv4 page that nothing opens keeps what was typed in the same way.
        function test_ipv4_page_keeps_a_typed_address_data() {
            return [
                { tag: "part above 255", text: "192.168.1.256" },
                { tag: "five parts", text: "10.1.2.3.4" },
                { tag: "four digits", text: "10.1.2.3456" },
                { tag: "no host's address", text: "0.0.0.0" },
            ];
        }

        function test_ipv4_page_keeps_a_typed_address(row) {
            open(mfp, VXInterface.Ready);
            var record = netRecord().ipv4;
            var page = showOffered("state_ipv4", VXInterface.CMD_GetIpv4, record);
            var field = findChild(page, "address");
            verify(field.enabled);
            field.input.forceActiveFocus();
            field.input.remove(0, field.text.length);
            for (var i = 0; i < row.text.length; ++i)
                field.input.insert(field.input.cursorPosition, row.text[i]);
            compare(field.text, row.text);
            verify(findChild(page, "addressError").visible);
            verify(!findChild(page, "saveButton").enabled);
        }

        function test_network_write_names_what_changed_data() {
            return [
                { tag: "Wi-Fi password only", change: function (page) { findChild(page, "passwordField").text = "new secret"; },
                  mode: 4, password: "new secret" },
                { tag: "wired address only", change: function (page) {
                      var field = findChild(findChild(page, "wiredSection"), "address");
                      field.input.forceActiveFocus();
                      field.text = "192.168.1.21";
                  }, mode: 1, password: "" },
                { tag: "wireless DNS by hand", change: function (page) {
                      findChild(findChild(page, "wirelessSection"), "dnsType").activated(1);
                  }, mode: 2, password: "" },
                { tag: "another network", change: function (page) {
                      findChild(page, "ssidChoice").activated(1);
                      findChild(page, "passwordField").text = "abcde";
                  }, mode: 4, password: "abcde", ssid: "lab", encryption: 1 },
                { tag: "password and wired address", change: function (page) {
                      findChild(page, "passwordField").text = "new secret";
                      findChild(findChild(page, "wiredSection"), "address").text = "192.168.1.21";
                  }, mode: 5, password: "new secret" },
                { tag: "WEP key index only", wifi: { "encryption": 1, "password": "abcde" },
                  change: function (page) { page.keyButtons.itemAt(2).clicked(); },
                  mode: 4, password: "abcde", encryption: 1, wepkeyid: 2 },
            ];
        }

        function test_network_write_names_what_changed(row) {
            open(mfp, VXInterface.Ready);
            mouseClick(settings.button3);
            compare(sent()[0].cmd, VXInterface.CMD_GetNet);
            compare(sent()[0].data.mode, 7);    // wired 1 + wireless IPv4 2 + Wi-Fi 4
            var record = netRecord();
            for (var member in row.wifi || {})
                record.wifi[member] = row.wifi[member];
            vxInterface.deliverResult(VXInterface.CMD_GetNet, 0, JSON.stringify(record));
            vxInterface.clearCommands();
            var page = settings.page, save = findChild(page, "saveButton");
            verify(!save.enabled);
            row.change(page);
            verify(save.enabled);
            save.clicked();     // below the visible part of the page
            compare(gate.count, 1);
            var write = sent();
            compare(write.length, 1);
            compare(write[0].cmd, VXInterface.CMD_SetNet);
            compare(write[0].data.mode, row.mode);
            compare(write[0].data.wifi.password, row.password);
            compare(write[0].data.wifi.ssid, row.ssid || "home");
            compare(write[0].data.wifi.encryption, row.encryption === undefined ? 3 : row.encryption);
            compare(write[0].data.wifi.wepkeyid, row.wepkeyid || 0);
            compare(write[0].data.ipv4.subnetMask, "255.255.255.0");
        }

        // The network page as the printer filled it: `change` edits it.
        function showNet(record) {
            open(mfp, VXInterface.Ready);
            return show("button3", VXInterface.CMD_GetNet, record);
        }

        function writes() {
            return sent().filter(function (c) { return c.cmd === VXInterface.CMD_SetNet; });
        }

        // The printer reports its stored Wi-Fi password, which fills the
        // field: only what the user changed counts, and Wi-Fi without a
        // network to join is never written.
        function test_network_save_sends_only_what_the_user_changed_data() {
            return [
                { tag: "stored password shown: nothing to save", password: "stored-secret" },
                { tag: "stored password shown, wired address changed", password: "stored-secret",
                  change: function (page) { findChild(findChild(page, "wiredSection"), "address").text = "192.168.1.21"; },
                  mode: 1 },
                { tag: "stored password replaced", password: "stored-secret",
                  change: function (page) { findChild(page, "passwordField").text = "new secret"; },
                  mode: 4, sentPassword: "new secret" },
                { tag: "back to the joined network: its stored password", password: "stored-secret",
                  change: function (page) {
                      findChild(page, "ssidChoice").activated(1);
                      findChild(page, "ssidChoice").activated(0);
                  } },
                { tag: "no network chosen, password typed", ssid: "",
                  change: function (page) { findChild(page, "passwordField").text = "secret"; } },
                { tag: "no network chosen, password typed and wired address changed", ssid: "",
                  change: function (page) {
                      findChild(page, "passwordField").text = "secret";
                      findChild(findChild(page, "wiredSection"), "address").text = "192.168.1.21";
                  }, mode: 1 },
            ];
        }

        function test_network_save_sends_only_what_the_user_changed(row) {
            var record = netRecord();
            if (row.password !== undefined)
                record.wifi.password = row.password;
            if (row.ssid !== undefined)
                record.wifi.ssid = row.ssid;
            var page = showNet(record), save = findChild(page, "saveButton");
            compare(findChild(page, "passwordField").text, record.wifi.password);
            if (row.change)
                row.change(page);
            compare(save.enabled, row.mode !== undefined);
            save.clicked();
            if (row.mode === undefined) {
                compare(writes().length, 0);
                return;
            }
            compare(writes().length, 1);
            compare(writes()[0].data.mode, row.mode);
            if (row.sentPassword)
                compare(writes()[0].data.wifi.password, row.sentPassword);
        }

        // The printer keeps 64 Latin-1 characters of the password, and the
        // chosen network's encryption takes only passwords of its own form: a
        // password either cannot take is refused in the field, with the
        // reason. The record's networks: "home" WPA2 (or the row's code),
        // "lab" WEP, "cafe" open.
        function test_wifi_password_the_printer_cannot_keep_is_refused_in_the_field_data() {
            function repeat(text, times) { return new Array(times + 1).join(text); }
            var wpa = "ResStr_Wifi_password_wpa_length", wep = "ResStr_Wifi_password_wep_length";
            return [
                { tag: "WPA: 64 characters, not all hexadecimal", text: repeat("p", 64), reason: wpa },
                { tag: "WPA: 64 hexadecimal digits", text: repeat("0123456789abcDEF", 4) },
                { tag: "WPA: 64 digits with one letter past F", text: repeat("0123456789abcdef", 3) + "0123456789abcdeg",
                  reason: wpa },
                { tag: "WPA: 63 characters", text: repeat("p", 63) },
                { tag: "WPA: 8 characters", text: "12345678" },
                { tag: "WPA: 7 characters", text: "1234567", reason: wpa },
                { tag: "WPA-TKIP (code 2): 7 characters", encryption: 2, text: "1234567", reason: wpa },
                { tag: "mixed WPA/WPA2 (code 4): 7 characters", encryption: 4, text: "1234567", reason: wpa },
                { tag: "WPA: 70 characters", text: repeat("p", 70), reason: wpa },
                { tag: "WPA: Latin-1 letters", text: "Passwört-é" },
                { tag: "WPA: Cyrillic", text: "пароль", reason: "ResStr_Text_has_characters_the_printer_cannot_take" },
                { tag: "WEP: 5 characters", network: 1, text: "ab#de" },
                { tag: "WEP: 13 characters", network: 1, text: "thirteen-char" },
                { tag: "WEP: 10 hexadecimal digits", network: 1, text: "0123456789" },
                { tag: "WEP: 26 hexadecimal digits", network: 1, text: "0123456789abcdef0123456789" },
                { tag: "WEP: 10 characters, not all hexadecimal", network: 1, text: "012345678g", reason: wep },
                { tag: "WEP: 8 characters", network: 1, text: "12345678", reason: wep },
                { tag: "WEP: no key", network: 1, text: "", reason: wep },
                { tag: "open: 64 characters", network: 2, text: repeat("p", 64) },
                { tag: "open: 70 characters", network: 2, text: repeat("p", 70), reason: "ResStr_Wifi_password_too_long" },
            ];
        }

        function test_wifi_password_the_printer_cannot_keep_is_refused_in_the_field(row) {
            var record = netRecord();
            if (row.encryption !== undefined)
                record.wifi.encryption = record.wifi.aplist_encryption[0] = row.encryption;
            var page = showNet(record), save = findChild(page, "saveButton");
            var field = findChild(page, "passwordField"), error = findChild(page, "passwordError");
            if (row.network)
                findChild(page, "ssidChoice").activated(row.network);
            field.text = row.text;
            compare(field.text, row.text);           // nothing cut off unseen
            compare(error.visible, !!row.reason);
            compare(save.enabled, !row.reason);
            if (row.reason) {
                compare(findChild(error, "message").text, row.reason);
                save.clicked();
                compare(writes().length, 0);
                return;
            }
            save.clicked();
            compare(writes()[0].data.wifi.password, row.text);
        }

        // A saved page shows what the printer holds now: Save waits for the
        // next change, the page reads the printer again, and the message says
        // what was changed.
        function test_saved_network_page_reloads_and_names_the_change_data() {
            return [
                { tag: "password of the network the printer keeps",
                  change: function (page) { findChild(page, "passwordField").text = "new secret"; },
                  text: "ResStr_Setting_Successfully" },
                { tag: "another network", change: function (page) {
                      findChild(page, "ssidChoice").activated(2);
                  }, text: "ResStr_Msg_Wifi_changed" },
                { tag: "wired address", change: function (page) {
                      findChild(findChild(page, "wiredSection"), "address").text = "192.168.1.21";
                  }, text: "ResStr_Msg_IP_changed" },
                { tag: "both", change: function (page) {
                      findChild(page, "passwordField").text = "new secret";
                      findChild(findChild(page, "wirelessSection"), "dnsType").activated(1);
                  }, text: "ResStr_Msg_IP_changed\nResStr_Setting_Successfully" },
            ];
        }

        function test_saved_network_page_reloads_and_names_the_change(row) {
            var page = showNet(netRecord()), save = findChild(page, "saveButton");
            row.change(page);
            save.clicked();
            compare(writes().length, 1);
            vxInterface.clearCommands();
            vxInterface.deliverResult(VXInterface.CMD_SetNet, 0, "");
            compare(vxInterface.findWindow("messageBox").message, row.text);
            verify(!save.enabled);
            compare(sent().length, 1);
            compare(sent()[0].cmd, VXInterface.CMD_GetNet);
            compare(sent()[0].data.mode, 7);
            save.clicked();
            compare(writes().length, 0);            // the change is not sent again
        }

        // The printer keeps a network its scan did not find: the box names
        // it rather than showing nothing beside its password, choosing it
        // again brings back its own encryption and password, and a save of
        // its password does not claim the user chose a network.
        function test_kept_network_out_of_reach_is_shown() {
            var record = netRecord();
            record.wifi.ssid = "attic";
            record.wifi.encryption = 4;
            record.wifi.password = "attic-secret";
            var page = showNet(record), save = findChild(page, "saveButton");
            var choice = findChild(page, "ssidChoice"), field = findChild(page, "passwordField");
            compare(choice.currentText, "attic");
            compare(choice.count, 4);
            compare(field.text, "attic-secret");
            verify(!save.enabled);

            choice.activated(1);                        // lab, WEP
            compare(field.text, "");
            choice.activated(3);                        // back to the kept one
            compare(choice.currentText, "attic");
            compare(field.text, "attic-secret");
            verify(!save.enabled);

            field.text = "attic-secret-2";
            verify(save.enabled);
            save.clicked();
            compare(writes().length, 1);
            compare(writes()[0].data.mode, 4);
            compare(writes()[0].data.wifi.ssid, "attic");
            compare(writes()[0].data.wifi.encryption, 4);
            vxInterface.deliverResult(VXInterface.CMD_SetNet, 0, "");
            compare(vxInterface.findWindow("messageBox").message, "ResStr_Setting_Successfully");
        }

        // The wired card as a DHCP printer reports it: its fields are not
        // editable, so their errors do not hold back a Wi-Fi change; once
        // the user makes the address static the error is his to mend. An
        // error takes its own room under its field: it covers no other row.
        // A printer still waiting for its lease reports 0.0.0.0 for both.
        function test_error_on_a_field_the_user_cannot_edit_does_not_block_save_data() {
            return [
                { tag: "address with a leading zero", address: "0.0.0.01", mask: "255.255.255.0" },
                { tag: "no lease yet", address: "0.0.0.0", mask: "0.0.0.0" },
            ];
        }

        function test_error_on_a_field_the_user_cannot_edit_does_not_block_save(row) {
            var record = netRecord();
            record.ipv4.mode = 3;
            record.ipv4.address = row.address;
            record.ipv4.subnetMask = row.mask;
            var page = showNet(record), save = findChild(page, "saveButton");
            var wired = findChild(page, "wiredSection");
            var field = findChild(wired, "address"), error = findChild(wired, "addressError");
            verify(!field.enabled);
            verify(!error.visible);
            findChild(page, "passwordField").text = "new secret";
            verify(save.enabled);

            findChild(wired, "ipType").activated(1);   // static
            verify(field.enabled);
            verify(error.visible);
            verify(!save.enabled);
            // Once the card's column has laid its rows out again.
            tryVerify(function () {
                var fieldBottom = field.mapToItem(page, 0, field.height).y;
                var errorTop = error.mapToItem(page, 0, 0).y;
                var next = findChild(wired, "ipType").mapToItem(page, 0, 0).y;
                return errorTop >= fieldBottom && next >= errorTop + error.height;
            }, 2000, "the error lies between its field and the next row");
        }

        // Address, mask and gateway are the user's with a static address,
        // the DNS server with DNS by hand: each follows its own choice.
        function test_fields_follow_the_address_and_dns_choices_data() {
            return [
                { tag: "DHCP, DNS automatic", isStatic: false, manualDns: false },
                { tag: "DHCP, DNS by hand", isStatic: false, manualDns: true },
                { tag: "static, DNS automatic", isStatic: true, manualDns: false },
                { tag: "static, DNS by hand", isStatic: true, manualDns: true },
            ];
        }

        function test_fields_follow_the_address_and_dns_choices(row) {
            var record = netRecord();
            record.ipv4.mode = 3;
            var page = showNet(record), wired = findChild(page, "wiredSection");
            findChild(wired, "ipType").activated(row.isStatic ? 1 : 0);
            findChild(wired, "dnsType").activated(row.manualDns ? 1 : 0);
            ["address", "mask", "gateway"].forEach(function (name) {
                compare(findChild(wired, name).enabled, row.isStatic, name);
            });
            compare(findChild(wired, "dns").enabled, row.manualDns, "dns");
        }

        function test_network_write_reports_by_message_box_data() {
            return [
                { tag: "address changed", result: 0, text: "ResStr_Msg_IP_changed" },
                { tag: "failed", result: 4, text: "ResStr_Setting_Fail" },
            ];
        }

        function test_network_write_reports_by_message_box(row) {
            open(mfp, VXInterface.Ready);
            vxInterface.deliverResult(VXInterface.CMD_SetNet, row.result, "");
            var box = vxInterface.findWindow("messageBox");
            verify(box !== null);
            compare(box.message, row.text);
            compare(box.parent, view.window);
        }

        function test_every_write_passes_the_login_gate_data() {
            return [
                { tag: "scan folder", page: "state_setting1", action: 0, scanpath: "/tmp" },
                { tag: "device settings: save", page: "state_setting2", action: 0, cmd: VXInterface.CMD_SetSavetime,
                  data: { "name": "Norvel Printer", "place": 0, "sleeptime": 1 } },
                { tag: "device settings: test page", page: "state_setting2", action: 3, testPage: true },
                { tag: "device settings: factory reset", page: "state_setting2", action: 4, cmd: VXInterface.CMD_FactoryReset },
                { tag: "network", page: "state_setting3", cmd: VXInterface.CMD_SetNet },
                { tag: "security: switch", page: "state_setting4", action: 0, cmd: VXInterface.CMD_SetJobAutoCancel, data: { "enable": 0 } },
                { tag: "security: clear remains", page: "state_setting4", action: 1, cmd: VXInterface.CMD_ClearOPC },
                { tag: "security: clear memory", page: "state_setting4", action: 2, cmd: VXInterface.CMD_ClearMemory },
                { tag: "advanced: save", page: "state_setting5", action: 0, cmd: VXInterface.CMD_SetAdvancedSettings,
                  data: { "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 0, "toner_stir_support": 0 } },
                { tag: "advanced: drum", page: "state_setting5", action: 1, confirm: "confirmMessageBox", cmd: VXInterface.CMD_ResetDrum },
                { tag: "advanced: toner", page: "state_setting5", action: 2, confirm: "confirmMessageBox", cmd: VXInterface.CMD_ResetToner },
                { tag: "advanced: fuser", page: "state_setting5", action: 3, confirm: "confirmMessageBox", cmd: VXInterface.CMD_ResetFusingsc },
                { tag: "advanced: factory reset", page: "state_setting5", action: 4, confirm: "messageBox", cmd: VXInterface.CMD_FactoryReset },
                { tag: "advanced: toner mixing", page: "state_setting5", action: 5, cmd: VXInterface.CMD_Toner_Stir_Set, noBusy: true },
                { tag: "Wi-Fi page", page: "state_wifi", action: 0, cmd: VXInterface.CMD_SetWifi },
                { tag: "IPv4 page", page: "state_ipv4", action: 0, cmd: VXInterface.CMD_SetIpv4 },
                { tag: "soft access point page", page: "state_softap", action: 0, cmd: VXInterface.CMD_SetSoftap },
                { tag: "password page", page: "state_password", action: 0, cmd: VXInterface.CMD_SetPassword },
                { tag: "sleep timer page", page: "state_savetime", action: 0, cmd: VXInterface.CMD_SetSavetime, data: { "sleeptime": 1 } },
            ];
        }

        function test_every_write_passes_the_login_gate(row) {
            open(mfp, VXInterface.Ready);
            settings.state = row.page;
            settings.rightArea.enabled = true;
            var printed = vxInterface.testPagesPrinted;
            var busy = part("refresh_dialog");
            if (row.scanpath)
                findChild(settings.page, "folderField").text = row.scanpath;
            if (row.action === undefined)
                settings.page.save();
            else
                settings.page.save(row.action);
            compare(gate.count, 1);
            if (row.confirm) {
                compare(vxInterface.commands().length, 0);
                var question = vxInterface.findWindow(row.confirm);
                verify(question !== null);
                mouseClick(findChild(question.contentItem, row.confirm === "messageBox" || question.mode === 1 ? "yesButton" : "okButton"));
            }
            if (row.cmd !== undefined) {
                var write = sent();
                compare(write.length, 1);
                compare(write[0].cmd, row.cmd);
                if (row.data)
                    compare(write[0].data, row.data);
                compare(busy.visible, !row.noBusy);
            } else {
                compare(vxInterface.commands().length, 0);
            }
            if (row.scanpath)
                compare(uidata().scanpath, row.scanpath);
            compare(vxInterface.testPagesPrinted, printed + (row.testPage ? 1 : 0));
            compare(gate.count, 1);
        }

        function test_toner_mixing_waits_for_an_idle_printer_data() {
            return [
                { tag: "ready", status: VXInterface.Ready, sent: true },
                { tag: "sleeping", status: VXInterface.PowerSaving, sent: true },
                { tag: "toner low", status: VXInterface.TonerNearEnd, sent: true },
                { tag: "drum low", status: VXInterface.OPCNearEnd, sent: true },
                { tag: "printing", status: VXInterface.Printing, sent: false, toast: "ResStr_Mixing_Powder_Error" },
                { tag: "offline", status: VXInterface.Offline, sent: false, toast: "ResStr_toast_action_disabled_due_to_printer_offline" },
            ];
        }

        function test_toner_mixing_waits_for_an_idle_printer(row) {
            open(mfp, row.status);
            var page = show("button5", VXInterface.CMD_GetAdvancedSettings,
                            { "low_humidity_mode": 0, "leading_edge": 1, "side_to_side": -2, "image_density": 2, "toner_stir_support": 1 });
            var stir = findChild(page, "stirCard");
            verify(stir.visible);
            var toast = part("toast_dialog2");
            page.save(5);
            compare(vxInterface.commands().length, row.sent ? 1 : 0);
            compare(toast.visible, !row.sent);
            if (!row.sent)
                compare(toast.text_setting, row.toast);
            toast.close();
        }

        // A page taller than the window keeps its scroll bar in sight, so
        // the Save below the fold is known to be there; one that fits has none.
        function test_a_page_past_the_fold_shows_that_it_scrolls_data() {
            return [
                { tag: "advanced, taller than the window", button: "button5", cmd: VXInterface.CMD_GetAdvancedSettings,
                  record: { "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 0, "toner_stir_support": 1 },
                  scrolls: true },
                { tag: "about, fits", button: "button6", scrolls: false },
            ];
        }

        function test_a_page_past_the_fold_shows_that_it_scrolls(row) {
            open(mfp, VXInterface.Ready);
            show(row.button, row.cmd, row.record);
            var scroller = part("pageScroller");
            compare(scroller.contentHeight > scroller.height, row.scrolls);
            var bar = scroller.ScrollBar.vertical;
            compare(bar.policy === ScrollBar.AlwaysOn, row.scrolls);
            compare(bar.contentItem.opacity > 0, row.scrolls);
        }

        function test_advanced_save_keeps_what_it_does_not_show() {
            open(mfp, VXInterface.Ready);
            var page = show("button5", VXInterface.CMD_GetAdvancedSettings,
                            { "low_humidity_mode": 1, "leading_edge": 1, "side_to_side": -2, "image_density": 2, "toner_stir_support": 0 });
            verify(!findChild(page, "stirCard").visible);
            var save = findChild(page, "saveButton");
            verify(!save.enabled);
            findChild(page, "sideToSide").value = 3;
            verify(save.enabled);
            mouseClick(save);
            compare(sent()[0].data, { "low_humidity_mode": 1, "leading_edge": 1, "side_to_side": 3, "image_density": 2, "toner_stir_support": 0 });
            vxInterface.deliverResult(VXInterface.CMD_SetAdvancedSettings, 0, "");
            verify(part("toast_dialog").visible);
        }

        // The fuser reset asks first, and its success text (what to do next)
        // shows only once the printer has taken the reset.
        function test_fuser_reset_asks_first_and_reports_the_printers_answer_data() {
            return [
                { tag: "the user goes back", answer: "noButton" },
                { tag: "the printer resets", answer: "yesButton", result: 0, text: "ResStr_Fuser_error_resolved" },
                { tag: "the printer is busy", answer: "yesButton", result: 4, text: "ResStr_Setting_Fail" },
            ];
        }

        function test_fuser_reset_asks_first_and_reports_the_printers_answer(row) {
            open(mfp, VXInterface.Ready);
            var page = show("button5", VXInterface.CMD_GetAdvancedSettings,
                            { "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 0, "toner_stir_support": 0 });
            page.save(3);
            var question = vxInterface.findWindow("confirmMessageBox");
            verify(question !== null);
            compare(question.message, "ResStr_This_operation_will_reset_the_fuser");
            compare(question.mode, 1);
            compare(sent().length, 0);
            mouseClick(findChild(question.contentItem, row.answer));
            compare(vxInterface.findWindow("messageBox"), null);     // nothing told before the answer
            if (row.result === undefined) {
                compare(sent().length, 0);
                return;
            }
            compare(sent(), [{ "cmd": VXInterface.CMD_ResetFusingsc, "data": null }]);
            vxInterface.deliverResult(VXInterface.CMD_ResetFusingsc, row.result, "");
            var box = vxInterface.findWindow("messageBox");
            verify(box !== null);
            compare(box.message, row.text);
            verify(!part("toast_dialog").visible);
        }

        function test_test_page_tells_whether_it_was_sent_data() {
            return [
                { tag: "sent", reason: "" },
                { tag: "refused by CUPS", reason: "The printer or class is not accepting jobs." },
            ];
        }

        function test_test_page_tells_whether_it_was_sent(row) {
            open(mfp, VXInterface.Ready);
            var page = show("button2", VXInterface.CMD_GetCommonSettings,
                            { "name": "", "place": 1, "firmware_version": "1.0", "model_name": "Norvel MFP", "serial_no": "S1", "sleeptime": 5 });
            vxInterface.testPageReason = row.reason;
            var printed = vxInterface.testPagesPrinted;
            page.save(3);
            compare(vxInterface.testPagesPrinted, printed + 1);
            var box = vxInterface.findWindow("messageBox");
            if (row.reason === "") {
                compare(box, null);
                var toast = part("toast_dialog2");
                verify(toast.visible);
                compare(toast.text_setting, "ResStr_Test_page_sent");
            } else {
                verify(box !== null);
                compare(box.message, "ResStr_Test_page_not_sent\n" + row.reason);
                verify(!part("toast_dialog2").visible);
            }
            vxInterface.testPageReason = "";
        }

        function test_security_switch_writes_as_it_is_toggled() {
            open(mfp, VXInterface.Ready);
            var page = show("button4", VXInterface.CMD_GetJobAutoCancel, { "enable": 0 });
            var toggle = findChild(page, "autoCancelSwitch");
            verify(!toggle.checked);
            mouseClick(toggle);
            compare(gate.count, 1);
            compare(sent(), [{ "cmd": VXInterface.CMD_SetJobAutoCancel, "data": { "enable": 1 } }]);
            vxInterface.deliverResult(VXInterface.CMD_SetJobAutoCancel, 3, "This function is not supported.");
            compare(vxInterface.findWindow("messageBox").message, "ResStr_Setting_Fail");
        }

        function test_scan_folder_is_stored_as_soon_as_it_changes() {
            open(mfp, VXInterface.Ready);
            compare(settings.state, "state_setting1");
            settings.page.folderChosen("file:///tmp/My%20Scans");
            compare(findChild(settings.page, "folderField").text, "/tmp/My Scans");
            compare(gate.count, 1);
            compare(uidata().scanpath, "/tmp/My Scans");
            compare(JSON.parse(uidata().storageSettings.settings), { "scanpath": "/tmp/My Scans" });
            // in the store while the panel runs, not only once it ends
            tryVerify(function () {
                var store = Qt.createQmlObject("import Qt.labs.settings 1.0; Settings { property string settings }", top);
                var stored = store.settings;
                store.destroy();
                return stored === JSON.stringify({ "scanpath": "/tmp/My Scans" });
            }, 3000);
        }

        function test_about_links_open_their_text() {
            open(withChanges(mfp, { "mfp": false }), VXInterface.Ready);
            compare(settings.state, "state_setting6");
            mouseClick(findChild(settings.page, "sourceLink"));
            compare(gate.count, 0);
            var about = vxInterface.findWindow("about0");
            verify(about !== null);
            compare(about.filepath, ":/copyright.html");
            var text = findChild(about.contentItem, "textArea");
            tryVerify(function () { return text.text.length > 0; });
            mouseClick(findChild(about.contentItem, "backButton"));
            verify(!about.visible);
        }

        function test_closing_returns_to_the_main_view() {
            open(mfp, VXInterface.Ready);
            vxInterface.isMainView = false;
            mouseClick(part("toolbar").button_close);
            verify(vxInterface.isMainView);
            verify(!dialog.visible);
            dialog = null;
        }
    }
}
