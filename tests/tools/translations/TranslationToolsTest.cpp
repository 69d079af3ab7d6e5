// The translation tables' tools: finding the keys code hands to the
// translator (with the context the translator will be asked for), reading
// the tables, and the rules that keep a language in step with the key table.
#include "../../support/QtPrinting.h"

#include "MessageTable.h"
#include "TranslationCheck.h"
#include "TranslationKeyScanner.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Each test hands a tool string literals, never files on disk, and compares what comes back, for
// the most part whole and in order. The scanner tests go through usesOf, which flattens the uses
// found in one source to "context/key" strings that a case can list. The table and check tests go
// through tableOf, which parses tab-separated text and records a test failure if the parse is
// refused. The checks then compare a language table with an English one and expect exact report
// lines.
QStringList usesOf(const char *fileName, const char *source)
{
    QStringList found;
    const TranslationKeyScanner scanner(QString::fromUtf8(fileName), QString::fromUtf8(source));
    // The scanner's order is kept and nothing is merged, so a case fails on a reordered, repeated
    // or extra use as well as on a missing one.
    for (const KeyUse &use : scanner.uses())
        found.append(use.context + QLatin1Char('/') + use.key);
    return found;
}

struct ScanCase
{
    const char *name;
    // For QML and script sources the context comes from this name: the directory and the last
    // suffix go, so "panel/qml/CopyForm.ui.qml" gives "CopyForm.ui". In the C++ cases the context
    // comes from the call or the enclosing class.
    const char *fileName;
    const char *source;
    // In source order. A call that must not count is simply left out, as qsTr(name) is.
    QStringList expected;
};

// A key must be readable from literals. Adjacent C++ literals and QML literals joined with + make
// one key, so "ResStr_" + "joined" gives ResStr_joined, while a variable or a backquoted template
// gives no use. A key passed on through a variable is therefore found at its QT_TRANSLATE_NOOP
// mark.
const ScanCase scanCases[] = {
    { "command layer result text", "operations/UIDeviceManager.cpp",
        "QString UIDeviceManager::getResultString(int code)\n"
        "{\n"
        "    if (code == 3)\n"
        "        return QCoreApplication::translate(\"QObject\", \"ResStr_Unsupported\");\n"
        "    return QCoreApplication::translate(\n"
        "        \"QObject\", \"ResStr_Operation_can_not_be_carried_out_due_to_\"\n"
        "                   \"machine_malfunction\");\n"
        "}\n",
        { "QObject/ResStr_Unsupported",
            "QObject/ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction" } },
    { "key marked in a table, translated through a variable", "operations/StatusPaser.cpp",
        "namespace {\n"
        "const CodeText codeTexts[] = {\n"
        "    { 1, QT_TRANSLATE_NOOP(\"StatusPaser\", \"ResStr_Printing\"), false },\n"
        "};\n"
        "QString translated(const char *key) { return QCoreApplication::translate(\"StatusPaser\", "
        "key); }\n"
        "}\n",
        { "StatusPaser/ResStr_Printing" } },
    { "tr in a member function takes its class", "panel/VXQmlInterface.cpp",
        "namespace {\nint helper() { return 0; }\n}\n"
        "QString VXQmlInterface::get_scanfilename()\n"
        "{\n"
        "    if (true) {\n"
        "        return tr(\"ResStr_Norvel_scan\") + QLatin1Char('_');\n"
        "    }\n"
        "}\n"
        "Worker::~Worker() { tr(\"ResStr_in_destructor\"); }\n",
        { "VXQmlInterface/ResStr_Norvel_scan", "Worker/ResStr_in_destructor" } },
    { "tr in a class body, QObject::tr and QT_TR_NOOP", "panel/Panel.h",
        "class Panel : public QObject\n"
        "{\n"
        "    Q_OBJECT\n"
        "public:\n"
        "    QString title() const { return tr(\"ResStr_title\"); }\n"
        "    QString name() const { return QObject::tr(\"ResStr_Norvel_Printer\"); }\n"
        "    const char *mark = QT_TR_NOOP(\"ResStr_marked\");\n"
        "};\n",
        { "Panel/ResStr_title", "QObject/ResStr_Norvel_Printer", "Panel/ResStr_marked" } },
    { "comments, other strings and look-alike calls are not uses", "operations/Worker.cpp",
        "// tr(\"ResStr_commented\")\n"
        "/* QCoreApplication::translate(\"QObject\", \"ResStr_block\") */\n"
        "const char *text = \"tr(\\\"ResStr_in_string\\\")\";\n"
        "std::string s = name.substr(1); attr(\"ResStr_attr\"); other->tr(\"ResStr_other\");\n"
        "char quote = '\"'; QString real = QObject::tr(\"ResStr_real\");\n",
        { "QObject/ResStr_real" } },
    { "QML layout file: the context keeps Form.ui", "panel/qml/CopyForm.ui.qml",
        "Item {\n"
        "    VXButton { text: qsTr(\"ResStr_Cancel\").toUpperCase() }\n"
        "    VXText { text: qsTr('ResStr_put_file_onto_scan_area') }\n"
        "    property string a: qsTr(\"ResStr_min\").arg(5) // qsTr(\"ResStr_comment\")\n"
        "    property string b: qsTranslate(\"MainView\", \"ResStr_Ready\")\n"
        "    property string c: qsTr(\"ResStr_\" + \"joined\")\n"
        "    property string d: qsTr(name)\n"
        "    property string e: qsTr(`ResStr_template`)\n"
        "}\n",
        { "CopyForm.ui/ResStr_Cancel", "CopyForm.ui/ResStr_put_file_onto_scan_area",
            "CopyForm.ui/ResStr_min", "MainView/ResStr_Ready", "CopyForm.ui/ResStr_joined" } },
    { "script library", "panel/qml/JSapi.js",
        "function f() { return qsTr(\"ResStr_OK\"); }\n"
        "var marks = [QT_TR_NOOP(\"ResStr_Yes\"), QT_TRANSLATE_NOOP(\"Scan\", \"ResStr_No\")];\n",
        { "JSapi/ResStr_OK", "JSapi/ResStr_Yes", "Scan/ResStr_No" } },
};

