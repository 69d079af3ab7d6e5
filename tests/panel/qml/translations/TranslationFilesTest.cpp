// The panel's translations as they ship: the key table with the panel's
// messages and contexts, every language in step with it, the compiled files
// in the resource saying what their sources say, the English and Arabic
// wording, and no key in the code without a text.
#include "../../../operations/EnglishStatusTexts.h"
#include "../../../support/QtPrinting.h"

#include "MessageTable.h"
#include "TranslationCheck.h"
#include "TranslationKeyScanner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <QTranslator>

#include <map>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares a function and cannot be
// used inside one. Without the call the linker may drop the resource of a static library, and no
// ":/translations" path would exist.
static void registerTranslations()
{
    Q_INIT_RESOURCE(qnzeltranslations);
}

namespace {

// Read from the environment at run time, so the tests look at the source tree and not at copies
// beside the program. With the variable unset, every path below would begin at the root directory.
QString sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("QNZEL_SOURCE_DIR"));
}

// The sources of the translations: the key table, the list of untranslated keys and a "texts"
// directory with one file for each language but US English.
QString translationsDir()
{
    return sourceDir() + QStringLiteral("/panel/qml/translations");
}

// The list is fixed when the tests are compiled. Skipping empty parts keeps a doubled or trailing
// space from becoming a language without a name.
QStringList languages()
{
    return QString::fromLatin1(QNZEL_LANGUAGES).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Uses EXPECT because a function that returns a value cannot use ASSERT. After a failure the
// caller still gets a table and goes on, so further failures may follow the one that names the
// cause.
MessageTable load(const QString &path)
{
    MessageTable table;
    QString error;
    EXPECT_TRUE(table.load(path, &error)) << error.toStdString();
    return table;
}

MessageTable keyTable()
{
    return load(translationsDir() + QStringLiteral("/messages.tsv"));
}

// The texts a language's file was compiled from: US English is the key
// table itself.
MessageTable textsOf(const QString &language)
{
    // There is no texts file for this language. For "ar", the path below ends in
    // "texts/vop.ar.tsv".
    if (language == QLatin1String("en_US"))
        return keyTable();
    return load(
        translationsDir() + QStringLiteral("/texts/vop.") + language + QStringLiteral(".tsv"));
}

// A message the translator does not have comes back as a null string and not as its key, so a
// missing entry cannot pass for a translation.
QString text(const QTranslator &translator, const char *context, const char *key)
{
    return translator.translate(context, key);
}

// Registers the resource before each test and keeps the translators the test has asked for. Each
// test has its own fixture object, so none sees a translator loaded by another.
class TranslationFiles : public ::testing::Test
{
protected:
    void SetUp() override { registerTranslations(); }

    QTranslator &compiled(const QString &language)
    {
        // The first request creates an empty translator in the map and the test below fills it;
        // later requests find it loaded. References stay valid while other languages are added,
        // since a std::map does not move its entries. After a failed load it stays empty, so the
        // next request tries again and reports again.
        QTranslator &translator = m_translators[language.toStdString()];
        if (translator.isEmpty()) {
            EXPECT_TRUE(translator.load(
                QStringLiteral(":/translations/vop.") + language + QStringLiteral(".qm")))
                << language.toStdString();
        }
        return translator;
    }

private:
    std::map<std::string, QTranslator> m_translators;
};

// How many messages each context of the panel has.
const std::map<QString, int> messagesPerContext = {
    { "KTTextField", 1 },
    { "AboutDialog", 1 },
    { "CheckIPWindow", 5 },
    { "CheckIPWindowWarning", 4 },
    { "ConfirmMessageBox", 3 },
    { "Copy", 6 },
    { "CopyForm.ui", 5 },
    { "CopySettings", 14 },
    { "CopySettingsForm.ui", 20 },
    { "Item_about", 2 },
    { "Item_aboutForm.ui", 4 },
    { "Item_advanced_settingsForm.ui", 15 },
    { "Item_common_setting", 1 },
    { "Item_common_settingForm.ui", 18 },
    { "Item_ipv4Form.ui", 15 },
    { "Item_netForm.ui", 22 },
    { "Item_passwordForm.ui", 1 },
    { "Item_safeForm.ui", 5 },
    { "Item_savetime", 1 },
    { "Item_savetimeForm.ui", 3 },
    { "Item_scanpathForm.ui", 4 },
    { "Item_softapForm.ui", 1 },
    { "Item_wifiForm.ui", 3 },
    { "VXQmlInterface", 2 },
    { "MainView", 17 },
    { "MainViewForm.ui", 17 },
    { "MessageBox", 4 },
    { "MessageBoxNoClose", 4 },
    { "QObject", 8 },
    { "Scan", 6 },
    { "ScanForm.ui", 12 },
    { "ScanProgressForm.ui", 1 },
    { "ScanSettings", 4 },
    { "ScanSettingsForm.ui", 12 },
    { "Settings", 22 },
    { "SettingsDialog", 2 },
    { "StatusPaser", 58 },
    { "TonerMessageBox", 2 },
    { "TonerMessageBoxAbroad", 2 },
    { "TonerResetBox", 8 },
    { "Uidata", 1 },
    { "Worker", 1 },
};

// Pins the size and shape of the table, so that a message lost, added or moved to another context
// shows up even when all languages agree with each other.
TEST_F(TranslationFiles, KeyTableHoldsThePanelsMessages)
{
    const MessageTable table = keyTable();
    std::map<QString, int> perContext;
    QSet<QString> keys;
    for (const Message &message : table.messages()) {
        // A context seen for the first time starts at 0, so the map ends up holding exactly the
        // contexts that occur.
        ++perContext[message.context];
        keys.insert(message.key);
    }
    // The counts in messagesPerContext add up to this number, so adding a message means changing
    // both. There are fewer keys than messages because the same key may stand in several contexts,
    // each with a text of its own.
    EXPECT_EQ(table.messages().size(), 337);
    EXPECT_EQ(keys.size(), 251);
    // Compares whole maps: a context missing on either side fails just as a wrong count does.
    EXPECT_EQ(perContext, messagesPerContext);

    int save = 0;
    // Each context that holds the key adds 1, so this counts in how many contexts one shared key
    // appears.
    for (const auto &context : perContext)
        save += table.contains(context.first, QStringLiteral("ResStr_save2"));
    EXPECT_EQ(save, 9);
}

TEST_F(TranslationFiles, EveryLanguageKeepsTheKeyTable)
{
    const MessageTable table = keyTable();
    // Stops the test if the list is cut short. With an empty list the loop would check nothing and
    // the test would pass.
    ASSERT_EQ(languages().size(), 18);
    for (const QString &language : languages()) {
        SCOPED_TRACE(language.toStdString());
        // The check returns its complaints as a list, so comparing it with an empty one prints
        // every complaint and not just the first. For US English the table is compared with
        // itself.
        EXPECT_EQ(checkTranslation(table, textsOf(language), language), QStringList());
    }
}

// Checks first that the right files are there, then how they are stored, then every text in them.
// A source edited without compiling it again fails at the last step.
TEST_F(TranslationFiles, ResourceHoldsTheCompiledFilesOfTheSources)
{
    QStringList expected;
    for (const QString &language : languages())
        expected.append(QStringLiteral("vop.") + language + QStringLiteral(".qm"));
    // The directory listing below is sorted by name, while the languages come in the order of the
    // build's list.
    expected.sort();
    EXPECT_EQ(QDir(QStringLiteral(":/translations")).entryList(QDir::Files, QDir::Name), expected);

    const MessageTable table = keyTable();
    for (const QString &language : languages()) {
        SCOPED_TRACE(language.toStdString());
        const QResource file(
            QStringLiteral(":/translations/vop.") + language + QStringLiteral(".qm"));
        // Fails for a file stored without compression or with Zstandard, which a Qt built without
        // support for it cannot read.
        EXPECT_EQ(file.compressionAlgorithm(), QResource::ZlibCompression);
        const QTranslator &translator = compiled(language);
        const MessageTable texts = textsOf(language);
        for (const Message &message : table.messages()) {
            const Message *source = texts.find(message.context, message.key);
            // Must end the test, as the next check reads through the pointer. A message absent
            // from the language's own file is thus reported here and not as a wrong text.
            ASSERT_NE(source, nullptr) << qPrintable(message.key);
            // Walks the key table and not the language's file, so each message the panel has is
            // asked for in each language.
            EXPECT_EQ(translator.translate(qPrintable(message.context), qPrintable(message.key)),
                source->text)
                << qPrintable(message.context) << "/" << qPrintable(message.key);
        }
    }
}

// Compares the keys found in the code with the two lists of known keys. Missing ones are gathered
// with file and line, so a single run names them all.
TEST_F(TranslationFiles, EveryKeyTheCodeUsesHasAText)
{
    const MessageTable table = keyTable();
    // Keys that are known to have no translation. They are accepted in the code, but must not
    // stand in the key table as well.
    const MessageTable untranslated = load(translationsDir() + QStringLiteral("/untranslated.tsv"));
    QVector<KeyUse> uses;
    for (const char *dir : { "/panel", "/operations" })
        uses += TranslationKeyScanner::scanDirectory(sourceDir() + QLatin1String(dir));

    QStringList withoutText;
    QSet<QString> seen;
    for (const KeyUse &use : uses) {
        // Context and key together identify a message: a key that has a text in one context may
        // still lack it in another.
        seen.insert(use.context + QLatin1Char('/') + use.key);
        if (!table.contains(use.context, use.key) && !untranslated.contains(use.context, use.key))
            withoutText.append(QStringLiteral("%1:%2: %3/%4")
                                   .arg(use.file)
                                   .arg(use.line)
                                   .arg(use.context, use.key));
    }
    EXPECT_EQ(withoutText, QStringList());
    // The scan reads the command layer and the status texts, so the QML
    // screens are read the same way as they land.
    EXPECT_TRUE(seen.contains(QStringLiteral("QObject/aaaa_01")));
    // With the check before it, this guards against a scan that finds nothing, for instance after
    // a directory was moved. Then no key would be without a text and the test would pass for
    // nothing.
    EXPECT_TRUE(seen.contains(QStringLiteral("StatusPaser/ResStr_Turn_off_the_printer_and_turn_it_"
                                             "on_again_Contact_customer_support_if_this_failure_"
                                             "is_repeated_SCxxx")));

    // A key that has since been given a translation must leave the untranslated list, or that list
    // would go on excusing it if the translation were lost again.
    for (const Message &message : untranslated.messages()) {
        EXPECT_FALSE(table.contains(message.context, message.key))
            << qPrintable(message.key) << " is both untranslated and in the key table";
    }
}

// qsTr takes its context from the file only where it is a property's whole
// value (also of a property the file declares); made at run time (an entry
// of a list, a text upper-cased) it takes the context of the screen that
// derives from the layout. So a layout file uses qsTr only as a whole value
// and names its context with qsTranslate everywhere else.
TEST_F(TranslationFiles, LayoutFilesUseQsTrOnlyAsAWholeValue)
{
    // Accepts a line such as text: qsTr("ResStr_DPI"), also with a dotted name or a property
    // declaration in front. It turns down model: [qsTr("a")] and qsTr("a").toUpperCase(), and
    // likewise a trailing semicolon or an object written on one line, since nothing but spaces may
    // follow the call.
    const QRegularExpression wholeValue(QStringLiteral(
        R"(^\s*(?:(?:readonly\s+)?property\s+\w+\s+)?[A-Za-z_][\w.]*\s*:\s*qsTr\("[^"]*"\)\s*$)"));
    // Layout files are recognised by their ending alone and looked for in all directories below.
    QDirIterator files(sourceDir() + QStringLiteral("/panel/qml"),
        { QStringLiteral("*Form.ui.qml") }, QDir::Files, QDirIterator::Subdirectories);
    int layouts = 0;
    QStringList elsewhere;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text))
            << qPrintable(file.fileName());
        ++layouts;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // Judged line by line: a value that starts on the line after its property name counts
            // as used elsewhere. The number reported starts from 1, as editors count.
            if (lines[i].contains(QLatin1String("qsTr(")) && !wholeValue.match(lines[i]).hasMatch())
                elsewhere.append(QStringLiteral("%1:%2").arg(file.fileName()).arg(i + 1));
        }
    }
    // Guards against a wrong path or a renamed ending, with which the loop would find no files and
    // report no faults.
    EXPECT_GT(layouts, 10);
    EXPECT_EQ(elsewhere, QStringList());
}

