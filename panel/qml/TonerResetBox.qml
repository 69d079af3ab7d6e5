import QtQuick 2.9
import com.pelvane.VXInterface 1.0
import "component"

// The four-step cartridge replacement guide (`mode` 0 to 3). Finishing it
// asks the printer side to check the new cartridge (CMD_IsRetry).
RDDialog {
    id: root
    property string message: ""
    property int mode: 0
    property bool is_ar: vxInterface.getCntr()
    readonly property var texts: [
        qsTr("ResStr_Replace_Cartridge_Notice_Two"),
        qsTr("ResStr_Replace_Cartridge_Notice_Three").arg("2").arg("3"),
        qsTr("ResStr_Replace_Cartridge_Notice_Four"),
        qsTr("ResStr_Cartridge_Reset_Detection").arg("5").arg("2")
    ]
    signal accepted()
    signal rejected()

    function finish(retry) {
        root.hide();
        root.shadeOff();
        if (retry)
            vxInterface.setCmd(VXInterface.CMD_IsRetry);
        root.destroy();
    }

    objectName: "tonerResetBox"
    // 400 px (430 for the last step's wider picture), taller where a step's
    // text needs more lines, so the picture never reaches the title bar.
    width: 400
    height: Math.max(mode === 3 ? 430 : 400,
                     toolbar.height + 8 + picture.height + 20 + stepLabel.height + 15 + stepText.height + 20
                     + buttons.height + buttons.anchors.bottomMargin + 10)

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: root.is_ar
        LayoutMirroring.childrenInherit: true

        Image {
            id: picture
            objectName: "picture"
            anchors.bottom: stepLabel.top
            anchors.bottomMargin: 20
            // x, not anchors: a switch between two anchor lines would leave
            // both set for a moment. The last step's picture sits 35 px from
            // the right (from the left in right-to-left).
            x: root.mode !== 3 ? (parent.width - width) / 2 : root.is_ar ? 35 : parent.width - width - 35
            source: "images/resetToner" + (root.mode + 1) + ".png"
        }

        Text {
            id: stepLabel
            objectName: "stepLabel"
            anchors.bottom: stepText.top
            anchors.bottomMargin: 15
            anchors.horizontalCenter: parent.horizontalCenter
            text: (root.mode + 1) + "/" + 4
            font.pixelSize: 18
            font.bold: true
        }

        Text {
            id: stepText
            objectName: "stepText"
            anchors.bottom: buttons.top
            anchors.bottomMargin: 20
            anchors.horizontalCenter: parent.horizontalCenter
            width: 360
            text: root.texts[root.mode]
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }

        Item {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            width: parent.width
            height: 40

            VXButton {
                objectName: "backButton"
                visible: root.mode > 0
                anchors.left: parent.left
                anchors.leftMargin: 25
                width: 168
                height: 40
                text: root.mode === 3 ? qsTr("ResStr_Replace_Cartridge_Try_Next")
                                      : qsTr("ResStr_Replace_Cartridge_Notice_Back")
                onClicked: {
                    if (root.mode === 3)
                        root.finish(false);
                    else
                        root.mode -= 1;
                }
            }

            VXButton {
                objectName: "nextButton"
                x: root.mode === 0 ? (parent.width - width) / 2 : root.is_ar ? 25 : parent.width - width - 25
                width: 168
                height: 40
                special_mode: true
                text: root.mode === 3 ? qsTr("ResStr_Replace_Cartridge_Finish")
                                      : qsTr("ResStr_Replace_Cartridge_Notice_Next")
                onClicked: {
                    if (root.mode === 3)
                        root.finish(true);
                    else
                        root.mode += 1;
                }
            }
        }
    }
}
