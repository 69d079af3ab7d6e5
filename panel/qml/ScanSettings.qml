import QtQuick 2.9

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

    // A row's name wraps between words only: its widest word must fit
    // beside the combo box.
    function widestWord(texts) {
        var widest = 0;
        for (var i = 0; i < texts.length; ++i) {
            var words = texts[i].split(/\s+/);
            for (var j = 0; j < words.length; ++j) {
                wordMetrics.text = words[j];
                widest = Math.max(widest, Math.ceil(wordMetrics.advanceWidth));
            }
        }
        return widest;
    }

    function valueText(slider) {
        return String(Math.round(slider.value * 100));
    }

    comboWidth: Math.min(210, width - 16 - 16 - 8 - widestWord([colorLabel.text, qualityLabel.text, sizeLabel.text]))
    qualityCombo.model: [qsTr("ResStr_Scan_Quality_Draft"), qsTr("ResStr_Normal_600_300"),
        qsTr("ResStr_Fine_600_600")]
    resolutionLabel.text: qsTr("ResStr_Scan_DPI")
    resolutionCombo.model: qualityCombo.model
    brightnessValue.text: valueText(brightnessSlider)
    contrastValue.text: valueText(contrastSlider)

    TextMetrics {
        id: wordMetrics
        font: root.colorLabel.font
    }
}
