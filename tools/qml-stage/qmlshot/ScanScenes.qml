import QtQuick 2.9
import com.pelvane.VXInterface 1.0

// The scan screen in each of its states: the settings, a scan under way,
// the scanned pages, and the page editor (on a turned page) with either
// bubble open. The pages
// are drawn sample pages on disk, as a scan leaves them.
QtObject {
    id: scenes
    property var view: null
    property var host: null

    readonly property var names: sceneNames.scan
    readonly property QtObject sceneNames: SceneNames { }

    function has(scene) {
        return names.indexOf(scene) >= 0;
    }

    // Scans `count` pages into the screen's list as the bridge reports them.
    function scanPages(screen, count) {
        screen.startScan();
        for (var i = 1; i <= count; ++i) {
            vxInterface.deliverUpdate(VXInterface.CMD_Scan, 0, VXInterface.CMDState_scanPageComplete,
                                      samplePages.page(i));
        }
        vxInterface.deliverResult(VXInterface.CMD_Scan, 0, "");
    }

    // Opens the scan screen in the scene's state and returns the window to photograph.
    function show(scene) {
        host.printer(host.sampleMfp, VXInterface.Status_Ready, {});
        vxInterface.getScanDataHandle().scanpath = samplePages.folder();
        view.showScreen("scan");
        var screen = view.loader.item;
        switch (scene) {
        case "scan-offline":
            // the printer went offline while the screen was open
            vxInterface.getScanDataHandle().deviceStatus = {
                "status": 241, "simple_status": VXInterface.Status_Offline, "toner": 0, "enableScan": false,
                "enableCopy": false, "enableSetting": false, "nextpage": false, "error_str": "", "error_detail": "",
                "error_url": "", "simple_status_str": qsTranslate("StatusPaser", "ResStr_Offline")
            };
            break;
        case "scan-progress":
            screen.startScan();
            vxInterface.deliverUpdate(VXInterface.CMD_Scan, 0, VXInterface.CMDState_scanPageProgress,
                                      JSON.stringify({ "progress": 40 }));
            break;
        case "scan-pages":
            scanPages(screen, 9);
            break;
        case "scan-edit":
        case "scan-edit-brightness":
        case "scan-edit-contrast":
            scanPages(screen, 2);
            screen.openEditor(screen.imageView.pages.get(0));
            screen.angle = 90;
            screen.brightnessSlider.value = 0.7;
            screen.brightnessOn = scene === "scan-edit-brightness";
            screen.contrastOn = scene === "scan-edit-contrast";
            break;
        }
        return host;
    }
}
