import QtQuick 2.9
import QtQuick.Controls 2.2

// One-line text field of the settings pages. With `password` it carries a
// reveal button that shows the text only while it is held down.
FocusScope {
    id: root
    property alias input: field
    property alias cursorPosition: field.cursorPosition
    property alias readOnly: field.readOnly
    property alias text: field.text
    property alias maximumLength: field.maximumLength
    property alias validator: field.validator
    property alias echoMode: field.echoMode
    property alias tooltip: tip
    property bool password: false
    property bool echo_password: false

    width: 210
    height: 32

    Rectangle {
        anchors.fill: parent
        color: "white"
        opacity: 0.2
        border.color: "black"
        border.width: 1
        radius: 8
    }

    TextInput {
        id: field
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: root.password ? reveal.width + 8 : 5
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 15
        opacity: 0.9
        clip: true
        selectByMouse: true
        focus: true
        echoMode: root.echo_password ? TextInput.Password : TextInput.Normal
        // A field left or filled from outside shows its beginning.
        onActiveFocusChanged: if (!activeFocus) cursorPosition = 0
        onTextChanged: if (!activeFocus) cursorPosition = 0
    }

    Image {
        id: reveal
        objectName: "reveal"
        visible: root.password
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        source: "../images/password.png"

        MouseArea {
            anchors.fill: parent
            onPressed: field.echoMode = TextInput.Normal
            onReleased: field.echoMode = TextInput.Password
            onPositionChanged: field.echoMode = TextInput.Password
            onCanceled: field.echoMode = TextInput.Password
        }
    }

    // Stays until the owner hides it, clicks elsewhere included.
    ToolTip {
        id: tip
        timeout: -1
        closePolicy: Popup.NoAutoClose
        background: Rectangle {
            color: "#9adbc8"
            radius: 4
        }
    }
}
