// The help pages as they ship: for every language of the panel, every status
// code on either kind of model, the page the bridge names for "View details"
// is there, in the build tree beside the program and after `cmake --install`;
// and a page speaks the panel's language, in Latin, Cyrillic, Arabic and
// Chinese script.
#include "AppConfig.h"
#include "LoadTranslation.h"
#include "UIStruct.h"
#include "VXQmlInterface.h"
#include "Worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTranslator>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerTranslations()
{
    Q_INIT_RESOURCE(qnzeltranslations);
}

namespace {

const char *const standardModel = "NORVEL Tessiro M3 Series";
const char *const gvtModel = "NORVEL RK40A-GVT Series";

struct Language
{
    const char *file; // the translation file's language, as the build names it
    const char *locale; // a system locale that shows it
};

// Every shipped translation file once (checked against the build's list).
const Language shipped[] = {
    { "ar", "ar_EG" },
    { "da", "da_DK" },
    { "de", "de_DE" },
    { "en_UK", "en_GB" },
    { "en_US", "en_US" },
    { "es", "es_ES" },
    { "es_US", "es_US" },
    { "fi", "fi_FI" },
    { "fr_FR", "fr_FR" },
    { "it", "it_IT" },
    { "ms", "ms_MY" },
    { "nb", "nb_NO" },
    { "pl", "pl_PL" },
    { "ru", "ru_RU" },
    { "sv", "sv_SE" },
    { "tl", "fil_PH" },
    { "tr", "tr_TR" },
    { "zh_CN", "zh_CN" },
};

// Systems that show a shipped language under another country's name, and
// those that get the English texts (with "en" in their names, or without,
// whose links open the English page).
const char *const otherLocales[]
    = { "de_AT", "es_MX", "ar_SA", "ms_SG", "en_AU", "C", "ja_JP", "zh_TW", "pt_BR", "fr_CA" };

class HelpPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerTranslations();
        Worker::Options options;
        options.startPoll = false;
        bridge = std::make_unique<VXQmlInterface>(std::move(options));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        printerModleName.set(QString());
        applicationDirPath.clear();
        constUrl.clear();
    }

    QString pageOf(const QString &programDir, const char *locale, int status, const char *model)
    {
        applicationDirPath = programDir;
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        printerModleName.set(QString::fromLatin1(model));
        return QUrl(bridge->spliceErrorUrl(status)).toLocalFile();
    }

    // Every page the bridge names below the program folder that is not
    // there, as "locale status model: path".
    QStringList missingPages(const QString &programDir)
    {
        QList<const char *> locales;
        for (const Language &language : shipped)
            locales.append(language.locale);
        for (const char *locale : otherLocales)
            locales.append(locale);
        QStringList missing;
        for (const char *locale : locales) {
            for (int status = 0; status <= UIStruct::Not_Support_CMD; ++status) {
                for (const char *model : { standardModel, gvtModel }) {
                    const QString page = pageOf(programDir, locale, status, model);
                    if (!QFileInfo(page).isFile())
                        missing.append(QStringLiteral("%1 %2 %3: %4")
                                           .arg(QLatin1String(locale))
                                           .arg(status)
                                           .arg(QLatin1String(model), page));
                }
            }
        }
        return missing;
    }

    static QString summary(const QStringList &missing)
    {
        return QStringLiteral("%1 missing, the first: %2")
            .arg(missing.size())
            .arg(missing.mid(0, 5).join(QStringLiteral("; ")));
    }

    std::unique_ptr<VXQmlInterface> bridge;
};

QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString translated(const char *locale, const char *context, const char *key)
{
    QTranslator translator;
    if (!loadTranslation(translator, QLocale(QString::fromLatin1(locale))))
        return QString();
    return translator.translate(context, key);
}

} // namespace

TEST_F(HelpPages, TheTableHoldsEveryShippedLanguage)
{
    QStringList files;
    for (const Language &language : shipped)
        files.append(QString::fromLatin1(language.file));
    files.sort();
    QStringList built = QStringLiteral(QNZEL_LANGUAGES).split(QLatin1Char(' '));
    built.sort();
    EXPECT_EQ(files, built);
    // The locale reaches the file the row names.
    for (const Language &language : shipped) {
        QTranslator translator;
        ASSERT_TRUE(loadTranslation(translator, QLocale(QString::fromLatin1(language.locale))));
        EXPECT_EQ(QFileInfo(translator.filePath()).fileName(),
            QStringLiteral("vop.%1.qm").arg(QLatin1String(language.file)));
    }
}

