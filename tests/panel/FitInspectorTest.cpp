// The inspector itself, on small windows that each show one fault or one
// layout that must pass: what it reports is what a person would see.
#include "FitInspector.h"
#include "SettledWindows.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace {

// One row is one test: its QML is put into a window of 300 by 200, shown and inspected.
struct Case
{
    // Also the test's name once its spaces and punctuation have become underscores. Two rows must
    // still differ after that, as googletest refuses duplicate names.
    const char *name;
    const char *qml; // the window's content
    const char *fault; // a part of every fault expected, or "" for none
};

// Two dialog rows mark a limit: the text whose container starts at y 4 must be reported, the same
// text at y 24 must not. The button at y 180 has only 20 units left above the window's bottom
// edge. Rows with an empty fault guard against false alarms, such as hidden or fully transparent
// labels, an open menu over a text, or rows scrolled out of a list's view.
const Case kCases[] = {
    { "a label that fits", R"(Text { text: "Save"; font.pixelSize: 15 })", "" },
    { "an elided label",
        R"(Text { width: 40; elide: Text.ElideRight; text: "Open storage folder"; font.pixelSize: 15 })",
        "is cut off" },
    { "dropped lines",
        R"(Text { width: 60; wrapMode: Text.WordWrap; maximumLineCount: 1; text: "one two three four" })",
        "is cut off" },
    { "a label wider than its box",
        R"(Text { width: 40; text: "Scanauflösung"; font.pixelSize: 15 })", "runs past its box" },
    { "a label taller than its box",
        R"(Text { width: 200; height: 8; text: "Toner level"; font.pixelSize: 15 })",
        "runs past its box" },
    { "a label clipped by its card",
        R"(Item { width: 50; height: 30; clip: true; Text { text: "Reset toner cartridge" } })",
        "clipped by its container" },
    { "a label over a button",
        R"(Item { Text { text: "Scan resolution"; font.pixelSize: 15 }
                  VXButton { x: 60; width: 80; text: "A4" } })",
        "overlaps" },
    { "a label beside a button",
        R"(Row { spacing: 8; Text { text: "Size" } VXButton { width: 80; text: "A4" } })", "" },
    { "a button's own label", R"(VXButton { width: 120; text: "Copy" })", "" },
    { "two labels over each other",
        R"(Item { Text { text: "Toner level" } Text { y: 4; text: "High" } })", "overlaps Text" },
    { "a hidden label under a shown one",
        R"(Item { Text { text: "Toner level" } Text { visible: false; text: "High" }
                  Text { opacity: 0; text: "Low" } })",
        "" },
    { "a button below the window", R"(VXButton { y: 180; width: 100; text: "OK" })",
        "outside its window" },
    { "a menu over the labels",
        R"(Item { Text { text: "Standby" } Menu { Component.onCompleted: open()
                  MenuItem { text: "Settings" } } })",
        "" },
    { "a pinned tip over the row above",
        R"(Column { y: 60; Text { text: "Subnet mask" } VXTextInput { width: 120
                  tooltip.text: "Incorrect subnet mask"; tooltip.visible: true } })",
        "overlaps" },
    { "a scrolled list's rows outside its view",
        R"(Flickable { width: 100; height: 40; clip: true; contentHeight: 200; contentY: 30
                  Column { Text { text: "Row one" } Text { text: "Row two" } } })",
        "" },
    { "a dialog's text in its title bar",
        R"(VXToolbar { width: 300; text_title: "" }
           Item { objectName: "container"; y: 4; width: 300; height: 196
                  Text { x: 20; text: "Mb"; font.pixelSize: 15 } })",
        "runs into the title bar" },
    { "a dialog's text touching its title bar's icon",
        R"(VXToolbar { width: 300; text_title: "" }
           Item { objectName: "container"; y: 24; width: 300; height: 176
                  Text { x: 20; text: "Mb"; font.pixelSize: 15 } })",
        "" },
    { "a key in place of a text", R"(Text { text: "ResStr_Password" })", "shows its key" },
    { "two ellipses", R"(Text { text: "Scanning……40%" })", "two ellipses" },
};

// Only carries the row as its parameter. Engine, window and inspector are built in the test body,
// so rows share no state.
class FitInspectorCase : public testing::TestWithParam<Case>
{
};

TEST_P(FitInspectorCase, ReportsWhatAPersonSees)
{
    const Case &c = GetParam();
    // Declared before the window so that it is destroyed after it: QML objects must not outlive
    // their engine.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Wraps the row's content in the imports and a visible window. The text has no base URL, so
    // the component folder is imported by its absolute qrc path.
    component.setData(QByteArray("import QtQuick 2.9\nimport QtQuick.Controls 2.2\n"
                                 "import QtQuick.Window 2.2\nimport \"qrc:/component\"\n"
                                 "Window { width: 300; height: 200; visible: true\n")
            + c.qml + "\n}",
        QUrl());
    // The caller owns what create() returns. On a QML error that is null, the cast then gives null
    // too, and the assertion below prints the component's errors.
    std::unique_ptr<QObject> object(component.create());
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    ASSERT_NE(window, nullptr) << qPrintable(component.errorString());
    // Past a popup's entry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitUntilSettled());

    const QStringList faults = FitInspector(*window).faults();
    // An empty fault needs its own branch: every string contains the empty string, so the loop
    // below would accept any fault.
    if (!*c.fault) {
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join('\n'));
        return;
    }
    // A fault may show in more than one item (a button and its label).
    ASSERT_FALSE(faults.isEmpty());
    // Each fault must match, not just one, so a row expecting a clipped label also fails on an
    // overlap reported beside it. The loop alone would pass on an empty list, hence the assertion
    // before it.
    for (const QString &fault : faults)
        EXPECT_TRUE(fault.contains(QLatin1String(c.fault))) << qPrintable(fault);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FitInspectorCase, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<Case> &layout) {
        // Test names may hold only letters, digits and underscores: "a button's own label" becomes
        // a_button_s_own_label.
        std::string name;
        // Without the cast a negative char, possible for bytes beyond ASCII, would be undefined
        // behaviour in isalnum.
        for (const char *p = layout.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
