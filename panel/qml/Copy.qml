import QtQuick 2.9
import com.pelvane.VXInterface 1.0

// The copy screen: sends the copy with the settings chosen and, for a
// double-sided or several-pages-per-sheet copy, stays to tell the user how
// to place the further sheets. The main view shows a failed copy's text.
CopyForm {
    id: root
    signal back()

    is_ar: vxInterface.getCntr()
    // What the last copy sent: double-sided, and its pages-per-sheet index.
    property bool duplex: false
    property int pagies: 0
    property string sheetsTitle: ""
    property string sheetsText: ""

    function startCopy() {
        var payload = settings.getCopySettings();
        vxInterface.setCmd(VXInterface.CMD_COPY, JSON.stringify(payload));
        duplex = payload.duplex !== 0;
        pagies = payload.pagies;
    }

    function copyDone(cmd, result) {
        if (cmd !== VXInterface.CMD_COPY || result !== 0)
            return;
        toast.text_setting = qsTr("ResStr_Toast_Copy_Job");
        toast.open();
        if (duplex) {
            sheetsTitle = qsTr("name_a80");
            sheetsText = qsTr("ResStr_duplex_copy_Msg_2");
            state = "duplex1";
        } else if (pagies >= 1 && pagies <= 3) {
            sheetsTitle = qsTr("name_a81");
            sheetsText = qsTr("ResStr_duplex_copy_Msg_3");
            state = "duplex1";
        } else {
            back();
        }
    }

    state: "copy"
    states: [
        State {
            name: "copy"
            PropertyChanges { target: title; text: qsTr("ResStr_ExtraAdd_Copy") }
        },
        State {
            name: "duplex1"
            PropertyChanges { target: functionHalf; width: 800 }
            PropertyChanges { target: settingsHalf; visible: false }
            PropertyChanges { target: doneButton; visible: true }
            PropertyChanges { target: title; text: root.sheetsTitle }
            PropertyChanges { target: guideText; text: root.sheetsText }
        }
    ]

    copyButton.enabled: !!uidata.deviceStatus.enableCopy && settings.valid
    copyButton.onClicked: startCopy()
    cancelButton.onClicked: back()
    doneButton.onClicked: back()
    backButton.onClicked: {
        if (state === "duplex1")
            state = "copy";
        else
            back();
    }

    Component.onCompleted: vxInterface.cmdResult.connect(copyDone)
    Component.onDestruction: vxInterface.cmdResult.disconnect(copyDone)
}
