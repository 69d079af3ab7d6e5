import QtQuick 2.9
import "JSapi.js" as JSapi

// The scan settings and the payload of the scan command they make. Every
// choice starts from the defaults each time the scan screen opens.
ScanSettingsForm {
    id: root

    // The scan command's settings; the caller adds the folder the pages go to.
    function getScanSettings() {
        return {
            "quality": 0,
            "originalSize": sizeCombo.currentIndex,
            "color": colorCombo.currentIndex,
            "brightness": Math.round(brightnessSlider.value * 100),
            "contrast": Math.round(contrastSlider.value * 100),
            // The quality entries name the scanner's resolutions 2 to 4.
            "dpi": qualityCombo.currentIndex + 2,
            "document_type": documentCombo.currentIndex
        };
    }

    function valueText(slider) {
        return String(Math.round(slider.value * 100));
    }

    qualityCombo.model: [qsTr("ResStr_Scan_Quality_Draft"), qsTr("ResStr_Normal_600_300"),
        qsTr("ResStr_Fine_600_600")]
    resolutionLabel.text: qsTr("ResStr_Scan_DPI")
    resolutionCombo.model: qualityCombo.model
    brightnessValue.text: valueText(brightnessSlider)
    contrastValue.text: valueText(contrastSlider)

    // Set once: the names do not change while the screen is open.
    Component.onCompleted: {
        var names = [colorLabel.text, qualityLabel.text, sizeLabel.text];
        comboWidth = Math.min(210, width - 16 - 16 - 8 - JSapi.widestWord(wordMetrics, names));
    }

    TextMetrics {
        id: wordMetrics
        font: root.colorLabel.font
    }
}
