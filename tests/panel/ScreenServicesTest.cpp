// What the screens ask the bridge besides commands: locale rules and font
// sizes, the toner counters of serial.ini, scan folders and page files, the
// help pages and the support address of config/config.ini, the desktop's
// opener and the file dialogs.
#include "AppConfig.h"
#include "PanelTestSupport.h"
#include "UInterface.h"
#include "VXQmlInterface.h"
#include "Worker.h"
#include "files/UIConfig.h"
#include "store/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Each test gets a bridge of its own, built in SetUp and destroyed with the fixture after
// TearDown. What the tests change outside the bridge is process-wide, so it has to be put back by
// hand.
class Services : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Worker::Options options;
        // Set before the bridge is built: the options are moved into its constructor, so a later
        // change to this variable would reach nothing.
        options.startPoll = false;
        bridge = std::make_unique<VXQmlInterface>(std::move(options));
    }
    void TearDown() override
    {
        // The default locale and these globals outlive the fixture. Without the reset a later test
        // would start with the last row's locale or model name and get other font sizes or help
        // pages.
        QLocale::setDefault(QLocale::c());
        printerModleName.set(QString());
        applicationDirPath.clear();
        constUrl.clear();
    }

    // True only when the file opened and took every byte. The file is closed on return, so a
    // reader or a child process started next finds the whole content. An existing file is
    // replaced, not appended to.
    static bool write(const QString &path, const QByteArray &content = "x")
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(content) == content.size();
    }

    std::unique_ptr<VXQmlInterface> bridge;
};

} // namespace

TEST_F(Services, LocaleRulesAndFontSizes)
{
    // Language, country and reading direction are separate inputs: ar_EG, zh_CN and en_US share
    // the sizes 15 and 10, yet only the first reads right to left and only the second counts as
    // China.
    struct Case
    {
        const char *locale;
        int advanced;
        int copy;
        bool rightToLeft;
        bool china;
    } cases[] = {
        { "de_DE", 13, 10, false, false },
        { "de_ES", 13, 10, false, false }, // German wins over Spain
        { "es_MX", 14, 10, false, false },
        { "ca_ES", 14, 10, false, false }, // in Spain
        { "it_IT", 12, 8, false, false },
        { "nb_NO", 14, 10, false, false },
        { "pl_PL", 14, 10, false, false },
        { "tr_TR", 15, 7, false, false },
        { "ru_RU", 15, 8, false, false },
        { "sv_SE", 15, 8, false, false },
        { "ms_MY", 15, 8, false, false }, // in Malaysia
        { "ar_EG", 15, 10, true, false },
        { "zh_CN", 15, 10, false, true },
        { "en_US", 15, 10, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        // One bridge serves all rows, so its answers must follow the default locale of the moment
        // and not one remembered from an earlier call.
        QLocale::setDefault(locale);
        EXPECT_EQ(bridge->setFtForAdvanced(), c.advanced);
        EXPECT_EQ(bridge->setFtForCopy(), c.copy);
        EXPECT_EQ(bridge->getCntr(), c.rightToLeft);
        EXPECT_EQ(bridge->getCountry(), c.china);
        // Compared with what QLocale made of the name, not with the name itself: QLocale may
        // settle on another country for a pair it has no data for.
        EXPECT_EQ(bridge->get_language(), int(locale.language()));
        EXPECT_EQ(bridge->get_country(), int(locale.country()));
    }
}

// serial.ini lies in the working directory; each call opens it anew.
TEST_F(Services, TonerCountersInTheWorkingDirectory)
{
    QTemporaryDir dir;
    // The working directory belongs to the whole process, so the old one is kept to be restored at
    // the end.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString serial = QStringLiteral("QZT0042");

    // -1 stands for "no entry", which keeps an unknown toner apart from one whose counter is 0.
    EXPECT_EQ(bridge->get_times_sn(serial), -1) << "never written";
    EXPECT_EQ(bridge->get_tonerPage_sn(serial), -1);
    bridge->set_times_sn(serial, 3);
    bridge->set_tonerPage_sn(serial, 1200);
    EXPECT_EQ(bridge->get_times_sn(serial), 3);
    EXPECT_EQ(bridge->get_tonerPage_sn(serial), 1200);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("serial.ini"))));
    EXPECT_EQ(bridge->get_times_sn(QStringLiteral("QZT0043")), -1) << "another toner";

    // One call forgets both values of the serial, the times as well as the page number its name
    // speaks of.
    bridge->delete_tonerPage_sn(serial);
    EXPECT_EQ(bridge->get_times_sn(serial), -1);
    EXPECT_EQ(bridge->get_tonerPage_sn(serial), -1);
    // Has to come before the end of the scope, where QTemporaryDir removes its folder; later tests
    // would otherwise run in a directory that is gone.
    QDir::setCurrent(before);
}

