import QtQuick 2.9
import "component"
import "JSapi.js" as JSapi

// The copy settings and the rules between them. Which paper sizes are
// offered follows the print type, the pages per sheet and the paper type;
// the paper types and pages per sheet follow the paper size; the print
// types follow the paper type. Every choice starts from the defaults each
// time the copy screen opens.
CopySettingsForm {
    id: root

    // Paper codes of the copy command.
    readonly property int paperLetter: 0
    readonly property int paperA4: 1
    readonly property int paperA5: 2
    readonly property int paperA6: 3
    readonly property int paperB5: 4
    readonly property int paperB6: 5
    readonly property int paperThick: 2

    readonly property var fullList: [paperA4, paperA5, paperA6, paperB5, paperB6, paperLetter, 6, 7]
    readonly property var twoUpList: [paperA4, paperA5, paperB5, paperLetter, 6, 7]
    readonly property var fourUpList: [paperA4, paperLetter]

    // The paper code of the size chosen.
    property int papersize: paperA4
    // Index of the paper type (plain, recycled, thick).
    property int papertype: 0
    // Index of the pages per sheet (1, 2, 4, 9).
    property int pagies: 0
    // Index of the print type (single-sided, long-edge, short-edge flip).
    property int printtype: 0
    readonly property bool valid: {
        var copies = parseInt(copiesInput.text, 10);
        return copies > 0 && copies < 100;
    }
    readonly property int percent: Math.floor(25 + Math.round(zoomSlider.value * 37500) / 100)
    readonly property int darkness: Math.round(25 + 80 * densitySlider.value)

    // What the lists show now, so a list is refilled only when it changes.
    property var paperCodes: []
    property var nupNames: []
    property int paperTypeCount: 0
    property int printTypeCount: 0

    function paperName(code) {
        switch (code) {
        case paperLetter: return qsTr("ResStr_Letter_8_5_x_11");
        case paperA4: return qsTr("ResStr_A4_210_297mm");
        case paperA5: return qsTr("ResStr_A5_148_x_210mm");
        case paperA6: return qsTr("ResStr_A6_105_x_148");
        case paperB5: return qsTr("ResStr_B5_182_x_257mm");
        case paperB6: return qsTr("ResStr_B6_128_x_182");
        case 6: return qsTr("ResStr_Executive_7_25_x_10_5");
        default: return qsTr("ResStr_16K_184_x_260");
        }
    }

    function printTypeNames() {
        return [qsTr("ResStr_One_Side_Print"), qsTr("ResStr_Flip_on_long_edge"),
                qsTr("ResStr_Flip_on_short_edge")];
    }

    function paperTypeNames() {
        return [qsTr("ResStr_Plain_Paper"), qsTr("ResStr_Recycled_Paper"), qsTr("ResStr_Thick_Paper")];
    }

    // Double-sided printing and four or nine pages per sheet take A4 or
    // Letter; two pages per sheet and thick paper leave out A6 and B6.
    function shownPaperCodes() {
        if (printtype !== 0 || pagies >= 2)
            return fourUpList;
        if (pagies === 1 || papertype === paperThick)
            return twoUpList;
        return fullList;
    }

    function nupNamesFor(code) {
        if (code === paperA4 || code === paperLetter)
            return ["1", "2", "4", "9"];
        if (code === paperA6 || code === paperB6)
            return ["1"];
        return ["1", "2"];
    }

    function sameList(a, b) {
        if (a.length !== b.length)
            return false;
        for (var i = 0; i < a.length; ++i) {
            if (a[i] !== b[i])
                return false;
        }
        return true;
    }

    // Brings every list in line with the choices and selects each current
    // value again. Returns whether the paper size had to change (its code
    // was not in the new list, so the first entry took its place).
    function applyLists() {
        var codes = shownPaperCodes();
        if (!sameList(codes, paperCodes)) {
            paperCodes = codes;
            paperCombo.model = codes.map(paperName);
        }
        var index = Math.max(codes.indexOf(papersize), 0);
        var paperChanged = codes[index] !== papersize;
        papersize = codes[index];
        paperCombo.currentIndex = index;

        var nup = nupNamesFor(papersize);
        if (!sameList(nup, nupNames)) {
            nupNames = nup;
            nupCombo.model = nup;
        }
        if (pagies >= nup.length)
            pagies = 0;
        nupCombo.currentIndex = pagies;

        // Thick paper is neither for A6 nor B6 nor for double-sided printing.
        var types = (papersize !== paperA6 && papersize !== paperB6 && printtype === 0) ? 3 : 2;
        if (types !== paperTypeCount) {
            paperTypeCount = types;
            mediaCombo.model = paperTypeNames().slice(0, types);
        }
        if (papertype >= types)
            papertype = 0;
        mediaCombo.currentIndex = papertype;

        var prints = papertype === paperThick ? 1 : 3;
        if (prints !== printTypeCount) {
            printTypeCount = prints;
            printTypeCombo.model = printTypeNames().slice(0, prints);
            printtype = 0;
        }
        printTypeCombo.currentIndex = printtype;
        return paperChanged;
    }

    function setZoom(percentage) {
        zoomSlider.value = (percentage - 25) / 375;
    }

    // One page per sheet takes the size ratio of original and paper.
    function zoomFromTable() {
        setZoom(pagies === 0 ? vxInterface.getScalingValue(papersize, originalCombo.currentIndex) : 100);
    }

    // The nearest mark of five; a value on the middle between two goes up.
    function snapDensity(value) {
        var marks = [0, 0.25, 0.5, 0.75, 1];
        for (var i = 0; i < 4; ++i) {
            if (value < (marks[i] + marks[i + 1]) / 2)
                return marks[i];
        }
        return 1;
    }

    // The copy command's payload.
    function getCopySettings() {
        return {
            "copies": parseInt(copiesInput.text, 10),
            "duplex": printtype,
            "quality": qualityCombo.currentIndex,
            "originalSize": originalCombo.currentIndex,
            "paperSize": papersize,
            "paperType": papertype,
            "darkness": darkness,
            "percent": percent,
            "pagies": pagies,
            "orientation": 0
        };
    }

    densityFont: vxInterface.setFtForCopy()

    printTypeCombo.enabled: pagies === 0 && (papersize === paperLetter || papersize === paperA4)
    printTypeCombo.onActivated: {
        printtype = index;
        if (applyLists())
            zoomFromTable();
    }
    originalCombo.onActivated: zoomFromTable()
    paperCombo.onActivated: {
        papersize = paperCodes[index];
        applyLists();
        zoomFromTable();
    }
    mediaCombo.onActivated: {
        papertype = index;
        if (applyLists())
            zoomFromTable();
    }
    nupCombo.enabled: printtype === 0
    nupCombo.onActivated: {
        pagies = index;
        applyLists();
        zoomFromTable();
    }

    densitySlider.value: 0.5
    densitySlider.onFinished: densitySlider.value = snapDensity(densitySlider.value)
    densitySlider.onMinus: {
        if (densitySlider.value > 0)
            densitySlider.value = Math.max(0, densitySlider.value - 0.25);
    }
    densitySlider.onPlus: {
        if (densitySlider.value < 1)
            densitySlider.value = Math.min(1, densitySlider.value + 0.25);
    }
    densityMark0.onClicked: densitySlider.value = 0
    densityMark1.onClicked: densitySlider.value = 0.25
    densityMark2.onClicked: densitySlider.value = 0.5
    densityMark3.onClicked: densitySlider.value = 0.75
    densityMark4.onClicked: densitySlider.value = 1

    zoomSlider.value: 75 / 375
    zoomSlider.enabled: pagies === 0
    zoomSlider.onMinus: {
        if (percent > 25)
            setZoom(percent - 1);
    }
    zoomSlider.onPlus: {
        if (percent < 400)
            setZoom(percent + 1);
    }
    zoomValue.text: percent + "%"

    Component.onCompleted: {
        applyLists();
        // The names beside a field or combo box, as the layout shows them;
        // set once, as they do not change while the screen is open.
        var names = ["ResStr_Copies", "ResStr_2_sided", "ResStr_DPI", "ResStr_OriginalSize", "ResStr_Output_Size",
            "ResStr_Media_Type", "ResStr_N_in_1_Copy"].map(function (key) {
                return qsTranslate("CopySettingsForm.ui", key);
            });
        controlWidth = Math.min(210, width - 16 - 16 - 8 - JSapi.widestWord(wordMetrics, names));
    }

    TextMetrics {
        id: wordMetrics
        font.pixelSize: 15
    }
}
