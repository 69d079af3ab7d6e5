import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import com.pelvane.VXInterface 1.0
import "qrc:/"

// The scan screen as the main view opens it: the scan it sends, its
// progress and cancelling, the pages with their order, marks, deleting and
// PDF, and the page editor with the rule that an edit counts only once it
// is saved. The pages are real files (samplePages), as a scan leaves them.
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
        name: "Scan"
        when: windowShown

        property var screen: null
        property int pageNumber: 0

        function initTestCase() {
            var shared = vxInterface.getScanDataHandle();
            shared.currentDevice = {
                "name": "Office", "url": "usb://Norvel/M3?serial=A1", "model": "Norvel M3", "mfp": true,
                "is_dark": true, "is_default": true, "support_wifi": false, "support_net": true,
                "support_duplex": false, "support_safe": false
            };
            shared.deviceStatus = {
                "status": 0, "simple_status": VXInterface.Status_Ready, "toner": 80,
                "enableScan": true, "enableCopy": true, "enableSetting": true,
                "nextpage": false, "simple_status_str": "Standby", "error_str": "",
                "error_detail": "", "error_url": ""
            };
            shared.scanpath = samplePages.folder();
            vxInterface.deliverResult(VXInterface.CMD_GetAdvancedSettings1, 0, JSON.stringify({
                "low_humidity_mode": 0, "leading_edge": 0, "side_to_side": 0, "image_density": 0,
                "toner_stir_support": 0
            }));
        }

        function init() {
            mouseClick(findChild(view, "scanTile"));
            var loader = findChild(view, "screenLoader");
            tryVerify(function () { return loader.status === Loader.Ready; });
            screen = loader.item;
            vxInterface.clearCommands();
        }

        function cleanup() {
            // A failed scan's message box is a modal window of its own.
            var box = vxInterface.findWindow("messageBox");
            if (box)
                box.destroy();
            view.backToMain();
            findChild(view, "refresh_dialog").close();
            vxInterface.saveImageResult = 0;
            vxInterface.saveFileAnswer = "";
            vxInterface.rightToLeft = false;
            vxInterface.clearCommands();
            openedUrls.clear();
        }

        function part(name) {
            return findChild(screen, name);
        }

        function pages() {
            return part("pages");
        }

        // Scans with the settings shown and returns the scan command's payload.
        function startScan() {
            mouseClick(part("scanButton"));
            var sent = vxInterface.commands();
            compare(sent.length, 1);
            compare(sent[0].cmd, VXInterface.CMD_Scan);
            vxInterface.clearCommands();
            return JSON.parse(sent[0].data);
        }

        function finishPage() {
            vxInterface.deliverUpdate(VXInterface.CMD_Scan, 0, VXInterface.CMDState_scanPageComplete,
                                      samplePages.page(++pageNumber));
        }

        // Scans `count` pages into the list and shows them.
        function scanPages(count) {
            for (var i = 0; i < count; ++i) {
                if (screen.state === "scan_complete")
                    mouseClick(part("scanAgainButton"));
                startScan();
                finishPage();
                vxInterface.deliverResult(VXInterface.CMD_Scan, 0, "");
            }
            compare(screen.state, "scan_complete");
            // The grid makes its cells when it is next laid out.
            tryVerify(function () { return shown(pages().count - 1) !== null; });
        }

        // The page shown at `place` (from 0).
        function shown(place) {
            return findChild(part("imageView"), "page" + place);
        }

        function shownFiles() {
            var files = [];
            for (var i = 0; i < pages().count; ++i)
                files.push(shown(i).thumbnail.source.toString());
            return files;
        }

        function entry(index) {
            return pages().get(index);
        }

        function edit(place) {
            mouseDoubleClickSequence(shown(place), 48, 60);
            compare(screen.state, "scan_preview");
        }

        function lastSaved() {
            var saved = vxInterface.savedImages();
            verify(saved.length > 0, "an image was saved");
            return JSON.parse(saved[saved.length - 1]);
        }

        function choose(name, index) {
            var combo = part(name);
            combo.currentIndex = index;
            combo.activated(index);
        }

        function texts(combo) {
            var shown = [];
            for (var i = 0; i < combo.count; ++i)
                shown.push(combo.textAt(i));
            return shown;
        }

        // Scanning is offered as the main view's Scan tile offers it: not
        // while the printer is offline or cannot scan, again once it can.
        function test_start_follows_what_the_printer_offers_data() {
            return [
                { tag: "offline", simple: VXInterface.Status_Offline, enableScan: false },
                { tag: "printing another job", simple: VXInterface.Status_Printing, enableScan: false },
                { tag: "out of paper: the scanner works", simple: VXInterface.Status_Error, enableScan: true },
            ];
        }

        function test_start_follows_what_the_printer_offers(row) {
            var shared = vxInterface.getScanDataHandle();
            var ready = shared.deviceStatus;
            var status = JSON.parse(JSON.stringify(ready));
            status.simple_status = row.simple;
            status.enableScan = row.enableScan;
            shared.deviceStatus = status;
            compare(part("scanButton").enabled, row.enableScan);
            mouseClick(part("scanButton"));
            compare(vxInterface.commands().length, row.enableScan ? 1 : 0);
            vxInterface.clearCommands();
            if (row.enableScan)
                vxInterface.deliverResult(VXInterface.CMD_Scan, 1, "");
            shared.deviceStatus = ready;
            verify(part("scanButton").enabled);
        }

        function test_payload_data() {
            return [
                { tag: "defaults: low quality", choices: [], payload: { "dpi": 2, "color": 0, "originalSize": 0 } },
                { tag: "standard quality", choices: [["qualityCombo", 1]], payload: { "dpi": 3 } },
                { tag: "high quality", choices: [["qualityCombo", 2]], payload: { "dpi": 4 } },
                { tag: "greyscale letter", choices: [["colorCombo", 2], ["sizeCombo", 3]],
                  payload: { "dpi": 2, "color": 2, "originalSize": 3 } },
            ];
        }

        function test_payload(row) {
            compare(texts(part("qualityCombo")),
                    ["ResStr_Scan_Quality_Draft", "ResStr_Normal_600_300", "ResStr_Fine_600_600"]);
            compare(texts(part("colorCombo")), ["ResStr_Color", "ResStr_Black_White", "ResStr_Grayscale2"]);
            compare(texts(part("sizeCombo")),
                    ["ResStr_A4_210_297mm", "ResStr_A5_148_x_210mm", "ResStr_B5_182_x_257mm", "ResStr_Letter_8_5_x_11"]);
            for (var i = 0; i < row.choices.length; ++i)
                choose(row.choices[i][0], row.choices[i][1]);
            var expected = {
                "quality": 0, "originalSize": 0, "color": 0, "brightness": 50, "contrast": 50, "dpi": 2,
                "document_type": 0, "scanpath": samplePages.folder()
            };
            for (var key in row.payload)
                expected[key] = row.payload[key];
            compare(startScan(), expected);
        }

        function test_settings_start_from_the_defaults_each_visit() {
            choose("qualityCombo", 2);
            choose("colorCombo", 1);
            mouseClick(part("cancelButton"));
            compare(view.state, "main");
            init();
            var payload = startScan();
            compare([payload.dpi, payload.color], [2, 0]);
        }

        function test_scan_folder_falls_back_to_the_default() {
            var shared = vxInterface.getScanDataHandle();
            shared.scanpath = "";
            var payload = startScan();
            shared.scanpath = samplePages.folder();
            compare(payload.scanpath, vxInterface.defaultscanpath());
        }

        function test_progress_word_has_one_ellipsis_data() {
            return [
                { tag: "bare key", text: "ResStr_Scanning", shown: "ResStr_Scanning..." },
                { tag: "ellipsis character", text: "Wird gescannt\u2026", shown: "Wird gescannt\u2026" },
                { tag: "three dots", text: "Scanning...", shown: "Scanning..." }
            ];
        }

        function test_progress_word_has_one_ellipsis(data) {
            compare(screen.withEllipsis(data.text), data.shown);
        }

        function test_progress_and_pages() {
            var popup = part("progressPopup");
            startScan();
            verify(popup.visible);
            compare(part("progressText").text, "ResStr_Scanning...0%");
            vxInterface.deliverUpdate(VXInterface.CMD_Scan, 0, VXInterface.CMDState_scanPageProgress,
                                      JSON.stringify({ "progress": 40 }));
            compare(part("progressText").text, "ResStr_Scanning...40%");
            compare(part("progressFill").width, 0.4 * (part("progressTrack").width - 2));
            // A page start and other states leave the bar alone.
            vxInterface.deliverUpdate(VXInterface.CMD_Scan, 0, VXInterface.CMDState_scanPageStart,
                                      JSON.stringify({ "progress": 0 }));
            compare(part("progressText").text, "ResStr_Scanning...40%");
            finishPage();
            compare(part("progressText").text, "ResStr_Scanning...100%");
            var update = JSON.parse(samplePages.page(pageNumber));
            compare(pages().count, 1);
            var page = entry(0);
            compare([page.filename, page.save_filename, page.target_filename, page.old_target_filename],
                    [update.filename, update.filename2, update.filename, ""]);
            compare(page.preview_filename, vxInterface.getTempFilename(update.filename, "prvw_"));
            compare([page.angle, page.brightness, page.contrast, page.width, page.height],
                    [0, 50, 50, update.width, update.height]);
            verify(popup.visible);

            vxInterface.deliverResult(VXInterface.CMD_Scan, 0, "");
            verify(!popup.visible);
            compare(screen.state, "scan_complete");
            tryVerify(function () { return shown(0) !== null; });
            compare(findChild(shown(0), "number").text, "1");
            verify(shown(0).selected, "a new page is chosen");
            compare(shown(0).thumbnail.source.toString(), "file://" + page.preview_filename);
        }

        function test_scan_ends_without_success_data() {
            return [
                { tag: "cancelled from the popup", cancel: true, result: 101 },
                { tag: "scanner busy", cancel: false, result: 104 },
            ];
        }

        function test_scan_ends_without_success(row) {
            scanPages(1);
            mouseClick(part("scanAgainButton"));
            startScan();
            finishPage();
            vxInterface.deliverUpdate(VXInterface.CMD_Scan, 0, VXInterface.CMDState_scanPageProgress,
                                      JSON.stringify({ "progress": 30 }));
            var popup = part("progressPopup");
            if (row.cancel) {
                var cancels = vxInterface.scanCancels;
                mouseClick(part("progressClose"));
                compare(vxInterface.scanCancels, cancels + 1);
                verify(!popup.visible);
            }
            vxInterface.deliverResult(VXInterface.CMD_Scan, row.result, "the scan's text");
            verify(!popup.visible);
            compare(screen.state, "scan");
            verify(vxInterface.findWindow("messageBox") !== null, "the main view shows the text");
            vxInterface.findWindow("messageBox").destroy();
            // The pages finished before stay.
            mouseClick(part("viewFilesButton"));
            compare(screen.state, "scan_complete");
            compare(pages().count, 2);
        }

        function test_delete_and_pdf_need_a_chosen_page() {
            scanPages(2);
            verify(part("deleteButton").visible);
            verify(part("pdfButton").visible);
            mouseClick(findChild(shown(0), "mark"));
            mouseClick(findChild(shown(1), "mark"));
            verify(!shown(1).selected);
            verify(!part("deleteButton").visible);
            verify(!part("pdfButton").visible);
            mouseClick(findChild(shown(1), "mark"));
            verify(part("deleteButton").visible);
            verify(part("pdfButton").visible);
        }

        function test_pdf_follows_the_order_shown_after_a_drag() {
            scanPages(3);
            var files = [entry(0).target_filename, entry(1).target_filename, entry(2).target_filename];
            var grid = part("imageView");
            // The third page onto the first one's place.
            mousePress(grid, 2 * 108 + 48, 72);
            for (var x = 2 * 108 + 48; x >= 40; x -= 8)
                mouseMove(grid, x, 72, 10, Qt.LeftButton);
            mouseRelease(grid, 40, 72);
            // Until the displaced cells have slid into their new places.
            tryVerify(function () {
                for (var i = 0; i < 3; ++i) {
                    var cell = shown(i) ? shown(i).parent : null;
                    if (!cell || cell.x !== i * grid.cellWidth || cell.y !== 0)
                        return false;
                }
                return true;
            });
            compare(shownFiles(), ["file://" + entry(2).preview_filename, "file://" + entry(0).preview_filename,
                                   "file://" + entry(1).preview_filename]);
            compare(findChild(shown(0), "number").text, "1");

            vxInterface.saveFileAnswer = samplePages.folder() + "/scan.pdf";
            mouseClick(part("pdfButton"));
            compare(vxInterface.saveFileRequests(),
                    [{ "title": "", "path": samplePages.folder(), "filter": "PDF files (*.pdf *.PDF)" }]);
            verify(findChild(view, "refresh_dialog").visible);
            compare(vxInterface.commands().length, 1);
            compare(vxInterface.commands()[0].cmd, VXInterface.CMD_SavePDF);
            compare(JSON.parse(vxInterface.commands()[0].data),
                    { "filename": samplePages.folder() + "/scan.pdf", "filelist": [files[2], files[0], files[1]].join(",") });
            vxInterface.deliverResult(VXInterface.CMD_SavePDF, 0, "");
            verify(!findChild(view, "refresh_dialog").visible);
            // The user is told where the PDF went.
            var told = vxInterface.findWindow("messageBox");
            verify(told !== null);
            compare(told.message, "ResStr_PDF_saved_to\n" + samplePages.folder() + "/scan.pdf");
            told.destroy();

            // Only the chosen pages, still in the order shown.
            vxInterface.clearCommands();
            mouseClick(findChild(shown(1), "mark"));
            mouseClick(part("pdfButton"));
            compare(JSON.parse(vxInterface.commands()[0].data).filelist, [files[2], files[1]].join(","));
        }

        function test_failures_are_told_and_the_page_stays() {
            // A page whose copy could not be made: told once the scan is
            // over, and listed, so it can still go into a PDF.
            startScan();
            var update = JSON.parse(samplePages.page(++pageNumber));
            update.filename2 = "";
            update.copy_error = "Read-only file system";
            vxInterface.deliverUpdate(VXInterface.CMD_Scan, 0, VXInterface.CMDState_scanPageComplete,
                                      JSON.stringify(update));
            compare(vxInterface.findWindow("messageBox"), null, "not over the progress popup");
            vxInterface.deliverResult(VXInterface.CMD_Scan, 0, "");
            var box = vxInterface.findWindow("messageBox");
            verify(box !== null, "the failed copy is told");
            compare(box.message, "ResStr_scan_copy_failed");
            box.destroy();
            compare(screen.state, "scan_complete");
            compare(pages().count, 1);
            compare(entry(0).filename, update.filename);

            // A written PDF says where it went; a failed one says why.
            tryVerify(function () { return shown(0) !== null; });
            vxInterface.saveFileAnswer = samplePages.folder() + "/scan.pdf";
            mouseClick(part("pdfButton"));
            vxInterface.deliverResult(VXInterface.CMD_SavePDF, 0, "");
            verify(!findChild(view, "refresh_dialog").visible);
            box = vxInterface.findWindow("messageBox");
            verify(box !== null);
            compare(box.message, "ResStr_PDF_saved_to\n" + samplePages.folder() + "/scan.pdf");
            box.destroy();
            tryVerify(function () { return vxInterface.findWindow("messageBox") === null; });
            mouseClick(part("pdfButton"));
            vxInterface.deliverResult(VXInterface.CMD_SavePDF, -1, "No space left on device");
            verify(!findChild(view, "refresh_dialog").visible);
            box = vxInterface.findWindow("messageBox");
            verify(box !== null, "the failed PDF is told");
            compare(box.message, "ResStr_pdf_save_failed");

            // The next scan, whose copy was made, tells nothing.
            box.destroy();
            wait(0); // the box goes once the event loop runs
            vxInterface.clearCommands();
            mouseClick(part("scanAgainButton"));
            startScan();
            finishPage();
            vxInterface.deliverResult(VXInterface.CMD_Scan, 0, "");
            compare(vxInterface.findWindow("messageBox"), null);
        }

        function test_pdf_without_a_file_name_sends_nothing() {
            scanPages(1);
            mouseClick(part("pdfButton"));
            compare(vxInterface.saveFileRequests().length, 1);
            compare(vxInterface.commands().length, 0);
            verify(!findChild(view, "refresh_dialog").visible);
        }

        function test_delete_removes_the_chosen_pages() {
            scanPages(3);
            var kept = entry(1).filename;
            var gone = [JSON.stringify(screen.record(entry(0))), JSON.stringify(screen.record(entry(2)))];
            mouseClick(findChild(shown(1), "mark"));
            mouseClick(part("deleteButton"));
            compare(vxInterface.deletedImages(), gone);
            compare(pages().count, 1);
            compare(entry(0).filename, kept);
            compare(findChild(shown(0), "number").text, "1");
            verify(!part("deleteButton").visible);
        }

        function test_editor_starts_from_the_page_as_scanned() {
            scanPages(1);
            var page = entry(0);
            // As an earlier edit left it.
            page.angle = 90;
            page.brightness = 60;
            page.contrast = 40;
            page.target_filename = vxInterface.getImageFilename(page.filename, 90, 60, 40);
            page.preview_filename = vxInterface.getTempFilename(page.target_filename, "prvw_");
            var item = findChild(part("editor"), "editItem");
            edit(0);
            compare(item.source, vxInterface.getTempFilename(page.filename, "prvw_"));
            compare(screen.angle, 90);
            compare(part("editor").rotation, 90);
            compare(item.angle, 0);
            compare([part("brightnessSlider").value, part("contrastSlider").value], [0.6, 0.4]);
            compare([item.brightness, item.contrast], [60, 40]);
            verify(!part("brightnessBubble").visible && !part("contrastBubble").visible);
        }

        function test_four_rotations_return_to_0() {
            scanPages(1);
            var page = entry(0);
            edit(0);
            var angles = [];
            for (var i = 0; i < 4; ++i) {
                mouseClick(part("rotateButton"));
                angles.push(screen.angle);
            }
            compare(angles, [90, 180, 270, 0]);
            compare(part("editor").rotation, 0);
            mouseClick(part("okButton"));
            var saved = lastSaved();
            compare(saved.target_filename, vxInterface.getImageFilename(page.filename, 0, 50, 50));
            compare([saved.angle, saved.brightness, saved.contrast], [0, 50, 50]);
        }

        function test_edit_counts_once_saved_data() {
            return [
                { tag: "saved", button: "okButton", result: 0, saved: true, state: "scan_complete" },
                { tag: "save failed", button: "okButton", result: -1, saved: false, state: "scan_preview" },
                { tag: "cancelled", button: "editCancelButton", result: 0, saved: false, state: "scan_complete" },
                { tag: "back", button: "editBackButton", result: 0, saved: false, state: "scan_complete" },
            ];
        }

        function test_edit_counts_once_saved(row) {
            scanPages(1);
            var page = entry(0);
            var before = JSON.stringify(screen.record(page));
            var edited = vxInterface.getImageFilename(page.filename, 90, 70, 50);
            edit(0);
            mouseClick(part("rotateButton"));
            part("brightnessSlider").value = 0.7;
            vxInterface.saveImageResult = row.result;
            mouseClick(part(row.button));
            compare(screen.state, row.state);
            verify(!findChild(view, "refresh_dialog").visible);
            if (row.button === "okButton") {
                var saved = lastSaved();
                compare([saved.target_filename, saved.old_target_filename, saved.angle, saved.brightness],
                        [edited, page.filename, 90, 70]);
            } else {
                compare(vxInterface.savedImages().length, 0);
            }
            if (!row.saved) {
                compare(JSON.stringify(screen.record(entry(0))), before);
                return;
            }
            compare([entry(0).target_filename, entry(0).old_target_filename], [edited, page.filename]);
            compare([entry(0).angle, entry(0).brightness, entry(0).contrast], [90, 70, 50]);
            compare(entry(0).preview_filename, vxInterface.getTempFilename(edited, "prvw_"));
            // A turned page shows as wide as before and less high.
            var thumbnail = shown(0).thumbnail;
            compare([thumbnail.width, thumbnail.height, thumbnail.y], [96, 64, 30]);
            // Decoded off the GUI thread and no larger than shown, so a long
            // list stays fluid and small.
            verify(thumbnail.asynchronous);
            compare([thumbnail.sourceSize.width, thumbnail.sourceSize.height], [96, 64]);
            compare(thumbnail.source.toString(), "file://" + entry(0).preview_filename);

            // The next edit replaces this one, and says so.
            edit(0);
            mouseClick(part("rotateButton"));
            mouseClick(part("okButton"));
            compare(lastSaved().old_target_filename, edited);
        }

        function test_slider_texts_data() {
            return [
                { tag: "left end", value: 0, text: "-100" },
                { tag: "middle", value: 0.5, text: "0" },
                { tag: "three quarters", value: 0.75, text: "50" },
                { tag: "right end", value: 1, text: "100" },
            ];
        }

        function test_slider_texts(row) {
            scanPages(1);
            edit(0);
            var item = findChild(part("editor"), "editItem");
            part("brightnessSlider").value = row.value;
            part("contrastSlider").value = row.value;
            compare(part("brightnessValue").text, row.text);
            compare(part("contrastValue").text, row.text);
            compare([item.brightness, item.contrast], [row.value * 100, row.value * 100]);
        }

        function test_bubbles() {
            scanPages(1);
            edit(0);
            var brightness = part("brightnessBubble");
            var contrast = part("contrastBubble");
            mouseClick(part("brightnessTool"));
            verify(brightness.visible && !contrast.visible);
            compare(part("brightnessTitle").text, "ResStr_Brightness");
            mouseClick(brightness, 10, 10);              // inside its bubble
            verify(brightness.visible);
            mouseClick(part("contrastTool"));
            verify(!brightness.visible && contrast.visible);
            compare(part("contrastTitle").text, "ResStr_Contrast");
            mouseClick(part("contrastTool"));
            verify(!contrast.visible);
            mouseClick(part("contrastTool"));
            mouseClick(part("editPanel"), 700, 300);    // anywhere else
            verify(!contrast.visible && !brightness.visible);
        }

        function test_navigation() {
            mouseClick(part("viewFilesButton"));
            compare(screen.state, "scan_complete");
            mouseClick(part("pagesBackButton"));
            compare(screen.state, "scan");
            scanPages(1);
            mouseClick(part("scanAgainButton"));
            compare(screen.state, "scan");
            mouseClick(part("viewFilesButton"));
            edit(0);
            mouseClick(part("editBackButton"));
            compare(screen.state, "scan_complete");

            mouseClick(part("openFolderButton"));
            compare(openedUrls.urls(), ["file://" + samplePages.folder()]);

            mouseClick(part("finishButton"));
            compare(view.state, "main");
            verify(vxInterface.isMainView);
            init();
            compare(screen.state, "scan");
            compare(pages().count, 0, "the page list goes with the screen");
            mouseClick(part("backButton"));
            compare(view.state, "main");
        }

        function test_right_to_left_puts_the_percent_sign_first() {
            vxInterface.rightToLeft = true;
            view.backToMain();
            init();
            verify(screen.is_ar);
            startScan();
            vxInterface.deliverUpdate(VXInterface.CMD_Scan, 0, VXInterface.CMDState_scanPageProgress,
                                      JSON.stringify({ "progress": 40 }));
            compare(part("progressText").text, "ResStr_Scanning...%40");
            vxInterface.deliverResult(VXInterface.CMD_Scan, 0, "");
        }
    }
}
