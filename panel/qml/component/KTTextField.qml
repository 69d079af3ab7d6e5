import QtQuick 2.9
import QtQuick.Controls 2.2
import "../JSapi.js" as JSapi

// The printer address field of the address check. It keeps every key the
// user types: `acceptable` tells whether the text is a whole IPv4 address,
// `wrong` whether it is to be marked as one that is not (typing on cannot
// mend it, or the user left it unfinished).
FocusScope {
    id: root
    property string ipstring: ""
    property alias text: field.text
    readonly property bool acceptable: JSapi.isIpv4Address(field.text)
    readonly property bool wrong: field.text !== ""
                                  && (!JSapi.isIpv4Beginning(field.text) || (!field.activeFocus && !acceptable))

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
