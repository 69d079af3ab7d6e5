import QtQuick 2.9
import QtQuick.Controls 2.2
import "component"

// Layout of the settings screen: the menu of pages on the left, the chosen
// page scrolling on the right.
Item {
    id: root
    property bool is_ar: false
    property alias button1: button1
    property alias button2: button2
    property alias button3: button3
    property alias button4: button4
    property alias button5: button5
    property alias button6: button6
    property alias button7: button7
    property alias button8: button8
    property alias button9: button9
    property alias rightArea: rightArea
    property alias scroller: scroller
    property alias loader: pageLoader

    width: 800
    height: 448
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Column {
        id: menu
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 32
        width: 136
        spacing: 12

        VXButton_setting {
            id: button1
            objectName: "button1"
        }
        VXButton_setting {
            id: button2
            objectName: "button2"
        }
        VXButton_setting {
            id: button3
            objectName: "button3"
        }
        VXButton_setting {
            id: button4
            objectName: "button4"
        }
        VXButton_setting {
            id: button5
            objectName: "button5"
        }
        VXButton_setting {
            id: button6
            objectName: "button6"
        }
        VXButton_setting {
            id: button7
            objectName: "button7"
            visible: false
        }
        VXButton_setting {
            id: button8
            objectName: "button8"
            visible: false
        }
        VXButton_setting {
            id: button9
            objectName: "button9"
            visible: false
        }
    }

    Rectangle {
        id: rightArea
        objectName: "rightArea"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 640
        color: "#f1f3f5"

        Flickable {
            id: scroller
            objectName: "pageScroller"
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: pageLoader.height
            boundsBehavior: Flickable.StopAtBounds
            // In sight, and dark enough to be seen, while the page runs past
            // the window: Save may be below the fold.
            ScrollBar.vertical: ScrollBar {
                id: pageScrollBar
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                contentItem: Rectangle {
                    implicitWidth: 6
                    radius: 3
                    color: "#808080"
                    opacity: pageScrollBar.policy === ScrollBar.AlwaysOn || pageScrollBar.active ? 1.0 : 0.0
                }
            }

            Loader {
                id: pageLoader
                objectName: "pageLoader"
                width: 640
            }
        }
    }
}