// Both members are message keys and not wording, so the same pair can be checked in each language.
struct Mention
{
    const char *text;
    const char *names; // the button or page the text tells the user to use
};

// A text that names two places appears twice, once for each name, as ResStr_OPC_End_ABC_Plus does.
const Mention mentions[] = {
    { "ResStr_print_test_page_info", "ResStr_print_test_page_button" },
    { "ResStr_click_reset_printer", "ResStr_reset_printer" },
    { "ResStr_click_yes_reset_printer", "ResStr_OK" },
    { "ResStr_IP_Address_Repair_Fail_Description", "ResStr_IP_Address_Repair_Fail_More" },
    { "ResStr_put_file_onto_scan_area", "ResStr_Start_Copy" },
    { "name_a186", "ResStr_Start_Scan" },
    { "ResStr_OPC_End_ABC_Plus", "ResStr_device_settings" },
    { "ResStr_OPC_End_ABC_Plus", "ResStr_User_Config" },
};

// A text that tells the user which button to press names it as the button
// reads, written as it stands or in capitals (the screens show buttons in
// capitals), so renaming a button in one place shows up here.
TEST_F(TranslationFiles, TextsNameButtonsAsTheButtonsRead)
{
    for (const QString &language : languages()) {
        const MessageTable texts = textsOf(language);
        // The context is dropped here. For a key that stands in several contexts, the text that
        // comes last in the table is the one compared.
        std::map<QString, QString> byKey;
        for (const Message &message : texts.messages())
            byKey[message.key] = message.text;
        // Capitals depend on the language, as with the dotted Turkish i, so the language's own
        // locale makes them.
        const QLocale locale(language);
        for (const Mention &mention : mentions) {
            // The subscript adds an empty entry for an unknown key instead of failing. An unknown
            // text then fails because it contains no name.
            const QString &text = byKey[QString::fromLatin1(mention.text)];
            const QString &name = byKey[QString::fromLatin1(mention.names)];
            // Every text contains the empty string, so a button without a text would let the check
            // below pass.
            ASSERT_FALSE(name.isEmpty()) << mention.names;
            EXPECT_TRUE(text.contains(name) || text.contains(locale.toUpper(name)))
                << language.toStdString() << ": " << mention.text << " does not name \""
                << name.toStdString() << "\"";
        }
    }
}

