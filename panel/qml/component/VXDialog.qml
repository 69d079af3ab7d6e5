import QtQuick 2.9
import QtQuick.Window 2.2

// A frameless, application-modal dialog window with a title bar. Children
// go into `container`, between the title bar and a 10 px bottom strip.
// The close button hides the window, reports hasClosed and destroys it.
Window {
    id: root
    property var parent: null
    property alias container: content
    property alias toolbar: bar
    property real radius: 16
    property bool showIcon: true
    property bool showClose: true
    // The title bar mirrors with the panel, as the main and settings
    // windows' bars do: the close button on the reader's end.
    property bool titleRightToLeft: vxInterface.getCntr()
    default property alias contentData: content.data
    signal hasClosed()

    // Shows the window centred on `parent` (a window or an item).
    function open() {
        var p = root.parent;
        if (p) {
            var origin = Qt.point(0, 0);
            var size = Qt.size(0, 0);
            if (p.contentItem !== undefined) {
                origin = Qt.point(p.x, p.y);
                size = Qt.size(p.width, p.height);
            } else if (p.mapToGlobal !== undefined) {
                origin = p.mapToGlobal(0, 0);
                size = Qt.size(p.width, p.height);
            }
            root.x = origin.x + (size.width - root.width) / 2;
            root.y = origin.y + (size.height - root.height) / 2;
        }
        root.show();
        root.requestActivate();
    }

    // Hides the window, reports the close and destroys the dialog.
    function closeDialog() {
        root.hide();
        root.hasClosed();
        root.destroy();
    }

    width: 400
    height: 300
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "transparent"

    // Sized from the window itself: the window's root item takes the
    // window's size only once the platform has resized it.
    Rectangle {
        width: root.width
        height: root.height
        radius: root.radius
        color: "#F1F3F5"
    }

    VXToolbar {
        id: bar
        width: root.width
        text_title: root.title
        is_mainwindow: false
        is_showclose: root.showClose
        is_showtitle: root.showIcon
        is_ar: root.titleRightToLeft
        onClosed: root.closeDialog()
        onMoved: {
            root.x += dx;
            root.y += dy;
        }
    }

    Item {
        id: content
        objectName: "container"
        y: bar.height
        width: root.width
        height: root.height - bar.height - 10
    }
}
