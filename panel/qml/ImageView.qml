import QtQuick 2.9
import QtQuick.Controls 2.2
import QtQml.Models 2.2

// The scanned pages as a grid of thumbnails with their numbers and marks.
// A page is chosen for the PDF and for deleting by its mark (every new page
// is chosen), moved by dragging it onto another page's place, and opened
// for editing by a double-click. The order shown is the order of the PDF;
// the page list itself keeps the order of scanning.
GridView {
    id: root
    // The page list (a ListModel of page entries).
    property alias pages: visualModel.model
    property bool is_ar: false
    readonly property int selectedCount: selectedGroup.count
    signal editRequested(var entry)

    // The chosen pages' entries in the order shown.
    function selectedPages() {
        var chosen = [];
        for (var i = 0; i < visualModel.items.count; ++i) {
            var page = visualModel.items.get(i);
            if (page.inSelected)
                chosen.push(page.model);
        }
        return chosen;
    }

    // The chosen pages' places in the page list, last first, so they can be
    // removed one after the other.
    function selectedIndexes() {
        var indexes = [];
        for (var i = 0; i < selectedGroup.count; ++i)
            indexes.push(selectedGroup.get(i).model.index);
        return indexes.sort(function (a, b) { return b - a; });
    }

    width: 764
    height: 300
    cellWidth: 108
    cellHeight: 156
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true
    ScrollBar.vertical: ScrollBar {}

    displaced: Transition {
        NumberAnimation {
            properties: "x,y"
            easing.type: Easing.OutQuad
        }
    }

    model: DelegateModel {
        id: visualModel

        groups: [
            DelegateModelGroup {
                id: selectedGroup
                name: "selected"
                includeByDefault: true
            }
        ]

        delegate: Item {
            id: cell
            readonly property int visualIndex: DelegateModel.itemsIndex
            readonly property bool turned: model.angle === 90 || model.angle === 270

            width: root.cellWidth
            height: root.cellHeight

            DropArea {
                // Another page is dropped here once it is well inside.
                anchors.fill: parent
                anchors.margins: 15
                onEntered: visualModel.items.move(drag.source.visualIndex, cell.visualIndex)
            }

            Item {
                id: page
                objectName: "page" + cell.visualIndex
                readonly property int visualIndex: cell.visualIndex
                readonly property alias thumbnail: thumbnail
                readonly property bool selected: cell.DelegateModel.inSelected

                anchors.left: parent.left
                anchors.top: parent.top
                width: 96
                height: 144
                Drag.active: dragArea.drag.active
                Drag.source: page
                Drag.hotSpot.x: width / 2
                Drag.hotSpot.y: height / 2

                states: State {
                    when: page.Drag.active
                    ParentChange {
                        target: page
                        parent: root
                    }
                    AnchorChanges {
                        target: page
                        anchors.left: undefined
                        anchors.top: undefined
                    }
                    PropertyChanges {
                        target: page
                        z: 10
                        opacity: 0.8
                    }
                }

                Rectangle {
                    anchors.fill: thumbnail
                    color: "#ffffff"
                }

                Image {
                    id: thumbnail
                    objectName: "thumbnail"
                    // Decoded off the GUI thread and only as large as it is
                    // shown, so a long list of pages scrolls smoothly.
                    asynchronous: true
                    sourceSize.width: width
                    sourceSize.height: height
                    y: cell.turned ? 30 : 0
                    width: 96
                    height: cell.turned ? 64 : 144
                    source: model.preview_filename ? "file://" + model.preview_filename : ""
                }

                MouseArea {
                    id: dragArea
                    anchors.fill: parent
                    drag.target: page
                    // The grid must not take a drag for a scroll.
                    preventStealing: true
                    onDoubleClicked: root.editRequested(model)
                }

                Rectangle {
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    anchors.top: parent.top
                    anchors.topMargin: 4
                    width: Math.max(20, number.implicitWidth + 8)
                    height: 20
                    radius: 10
                    color: "#66000000"

                    Text {
                        id: number
                        objectName: "number"
                        anchors.centerIn: parent
                        text: cell.visualIndex + 1
                        font.pixelSize: 12
                        color: "#ffffff"
                    }
                }

                Image {
                    id: mark
                    objectName: "mark"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 24
                    height: 24
                    source: page.selected ? "images/selected.png" : "images/unselected.png"

                    MouseArea {
                        anchors.fill: parent
                        onClicked: cell.DelegateModel.inSelected = !cell.DelegateModel.inSelected
                    }
                }
            }
        }
    }
}
