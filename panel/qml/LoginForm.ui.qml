import QtQuick 2.9
import "component"

Item {
    id: root
    property alias password: passwordInput
    property alias button_login: loginButton
    property bool is_ar: false

    width: 400
    height: 158
    LayoutMirroring.enabled: is_ar
    LayoutMirroring.childrenInherit: true

    // VXText sets its own mirroring from is_ar; without it the label keeps
    // the left edge while the field mirrors onto it.
    VXText {
        id: passwordLabel
        objectName: "passwordLabel"
        is_ar: root.is_ar
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: passwordInput.verticalCenter
        width: 120
        text: qsTr("ResStr_Password")
        elide: Text.ElideRight
    }

    VXTextInput {
        id: passwordInput
        objectName: "passwordInput"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.top: parent.top
        anchors.topMargin: 16
        password: true
        echo_password: true
    }

    VXText {
        id: tip
        is_ar: root.is_ar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.top: passwordInput.bottom
        anchors.topMargin: 10
        text: qsTr("ResStr_Password_Tip")
        font.pixelSize: 12
        opacity: 0.6
    }

    VXButton {
        id: loginButton
        objectName: "loginButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: 144
        special_mode: true
        text: qsTr("ResStr_Login")
    }
}
