import QtQuick 2.9
import QtQuick.Controls 2.2
import "../JSapi.js" as JSapi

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
        validator: RegExpValidator {
            regExp: JSapi.ipv4Pattern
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