// Context and key are plain ASCII as in the code. The text is UTF-8, with ellipses, dashes and
// no-break spaces, and must be read as such. The Arabic test uses the same cases but only their
// context and key.
struct EnglishCase
{
    const char *context;
    const char *key;
    const char *text;
};

// Samples whose wording cannot be told from the key: "ResStr_Scan_Quality_Draft" reads "Low", for
// example. The entries with %1 also fix where the placeholder stands and the no-break space behind
// it.
const EnglishCase englishCases[] = {
    { "QObject", "aaaa_01", "Printer connection error. Try again later." },
    { "QObject",
        "ResStr_Operation_cannot_be_carried_out_due_to_insufficient_memory_or_hard_disk_space_"
        "Please_try_again_after_freeing_memory_or_hard_disk_space",
        "Insufficient RAM or disk space. Try with another file or free up some space first." },
    { "QObject", "ResStr_Norvel_Printer", "Norvel Print" },
    { "Worker", "ResStr_Norvel_scan", "Norvel Scan" },
    { "Uidata", "ResStr_getting_info", "Checking printer status…" },
    { "MainViewForm.ui", "Print_Density_Extra_Think", "Very dense" },
    { "MainView", "ResStr_Ready", "Standby" },
    { "CopySettingsForm.ui", "ResStr_N_in_1_Copy", "Copies" },
    { "CopySettingsForm.ui", "ResStr_DPI", "Copy quality" },
    { "ScanSettingsForm.ui", "ResStr_Grayscale2", "Greyscale" },
    { "ScanSettings", "ResStr_Scan_Quality_Draft", "Low" },
    { "Item_common_setting", "ResStr_min", "%1\u00a0min" },
    { "Item_common_settingForm.ui", "ResStr_power_save_time_1_30", "Sleep timer (1–30\u00a0min)" },
    { "Settings", "ResStr_Fuser_error_resolved",
        "Fuser error resolved successfully. Power off the printer for %1\u00a0minutes, then wait "
        "for "
        "it to cool down before you use it again." },
    { "TonerResetBox", "ResStr_Cartridge_Reset_Detection",
        "Press and hold ⊕ and ⊝ for %1\u00a0seconds until \"66\" is displayed to finish "
        "resetting the cartridge. This should take about %2\u00a0minutes." },
    { "CheckIPWindowWarning", "ResStr_IP_Address_Repair_Fail_Retry", "Check again" },
    { "Item_scanpathForm.ui", "ResStr_scan_file_will_save_to_path",
        "Documents scanned will be saved to: " },
    { "StatusPaser",
        "ResStr_Turn_off_the_printer_and_turn_it_on_again_Contact_customer_support_if_this_"
        "failure_is_repeated_SCxxx",
        "Error: %1. Restart the printer and try again." },
};

