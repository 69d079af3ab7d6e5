import QtQuick 2.9
import "../component"

// Layout of the sleep timer page: the slider with its value, and Save.
Item {
    id: root
    property bool is_ar: false
    property alias sleepSlider: sleepSlider
    property alias sleepValue: sleepValue
    property alias saveButton: saveButton

    width: 640
    height: column.height + 32
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    Column {
        id: column
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: 592
        spacing: 16

        Rectangle {
            width: 592
            height: sleepColumn.height + 32
            radius: 8
            color: "#ffffff"

            Column {
                id: sleepColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 8

                VXText {
                    width: parent.width
                    text: qsTr("ResStr_power_save_time_1_30")
                    is_ar: root.is_ar
                    horizontalAlignment: Text.AlignLeft
                }

                VXText {
                    width: parent.width
                    text: qsTr("ResStr_printer_auto_go_to_sleep")
                    is_ar: root.is_ar
                    font.pixelSize: 12
                    opacity: 0.44
                    horizontalAlignment: Text.AlignLeft
                }

                Item {
                    width: parent.width
                    height: 24

                    VXProgressBar {
                        id: sleepSlider
                        objectName: "sleepSlider"
                        anchors.left: parent.left
                        anchors.right: sleepValue.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        is_ar: root.is_ar
                    }

                    VXText {
                        id: sleepValue
                        objectName: "sleepValue"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        is_ar: root.is_ar
                        wrapMode: Text.NoWrap
                        horizontalAlignment: Text.AlignRight
                    }
                }
            }
        }

        Item {
            width: 592
            height: saveButton.height

            VXButton_setting_function {
                id: saveButton
                objectName: "saveButton"
                anchors.right: parent.right
                text.text: qsTr("ResStr_save2")
                text.font.capitalization: Font.AllUppercase
            }
        }
    }
}
