import QtQuick 2.9

// The About page: each link asks for its text window (actions 0 to 2).
Item_aboutForm {
    id: root
    signal save(int action)

    versionText.text: qsTr("ResStr_vop_about_version").arg(vxInterface.version())
    copyrightText.text: qsTr("ResStr_copyright").arg("2020-2022")
    sourceLink.onClicked: root.save(0)
    firmwareSourceLink.onClicked: root.save(1)
    agreementLink.onClicked: root.save(2)
}
