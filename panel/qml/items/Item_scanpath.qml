import QtQuick 2.9
import QtQuick.Dialogs 1.2
import "../JSapi.js" as JSapi

// The scan folder page: the folder chosen in the folder dialog is saved at once.
Item_scanpathForm {
    id: root
    signal save(int action)

    property var setting_scanpath: ({ "scanpath": "" })

    function getScanpathSettings() {
        return { "scanpath": folderField.text };
    }

    function setScanpathSettings(record) {
        setting_scanpath = JSapi.deepCopy(record, { "scanpath": "" });
        folderField.text = setting_scanpath.scanpath;
    }

    // The folder dialog answers with a file URL; the page shows and keeps a path.
    function folderChosen(url) {
        folderField.text = decodeURIComponent(url.toString()).replace("file:///", "/");
        root.save(0);
    }

    changeLink.onClicked: {
        var start = folderField.text !== "" ? folderField.text : vxInterface.defaultscanpath();
        folderDialog.folder = "file://" + start;
        folderDialog.open();
    }

    FileDialog {
        id: folderDialog
        selectFolder: true
        onAccepted: root.folderChosen(folderDialog.fileUrl)
    }
}
