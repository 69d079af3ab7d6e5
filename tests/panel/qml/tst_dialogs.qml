import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import com.pelvane.VXInterface 1.0
import "qrc:/"

// The dialogs and popups as the screens open them, through the main view's
// factory: which button sits where in each mode and direction, the
// cartridge guide, the toner dialogs and the toast's timing.
Item {
    id: top
    width: 800
    height: 480

    MainView {
        id: view
        anchors.fill: parent
        window: top.Window.window
    }

    TestCase {
        name: "Dialogs"
        when: windowShown

        property var dialog: null
        property var answers: []

        function popup(name) {
            for (var i = 0; i < view.data.length; ++i) {
                if (view.data[i].objectName === name)
                    return view.data[i];
            }
            return null;
        }

        function part(name) {
            return findChild(dialog.contentItem, name);
        }

        function centreX(item) {
            return item.mapToItem(null, item.width / 2, 0).x;
        }

        function cleanup() {
            if (dialog) {
                dialog.destroy();
                dialog = null;
            }
            answers = [];
            vxInterface.rightToLeft = false;
            vxInterface.clearCommands();
            openedUrls.clear();
            popup("windowShadeItem").enabled = false;
            view.is_zh = false;
        }

        function open(opener, mode, rtl) {
            vxInterface.rightToLeft = rtl;
            var record = answers;
            dialog = view[opener](view.window, "message", function (d) {
                d.mode = mode;
                d.accepted.connect(function () { record.push("accepted"); });
                d.rejected.connect(function () { record.push("rejected"); });
            });
            verify(dialog !== null);
            tryCompare(dialog, "visible", true);
        }

        function test_button_order_data() {
            return [
                { tag: "message box, mode 1", opener: "openMessageBox", mode: 1, rtl: false, accentLeft: true, size: [100, 36] },
                { tag: "message box, mode 2", opener: "openMessageBox", mode: 2, rtl: false, accentLeft: false, size: [150, 40] },
                { tag: "message box, mode 1, right-to-left", opener: "openMessageBox", mode: 1, rtl: true, accentLeft: false, size: [100, 36] },
                { tag: "message box, mode 2, right-to-left", opener: "openMessageBox", mode: 2, rtl: true, accentLeft: true, size: [150, 40] },
                { tag: "no-close box, mode 1", opener: "openMessageBoxNoClose", mode: 1, rtl: false, accentLeft: true, size: [100, 36] },
                { tag: "no-close box, mode 6", opener: "openMessageBoxNoClose", mode: 6, rtl: false, accentLeft: false, size: [125, 40] },
                { tag: "confirmation, mode 1", opener: "openConfirmMessageBox", mode: 1, rtl: false, accentLeft: true, size: [125, 40] },
                { tag: "confirmation, mode 1, right-to-left", opener: "openConfirmMessageBox", mode: 1, rtl: true, accentLeft: false, size: [125, 40] },
            ];
        }

        function test_button_order(row) {
            open(row.opener, row.mode, row.rtl);
            var yes = part("yesButton"), no = part("noButton");
            verify(yes.visible && no.visible);
            verify(!part("okButton").visible);
            verify(yes.special_mode && !no.special_mode);
            compare([yes.width, yes.height], row.size);
            compare(centreX(yes) < centreX(no), row.accentLeft);
            // the buttons sit symmetrically in the dialog
            compare(centreX(yes) + centreX(no), dialog.width);
            mouseClick(yes);
            compare(answers, ["accepted"]);
            verify(!dialog.visible);
            dialog = null; // it destroys itself
        }

        function test_one_button_modes_data() {
            return [
                { tag: "message box, mode 0", opener: "openMessageBox", mode: 0 },
                { tag: "no-close box, mode 0", opener: "openMessageBoxNoClose", mode: 0 },
                { tag: "no-close box, mode 5", opener: "openMessageBoxNoClose", mode: 5 },
                { tag: "confirmation, mode 0", opener: "openConfirmMessageBox", mode: 0 },
            ];
        }

        function test_one_button_modes(row) {
            open(row.opener, row.mode, false);
            var ok = part("okButton");
            verify(ok.visible && !part("yesButton").visible && !part("noButton").visible);
            compare([ok.width, ok.height], [168, 36]);
            fuzzyCompare(centreX(ok), dialog.width / 2, 1);
            mouseClick(ok);
            compare(answers, ["accepted"]);
            dialog = null;
        }

        function test_no_button_rejects() {
            open("openMessageBox", 2, false);
            mouseClick(part("noButton"));
            compare(answers, ["rejected"]);
            dialog = null;
        }

        // The address repair failed: each button says what it does.
        function test_address_repair_failure_buttons_data() {
            return [
                { tag: "check again", button: "retryButton", key: "ResStr_IP_Address_Repair_Fail_Retry", answer: "redetect" },
                { tag: "more", button: "moreButton", key: "ResStr_IP_Address_Repair_Fail_More", answer: "detail" },
                { tag: "give up", button: "cancelButton", key: "ResStr_IP_Address_Repair_Fail_Cancel", answer: "cancel" },
            ];
        }

        function test_address_repair_failure_buttons(row) {
            var record = answers;
            dialog = view.openCheckIPWindowWarning(view.window, "", function (d) {
                ["redetect", "detail", "cancel"].forEach(function (name) {
                    d[name].connect(function () { record.push(name); });
                });
            });
            tryCompare(dialog, "visible", true);
            compare(part(row.button).text, row.key);
            mouseClick(part(row.button));
            compare(answers, [row.answer]);
            dialog = null; // it destroys itself
        }

        // A message of many lines pushes the buttons down, and the window
        // grows with them; a short one keeps the plain 185 px.
        function test_confirmation_grows_with_its_message_data() {
            return [
                { tag: "short, one button", mode: 0, lines: 1 },
                { tag: "long, one button", mode: 0, lines: 6 },
                { tag: "long, yes and no", mode: 1, lines: 6 },
            ];
        }

        function test_confirmation_grows_with_its_message(row) {
            var words = [];
            for (var i = 0; i < row.lines * 6; ++i)
                words.push("Fixiereinheit");
            dialog = view.openConfirmMessageBox(view.window, words.join(" "), function (d) { d.mode = row.mode; });
            tryCompare(dialog, "visible", true);
            var button = part(row.mode === 0 ? "okButton" : "yesButton");
            var bottom = button.mapToItem(dialog.contentItem, 0, button.height).y;
            verify(bottom + 10 <= dialog.height, "button ends at " + bottom + " in " + dialog.height);
            verify(part("message").mapToItem(dialog.contentItem, 0, 0).y >= dialog.toolbar.height);
            if (row.lines === 1)
                compare(dialog.height, 185);
            else
                verify(dialog.height > 185);
        }

        // Title bars follow the reading direction: the close button sits on
        // the reader's right, or on the left in right-to-left.
        function test_title_bar_mirrors_data() {
            return [
                { tag: "left to right", rtl: false },
                { tag: "right to left", rtl: true },
            ];
        }

        function test_title_bar_mirrors(row) {
            open("openMessageBox", 0, row.rtl);
            compare(centreX(dialog.toolbar.button_close) < dialog.width / 2, row.rtl);
        }

        function test_login_label_keeps_off_the_field_data() {
            return test_title_bar_mirrors_data();
        }

        function test_login_label_keeps_off_the_field(row) {
            vxInterface.rightToLeft = row.rtl;
            dialog = view.openDialog("LoginDialog.qml", view.window, {}, null);
            tryCompare(dialog, "visible", true);
            var field = part("passwordInput"), label = part("passwordLabel");
            var f = field.mapToItem(null, 0, 0), l = label.mapToItem(null, 0, 0);
            verify(l.x + label.width <= f.x || f.x + field.width <= l.x,
                   "label " + l.x + "+" + label.width + ", field " + f.x + "+" + field.width);
            compare(l.x > f.x, row.rtl);
        }

        function test_cartridge_guide() {
            dialog = view.openTonerResetBox(view.window, "", null);
            tryCompare(dialog, "visible", true);
            var next = part("nextButton"), back = part("backButton");
            var steps = [
                { mode: 0, picture: "resetToner1.png", label: "1/4", height: 400, back: false },
                { mode: 1, picture: "resetToner2.png", label: "2/4", height: 400, back: true },
                { mode: 2, picture: "resetToner3.png", label: "3/4", height: 400, back: true },
                { mode: 3, picture: "resetToner4.png", label: "4/4", height: 430, back: true },
            ];
            function check(step) {
                compare(dialog.mode, step.mode);
                verify(String(part("picture").source).endsWith(step.picture));
                compare(part("stepLabel").text, step.label);
                compare(dialog.height, step.height);
                compare(back.visible, step.back);
                verify(next.x + next.width <= dialog.width);
            }
            check(steps[0]);
            fuzzyCompare(centreX(next), dialog.width / 2, 1);
            mouseClick(next);
            check(steps[1]);
            mouseClick(back);            // back from step 2 shows step 1 again
            check(steps[0]);
            for (var i = 1; i <= 3; ++i) {
                mouseClick(next);
                check(steps[i]);
            }
            compare(next.x + next.width, dialog.width - 25);
            compare(back.x, 25);
            popup("windowShadeItem").enabled = true;
            mouseClick(next);            // Done: asks for the retry check and lifts the shade
            compare(vxInterface.commands().length, 1);
            compare(vxInterface.commands()[0].cmd, VXInterface.CMD_IsRetry);
            verify(!popup("windowShadeItem").enabled);
            verify(!dialog.visible);
            dialog = null;
        }

        function test_guide_later_sends_nothing() {
            dialog = view.openTonerResetBox(view.window, "", function (d) { d.mode = 3; });
            tryCompare(dialog, "visible", true);
            mouseClick(part("backButton"));
            compare(vxInterface.commands().length, 0);
            verify(!dialog.visible);
            dialog = null;
        }

        function test_toner_dialog_leads_to_the_guide_or_lifts_the_shade_data() {
            return [
                { tag: "abroad, ignore", zh: false, button: "cancelButton", guide: false },
                { tag: "abroad, already have one", zh: false, button: "boughtButton", guide: true },
                { tag: "shop variant, ignore", zh: true, button: "cancelButton", guide: false },
            ];
        }

        function test_toner_dialog_leads_to_the_guide_or_lifts_the_shade(row) {
            view.is_zh = row.zh;
            dialog = view.openTonerMessageBox(view.window, "toner low", null);
            tryCompare(dialog, "visible", true);
            verify(popup("windowShadeItem").enabled);
            mouseClick(part(row.button));
            verify(!dialog.visible);
            compare(popup("windowShadeItem").enabled, row.guide);
            var guide = vxInterface.findWindow("tonerResetBox");
            compare(guide !== null, row.guide);
            if (guide) {
                // on the same parent, at its first step
                tryCompare(guide, "visible", true);
                compare(guide.parent, view.window);
                compare(guide.mode, 0);
                guide.destroy();
            }
        }

        function test_shop_button_opens_the_shop_page_through_the_desktop() {
            vxInterface.shopUrl = "https://shop.example/toner";
            view.is_zh = true;
            dialog = view.openTonerMessageBox(view.window, "toner low", null);
            tryCompare(dialog, "visible", true);
            mouseClick(part("shopButton"));
            compare(openedUrls.urls(), ["https://shop.example/toner"]);
            vxInterface.shopUrl = "";
        }

        function test_toast_closes_two_seconds_after_its_first_opening() {
            var toast = popup("toast_dialog");
            // A machine that pauses past the close before the second
            // opening leaves nothing to tell: the toast is shown again.
            for (var attempt = 0; attempt < 3; ++attempt) {
                var opened = Date.now();
                toast.open();
                tryCompare(toast, "visible", true);
                wait(1200);
                // Looked at and opened again in one turn of the event loop,
                // so it cannot close in between.
                if (!toast.visible)
                    continue;
                var reopened = Date.now() - opened;
                toast.open();
                tryCompare(toast, "visible", false, 10000);
                var shown = Date.now() - opened;
                verify(shown >= 1900, "closed after " + shown + " ms");
                // Restarted, it would show two seconds from the second opening.
                verify(shown < reopened + 1900,
                       "closed after " + shown + " ms, opened again at " + reopened
                       + " ms: the second opening restarted the time");
                return;
            }
            fail("the toast closed before every second opening");
        }

        // A toast is as wide as its text on one line while that fits its
        // window; a longer text wraps inside the window and the pill grows.
        // The settings window's toasts start at x 360 while they fit there.
        function test_toast_reads_whole_inside_its_window_data() {
            var offline = "Der Drucker ist offline. Stellen Sie die Verbindung wieder her und versuchen Sie es erneut.";
            return [
                { tag: "short, main view", text: "Set up successfully.", lines: 1 },
                { tag: "one long line, main view", text: offline, lines: 1 },
                { tag: "longer than the window, main view", text: offline + " " + offline, lines: 2 },
                { tag: "short, settings window", text: "Set up successfully.", lines: 1, settings: true },
                { tag: "one long line, settings window", text: offline, lines: 1, settings: true },
                { tag: "longer than the window, settings window", text: offline + " " + offline, lines: 2, settings: true },
            ];
        }

        function test_toast_reads_whole_inside_its_window(row) {
            var toast = popup("toast_dialog");
            if (row.settings) {
                dialog = view.openDialog("SettingsDialog.qml", view.window, {}, null);
                tryCompare(dialog, "visible", true);
                // once the window has laid its content out
                tryCompare(dialog.contentItem, "width", 800);
                toast = findChild(dialog, "toast_dialog2");
            }
            toast.text_setting = row.text;
            toast.open();
            tryCompare(toast, "opened", true);
            var label = toast.contentItem;
            var room = toast.parent.width;
            verify(!label.truncated);
            verify(label.contentWidth <= label.width + 1, label.contentWidth + " px of text in " + label.width);
            verify(label.contentHeight <= label.height + 1, label.contentHeight + " px of text in " + label.height);
            compare(label.lineCount, row.lines);
            verify(toast.x >= 0 && toast.x + toast.width <= room,
                   "the toast lies at " + toast.x + " to " + (toast.x + toast.width) + " in " + room);
            if (row.lines === 1) {
                compare(toast.height, 36);
                fuzzyCompare(toast.width, label.implicitWidth + 32, 1);
            } else {
                verify(toast.height > 36);
            }
            if (row.settings && 360 + toast.width <= room - 24)
                compare(toast.x, 360);
            toast.close();
        }

        function test_busy_popup_turns_while_open() {
            var busy = popup("refresh_dialog");
            busy.open();
            tryCompare(busy, "visible", true);
            compare([busy.width, busy.height], [80, 80]);
            var ring = busy.contentItem.children[0];
            var start = ring.rotation;
            tryVerify(function() { return ring.rotation !== start; }, 10000, "the ring stands still");
            busy.close();
        }
    }
}
