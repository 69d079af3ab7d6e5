import QtQml 2.2

// Every scene's name, in the order the screenshot tool takes them: the main
// view and what it opens (Host), the settings window's pages
// (SettingsScenes) and the scan screen's states (ScanScenes). An object
// without a window, so that the list is read without a display.
QtObject {
    readonly property var settings: [
        "settings-scanpath", "settings-common", "settings-net", "settings-net-end", "settings-net-wrong",
        "settings-net-zero", "settings-net-kept", "settings-net-offline", "settings-safe", "settings-advanced",
        "settings-about", "settings-about-text", "settings-wifi", "settings-ipv4", "settings-softap",
        "settings-password", "settings-savetime", "settings-fuser-ask", "settings-fuser-done",
        "settings-common-none", "settings-advanced-none", "settings-advanced-reset", "settings-advanced-back",
        "settings-toast-saved", "settings-toast-unclog", "settings-toast-offline", "settings-toast-test-page"
    ]
    readonly property var scan: [
        "scan", "scan-progress", "scan-pages", "scan-edit", "scan-edit-brightness", "scan-edit-contrast",
        "scan-offline"
    ]
    readonly property var all: [
        "main-none", "main", "main-error", "main-offline", "main-printer", "more-menu", "main-density-list",
        "copy", "copy-lower", "copy-duplex", "copy-paper-list", "copy-media-list",
        "messagebox-0", "messagebox-1", "messagebox-2",
        "messageboxnoclose-0", "messageboxnoclose-1", "messageboxnoclose-5", "messageboxnoclose-6",
        "confirm-drum", "confirm-toner", "confirm-fuser", "confirm-factory-reset", "toner-retry",
        "checkip", "checkip-typed", "checkip-wrong", "checkipwarning",
        "toner-abroad", "toner-zh",
        "guide-1", "guide-2", "guide-3", "guide-4",
        "login", "busy", "toast", "toast-copy", "toast-cartridge", "toner-hint", "controls", "pictures", "testpage"
    ].concat(settings).concat(scan)
}