TEST_F(Services, ScanFoldersAndFileNames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.jpg"));
    ASSERT_TRUE(write(file));
    // The fallback is asked of the bridge and not spelled out, as it depends on the user's
    // account. A file, a missing path and an empty one must all lead to it.
    const QString pictures = bridge->defaultscanpath();

    EXPECT_EQ(bridge->validscanpath(dir.path()), dir.path());
    EXPECT_EQ(bridge->validscanpath(file), pictures) << "a file is no folder";
    EXPECT_EQ(bridge->validscanpath(dir.filePath(QStringLiteral("gone"))), pictures);
    EXPECT_EQ(bridge->validscanpath(QString()), pictures);

    // The three numbers go before the file name in the order of the arguments, and the folder
    // stays: /s/p1.jpg with 90, 60, 50 becomes /s/90_60_50_p1.jpg. The deletion test below relies
    // on the same pattern.
    EXPECT_EQ(bridge->getImageFilename(QStringLiteral("/s/p1.jpg"), 90, 60, 50),
        QStringLiteral("/s/90_60_50_p1.jpg"));
    EXPECT_EQ(bridge->getTempFilename(QStringLiteral("/s/p1.jpg"), QStringLiteral("prvw_")),
        QStringLiteral("/s/prvw_p1.jpg"));

    const QString name = bridge->get_scanfilename();
    EXPECT_TRUE(name.startsWith(QStringLiteral("ResStr_Norvel_scan_"))) << name.toStdString();
    // The part after the prefix is checked by its length alone, 17 characters.
    EXPECT_EQ(name.size(), QStringLiteral("ResStr_Norvel_scan_").size() + 17);

    // The length is given because a QByteArray built from a plain literal ends at its first zero
    // byte. Here it is 16 characters of markup, the zero and 4 of tail, 21 in all.
    ASSERT_TRUE(write(file, QByteArray("<p>agreement</p>\0tail", 21)));
    EXPECT_EQ(bridge->get_txt(file), QStringLiteral("<p>agreement</p>")) << "up to the zero byte";
    EXPECT_EQ(bridge->get_txt(dir.filePath(QStringLiteral("gone"))), QString());
}

TEST_F(Services, DeleteImageRemovesThePagesFiles)
{
    // The user's copy has the same file name as the page but lies in another folder, so the two
    // can be told apart only by their full paths.
    QTemporaryDir scans, user;
    const auto page = [&](const QString &name) { return scans.filePath(name); };
    const QString copy = user.filePath(QStringLiteral("p1.jpg"));
    // The order follows the cases: the first three files belong to an unedited page, the next two
    // exist only for an edited one, and p2.jpg must survive every row.
    const QStringList all { page("p1.jpg"), page("prvw_p1.jpg"), copy, page("90_60_50_p1.jpg"),
        page("prvw_90_60_50_p1.jpg"), page("p2.jpg") };
    // A target equal to filename describes a page that was not edited; any other target names the
    // edited copy. The three paths are filled in by one arg call, so a percent sign inside a path
    // is not taken for a placeholder.
    const auto json = [&](const QString &target) {
        return QStringLiteral(R"({"filename":"%1","save_filename":"%2","target_filename":"%3",
            "old_target_filename":"","brightness":50,"contrast":50,"angle":0,"width":5})")
            .arg(page("p1.jpg"), copy, target);
    };
    const auto remaining = [&] {
        int count = 0;
        for (const QString &file : all)
            count += QFileInfo::exists(file);
        return count;
    };

    // removed counts how many of the six files go. Data without the page's fields must give -1 and
    // leave all six in place.
    struct Case
    {
        const char *name;
        QString data;
        int result;
        int removed;
    } cases[] = {
        { "not a page", QStringLiteral(R"({"filename":"x"})"), -1, 0 },
        { "not edited: preview, page, user's copy", json(page("p1.jpg")), 0, 3 },
        { "edited: also the edited copy and its preview", json(page("90_60_50_p1.jpg")), 0, 5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a full set, otherwise files deleted by the row before would be
        // counted again.
        for (const QString &file : all)
            ASSERT_TRUE(write(file));
        EXPECT_EQ(bridge->deleteImage(c.data), c.result);
        // Leaves 6 - 3 = 3 files for the unedited page and 6 - 5 = 1 for the edited one; the next
        // check shows that p2.jpg is among them.
        EXPECT_EQ(remaining(), all.size() - c.removed);
        EXPECT_TRUE(QFileInfo::exists(page("p2.jpg"))) << "another page";
    }
    // The last row already removed these files, so a missing file does not turn the result into a
    // failure.
    EXPECT_EQ(bridge->deleteImage(json(page("p1.jpg"))), 0) << "files already gone";
}