// Checks the compiled file three ways: against the samples, against the texts the status tests
// use, and against itself where two contexts show the same word.
TEST_F(TranslationFiles, UsEnglishGivesThePanelsWording)
{
    const QTranslator &english = compiled(QStringLiteral("en_US"));
    for (const EnglishCase &c : englishCases)
        EXPECT_EQ(text(english, c.context, c.key), QString::fromUtf8(c.text)) << c.key;

    // Only the placeholder is checked and not the wording around it. Without it, the value the
    // program fills in would have no place to go.
    EXPECT_TRUE(text(english, "Item_about", "ResStr_copyright").contains(QLatin1String("%1")));

    // The status texts, as the status tests know them.
    const EnglishStatusTexts statusTexts;
    const MessageTable table = keyTable();
    for (const Message &message : table.messages()) {
        if (message.context != QLatin1String("StatusPaser"))
            continue;
        // Named so that the bytes stay alive for both lookups and for the failure message, which
        // take a pointer into them.
        const QByteArray key = message.key.toUtf8();
        EXPECT_EQ(text(english, "StatusPaser", key), statusTexts.translate("StatusPaser", key))
            << key.constData();
    }

    // Shown by the screens and by the status texts alike.
    for (const auto &shared :
        { std::make_pair("MainView", "ResStr_Offline"), std::make_pair("MainView", "ResStr_Ready"),
            std::make_pair("ScanProgressForm.ui", "ResStr_Scanning") }) {
        // Each context has its own entry for the key, so a change to one of them alone would show
        // the user two words for the same state.
        EXPECT_EQ(text(english, shared.first, shared.second),
            text(english, "StatusPaser", shared.second));
    }
}