TEST(TranslationKeyScanner, FindsKeysWithTheirContexts)
{
    for (const ScanCase &c : scanCases) {
        // All cases share one expectation, so without the trace a failure would not say which case
        // broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(usesOf(c.fileName, c.source), c.expected);
    }
}

TEST(TranslationKeyScanner, GivesTheLineOfEachUse)
{
    const TranslationKeyScanner scanner(QStringLiteral("a/Copy.qml"),
        QStringLiteral("Item {\n\n  text: qsTr(\n    \"ResStr_Copies\")\n}\n"));
    // Asserted, not expected, because at(0) below needs an element.
    ASSERT_EQ(scanner.uses().size(), 1);
    EXPECT_EQ(scanner.uses().at(0).line, 3);
    EXPECT_EQ(scanner.uses().at(0).file, QStringLiteral("a/Copy.qml"));
}

MessageTable tableOf(const char *content)
{
    MessageTable table;
    QString error;
    // An ASSERT macro needs a function returning void, so a refused parse is recorded here and the
    // caller still gets the table and runs on.
    EXPECT_TRUE(table.parse(QByteArray(content), QStringLiteral("t.tsv"), &error))
        << error.toStdString();
    return table;
}

TEST(MessageTable, ReadsMessagesAndRefusesMalformedLines)
{
    // The comment and the blank line give no message, and a CRLF ending is accepted. The same key
    // under two contexts makes two messages.
    const MessageTable table
        = tableOf("# comment\n\nCopy\tResStr_OK\tOK\r\nScan\tResStr_OK\tOK \n");
    ASSERT_EQ(table.messages().size(), 2);
    // The space before the line end belongs to the text and must survive parsing, since the
    // translation check compares trailing spaces.
    EXPECT_EQ(table.find(QStringLiteral("Scan"), QStringLiteral("ResStr_OK"))->text,
        QStringLiteral("OK "));
    // The key exists under Copy and Scan, but a lookup must match the context too.
    EXPECT_FALSE(table.contains(QStringLiteral("Main"), QStringLiteral("ResStr_OK")));

    const struct
    {
        const char *name;
        const char *content;
        // Only the start of the message, so a case may stop early. The line number counts blank
        // lines, and a duplicate is reported at its second entry.
        const char *error;
    } bad[] = {
        { "two fields", "Copy\tResStr_OK\n", "t.tsv:1: expected context, key and text" },
        { "four fields", "\nCopy\tResStr_OK\tOK\textra\n", "t.tsv:2: expected context" },
        { "no context", "\tResStr_OK\tOK\n", "t.tsv:1: empty context or key" },
        { "twice", "Copy\tResStr_OK\tOK\nCopy\tResStr_OK\tFine\n",
            "t.tsv:2: Copy/ResStr_OK is already listed" },
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.name);
        // A new table for each case, so entries from an earlier one cannot turn up as duplicates.
        MessageTable refused;
        QString error;
        EXPECT_FALSE(refused.parse(QByteArray(c.content), QStringLiteral("t.tsv"), &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
    }
}

TEST(TranslationCheck, ReportsEveryWayALanguageLeavesTheTable)
{
    const MessageTable english = tableOf("Copy\tResStr_Copies\tCopies\n"
                                         "Copy\tResStr_min\t%1 min\n"
                                         "Scan\tResStr_Notice_Three\tShake for %1–%2 seconds.\n"
                                         "Scan\tResStr_path\tSaved to: \n"
                                         "Scan\tResStr_Cancel\tCancel\n"
                                         "Copy\tResStr_Cancel\tCancel\n");
    // Each line but two departs from the English in one way. Notice_Three swaps %1 and %2, which
    // is allowed because word order differs between languages, and Scan/ResStr_Cancel is correct.
    const MessageTable german = tableOf("Copy\tResStr_Copies\t\n"
                                        "Copy\tResStr_min\t1 Min.\n"
                                        "Scan\tResStr_Notice_Three\t%2–%1 Sekunden schütteln.\n"
                                        "Scan\tResStr_path\tGespeichert in:\n"
                                        "Scan\tResStr_Cancel\tAbbrechen\n"
                                        "Copy\tResStr_Stop\tStopp\n");
    // Reports follow the key table's order, with keys unknown to it last. An empty text gives just
    // one report.
    EXPECT_EQ(checkTranslation(english, german, QStringLiteral("vop.de.tsv")),
        QStringList({
            "vop.de.tsv: Copy/ResStr_Copies: empty text",
            "vop.de.tsv: Copy/ResStr_min: placeholders {} where the English text has {%1}",
            "vop.de.tsv: Scan/ResStr_path: trailing space differs from the English text",
            "vop.de.tsv: Copy/ResStr_Cancel: missing",
            "vop.de.tsv: Copy/ResStr_Stop: not in the key table",
        }));

    // Every line is valid by itself here. Only the two Cancel entries disagree, though their
    // English texts are the same.
    const MessageTable split = tableOf("Copy\tResStr_Copies\tKopien\n"
                                       "Copy\tResStr_min\t%1 Min.\n"
                                       "Scan\tResStr_Notice_Three\t%1–%2 Sekunden schütteln.\n"
                                       "Scan\tResStr_path\tGespeichert in: \n"
                                       "Scan\tResStr_Cancel\tAbbrechen\n"
                                       "Copy\tResStr_Cancel\tAbbruch\n");
    // The later entry, Copy, is reported once and the earlier one is quoted as the reading it
    // departs from.
    EXPECT_EQ(checkTranslation(english, split, QStringLiteral("vop.de.tsv")),
        QStringList({ "vop.de.tsv: Copy/ResStr_Cancel: reads \"Abbruch\" but \"Abbrechen\" in "
                      "Scan" }));
}

TEST(TranslationCheck, PlaceholdersAreWhatArgFills)
{
    // The result is sorted and free of repeats, so two texts can be compared whatever order they
    // use.
    EXPECT_EQ(placeholdersOf(QStringLiteral("%2 of %1, %1 again")), QStringList({ "%1", "%2" }));
    EXPECT_EQ(placeholdersOf(QStringLiteral("100% done, %0 and % 1")), QStringList());
    // At most two digits count, so %100 is %10 followed by a plain 0.
    EXPECT_EQ(placeholdersOf(QStringLiteral("%12 and %100")), QStringList({ "%10", "%12" }));
}

} // namespace