TEST_F(Services, HelpPageOfAStatus)
{
    // The test makes no such folder: the address is put together as text, whether or not the page
    // exists.
    applicationDirPath = QStringLiteral("/opt/qnzel");
    const char *const gvt = "NORVEL RK40A-GVT Series"; // more text after the name
    // The locale picks the folder and the prefix of the name, and the English rows get the cn
    // pages. The number depends on language as well as status: 134 is 15843389 in French but
    // 15847320 for zh_TW. The GVT model changes some zh_CN pages, such as 193 from 15847317 to
    // 15925899.
    struct Case
    {
        const char *locale;
        int status;
        const char *model;
        const char *page; // below the program folder
    } cases[] = {
        { "zh_CN", 193, "NORVEL Tessiro M3 Series", "FAQ/cn/zh-cn15847317/zh-cn15847317.htm" },
        { "en_US", 193, "NORVEL Tessiro M3 Series", "FAQ/cn/zh-cn15847317/zh-cn15847317.htm" },
        { "en_GB", 127, "", "FAQ/cn/zh-cn15843395/zh-cn15843395.htm" },
        { "de_DE", 193, "", "FAQ/de/de_de15847317/de_de15847317.htm" },
        { "fr_FR", 134, "", "FAQ/fr/fr_fr15843389/fr_fr15843389.htm" },
        { "zh_TW", 134, "", "FAQ/zh/zh_tw15847320/zh_tw15847320.htm" },
        { "zh_CN", 0, "", "FAQ/cn/zh-cn15849164/zh-cn15849164.htm" }, // Ready has a page too
        { "zh_CN", 195, "", "FAQ/cn/zh-cn15847321/zh-cn15847321.htm" },
        { "zh_CN", 221, "", "FAQ/cn/zh-cn15847739/zh-cn15847739.htm" },
        { "zh_CN", 232, "", "FAQ/cn/zh-cn15849774/zh-cn15849774.htm" },
        { "zh_CN", 193, gvt, "FAQ/cn/zh-cn15925899/zh-cn15925899.htm" },
        { "zh_CN", 204, gvt, "FAQ/cn/zh-cn15926830/zh-cn15926830.htm" },
        { "fr_FR", 204, gvt, "FAQ/fr/fr_fr15843389/fr_fr15843389.htm" },
        { "zh_CN", 217, gvt, "FAQ/cn/zh-cn15926829/zh-cn15926829.htm" },
        { "zh_CN", 200, gvt, "FAQ/cn/zh-cn15847739/zh-cn15847739.htm" },
        // No pages of its own: the general ones.
        { "zh_CN", 232, gvt, "FAQ/cn/zh-cn15849774/zh-cn15849774.htm" },
        { "zh_CN", 0, gvt, "FAQ/cn/zh-cn15849164/zh-cn15849164.htm" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.status) + " " + c.model);
        // spliceErrorUrl takes only the status; locale and model reach it through process-wide
        // state, so both are set before the call.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        printerModleName.set(QString::fromLatin1(c.model));
        EXPECT_EQ(bridge->spliceErrorUrl(c.status),
            QStringLiteral("file:///opt/qnzel/") + QLatin1String(c.page));
    }

    // A program folder whose name a URL would misread.
    applicationDirPath = QStringLiteral("/opt/my #1 panel");
    // Left as it is, the # would begin the URL's fragment and cut the path short after "my ". The
    // space must become %20 and the # %23.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    printerModleName.set(QString());
    const QString url = bridge->spliceErrorUrl(193);
    EXPECT_EQ(url,
        QStringLiteral("file:///opt/my%20%231%20panel/FAQ/de/de_de15847317/de_de15847317.htm"));
    // Decoding must give back the very path on disk, which also rules out a name encoded twice.
    EXPECT_EQ(QUrl(url).toLocalFile(),
        QStringLiteral("/opt/my #1 panel/FAQ/de/de_de15847317/de_de15847317.htm"));
}

