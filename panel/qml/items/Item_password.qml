import QtQuick 2.9

// The device password page: Save once the password is typed twice alike.
Item_passwordForm {
    id: root
    signal save(int action)

    function getPasswordSettings() {
        return { "password": passwordField.text };
    }

    saveButton.enabled: passwordField.text !== "" && passwordField.text === confirmField.text
    saveButton.onClicked: root.save(0)
}
