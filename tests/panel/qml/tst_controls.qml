import QtQuick 2.9
import QtTest 1.2
import "qrc:/component"

// The styled controls: disabled look, the slider's fill and drag (both
// directions), the combo box's activation, the reveal button.
Item {
    id: top
    width: 800
    height: 480

    VXButton { id: button; text: "button" }
    VXComboBox { id: combo; y: 50; model: ["A4", "A5", "B5"] }
    VXProgressBar { id: slider; y: 120; width: 210 }
    VXRadioButton { id: radio; y: 160; text: "radio" }
    VXButton_setting_function { id: pill; y: 200 }
    VXTextInput { id: secret; y: 240; text: "secret"; password: true; echo_password: true }
    VXSpinbox { id: spin; y: 280; from: -6; to: 6; value: -2; locale: Qt.locale("ar_EG") }
    // A line laid out right to left, as a spin box's field is on a desktop
    // in a right-to-left language (the offscreen platform has no keyboard
    // language, so its fields stay left to right): its leading Arabic
    // letter sets the direction.
    TextInput { id: rightToLeftLine; y: 320; font.pixelSize: 15 }

    SignalSpy { id: activatedSpy; target: combo; signalName: "activated" }
    SignalSpy { id: finishedSpy; target: slider; signalName: "finished" }

    TestCase {
        name: "Controls"
        when: windowShown

        function cleanup() {
            button.enabled = true;
            combo.enabled = true;
            slider.enabled = true;
            radio.enabled = true;
            pill.enabled = true;
            slider.is_ar = false;
            slider.value = 0.5;
            activatedSpy.clear();
            finishedSpy.clear();
        }

        function test_disabled_look_data() {
            return [
                { tag: "button", control: button, enabledOpacity: 1.0, disabledOpacity: 0.4 },
                { tag: "combo box", control: combo, enabledOpacity: 1.0, disabledOpacity: 0.48 },
                { tag: "slider", control: slider, enabledOpacity: 1.0, disabledOpacity: 0.3 },
                { tag: "radio button", control: radio, enabledOpacity: 1.0, disabledOpacity: 0.3 },
                { tag: "action pill", control: pill, enabledOpacity: 0.9, disabledOpacity: 0.3 },
            ];
        }

        function test_disabled_look(row) {
            compare(row.control.opacity, row.enabledOpacity);
            row.control.enabled = false;
            compare(row.control.opacity, row.disabledOpacity);
        }

        // An Arabic locale would write the value in Arabic-Indic digits; the
        // panel writes every number in Western ones.
        function test_spin_box_writes_western_digits() {
            compare(spin.contentItem.text, "\u200e-2");
            spin.value = 5;
            compare(spin.contentItem.text, "5");
            compare(spin.valueFromText("-4", spin.locale), -4);
            spin.value = -2;
        }

        // A negative value reads as a number right to left too: its sign
        // before its digits ("-2"), never after them ("2-").
        function test_spin_box_keeps_the_sign_before_the_digits() {
            rightToLeftLine.text = "\u0628 " + spin.contentItem.text;
            var sign = rightToLeftLine.positionToRectangle(rightToLeftLine.text.indexOf("-"));
            var digit = rightToLeftLine.positionToRectangle(rightToLeftLine.text.indexOf("2"));
            verify(sign.x < digit.x, "sign at " + sign.x + ", digit at " + digit.x);
            compare(spin.valueFromText(spin.contentItem.text, spin.locale), -2);
        }

        function test_slider_fill_data() {
            return [
                { tag: "empty: as wide as the knob", value: 0, rtl: false, width: 20 },
                { tag: "full: the whole track", value: 1, rtl: false, width: 210 },
                { tag: "half", value: 0.5, rtl: false, width: 115 },
                { tag: "right-to-left empty", value: 0, rtl: true, width: 20 },
                { tag: "right-to-left full", value: 1, rtl: true, width: 210 },
            ];
        }

        function test_slider_fill(row) {
            slider.is_ar = row.rtl;
            slider.value = row.value;
            var fill = findChild(slider, "fill");
            var knob = findChild(slider, "knob");
            compare(fill.width, row.width);
            // the fill grows from the start side and ends under the knob
            compare(fill.x, row.rtl ? slider.width - row.width : 0);
            compare(row.rtl ? knob.x : knob.x + knob.width, row.rtl ? fill.x : fill.width);
        }

        function test_slider_drag_data() {
            return [
                { tag: "left-to-right, to the left end", rtl: false, toX: 0, value: 0 },
                { tag: "left-to-right, to the right end", rtl: false, toX: 300, value: 1 },
                { tag: "right-to-left, to the left end", rtl: true, toX: 0, value: 1 },
                { tag: "right-to-left, to the right end", rtl: true, toX: 300, value: 0 },
            ];
        }

        function test_slider_drag(row) {
            slider.is_ar = row.rtl;
            slider.value = 0.5;
            var knob = findChild(slider, "knob");
            mousePress(knob, 10, 10);
            var steps = 10;
            var start = knob.x + 10;
            for (var i = 1; i <= steps; ++i)
                mouseMove(slider, start + (row.toX - start) * i / steps, 10);
            mouseRelease(slider, row.toX, 10);
            compare(slider.value, row.value);
            compare(finishedSpy.count, 1);
            // the fill follows the new value
            compare(findChild(slider, "fill").width, row.value * (slider.width - 20) + 20);
        }

        function test_slider_click_asks_for_a_step() {
            var minusSpy = createTemporaryObject(spyComponent, top, { target: slider, signalName: "minus" });
            var plusSpy = createTemporaryObject(spyComponent, top, { target: slider, signalName: "plus" });
            mouseClick(slider, 30, 10);        // on the fill, left of the knob
            mouseClick(slider, 200, 10);       // on the free track
            compare(minusSpy.count, 1);
            compare(plusSpy.count, 1);
            compare(slider.value, 0.5);        // the owner decides the step
        }

        function test_combo_reselecting_an_entry_activates_it() {
            combo.currentIndex = 1;
            for (var round = 0; round < 2; ++round) {
                mouseClick(combo);
                tryCompare(combo.popup, "opened", true);
                var list = combo.popup.contentItem;
                tryVerify(function () { return list.itemAtIndex(1) !== null; });
                var entry = list.itemAtIndex(1);
                mouseClick(entry);
                tryCompare(combo.popup, "visible", false);
            }
            compare(activatedSpy.count, 2);
            compare(activatedSpy.signalArguments[1][0], 1);
            compare(combo.currentIndex, 1);
        }

        function test_reveal_button_shows_the_password_only_while_held() {
            var reveal = findChild(secret, "reveal");
            compare(secret.echoMode, TextInput.Password);
            mousePress(reveal);
            compare(secret.echoMode, TextInput.Normal);
            mouseRelease(reveal);
            compare(secret.echoMode, TextInput.Password);
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