// The status asks for a help page every second: the support address is read
// from the file once, and again only when the file changes.
TEST_F(Services, SupportAddressReadOnlyWhenTheFileChanges)
{
    QTemporaryDir program;
    applicationDirPath = program.path();
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("config")));
    const QString config = program.filePath(QStringLiteral("config/config.ini"));

    // Asking for a help page is what makes the bridge look at the file; getUrl then returns what
    // was found. Without a file nothing counts as a read.
    bridge->spliceErrorUrl(0);
    EXPECT_EQ(bridge->getUrl(), QString()) << "no file";
    EXPECT_EQ(bridge->configReads(), 0);

    ASSERT_TRUE(write(config, "[http]\nurl=https://shop.example.invalid/toner\n"));
    // Five requests, one read: the four that follow the first find the file unchanged.
    for (int i = 0; i < 5; ++i)
        bridge->spliceErrorUrl(0);
    EXPECT_EQ(bridge->getUrl(), QStringLiteral("https://shop.example.invalid/toner"));
    EXPECT_EQ(bridge->configReads(), 1);
    // Looks up a key in the file it is handed; a key that is not there gives an empty string.
    // These two lookups stay out of configReads, which goes from 1 to just 2 below.
    EXPECT_EQ(bridge->getKeyFromConfig(config, QStringLiteral("url")),
        QStringLiteral("https://shop.example.invalid/toner"));
    EXPECT_EQ(bridge->getKeyFromConfig(config, QStringLiteral("other")), QString());

    // The new address is five characters shorter, so the file differs in size even if both writes
    // carry the same modification time.
    ASSERT_TRUE(write(config, "[http]\nurl=https://help.example.invalid/\n"));
    bridge->spliceErrorUrl(0);
    bridge->spliceErrorUrl(0);
    EXPECT_EQ(bridge->getUrl(), QStringLiteral("https://help.example.invalid/"));
    EXPECT_EQ(bridge->configReads(), 2);

    // A vanished file must also clear the address, not leave the last one standing.
    ASSERT_TRUE(QFile::remove(config));
    bridge->spliceErrorUrl(0);
    EXPECT_EQ(bridge->getUrl(), QString()) << "the file went";
}

