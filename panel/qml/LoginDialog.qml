import QtQuick 2.9
import com.pelvane.VXInterface 1.0
import "component"

// Asks for the device password and has the printer check it.
VXDialog {
    id: root
    signal accepted()
    signal rejected()

    title: qsTr("ResStr_Identity_Authentication")
    width: 400
    height: 200

    // The printer's answer to the password check; one answer ends the dialog.
    function checked(cmd, result, data) {
        if (cmd !== VXInterface.CMD_checkPassword)
            return;
        vxInterface.cmdResult.disconnect(root.checked);
        if (result === 0)
            root.accepted();
        else if (typeof openMessageBox === "function")
            openMessageBox(root.parent, qsTr("ResStr_Authentication_error_please_enter_the_password_again"), null);
        root.destroy();
    }

    LoginForm {
        id: form
        anchors.fill: parent
        is_ar: vxInterface.getCntr()
        button_login.onClicked: {
            root.hide();
            vxInterface.cmdResult.connect(root.checked);
            vxInterface.setCmd(VXInterface.CMD_checkPassword, JSON.stringify({ "password": form.password.text }));
        }
    }
}