// The units the texts write after a number, in each language's words: the
// percent sign, lengths and times.
const char *const units[] = { "%", "mm", "мм", "مم", "毫米", "in", "Zoll", "pulg", "pulgada",
    "pollici", "po", "inç", "inci", "cala", "tuumaa", "tum", "tommer", "дюйма", "بوصة", "英寸",
    "prosenttiin", "min", "Min", "мин", "dk", "分钟", "秒", "minutes", "seconds", "Minuten",
    "Sekunden", "minutter", "minuter", "sekunder", "minutos", "minuto", "segundos", "segundo",
    "minuti", "secondi", "secondes", "minuuttia", "minuutiksi", "sekuntia", "minut", "minit",
    "saat", "sekund", "sekundy", "dakika", "saniye", "минут", "секунд", "دقيقة", "ثوانٍ" };

// A number and its unit stay on one line ("auf 100 % zurückgesetzt" broke
// as "…auf 100" and "% zurückgesetzt"): a no-break space stands between
// them, never a plain one.
TEST_F(TranslationFiles, NumbersKeepTheirUnitsOnTheirLine)
{
    // Each unit is escaped so that it is matched literally, whatever characters a later addition
    // brings. The order of the list does not matter: if a shorter unit is followed by a letter,
    // the longer ones are still tried.
    QStringList words;
    for (const char *unit : units)
        words.append(QRegularExpression::escape(QString::fromUtf8(unit)));
    // A digit or a placeholder, a plain space, a unit that no letter follows.
    const QRegularExpression parted(QStringLiteral("(\\d|%L?\\d) (") + words.join(QLatin1Char('|'))
            + QStringLiteral(")(?![^\\W\\d_])"),
        QRegularExpression::UseUnicodePropertiesOption);
    // Tries the pattern on known samples first, because one that never matches would let every
    // language pass. A plain space is found and a no-break space is not. In "64 minimal" the unit
    // "min" is followed by a letter and so does not count. The Unicode option extends this letter
    // test to Cyrillic and Arabic.
    ASSERT_TRUE(parted.match(QStringLiteral("auf 100 % zurückgesetzt")).hasMatch());
    ASSERT_FALSE(parted.match(QStringLiteral("auf 100\u00a0% zurückgesetzt")).hasMatch());
    ASSERT_FALSE(parted.match(QStringLiteral("3 mal, 64 minimal")).hasMatch());

    QStringList found;
    for (const QString &language : languages()) {
        const MessageTable texts = textsOf(language);
        for (const Message &message : texts.messages()) {
            // Finds "%1 min" too, as the digit of the placeholder stands right before the space. A
            // unit missing from the list goes unnoticed, so a new language needs its words added
            // there.
            if (parted.match(message.text).hasMatch())
                found.append(QStringLiteral("%1 %2/%3: %4")
                                 .arg(language, message.context, message.key, message.text));
        }
    }
    EXPECT_EQ(found, QStringList());
}

