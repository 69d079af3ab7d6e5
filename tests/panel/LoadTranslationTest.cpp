// Which translation file the panel loads for a system locale, against the
// compiled files in the program's resources.
#include "../support/QtPrinting.h"

#include "LoadTranslation.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerTranslations()
{
    Q_INIT_RESOURCE(qnzeltranslations);
}

// Takes the translation files away from the whole process, not just from one test.
static void unregisterTranslations()
{
    Q_CLEANUP_RESOURCE(qnzeltranslations);
}

namespace {

// One system locale and the bare name of the file it must load.
struct LocaleCase
{
    const char *name;
    const char *locale;
    const char *file;
};

// A country's own file wins over the language's: es_US has one, es_MX falls back to vop.es.qm.
// Another country's file is no fallback: fr_CA gets US English, not vop.fr_FR.qm.
const LocaleCase localeCases[] = {
    { "German in Germany", "de_DE", "vop.de.qm" },
    { "German in Austria", "de_AT", "vop.de.qm" },
    { "Spanish in the United States", "es_US", "vop.es_US.qm" },
    { "Spanish in Spain", "es_ES", "vop.es.qm" },
    { "Spanish in Mexico", "es_MX", "vop.es.qm" },
    { "French in France", "fr_FR", "vop.fr_FR.qm" },
    { "French in Canada has no file", "fr_CA", "vop.en_US.qm" },
    { "US English", "en_US", "vop.en_US.qm" },
    { "British English", "en_GB", "vop.en_UK.qm" },
    { "Australian English", "en_AU", "vop.en_US.qm" },
    { "Chinese in China", "zh_CN", "vop.zh_CN.qm" },
    { "Chinese in Taiwan has no file", "zh_TW", "vop.en_US.qm" },
    { "Arabic in Egypt", "ar_EG", "vop.ar.qm" },
    { "Arabic in Saudi Arabia", "ar_SA", "vop.ar.qm" },
    { "Norwegian Bokmål", "nb_NO", "vop.nb.qm" },
    { "Filipino", "fil_PH", "vop.tl.qm" },
    { "Tagalog", "tl_PH", "vop.tl.qm" },
    { "Malay", "ms_MY", "vop.ms.qm" },
    { "Turkish", "tr_TR", "vop.tr.qm" },
    { "Japanese has no file", "ja_JP", "vop.en_US.qm" },
    { "the C locale", "C", "vop.en_US.qm" },
};

class LoadTranslation : public ::testing::Test
{
protected:
    // Runs before each test, so none depends on an earlier one having registered the files.
    void SetUp() override { registerTranslations(); }
};

TEST_F(LoadTranslation, ChoosesTheFileOfTheLocale)
{
    for (const LocaleCase &c : localeCases) {
        SCOPED_TRACE(c.name);
        // A new translator for each row, so a file loaded for the previous locale cannot pass for
        // this one's.
        QTranslator translator;
        ASSERT_TRUE(loadTranslation(translator, QLocale(QString::fromLatin1(c.locale))));
        EXPECT_EQ(QFileInfo(translator.filePath()).fileName(), QString::fromLatin1(c.file));
        // The directory shows that the file came from the compiled resources and not from a folder
        // on disk.
        EXPECT_EQ(QFileInfo(translator.filePath()).path(), QStringLiteral(":/translations"));
    }
}

// File names alone would not reveal a wrong text inside, so one key is looked up in two loaded
// files.
TEST_F(LoadTranslation, TheLoadedFileSpeaksTheLanguage)
{
    QTranslator german;
    ASSERT_TRUE(loadTranslation(german, QLocale(QStringLiteral("de_DE"))));
    EXPECT_EQ(
        german.translate("ScanForm.ui", "ResStr_save_as_pdf"), QStringLiteral("Als PDF speichern"));

    // Canadian French has no file, so the fallback must deliver real English text.
    QTranslator english;
    ASSERT_TRUE(loadTranslation(english, QLocale(QStringLiteral("fr_CA"))));
    EXPECT_EQ(
        english.translate("ScanForm.ui", "ResStr_save_as_pdf"), QStringLiteral("Save as PDF"));
}

TEST_F(LoadTranslation, WithoutTranslationFilesNothingLoads)
{
    unregisterTranslations();
    QTranslator translator;
    // German has a file of its own, and the English fallback is gone as well, so the load has
    // nothing left to find.
    EXPECT_FALSE(loadTranslation(translator, QLocale(QStringLiteral("de_DE"))));
    EXPECT_TRUE(translator.isEmpty());
    // The checks above do not abort the test when they fail, so this line is reached and the files
    // are back for whatever runs next.
    registerTranslations();
}

} // namespace