// The opener is a child with the URL as its one argument and without
// LD_LIBRARY_PATH; the panel's own environment stays as it was.
TEST_F(Services, OpenFolderThroughTheDesktopsOpener)
{
    QTemporaryDir dir;
    // Each odd character tests a step: the # would cut a URL short, while the space, the semicolon
    // and the $( ) would be split or run if the name went through a shell.
    const QString folder = dir.filePath(QStringLiteral("My #1 scans; $(touch x)"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString opener = dir.filePath(QStringLiteral("opener"));
    const QString seen = dir.filePath(QStringLiteral("seen"));
    // The script notes its argument count, its first argument and LD_LIBRARY_PATH, or "unset" if
    // the variable does not exist; one that is set but empty would give an empty line. It writes
    // to a .part file and renames it, so once the awaited file exists it holds all three lines.
    ASSERT_TRUE(write(opener,
        QStringLiteral("#!/bin/sh\n"
                       "{ echo \"$#\"; printf '%s\\n' \"$1\"; echo \"${LD_LIBRARY_PATH-unset}\"; }"
                       " > '%1.part' && mv '%1.part' '%1'\n")
            .arg(seen)
            .toUtf8()));
    // A script needs both rights: execute to be started, and read for sh to load it.
    ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
    bridge->setDesktopOpener(DesktopOpener(opener));
    ::setenv("LD_LIBRARY_PATH", "/opt/panel/lib", 1);

    for (const QString &given : { folder, QStringLiteral("file://") + folder }) {
        SCOPED_TRACE(given.toStdString());
        // Otherwise the second round would find the first round's answer and pass without waiting
        // for its own child.
        QFile::remove(seen);
        bridge->openFilePath(given);
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(seen); }));
        QFile file(seen);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Guards the three indexes used below; the newline at the end normally adds a fourth,
        // empty element.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], "1") << "one argument";
        const QString url = QString::fromUtf8(lines[1]);
        EXPECT_TRUE(url.startsWith(QStringLiteral("file:///"))) << url.toStdString();
        EXPECT_TRUE(url.contains(QStringLiteral("My%20%231%20scans"))) << url.toStdString();
        EXPECT_EQ(QUrl(url).toLocalFile(), folder);
        EXPECT_EQ(lines[2], "unset");
        // Checked in the panel's own process after the child has run: the variable may be taken
        // out of the child's copy only.
        EXPECT_EQ(qgetenv("LD_LIBRARY_PATH"), QByteArray("/opt/panel/lib"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x")))) << "no shell ran it";
    ::unsetenv("LD_LIBRARY_PATH");
}

// The address window shows what the status service last saw for a queue,
// from the service's own file (which only the isolation wrapper's private
// /tmp lets a test write).
TEST_F(Services, AddressOfAPrinterFromTheServicesFile)
{
    if (!qEnvironmentVariableIsSet("QNZEL_ISOLATE_INSIDE"))
        GTEST_SKIP() << "needs the isolation wrapper's private /tmp";
    // The path is fixed and shared with the service, so the file is removed both here and at the
    // end.
    QFile::remove(QString::fromUtf8(UIConfig::print_ipinfo_file));
    EXPECT_EQ(bridge->getIpStrByPrinterName(QStringLiteral("office")), QString()) << "no file";

    // The umlaut needs the UTF-8 codec in the file, and the space, brackets and # must survive as
    // part of a key.
    const QString queue = QStringLiteral("Büro 2 (#1)");
    ASSERT_TRUE(
        SettingsFile(UIConfig::print_ipinfo_file, IniText::Codec::Utf8)
            .write({ { QStringLiteral("printer/ipv4/") + queue + QStringLiteral("/name"), queue },
                { QStringLiteral("printer/ipv4/") + queue + QStringLiteral("/ip"),
                    QStringLiteral("127.0.0.8") } }));
    EXPECT_EQ(bridge->getIpStrByPrinterName(queue), QStringLiteral("127.0.0.8"));
    EXPECT_EQ(bridge->getIpStrByPrinterName(QStringLiteral("office")), QString()) << "no entry";
    QFile::remove(QString::fromUtf8(UIConfig::print_ipinfo_file));
}

TEST_F(Services, FileDialogsAnsweredThroughTheirSeam)
{
    // The answers below write into this list by reference, so the bridge must not open a dialog
    // after the test body has ended.
    QStringList asked;
    FileDialogs dialogs;
    dialogs.saveFile = [&](const QString &title, const QString &start, const QString &filter) {
        asked << title << start << filter;
        return QStringLiteral("/home/u/out.pdf");
    };
    dialogs.directory = [&](const QString &title, const QString &start) {
        asked << title << start;
        return QString(); // cancelled
    };
    bridge->setFileDialogs(dialogs);

    const QString filter = QStringLiteral("PDF files (*.pdf *.PDF)");
    // With no start folder the dialog is offered the default scan folder plus a fresh scan name
    // ending in .pdf. The list then holds title, start and filter at 0, 1 and 2.
    EXPECT_EQ(
        bridge->get_savefile(QString(), QString(), filter), QStringLiteral("/home/u/out.pdf"));
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(
        asked[1].startsWith(bridge->defaultscanpath() + QStringLiteral("/ResStr_Norvel_scan_")))
        << asked[1].toStdString();
    EXPECT_TRUE(asked[1].endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(asked[2], filter);

    asked.clear();
    bridge->get_savefile(QString(), QStringLiteral("/srv/scans"), filter);
    // value(1) gives an empty string if nothing was asked, so the check fails instead of reading
    // past the list.
    EXPECT_TRUE(asked.value(1).startsWith(QStringLiteral("/srv/scans/ResStr_Norvel_scan_")));

    asked.clear();
    // A cancelled dialog comes back as an empty string, not as the start folder; title and start
    // are passed on unchanged.
    EXPECT_EQ(bridge->get_scanpath(QStringLiteral("Folder"), QStringLiteral("/srv")), QString());
    EXPECT_EQ(asked, (QStringList { QStringLiteral("Folder"), QStringLiteral("/srv") }));
}

// The file written is a PDF: a name typed without the suffix gets it, one
// that has it (in either case) stays as typed, and a cancelled dialog stays
// cancelled.
TEST_F(Services, SavedPdfNamesEndInTheSuffix)
{
    // v1.2 shows that the test is for .pdf and not for just any dot: it becomes v1.2.pdf. The
    // empty name of a cancelled dialog must not turn into ".pdf".
    struct Case
    {
        const char *typed;
        const char *returned;
    } cases[] = {
        { "/home/u/report", "/home/u/report.pdf" },
        { "/home/u/report.pdf", "/home/u/report.pdf" },
        { "/home/u/REPORT.PDF", "/home/u/REPORT.PDF" },
        { "/home/u/v1.2", "/home/u/v1.2.pdf" },
        { "", "" },
    };
    QString typed;
    FileDialogs dialogs;
    // Returns whatever typed holds at the time of the call, so setting the dialogs once is enough
    // for all rows.
    dialogs.saveFile = [&](const QString &, const QString &, const QString &) { return typed; };
    bridge->setFileDialogs(dialogs);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(bridge->get_savefile(QString(), QStringLiteral("/home/u"), QString()),
            QString::fromUtf8(c.returned));
    }
}

TEST_F(Services, SmallAnswers)
{
    EXPECT_TRUE(bridge->getOpenFilePathMethod());
    EXPECT_EQ(bridge->get_twolinestext(UIStruct_status()), 1);
    EXPECT_EQ(bridge->getScalingValue(1, 0), 100);
    EXPECT_EQ(bridge->getScalingValue(0, 1), 134);
    EXPECT_FALSE(bridge->changIpByPrinterName(QString()));
    EXPECT_TRUE(bridge->isMainView(true));
    EXPECT_FALSE(bridge->isMainView(false));
    char a[] = "a";
    // The second argument decides: with a text there the result is a null pointer, with null it is
    // an empty string.
    EXPECT_EQ(bridge->getResourceString(a, a, a), nullptr);
    ASSERT_NE(bridge->getResourceString(a, nullptr, a), nullptr);
    EXPECT_STREQ(bridge->getResourceString(a, nullptr, a), "");

    // Without a printer list every index is outside it.
    bridge->connectDevice(-1);
    bridge->connectDevice(0);
    EXPECT_EQ(bridge->relay()->currentPrinter(), QString());
    int canceled = 0;
    // Connected without a receiver object, the lambda runs inside the emit, so the count is right
    // as soon as cancelSearch returns.
    QObject::connect(bridge.get(), &VXQmlInterface::signal_searchCanceled, [&] { ++canceled; });
    bridge->cancelSearch();
    EXPECT_EQ(canceled, 1);
}

// The invokable isMainView(bool) beside the property of the same name: the
// screens still read and write the property.
TEST_F(Services, ScreensKeepTheIsMainViewProperty)
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("vxInterface"), bridge.get());
    // The value of the last statement is the result. If the method hid the property, typeof would
    // say "function" and not "boolean".
    QQmlExpression write(engine.rootContext(), nullptr,
        QStringLiteral("vxInterface.isMainView = true; typeof vxInterface.isMainView"));
    EXPECT_EQ(write.evaluate().toString(), QStringLiteral("boolean"));
    EXPECT_TRUE(bridge->getIsMainView());
    QQmlExpression read(engine.rootContext(), nullptr, QStringLiteral("vxInterface.isMainView"));
    // The property was true from the step before, so reading false proves that the screen sees the
    // C++ setter's change.
    bridge->setIsMainView(false);
    EXPECT_EQ(read.evaluate(), QVariant(false));
}