// Names that stay in Latin letters in Arabic.
const char *const latinInArabic[]
    = { "ResStr_Norvel_Printer", "ResStr_Norvel_scan", "ResStr_DHCP" };

// Goes by the key alone, so an exception holds in every context the key appears in.
bool staysLatin(const QString &key)
{
    for (const char *latin : latinInArabic) {
        if (key == QLatin1String(latin))
            return true;
    }
    return false;
}

// One letter is enough, so a text may hold Latin names or placeholders beside the Arabic. Digits
// and punctuation do not count, which is why the script alone is not asked.
bool hasArabicLetter(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetter() && c.script() == QChar::Script_Arabic)
            return true;
    }
    return false;
}

// Goes from the language recorded in the compiled file to its texts: all of them for Arabic
// letters, and the samples for their reading direction as well.
TEST_F(TranslationFiles, ArabicReadsRightToLeft)
{
    const QTranslator &arabic = compiled(QStringLiteral("ar"));
    // The screens mirror themselves for the Arabic language.
    EXPECT_EQ(QLocale(arabic.language()).language(), QLocale::Arabic);
    // The locale is made from the language stored in the file itself and not from the file's name,
    // so a file compiled with the wrong language fails although its texts are right.
    EXPECT_EQ(QLocale(arabic.language()).textDirection(), Qt::RightToLeft);

    const MessageTable table = keyTable();
    for (const Message &message : table.messages()) {
        const QString translated
            = arabic.translate(qPrintable(message.context), qPrintable(message.key));
        // The names kept in Latin letters must equal the key table's text exactly. The others need
        // an Arabic letter, which an entry missing from the file, returned as a null string, does
        // not have.
        if (staysLatin(message.key))
            EXPECT_EQ(translated, message.text) << qPrintable(message.key);
        else
            EXPECT_TRUE(hasArabicLetter(translated)) << qPrintable(message.key);
    }
    for (const EnglishCase &c : englishCases) {
        if (staysLatin(QString::fromLatin1(c.key)))
            continue;
        // Qt decides the direction by the first character that has a strong one. A text may open
        // with a digit or a placeholder, but one that opens with a Latin word would be laid out
        // from left to right and fails.
        EXPECT_TRUE(text(arabic, c.context, c.key).isRightToLeft()) << c.key;
    }
}

} // namespace
