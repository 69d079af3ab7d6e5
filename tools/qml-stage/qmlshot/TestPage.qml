import QtQuick 2.9

// Three of the test pages, scaled down side by side.
Rectangle {
    color: "#888888"

    Row {
        anchors.centerIn: parent
        spacing: 12

        Repeater {
            model: ["test-page.jpg", "test-page-m3-rtw.jpg", "test-page-GVT.jpg"]
            Image {
                height: 360
                width: 360 * 0.707
                sourceSize.height: 720
                source: "qrc:/images/" + modelData
                fillMode: Image.PreserveAspectFit
            }
        }
    }
}