TEST_F(HelpPages, EveryDetailsLinkOpensAPageInTheBuildTree)
{
    const QStringList missing
        = missingPages(QFileInfo(QStringLiteral(QNZEL_HELP_PAGES_DIR)).path());
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(summary(missing));
}

// A packager's install: the pages land beside the installed program.
TEST_F(HelpPages, EveryDetailsLinkOpensAPageAfterInstall)
{
    const QString root = QStringLiteral("/tmp/destdir");
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), root);
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(QNZEL_CMAKE),
        { QStringLiteral("--install"), QStringLiteral(QNZEL_BUILD_DIR), QStringLiteral("--prefix"),
            QStringLiteral("/usr"), QStringLiteral("--component"), QStringLiteral("panel") });
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().constData();

    const QString programDir = root + QStringLiteral("/usr/bin");
    ASSERT_TRUE(QFileInfo(programDir + QStringLiteral("/qnzelvop")).isExecutable());
    const QStringList missing = missingPages(programDir);
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(summary(missing));
}

TEST_F(HelpPages, APageSpeaksThePanelsLanguage)
{
    const QString programDir = QFileInfo(QStringLiteral(QNZEL_HELP_PAGES_DIR)).path();
    struct Case
    {
        const char *script;
        const char *locale;
        int status;
        int pictures; // of the cartridge guide, in each language of the page
        const char *statusKey; // StatusPaser's, as the main screen shows it
        const char *titleKey; // the page's title, the first status it covers
        const char *lang;
        const char *dir;
        const char *alsoIn; // another language the same page holds
    } cases[] = {
        { "Latin", "de_DE", UIStruct::CoverOpen, 0, "ResStr_Cover_Open", "ResStr_Cover_Open", "de",
            "ltr", nullptr },
        { "Cyrillic", "ru_RU", UIStruct::NoTonerCartridge, 4, "ResStr_No_Toner_Cartridge",
            "ResStr_Toner_End_ABC", "ru", "ltr", nullptr },
        { "Arabic", "ar_SA", UIStruct::OPCEnd, 0, "ResStr_OPC_End_ABC_Plus", "ResStr_OPC_Near_End",
            "ar-SA", "rtl", nullptr },
        // Every locale holding "en" names the Chinese page: it speaks both.
        { "Chinese", "zh_CN", UIStruct::JamAtExitStayOn, 0, "ResStr_Paper_Jam_Exit",
            "ResStr_Paper_Jam_Paper_Remained", "zh", "ltr", "en_US" },
        { "Chinese, from English", "en_GB", UIStruct::TonerNearEnd, 4, "ResStr_Toner_Near_End",
            "ResStr_Toner_End_ABC", "zh", "ltr", "zh_CN" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const QString path = pageOf(programDir, c.locale, c.status, standardModel);
        const QString page = read(path);
        ASSERT_FALSE(page.isEmpty()) << qPrintable(path);
        EXPECT_TRUE(page.contains(
            QStringLiteral("<html lang=\"%1\" dir=\"%2\">").arg(QLatin1String(c.lang), c.dir)));

        const QRegularExpression titleElement(QStringLiteral("<title>(.*)</title>"));
        const QString title = titleElement.match(page).captured(1);
        const QString expected = translated(c.locale, "StatusPaser", c.titleKey).toHtmlEscaped();
        EXPECT_FALSE(expected.startsWith(QLatin1String("ResStr_")));
        EXPECT_TRUE(title.contains(expected)) << qPrintable(title);
        EXPECT_TRUE(page.contains(QStringLiteral("<h1>%1</h1>").arg(expected)));
        const QString status = translated(c.locale, "StatusPaser", c.statusKey).toHtmlEscaped();
        EXPECT_TRUE(page.contains(QStringLiteral(">%1</h").arg(status))) << "a heading";
        if (c.alsoIn) {
            const QString other = translated(c.alsoIn, "StatusPaser", c.titleKey).toHtmlEscaped();
            EXPECT_NE(other, expected);
            EXPECT_TRUE(page.contains(QStringLiteral("<h1>%1</h1>").arg(other)));
        }

        // The guide's pictures lie where the page looks for them.
        const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
        int pictures = 0;
        for (auto it = image.globalMatch(page); it.hasNext(); ++pictures) {
            const QString source = it.next().captured(1);
            EXPECT_TRUE(QFileInfo(QFileInfo(path).dir().filePath(source)).isFile())
                << qPrintable(source);
        }
        EXPECT_EQ(pictures, c.pictures * (c.alsoIn ? 2 : 1));
    }
}
