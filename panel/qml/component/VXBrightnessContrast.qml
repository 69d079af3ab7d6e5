import QtQuick 2.9
import com.pelvane.VXInterface 1.0

// The page editor's preview: holds the image edit item and passes the
// values and calls through.
Item {
    id: root
    property alias brightness: editor.brightness
    property alias contrast: editor.contrast
    property alias angle: editor.angle

    // Through the item's source, so what it shows can be read back.
    function open(filepath) {
        editor.source = filepath;
        return filepath !== "";
    }

    function beginUpdate() {
        editor.beginUpdate();
    }

    function endUpdate() {
        editor.endUpdate();
    }

    JBrightnessContrast {
        id: editor
        objectName: "editItem"
        anchors.fill: parent
    }
}
