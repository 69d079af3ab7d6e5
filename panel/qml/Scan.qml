import QtQuick 2.9
import com.pelvane.VXInterface 1.0

// The scan screen: scans pages with the settings chosen and follows the
// scan's progress, then shows the pages to order, choose, delete, edit
// (turn, brightness, contrast) and save as one PDF. The page list lives as
// long as the screen; the page files stay in the scan folder. The main view
// shows a failed scan's text.
ScanForm {
    id: root
    property var window: null
    signal back()

    is_ar: vxInterface.getCntr()

    // The page being edited: a live entry of the page list.
    property var current_image: null
    // The turn of the page being edited: 0, 90, 180 or 270.
    property int angle: 0
    property var selected_filelist: []
    // The file the PDF on its way is written to.
    property string pdfFile: ""
    // The scan's progress, 0 to 1.
    property real progressValue: 0
    property bool brightnessOn: false
    property bool contrastOn: false
    // Why the last page has no copy in the scan folder; told once the
    // progress popup has closed.
    property string copyError: ""

    // The folder the user keeps scans in.
    // Translations already end the progress word with an ellipsis; a bare
    // key (or a text without one) gets three dots, never a second ellipsis.
    function withEllipsis(text) {
        return /(\u2026|\.\.\.)$/.test(text) ? text : text + "...";
    }

    function scanFolder() {
        return uidata.scanpath !== "" ? uidata.scanpath : vxInterface.defaultscanpath();
    }

    function startScan() {
        var payload = settings.getScanSettings();
        payload.scanpath = scanFolder();
        progressValue = 0;
        progressPopup.open();
        vxInterface.setCmd(VXInterface.CMD_Scan, JSON.stringify(payload));
    }

    function cancelScan() {
        vxInterface.cancelScan();
        progressPopup.close();
    }

    function parseData(data) {
        try {
            return data ? JSON.parse(data) : null;
        } catch (e) {
            return null;
        }
    }

    function addPage(page) {
        pages.append({
            "filename": page.filename,
            "save_filename": page.filename2,
            "preview_filename": vxInterface.getTempFilename(page.filename, "prvw_"),
            "target_filename": page.filename,
            "old_target_filename": "",
            "angle": 0,
            "brightness": 50,
            "contrast": 50,
            "width": page.width,
            "height": page.height
        });
    }

    function scanUpdate(cmd, result, state, data) {
        if (cmd !== VXInterface.CMD_Scan)
            return;
        var page = parseData(data);
        if (!page)
            return;
        if (state === VXInterface.CMDState_scanPageProgress) {
            progressValue = page.progress / 100;
        } else if (state === VXInterface.CMDState_scanPageComplete) {
            addPage(page);
            progressValue = 1;
            if (page.copy_error)
                copyError = page.copy_error;
        }
    }

    function commandDone(cmd, result, data) {
        switch (cmd) {
        case VXInterface.CMD_Scan:
            progressPopup.close();
            if (result === 0)
                state = "scan_complete";
            if (copyError !== "") {
                openMessageBox(window, qsTr("ResStr_scan_copy_failed").arg(scanFolder()).arg(copyError), null);
                copyError = "";
            }
            break;
        case VXInterface.CMD_SavePDF:
            refresh_dialog.close();
            if (result !== 0)
                openMessageBox(window, qsTr("ResStr_pdf_save_failed").arg(data), null);
            else
                openMessageBox(window, qsTr("ResStr_PDF_saved_to") + "\n" + pdfFile, null);
            break;
        }
    }

    // An entry as the record the bridge reads for an image.
    function record(entry) {
        return {
            "filename": entry.filename,
            "save_filename": entry.save_filename,
            "preview_filename": entry.preview_filename,
            "target_filename": entry.target_filename,
            "old_target_filename": entry.old_target_filename,
            "angle": entry.angle,
            "brightness": entry.brightness,
            "contrast": entry.contrast,
            "width": entry.width,
            "height": entry.height
        };
    }

    function openEditor(entry) {
        current_image = entry;
        // Always from the page as scanned, with the edits kept so far.
        editor.beginUpdate();
        editor.open(vxInterface.getTempFilename(entry.filename, "prvw_"));
        angle = entry.angle;
        brightnessSlider.value = entry.brightness / 100;
        contrastSlider.value = entry.contrast / 100;
        editor.endUpdate();
        brightnessOn = false;
        contrastOn = false;
        state = "scan_preview";
    }

    // Saves the edit; the page list takes it only once it is saved, so a
    // page never names a file that was not written.
    function saveEdit() {
        var entry = current_image;
        var edited = record(entry);
        edited.angle = angle;
        edited.brightness = Math.round(brightnessSlider.value * 100);
        edited.contrast = Math.round(contrastSlider.value * 100);
        edited.old_target_filename = entry.target_filename;
        edited.target_filename = vxInterface.getImageFilename(entry.filename, edited.angle,
                                                              edited.brightness, edited.contrast);
        refresh_dialog.open();
        if (vxInterface.saveImage(JSON.stringify(edited)) === 0) {
            entry.angle = edited.angle;
            entry.brightness = edited.brightness;
            entry.contrast = edited.contrast;
            entry.old_target_filename = edited.old_target_filename;
            entry.target_filename = edited.target_filename;
            entry.preview_filename = vxInterface.getTempFilename(edited.target_filename, "prvw_");
            state = "scan_complete";
        }
        refresh_dialog.close();
    }

    function deleteSelected() {
        var chosen = imageView.selectedPages();
        for (var i = 0; i < chosen.length; ++i)
            vxInterface.deleteImage(JSON.stringify(record(chosen[i])));
        var indexes = imageView.selectedIndexes();
        for (var j = 0; j < indexes.length; ++j)
            pages.remove(indexes[j]);
    }

    function saveAsPdf() {
        selected_filelist = imageView.selectedPages().map(function (entry) {
            return entry.target_filename;
        });
        if (selected_filelist.length === 0)
            return;
        var file = vxInterface.get_savefile("", uidata.scanpath, qsTr("PDF files (*.pdf *.PDF)"));
        if (file === "")
            return;
        pdfFile = file;
        refresh_dialog.open();
        vxInterface.setCmd(VXInterface.CMD_SavePDF,
                           JSON.stringify({ "filename": file, "filelist": selected_filelist.join(",") }));
    }

    function openFolder() {
        var url = "file://" + scanFolder();
        if (vxInterface.getOpenFilePathMethod())
            Qt.openUrlExternally(url);
        else
            vxInterface.openFilePath(url);
    }

    // A slider's value as the bubble shows it: -100 to 100, 0 in the middle.
    function sliderText(value) {
        return String(Math.round((value * 2 - 1) * 100));
    }

    function goBack() {
        if (state === "scan_preview")
            state = "scan_complete";
        else if (state === "scan_complete")
            state = "scan";
        else
            back();
    }

    state: "scan"
    states: [
        State {
            name: "scan"
            PropertyChanges { target: settingsPanel; x: 0; visible: true }
            PropertyChanges { target: pagesPanel; visible: false }
            PropertyChanges { target: editPanel; visible: false }
        },
        State {
            name: "scan_complete"
            PropertyChanges { target: settingsPanel; visible: false }
            PropertyChanges { target: pagesPanel; x: 0; visible: true }
            PropertyChanges { target: editPanel; visible: false }
        },
        State {
            name: "scan_preview"
            PropertyChanges { target: settingsPanel; visible: false }
            PropertyChanges { target: pagesPanel; visible: false }
            PropertyChanges { target: editPanel; x: 0; visible: true }
        }
    ]

    ListModel {
        id: pages
        objectName: "pages"
    }

    backButton.onClicked: goBack()
    pagesBackButton.onClicked: goBack()
    editBackButton.onClicked: goBack()
    cancelButton.onClicked: back()
    // Offered when the printer offers scanning, as the main view's Scan
    // tile is: not while it is offline or busy with another job.
    scanButton.enabled: !!uidata.deviceStatus.enableScan
    scanButton.onClicked: startScan()
    viewFilesButton.onClicked: state = "scan_complete"

    imageView.pages: pages
    imageView.onEditRequested: openEditor(entry)
    deleteButton.visible: imageView.selectedCount > 0
    deleteButton.onClicked: deleteSelected()
    openFolderButton.onClicked: openFolder()
    scanAgainButton.onClicked: state = "scan"
    pdfButton.visible: imageView.selectedCount > 0
    pdfButton.onClicked: saveAsPdf()
    finishButton.onClicked: back()

    editor.rotation: angle
    editor.brightness: brightnessSlider.value * 100
    editor.contrast: contrastSlider.value * 100
    contrastTool.source: contrastOn ? "images/contrast_selected.png" : "images/contrast_unselected.png"
    contrastTool.onClicked: {
        contrastOn = !contrastOn;
        brightnessOn = false;
    }
    brightnessTool.source: brightnessOn ? "images/brightness_selected.png" : "images/brightness_unselected.png"
    brightnessTool.onClicked: {
        brightnessOn = !brightnessOn;
        contrastOn = false;
    }
    rotateButton.onClicked: angle = (angle + 90) % 360
    brightnessBubble.visible: brightnessOn
    brightnessTitle.text: qsTr("ResStr_Brightness")
    brightnessValue.text: sliderText(brightnessSlider.value)
    contrastBubble.visible: contrastOn
    contrastTitle.text: qsTr("ResStr_Contrast")
    contrastValue.text: sliderText(contrastSlider.value)
    bubbleCatcher.onPressed: {
        // The tools themselves switch their bubbles.
        var at = bubbleCatcher.mapToItem(toolRow, mouse.x, mouse.y);
        if (!toolRow.contains(Qt.point(at.x, at.y))) {
            brightnessOn = false;
            contrastOn = false;
        }
        mouse.accepted = false;
    }
    editCancelButton.onClicked: state = "scan_complete"
    okButton.onClicked: saveEdit()

    progress.value: progressValue
    progressText.text: withEllipsis(qsTr("ResStr_Scanning"))
                       + (is_ar ? "%" + Math.round(progressValue * 100) : Math.round(progressValue * 100) + "%")
    progress.onCloseClicked: cancelScan()

    Component.onCompleted: {
        vxInterface.cmdUpdate.connect(scanUpdate);
        vxInterface.cmdResult.connect(commandDone);
        state = "scan";
    }
    Component.onDestruction: {
        vxInterface.cmdUpdate.disconnect(scanUpdate);
        vxInterface.cmdResult.disconnect(commandDone);
    }
}
