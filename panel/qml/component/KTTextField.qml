import QtQuick 2.9
import QtQuick.Controls 2.2

// The printer address field of the address check. Typing is limited to
// what can still become an IPv4 address; `acceptable` tells whether the
// text is a whole one.
FocusScope {
    id: root
    property string ipstring: ""
    property alias text: field.text
    readonly property alias acceptable: field.acceptableInput

    width: 210
    height: 32

    TextField {
        id: field
        anchors.fill: parent
        leftPadding: 5
        rightPadding: 5
        font.pixelSize: 12
        opacity: 0.9
        focus: true
        selectByMouse: true
        placeholderText: qsTr("ResStr_IP_Address_Repair_IP_Now").arg(root.ipstring)
        // Four numbers 0 to 255 without leading zeros; the first one is a
        // host network (0 to 223) other than loopback (127).
        validator: RegExpValidator {
            regExp: /(?:[0-9]|[1-9][0-9]|1[01][0-9]|12[0-689]|1[3-9][0-9]|2[01][0-9]|22[0-3])(?:\.(?:[0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])){3}/
        }
        background: Rectangle {
            implicitWidth: 120
            implicitHeight: 30
            radius: 3
            color: "transparent"
        }
        onActiveFocusChanged: if (!activeFocus) cursorPosition = 0
        onTextChanged: if (!activeFocus) cursorPosition = 0
    }
}
