import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import com.pelvane.VXInterface 1.0
import "qrc:/"

// The copy screen as the main view opens it: the payload it sends, the
// rules between paper size, paper type, print type and pages per sheet,
// zoom and density, and what it does with the copy's answer.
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
        name: "Copy"
        when: windowShown

        property var screen: null
        property var settings: null

        readonly property var paperKeys: ({
            "0": "ResStr_Letter_8_5_x_11", "1": "ResStr_A4_210_297mm", "2": "ResStr_A5_148_x_210mm",
            "3": "ResStr_A6_105_x_148", "4": "ResStr_B5_182_x_257mm", "5": "ResStr_B6_128_x_182",
            "6": "ResStr_Executive_7_25_x_10_5", "7": "ResStr_16K_184_x_260"
        })
        readonly property var fullList: [1, 2, 3, 4, 5, 0, 6, 7]
        readonly property var twoUpList: [1, 2, 4, 0, 6, 7]
        readonly property var fourUpList: [1, 0]

        function initTestCase() {
            var shared = vxInterface.getScanDataHandle();
            shared.currentDevice = {
                "name": "Office", "url": "usb://Norvel/M3?serial=A1", "model": "Norvel M3", "mfp": true,
                "is_dark": true, "is_default": true, "support_wifi": false, "support_net": true,
                "support_duplex": false, "support_safe": false
            };
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify({
                "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 0,
                "toner_stir_support": 0
            }));
        }

        function init() {
            report(true);
            mouseClick(findChild(view, "copyTile"));
            var loader = findChild(view, "screenLoader");
            tryVerify(function () { return loader.status === Loader.Ready; });
            screen = loader.item;
            settings = findChild(screen, "copySettings");
            vxInterface.clearCommands();
        }

        function cleanup() {
            // A failed copy's message box is a modal window of its own.
            var box = vxInterface.findWindow("messageBox");
            if (box)
                box.destroy();
            view.backToMain();
            findChild(view, "toast").close();
            vxInterface.scalingValues = {};
            vxInterface.clearCommands();
        }

        function report(enableCopy) {
            vxInterface.getScanDataHandle().deviceStatus = {
                "status": 0, "simple_status": VXInterface.Status_Ready, "toner": 80,
                "enableScan": true, "enableCopy": enableCopy, "enableSetting": true,
                "nextpage": false, "simple_status_str": "Standby", "error_str": "",
                "error_detail": "", "error_url": ""
            };
        }

        function part(name) {
            return findChild(screen, name);
        }

        function choose(name, index) {
            var combo = part(name);
            verify(combo.enabled, name + " is enabled");
            verify(index < combo.count, name + " offers entry " + index);
            combo.currentIndex = index;
            combo.activated(index);
        }

        // Scrolls the settings list so that `item` shows, as a user would
        // before touching it.
        function reveal(item) {
            var list = part("settingsView");
            var at = item.mapToItem(list.contentItem, 0, 0).y;
            list.contentY = Math.max(0, Math.min(at - 40, list.contentHeight - list.height));
        }

        function texts(combo) {
            var shown = [];
            for (var i = 0; i < combo.count; ++i)
                shown.push(combo.textAt(i));
            return shown;
        }

        function papers(codes) {
            return codes.map(function (code) { return paperKeys[code]; });
        }

        function copy() {
            mouseClick(part("copyButton"));
            compare(vxInterface.commands().length, 1);
            compare(vxInterface.commands()[0].cmd, VXInterface.CMD_COPY);
            return JSON.parse(vxInterface.commands()[0].data);
        }

        function type(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function test_default_payload() {
            compare(copy(), {
                "copies": 1, "duplex": 0, "quality": 0, "originalSize": 0, "paperSize": 1,
                "paperType": 0, "darkness": 65, "percent": 100, "pagies": 0, "orientation": 0
            });
            compare(part("zoomValue").text, "100%");
            compare(texts(part("paperCombo")), papers(fullList));
            compare(part("paperCombo").currentIndex, 0);
            compare(texts(part("printTypeCombo")),
                    ["ResStr_One_Side_Print", "ResStr_Flip_on_long_edge", "ResStr_Flip_on_short_edge"]);
            compare(texts(part("mediaCombo")), ["ResStr_Plain_Paper", "ResStr_Recycled_Paper", "ResStr_Thick_Paper"]);
            compare(texts(part("nupCombo")), ["1", "2", "4", "9"]);
        }

        function test_choices_reach_the_payload() {
            choose("qualityCombo", 1);
            choose("originalCombo", 3);
            choose("paperCombo", 5);       // Letter
            choose("mediaCombo", 1);
            choose("printTypeCombo", 2);
            var payload = copy();
            compare([payload.quality, payload.originalSize, payload.paperSize, payload.paperType, payload.duplex],
                    [1, 3, 0, 1, 2]);
        }

        // Each row: the choices made, in order, then what the lists offer.
        function test_paper_rules_data() {
            return [
                { tag: "thick paper leaves out A6, B6 and double-sided printing",
                  steps: [["mediaCombo", 2]], paper: twoUpList, media: 3, print: 1, nup: 4 },
                { tag: "thick paper, then plain again",
                  steps: [["mediaCombo", 2], ["mediaCombo", 0]], paper: fullList, media: 3, print: 3, nup: 4 },
                { tag: "A6 paper: one page per sheet, no thick paper",
                  steps: [["paperCombo", 2]], paper: fullList, media: 2, print: 3, nup: 1, printEnabled: false, selected: 3 },
                { tag: "B6 paper", steps: [["paperCombo", 4]], paper: fullList, media: 2, print: 3, nup: 1, printEnabled: false, selected: 5 },
                { tag: "A5 paper: one or two pages per sheet",
                  steps: [["paperCombo", 1]], paper: fullList, media: 3, print: 3, nup: 2, printEnabled: false, selected: 2 },
                { tag: "two pages per sheet",
                  steps: [["nupCombo", 1]], paper: twoUpList, media: 3, print: 3, nup: 4, printEnabled: false, zoomEnabled: false },
                { tag: "four pages per sheet",
                  steps: [["nupCombo", 2]], paper: fourUpList, media: 3, print: 3, nup: 4, printEnabled: false, zoomEnabled: false },
                { tag: "nine pages per sheet keep Letter",
                  steps: [["paperCombo", 5], ["nupCombo", 3]], paper: fourUpList, media: 3, print: 3, nup: 4,
                  printEnabled: false, zoomEnabled: false, selected: 0 },
                { tag: "double-sided", steps: [["printTypeCombo", 1]], paper: fourUpList, media: 2, print: 3, nup: 4, nupEnabled: false },
                { tag: "double-sided, then single-sided again",
                  steps: [["printTypeCombo", 2], ["printTypeCombo", 0]], paper: fullList, media: 3, print: 3, nup: 4 },
                { tag: "thick paper with two pages per sheet, then one page",
                  steps: [["mediaCombo", 2], ["nupCombo", 1], ["nupCombo", 0]], paper: twoUpList, media: 3, print: 1, nup: 4 },
            ];
        }

        function test_paper_rules(row) {
            for (var i = 0; i < row.steps.length; ++i)
                choose(row.steps[i][0], row.steps[i][1]);
            compare(texts(part("paperCombo")), papers(row.paper));
            compare(part("mediaCombo").count, row.media);
            compare(part("printTypeCombo").count, row.print);
            compare(part("nupCombo").count, row.nup);
            compare(part("printTypeCombo").enabled, row.printEnabled !== false);
            compare(part("nupCombo").enabled, row.nupEnabled !== false);
            compare(part("zoomSlider").enabled, row.zoomEnabled !== false);
            var payload = copy();
            compare(payload.paperSize, row.selected === undefined ? 1 : row.selected);
            compare(row.paper[part("paperCombo").currentIndex], payload.paperSize);
            if (row.zoomEnabled === false)
                compare(payload.percent, 100);
        }

        function test_zoom_follows_paper_and_original() {
            vxInterface.scalingValues = { "1/1": 143, "2/0": 69, "2/1": 100 };
            var zoom = part("zoomValue");
            choose("originalCombo", 1);    // A5 onto A4
            compare(zoom.text, "143%");
            choose("originalCombo", 0);
            compare(zoom.text, "100%");
            choose("paperCombo", 1);       // A4 onto A5
            compare(zoom.text, "69%");
            choose("nupCombo", 1);         // two per sheet: 100, and no zoom to choose
            compare(zoom.text, "100%");
            verify(!part("zoomSlider").enabled);
            choose("nupCombo", 0);
            compare(zoom.text, "69%");
            compare(copy().percent, 69);
        }

        function test_zoom_steps_data() {
            return [
                { tag: "minus", from: 100, step: "minus", to: 99 },
                { tag: "plus", from: 100, step: "plus", to: 101 },
                { tag: "minus at 25", from: 25, step: "minus", to: 25 },
                { tag: "plus at 400", from: 400, step: "plus", to: 400 },
                { tag: "minus at 400", from: 400, step: "minus", to: 399 },
                { tag: "plus at 25", from: 25, step: "plus", to: 26 },
            ];
        }

        function test_zoom_steps(row) {
            var slider = part("zoomSlider");
            settings.setZoom(row.from);
            compare(settings.percent, row.from);
            slider[row.step]();
            compare(settings.percent, row.to);
            compare(part("zoomValue").text, row.to + "%");
        }

        function test_zoom_click_on_the_track() {
            var slider = part("zoomSlider");
            reveal(slider);
            mouseClick(slider, 2, slider.height / 2);                  // on the fill
            compare(settings.percent, 99);
            mouseClick(slider, slider.width - 2, slider.height / 2);   // on the free track
            compare(settings.percent, 100);
        }

        function test_density_snap_data() {
            return [
                { tag: "0", value: 0, snapped: 0 },
                { tag: "0.124", value: 0.124, snapped: 0 },
                { tag: "0.125 (a limit goes up)", value: 0.125, snapped: 0.25 },
                { tag: "0.3", value: 0.3, snapped: 0.25 },
                { tag: "0.374", value: 0.374, snapped: 0.25 },
                { tag: "0.375", value: 0.375, snapped: 0.5 },
                { tag: "0.624", value: 0.624, snapped: 0.5 },
                { tag: "0.625", value: 0.625, snapped: 0.75 },
                { tag: "0.874", value: 0.874, snapped: 0.75 },
                { tag: "0.875", value: 0.875, snapped: 1 },
                { tag: "1", value: 1, snapped: 1 },
            ];
        }

        function test_density_snap(row) {
            var slider = part("densitySlider");
            slider.value = row.value;
            slider.finished();
            compare(slider.value, row.snapped);
            compare(copy().darkness, 25 + 80 * row.snapped);
        }

        function test_density_steps_and_marks() {
            var slider = part("densitySlider");
            slider.value = 0;
            slider.minus();
            compare(slider.value, 0);
            slider.plus();
            compare(slider.value, 0.25);
            slider.value = 1;
            slider.plus();
            compare(slider.value, 1);
            slider.minus();
            compare(slider.value, 0.75);
            var darkness = [25, 45, 65, 85, 105];
            reveal(slider);
            for (var i = 0; i < 5; ++i) {
                mouseClick(part("densityMark" + i));
                compare(settings.darkness, darkness[i]);
            }
        }

        function test_copies_data() {
            return [
                { tag: "one", typed: "1", text: "1", enabled: true },
                { tag: "99", typed: "99", text: "99", enabled: true },
                { tag: "100 cannot be typed", typed: "100", text: "10", enabled: true },
                { tag: "0 cannot be typed", typed: "0", text: "", enabled: false },
                { tag: "empty", typed: "", text: "", enabled: false },
                { tag: "letters", typed: "a5", text: "5", enabled: true },
            ];
        }

        function test_copies(row) {
            var input = part("copiesInput");
            input.text = "";
            mouseClick(input);
            type(row.typed);
            compare(input.text, row.text);
            compare(part("copyButton").enabled, row.enabled);
            if (row.enabled)
                compare(copy().copies, parseInt(row.text, 10));
        }

        function test_copy_needs_the_printer_to_allow_it() {
            report(false);
            verify(!part("copyButton").enabled);
            report(true);
            verify(part("copyButton").enabled);
        }

        function test_answer_data() {
            return [
                { tag: "one-sided, one page per sheet", steps: [], result: 0, state: "", toast: true },
                { tag: "double-sided", steps: [["printTypeCombo", 1]], result: 0, state: "duplex1",
                  title: "name_a80", text: "ResStr_duplex_copy_Msg_2", toast: true },
                { tag: "two pages per sheet", steps: [["nupCombo", 1]], result: 0, state: "duplex1",
                  title: "name_a81", text: "ResStr_duplex_copy_Msg_3", toast: true },
                { tag: "nine pages per sheet", steps: [["nupCombo", 3]], result: 0, state: "duplex1",
                  title: "name_a81", text: "ResStr_duplex_copy_Msg_3", toast: true },
                { tag: "failed", steps: [["printTypeCombo", 1]], result: 4, state: "copy", toast: false, box: true },
            ];
        }

        function test_answer(row) {
            for (var i = 0; i < row.steps.length; ++i)
                choose(row.steps[i][0], row.steps[i][1]);
            copy();
            var copyScreen = screen;
            vxInterface.deliverResult(VXInterface.CMD_COPY, row.result, row.result ? "busy" : "");
            compare(vxInterface.findWindow("messageBox") !== null, row.box === true);
            var toast = findChild(view, "toast");
            if (row.toast) {
                tryCompare(toast, "visible", true);
                compare(toast.text_setting, "ResStr_Toast_Copy_Job");
            } else {
                verify(!toast.visible);
            }
            if (row.state === "") {
                compare(view.state, "main");
                verify(vxInterface.isMainView);
                return;
            }
            compare(view.state, "copy");
            compare(copyScreen.state, row.state);
            if (row.state !== "duplex1")
                return;
            compare(part("title").text, row.title);
            compare(part("guideText").text, row.text);
            verify(part("doneButton").visible);
            verify(!part("settingsHalf").visible);
            compare(part("functionHalf").width, 800);
            toast.close();                            // the toast holds input while it shows
            mouseClick(part("backButton"));           // back to the settings
            compare(copyScreen.state, "copy");
            compare(part("title").text, "ResStr_ExtraAdd_Copy");
            compare(part("guideText").text, "ResStr_put_file_onto_scan_area");
            verify(part("settingsHalf").visible);
            copyScreen.state = "duplex1";
            mouseClick(part("doneButton"));
            compare(view.state, "main");
        }

        function test_cancel_and_back_return_to_the_main_view_data() {
            return [{ tag: "cancel", button: "cancelButton" }, { tag: "back", button: "backButton" }];
        }

        function test_cancel_and_back_return_to_the_main_view(row) {
            mouseClick(part(row.button));
            compare(view.state, "main");
            verify(vxInterface.isMainView);
            compare(vxInterface.commands().length, 0);
        }

        function test_settings_start_from_the_defaults_each_visit() {
            choose("nupCombo", 2);
            part("copiesInput").text = "7";
            mouseClick(part("cancelButton"));
            init();
            compare(copy(), {
                "copies": 1, "duplex": 0, "quality": 0, "originalSize": 0, "paperSize": 1,
                "paperType": 0, "darkness": 65, "percent": 100, "pagies": 0, "orientation": 0
            });
        }
    }
}
