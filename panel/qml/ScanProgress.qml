import QtQuick 2.9

// The progress panel of a running scan: the bar follows `value` (0 to 1);
// the close button asks to stop the scan.
ScanProgressForm {
    id: root
    property real value: 0
    signal closeClicked()

    fill.width: Math.max(0, Math.min(1, value)) * (track.width - 2)
    closeButton.onClicked: closeClicked()
}
