import QtQuick 2.9
import com.pelvane.VXInterface 1.0
import "component"
import "JSapi.js" as JSapi

// The main view: the printers found at start-up, the chosen printer's
// status, toner and density, the entries to copy and scan, and the repair
// of a network printer's address. It owns the screens' shared state
// (`uidata`), the dialog factory with its openers and the shared popups,
// all reachable from the scope of every screen and dialog made here.
MainViewForm {
    id: root
    property var window: null
    is_ar: vxInterface.getCntr()
    property bool is_zh: false
    // The current printer's advanced settings have been read: density,
    // tiles, toner and status text follow the printer from then on.
    property bool combo_density_opacity: false
    // The printer was seen offline; its settings are read again once it
    // is back.
    property bool getAdvancedSettingsFlag: false
    // False while a density change waits for the printer's answer.
    property bool setAdvancedSettingsFlag: true
    property var advancedSettings: null
    // An automatic address repair may still be under way.
    property bool autoChangIp: false
    property bool isSocket: false
    property var checkipdlg: null
    // No printer was found at start-up (there is no later search).
    property bool noPrinter: false
    // The density in effect before the change that is on its way:
    // {value, index}; null when no change of this view is waiting.
    property var densityBefore: null
    // The density entry of the value in effect.
    property int densityIndex: 0
    // The density chosen while the record is read again before writing it;
    // null when no change waits for that read.
    property var densityWanted: null

    // Product web pages; the product supplies the final addresses.
    readonly property string addressRepairHelpUrl: "https://support.norvel.example/ip-address-repair"
    readonly property string guideUrl: "https://support.norvel.example/get-started"

    readonly property var densityValues: [0, 2, 3]
    readonly property var device: uidata.currentDevice || ({})
    readonly property var status: uidata.deviceStatus || ({})
    readonly property bool isOffline: status.simple_status === VXInterface.Status_Offline
    readonly property bool printerReady: combo_density_opacity && !isOffline

    // Every write the screens make to the printer or to its queue passes
    // through here, so that a check of the user (the printer's password,
    // LoginDialog) can be put in one place. Nothing is checked yet: the
    // action runs at once.
    property var login: function (action) {
        action();
    }

    // Creates the dialog of `source` (a path under the tree's root) with
    // `parent` and `properties`, lets `init` set it up (mode, texts,
    // handlers) and opens it centred on `parent`. Returns the dialog, or
    // null when it cannot be made.
    function openDialog(source, parent, properties, init) {
        vxInterface.sloveUiFlicker();
        var component = Qt.createComponent(source);
        vxInterface.sloveUiFlicker();
        var dialog = null;
        if (component.status === Component.Ready) {
            dialog = component.createObject(parent, properties);
            vxInterface.sloveUiFlicker();
            if (dialog === null) {
                console.log("fail to create object");
                return null;
            }
            if (typeof init === "function") {
                init(dialog);
                vxInterface.sloveUiFlicker();
            }
            vxInterface.sloveUiFlicker();
            dialog.parent = parent;
            dialog.open();
        } else if (component.status === Component.Error) {
            console.log("fail:", component.errorString());
            return null;
        }
        vxInterface.sloveUiFlicker();
        return dialog;
    }

    function openMessageBox(window, message, init) {
        return openDialog("MessageBox.qml", window, { "message": message }, init);
    }

    function openMessageBoxNoClose(window, message, init) {
        return openDialog("MessageBoxNoClose.qml", window, { "message": message }, init);
    }

    function openConfirmMessageBox(window, message, init) {
        return openDialog("ConfirmMessageBox.qml", window, { "message": message }, init);
    }

    function openCheckIPWindow(window, message, init) {
        return openDialog("CheckIPWindow.qml", window, { "message": message }, init);
    }

    function openCheckIPWindowWarning(window, message, init) {
        return openDialog("CheckIPWindowWarning.qml", window, { "message": message }, init);
    }

    function openTonerMessageBox(window, message, init) {
        windowShadeItem.enabled = true;
        return openDialog(is_zh ? "TonerMessageBox.qml" : "TonerMessageBoxAbroad.qml", window,
                          { "message": message }, init);
    }

    function openTonerResetBox(window, message, init) {
        return openDialog("TonerResetBox.qml", window, { "message": message }, init);
    }

    function showToast(text) {
        toast_dialog.text_setting = text;
        toast_dialog.open();
    }

    function parseData(data) {
        try {
            return data ? JSON.parse(data) : null;
        } catch (e) {
            return null;
        }
    }

    function tonerText(toner) {
        if (toner >= 70)
            return qsTr("ResStr_Remaining_Toner_High");
        if (toner >= 40)
            return qsTr("ResStr_Remaining_Toner_Medium");
        if (toner >= 20)
            return qsTr("ResStr_Remaining_Toner_Low");
        return qsTr("ResStr_Remaining_Toner_Very_Low");
    }

    function tonerColour(toner) {
        if (toner >= 70)
            return "green";
        if (toner >= 40)
            return "#AD9200"; // gold, dark enough to read on the white card
        if (toner >= 20)
            return "#CD8500"; // orange, likewise
        return "red";
    }

    function pictureOf(printer) {
        if (!printer || !printer.mfp)
            return "images/Gvt.png";
        return printer.is_dark ? "images/Dark.png" : "images/Light.png";
    }

    function shownPrinter() {
        var list = uidata.model_deviceList ? uidata.model_deviceList.deviceList : null;
        if (printerCombo.currentIndex < 0 || !list || printerCombo.currentIndex >= list.length)
            return device;
        return list[printerCombo.currentIndex];
    }

    function isNetworkUrl(url) {
        return !(url.indexOf("usb://") === 0 || url.indexOf("dnssd://") === 0);
    }

    function startUp() {
        vxInterface.setScanDataHandle(uidata);
        state = "main";
        var names = vxInterface.searchDeviceList();
        var found = uidata.model_deviceList;
        if (found && found.first_device !== -1 && names.length > 0) {
            printerCombo.model = names;
            printerCombo.currentIndex = found.first_device;
            vxInterface.connectDevice(found.first_device);
            autoChangIp = true;
        } else {
            printerCombo.currentIndex = -1;
            noPrinter = true;
        }
        readSettings();
    }

    function choosePrinter(index) {
        vxInterface.connectDevice(index);
        autoChangIp = true;
        isSocket = false;
        readSettings();
    }

    // The printer's advanced settings; asked again until it answers, since
    // the bridge drops a command that meets another one on its way.
    function readSettings() {
        settingsRead.send(VXInterface.CMD_GetAdvancedSettings1, "");
    }

    // The change handlers read uidata itself: the bindings on it may not
    // have followed yet.
    function currentDeviceChanged() {
        var status = uidata.deviceStatus || {};
        if (!isNetworkUrl(String(uidata.currentDevice.url))) {
            isSocket = false;
        } else if (status.simple_status === VXInterface.Status_Offline) {
            isSocket = true;
            vxInterface.setCmd(VXInterface.CMD_AutoChangIp);
        } else {
            readSettings();
        }
    }

    function deviceStatusChanged() {
        var simple = (uidata.deviceStatus || {}).simple_status;
        if (!getAdvancedSettingsFlag && simple === VXInterface.Status_Offline)
            getAdvancedSettingsFlag = true;
        // Gone, the printer answers nothing: its settings are read once it is back.
        if (simple === VXInterface.Status_Offline)
            settingsRead.cancel();
        // An open settings page asks for its own values at the same moment
        // (the printer back, or reset): it goes first, and the view's read
        // goes out once a status result has opened the bridge's gate. A
        // printer ready but for a warning (toner near its end) answers as a
        // ready one, and may stay so for weeks: without its settings the
        // view would keep Copy and Scan off all that time.
        if (getAdvancedSettingsFlag
                && (simple === VXInterface.Status_Ready || simple === VXInterface.Status_Sleep
                    || simple === VXInterface.Status_Warning)) {
            getAdvancedSettingsFlag = false;
            settingsRead.sendAfterStatus(VXInterface.CMD_GetAdvancedSettings1, "");
        }
    }

    // The printer went back to its factory settings (from the settings
    // window): the density shown is read again as after the printer was
    // offline, at once when it answers, else once it does.
    function factoryReset(result) {
        if (result !== 0)
            return;
        getAdvancedSettingsFlag = true;
        deviceStatusChanged();
    }

    function densityIndexOf(value, fallback) {
        if (value < 2)
            return 0;
        if (value === 2)
            return 1;
        if (value === 3)
            return 2;
        return fallback;
    }

    function chooseDensity(index) {
        var value = densityValues[index];
        if (!advancedSettings || value === advancedSettings.image_density)
            return;
        var before = { "value": advancedSettings.image_density, "index": densityIndex };
        // The density in effect stays shown until the write is let through.
        densityCombo.currentIndex = densityIndex;
        login(function () {
            densityBefore = before;
            densityIndex = index;
            densityCombo.currentIndex = index;
            // The record is written whole, and the settings window may have
            // changed its other fields since it was read: read it again and
            // write the density into what the printer holds now.
            densityWanted = value;
            setAdvancedSettingsFlag = false;
            readSettings();
        });
    }

    function densityRead(settings) {
        var value = densityWanted;
        densityWanted = null;
        if (!settings) {
            densitySet(-1);
            return;
        }
        densityBefore.value = settings.image_density;
        densityBefore.index = densityIndexOf(settings.image_density, densityBefore.index);
        if (settings.image_density === value) {
            advancedSettings = settings;
            densityBefore = null;
            setAdvancedSettingsFlag = true;
            return;
        }
        settings.image_density = value;
        advancedSettings = settings;
        vxInterface.setCmd(VXInterface.CMD_SetAdvancedSettings, JSON.stringify(settings));
    }

    function densitySet(result) {
        setAdvancedSettingsFlag = true;
        var before = densityBefore;
        densityBefore = null;
        if (result === 0) {
            if (vxInterface.isMainView)
                showToast(qsTr("ResStr_Setting_Successfully"));
        } else if (before !== null) {
            // The printer kept its density: show that one, not the choice.
            advancedSettings.image_density = before.value;
            densityIndex = before.index;
            densityCombo.currentIndex = before.index;
        }
    }

    function openAddressCheck() {
        var saved = vxInterface.getIpStrByPrinterName(device.name);
        checkipdlg = openCheckIPWindow(window, saved, function (dialog) {
            dialog.accepted.connect(function () {
                var address = dialog.text;
                login(function () {
                    vxInterface.setCmd(VXInterface.CMD_ChangIp, JSON.stringify({ "ip": address }));
                });
            });
        });
    }

    function closeAddressCheck() {
        if (checkipdlg) {
            checkipdlg.hide();
            checkipdlg.destroy();
        }
        checkipdlg = null;
    }

    function addressChanged(result, data) {
        var answer = parseData(data);
        if (result === 0 && answer && answer.ischangeIPSuccess) {
            closeAddressCheck();
            return;
        }
        openCheckIPWindowWarning(window, "", function (dialog) {
            // Check again: only this window goes; the check window stays.
            dialog.detail.connect(function () {
                Qt.openUrlExternally(addressRepairHelpUrl);
                closeAddressCheck();
            });
            dialog.cancel.connect(closeAddressCheck);
            dialog.hasClosed.connect(closeAddressCheck);
        });
    }

    function openCartridgeGuide() {
        windowShadeItem.enabled = true;
        openTonerResetBox(window, "", null);
    }

    function retryAnswered() {
        if (uidata.deviceStatus.toner === 100) {
            showToast(qsTr("ResStr_Replace_Cartridge_Success_Notice"));
            return;
        }
        windowShadeItem.enabled = true;
        openMessageBox(window, qsTr("ResStr_Replace_Cartridge_Retry_Notice"), function (dialog) {
            dialog.mode = 2;
            dialog.yesstring = qsTr("ResStr_Replace_Cartridge_Notice_Again");
            dialog.nostring = qsTr("ResStr_Replace_Cartridge_Cancel");
            dialog.accepted.connect(openCartridgeGuide);
            dialog.rejected.connect(function () { windowShadeItem.enabled = false; });
            dialog.hasClosed.connect(function () { windowShadeItem.enabled = false; });
        });
    }

    function tonerReset() {
        openTonerMessageBox(window, qsTr("ResStr_Replace_Cartridge_Notice_One"), null);
    }

    function tonerConfirm() {
        openMessageBoxNoClose(window, qsTr("ResStr_This_operation_will_reset_the_toner"), function (dialog) {
            dialog.mode = 1;
            dialog.yesstring = qsTr("ResStr_OK");
            dialog.nostring = qsTr("ResStr_Cancel");
            dialog.accepted.connect(function () {
                login(function () { vxInterface.setCmd(VXInterface.CMD_TonerRecoveryAccept); });
            });
            dialog.rejected.connect(function () {
                vxInterface.setCmd(VXInterface.CMD_TonerRecoveryCancel);
            });
        });
    }

    function commandDone(cmd, result, data) {
        switch (cmd) {
        case VXInterface.CMD_Scan:
        case VXInterface.CMD_COPY:
            if (result !== 0 && data)
                openMessageBox(window, data, null);
            break;
        case VXInterface.CMD_IsRetry:
            retryAnswered();
            break;
        case VXInterface.CMD_ChangIp:
            addressChanged(result, data);
            break;
        case VXInterface.CMD_AutoChangIp: {
            var answer = parseData(data);
            autoChangIp = result === 0 ? false : !!(answer && answer.ischangeIPSuccess);
            break;
        }
        case VXInterface.CMD_GetAdvancedSettings1: {
            // A copy of the read answered late: the view has its settings.
            if (!settingsRead.answer(cmd))
                break;
            var settings = result === 0 ? parseData(data) : null;
            if (densityWanted !== null)
                densityRead(settings);
            else if (settings) {
                advancedSettings = settings;
                densityIndex = densityIndexOf(settings.image_density, densityIndex);
                densityCombo.currentIndex = densityIndex;
                combo_density_opacity = true;
            }
            break;
        }
        case VXInterface.CMD_SetAdvancedSettings:
            densitySet(result);
            break;
        case VXInterface.CMD_FactoryReset:
            factoryReset(result);
            break;
        }
    }

    function showScreen(name) {
        state = name;
        vxInterface.isMainView = false;
    }

    function backToMain() {
        state = "main";
        vxInterface.isMainView = true;
    }

    state: "main"
    states: [
        State {
            name: "main"
            PropertyChanges { target: loader; source: ""; visible: false }
        },
        State {
            name: "copy"
            PropertyChanges { target: printerHalf; visible: false }
            PropertyChanges { target: functionHalf; visible: false }
            PropertyChanges { target: loader; source: "Copy.qml"; visible: true }
        },
        State {
            name: "scan"
            PropertyChanges { target: printerHalf; visible: false }
            PropertyChanges { target: functionHalf; visible: false }
            PropertyChanges { target: loader; source: "Scan.qml"; visible: true }
        }
    ]

    toolbar.onMoved: {
        if (window) {
            window.x += dx;
            window.y += dy;
        }
    }
    toolbar.onMinimize: {
        window.flags = Qt.Window | Qt.WindowFullscreenButtonHint | Qt.CustomizeWindowHint
                | Qt.WindowMinimizeButtonHint;
        window.showMinimized();
    }
    toolbar.onClosed: {
        window.close();
        vxInterface.appRuning = false;
    }
    toolbar.onMore: {
        if (!moreMenu.visible)
            moreMenu.open();
    }
    settingsEntry.onTriggered: {
        openDialog("SettingsDialog.qml", window, {}, null);
        vxInterface.isMainView = false;
    }

    errorMark.visible: status.simple_status === VXInterface.Status_Error
                       || status.simple_status === VXInterface.Status_Warning
    errorText.visible: errorMark.visible
    errorText.text: status.error_str || ""
    detailsButton.visible: errorMark.visible
    detailsButton.onClicked: Qt.openUrlExternally(status.error_url)

    printerPicture.source: pictureOf(printerCombo.currentIndex < 0 ? device : shownPrinter())
    printerCombo.onActivated: choosePrinter(index)

    statusText.text: {
        if (noPrinter)
            return qsTr("ResStr_Offline");
        if (printerCombo.currentIndex >= 0 && (isOffline || combo_density_opacity))
            return status.simple_status_str;
        return qsTr("ResStr_getting_info");
    }

    tonerLevel.visible: printerReady && status.simple_status !== VXInterface.Status_WarmingUp
    tonerLevel.text: tonerText(status.toner)
    tonerLevel.color: tonerColour(status.toner)
    tonerLabel.visible: tonerLevel.visible
    tonerInfo.visible: tonerLevel.visible
    tonerInfo.onClicked: tonerHint.show()

    addressLink.visible: String(device.url).indexOf("usb://") < 0
                         && String(device.url).indexOf("dnssd://") < 0
                         && !autoChangIp && isOffline
    addressLink.onClicked: openAddressCheck()

    copyTile.visible: !!device.mfp
    copyTile.enabled: !!status.enableCopy && printerReady
    copyTile.onClicked: showScreen("copy")
    scanTile.visible: !!device.mfp
    scanTile.enabled: !!status.enableScan && printerReady
    scanTile.onClicked: showScreen("scan")

    densityCard.opacity: status.enableCopy && printerReady ? 1.0 : 0.5
    densityCombo.enabled: !!status.enableCopy && printerReady && setAdvancedSettingsFlag
    // Its card already dims it; dimmed twice, the density would not read.
    densityCombo.opacity: densityCombo.enabled || densityCard.opacity < 1.0 ? 1.0 : 0.48
    densityCombo.onActivated: chooseDensity(index)

    shopArea.onClicked: Qt.openUrlExternally(vxInterface.getUrl())
    guideArea.onClicked: Qt.openUrlExternally(guideUrl)

    loader.onLoaded: {
        loader.item.back.connect(backToMain);
        if (state === "scan")
            loader.item.window = window;
    }

    Component.onCompleted: {
        // 108 px, or wide enough that the longest density name, centred in
        // the text's room (all but 10 px), ends before the arrow (21 px from
        // the right edge).
        densityCombo.width = Math.max(108, JSapi.widestText(densityMetrics, densityCombo.model) + 32);
        vxInterface.cmdResult.connect(commandDone);
        vxInterface.cmdTonerReset.connect(tonerReset);
        vxInterface.cmdTonerConfirm.connect(tonerConfirm);
        startUp();
    }

    Component.onDestruction: {
        vxInterface.cmdResult.disconnect(commandDone);
        vxInterface.cmdTonerReset.disconnect(tonerReset);
        vxInterface.cmdTonerConfirm.disconnect(tonerConfirm);
        vxInterface.setScanDataHandle(null);
    }

    TextMetrics {
        id: densityMetrics
        font: densityCombo.font
    }

    VXPrinterRead {
        id: settingsRead
    }

    Uidata {
        id: uidata
        objectName: "uidata"
        onCurrentDeviceChanged: root.currentDeviceChanged()
        onDeviceStatusChanged: root.deviceStatusChanged()
    }

    VXRefreshPopup {
        id: refresh_dialog
        objectName: "refresh_dialog"
        x: (root.width - width) / 2
        y: (root.height - height) / 2
    }

    VXToastPopup {
        id: toast_dialog
        objectName: "toast_dialog"
        text_setting: qsTr("ResStr_Setting_Successfully")
    }

    VXToastPopup {
        id: toast
        objectName: "toast"
        text_setting: qsTr("ResStr_Toast_Copy_Job")
    }

    RDShadeItem {
        id: windowShadeItem
        objectName: "windowShadeItem"
        anchors.fill: parent
        z: 100
    }
}
