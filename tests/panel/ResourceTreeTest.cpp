// The panel's resource tree: exactly the files the screens and the program
// open, and every picture at the size and in the format the screens lay
// out for.
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QSet>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct Picture
{
    // Full resource path; it goes into the set of expected files as it stands, without a prefix
    // being added.
    const char *path;
    int width;
    int height;
    // The name QImageReader reports, which is not the file suffix: the .jpg pictures are "jpeg".
    const char *format;
};

// clang-format off
const Picture kPictures[] = {
    { ":/images/Dark.png", 256, 256, "png" },
    { ":/images/Light.png", 256, 256, "png" },
    { ":/images/Gvt.png", 256, 256, "png" },
    { ":/images/app.png", 67, 67, "png" },
    { ":/images/appicon_printer.png", 16, 17, "png" },
    { ":/images/copy.png", 18, 18, "png" },
    { ":/images/scan.png", 20, 20, "png" },
    { ":/images/fail.png", 24, 24, "png" },
    { ":/images/tonerInfo.png", 16, 16, "png" },
    { ":/images/filled.png", 36, 36, "png" },
    { ":/images/toner.png", 340, 192, "png" },
    { ":/images/help.png", 340, 192, "png" },
    { ":/images/scanguide.png", 242, 242, "png" },
    { ":/images/busyRefresh.png", 50, 50, "png" },
    { ":/images/password.png", 24, 24, "png" },
    { ":/images/plus.png", 15, 15, "png" },
    { ":/images/minus.png", 15, 15, "png" },
    { ":/images/arrowright.png", 12, 24, "png" },
    { ":/images/arrowleft.png", 12, 24, "png" },
    { ":/images/selected.png", 24, 24, "png" },
    { ":/images/unselected.png", 24, 24, "png" },
    { ":/images/who_selected.png", 35, 11, "png" },
    { ":/images/delete.png", 24, 24, "png" },
    { ":/images/rotate.png", 22, 22, "png" },
    { ":/images/brightness_selected.png", 26, 26, "png" },
    { ":/images/brightness_unselected.png", 26, 26, "png" },
    { ":/images/contrast_selected.png", 20, 20, "png" },
    { ":/images/contrast_unselected.png", 24, 24, "png" },
    { ":/images/resetToner1.png", 181, 182, "png" },
    { ":/images/resetToner2.png", 115, 171, "png" },
    { ":/images/resetToner3.png", 178, 180, "png" },
    { ":/images/resetToner4.png", 265, 211, "png" },
    { ":/images/test-page.jpg", 4375, 6188, "jpeg" },
    { ":/images/test-page-m3-rtw.jpg", 4375, 6188, "jpeg" },
    { ":/images/test-page-GVT.jpg", 2100, 2970, "jpeg" },
    { ":/images/test-page-m3.jpg", 2480, 3507, "jpeg" },
    { ":/images/test-page-m7.jpg", 2480, 3507, "jpeg" },
    { ":/images/printer.png", 20, 19, "png" },
    { ":/images/printer_main.png", 196, 156, "png" },
    { ":/images/wifi.png", 24, 24, "png" },
};

// Paths relative to ":/". The count check in the first test splits this list into 31 QML files,
// one script and five pages, so adding a file here means changing the sum there too.
const char *const kRootFiles[] = {
    "main.qml", "MainView.qml", "MainViewForm.ui.qml", "Uidata.qml",
    "Copy.qml", "CopyForm.ui.qml", "CopySettings.qml", "CopySettingsForm.ui.qml",
    "Scan.qml", "ScanForm.ui.qml", "ScanSettings.qml", "ScanSettingsForm.ui.qml",
    "ScanProgress.qml", "ScanProgressForm.ui.qml", "ImageView.qml",
    "SettingsDialog.qml", "Settings.qml", "SettingsForm.ui.qml",
    "MessageBox.qml", "MessageBoxNoClose.qml", "ConfirmMessageBox.qml", "CheckIPWindow.qml",
    "CheckIPWindowWarning.qml", "TonerMessageBox.qml", "TonerMessageBoxAbroad.qml", "TonerResetBox.qml",
    "LoginDialog.qml", "LoginForm.ui.qml", "AboutDialog.qml", "About.qml", "AboutForm.ui.qml",
    "JSapi.js",
    "copyright.html", "hardware.html", "agreement_CN.html", "agreement_EN.html", "agreement.htm",
};

// Bare names; expectedFiles() turns VXText into ":/component/VXText.qml".
const char *const kControls[] = {
    "VXText", "VXTextErrMsg", "VXTextButton", "VXTruncatedAutoToolTipText", "VXButton", "VXButton_back",
    "VXButton_close", "VXButton_minimize", "VXButton_more", "VXButton_detail", "VXButton_function",
    "VXButton_setting", "VXButton_setting_function", "VXImageButton", "VXComboBox", "VXSpinbox", "VXSwitch",
    "VXRadioButton", "VXTextInput", "KTTextField", "VXProgressBar", "VXToolbar", "VXDialog", "RDDialog",
    "KTDialogNoClose", "VXRefreshPopup", "VXRefreshDialog", "VXToastPopup", "KTWarningPopup", "RDShadeItem",
    "VXItem_setting", "VXItem_setting2", "VXBrightnessContrast", "VXFieldError", "VXPrinterRead",
};

// Each name stands for two files: wifi gives ":/items/Item_wifi.qml" and
// ":/items/Item_wifiForm.ui.qml". That is why 11 names count as 22 in the sum.
const char *const kSettingsPages[] = {
    "about", "advanced_settings", "common_setting", "ipv4", "net", "password", "safe", "savetime", "scanpath",
    "softap", "wifi",
};

const char *const kLanguages[] = {
    "ar", "da", "de", "en_UK", "en_US", "es", "es_US", "fi", "fr_FR", "it", "ms", "nb", "pl", "ru", "sv", "tl",
    "tr", "zh_CN",
};
// clang-format on

QSet<QString> expectedFiles()
{
    // A set, so a name listed twice by mistake collapses into one entry and shows up as a total
    // that is too small.
    QSet<QString> files;
    for (const char *name : kRootFiles)
        files.insert(QStringLiteral(":/") + name);
    for (const char *control : kControls)
        files.insert(QStringLiteral(":/component/%1.qml").arg(control));
    for (const char *page : kSettingsPages) {
        files.insert(QStringLiteral(":/items/Item_%1.qml").arg(page));
        files.insert(QStringLiteral(":/items/Item_%1Form.ui.qml").arg(page));
    }
    for (const Picture &picture : kPictures)
        files.insert(picture.path);
    return files;
}

} // namespace

// Every file under ":/" but the translations, which another library brings.
static QSet<QString> filesUnderRoot()
{
    QSet<QString> files;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The closing slash limits the exclusion to that directory; a file whose name merely
        // starts with the same word would still be listed.
        if (!path.startsWith(QLatin1String(":/translations/")))
            files.insert(path);
    }
    return files;
}

// The files of the panel's tree: what disappears from ":/" while the tree
// is unregistered (Qt's own libraries keep theirs).
static QSet<QString> filesInTree()
{
    // Has to be taken while the tree is still registered. The function stands outside the unnamed
    // namespace because the resource macros below declare their functions by name and cannot be
    // used inside a namespace.
    const QSet<QString> all = filesUnderRoot();
    Q_CLEANUP_RESOURCE(qml);
    Q_CLEANUP_RESOURCE(testpages);
    const QSet<QString> others = filesUnderRoot();
    // Without registering both again, the tests that run afterwards would not find a single
    // picture or page. Nothing between the cleanup and this point may return early.
    Q_INIT_RESOURCE(qml);
    Q_INIT_RESOURCE(testpages);
    return all - others;
}

namespace {

TEST(ResourceTree, HoldsExactlyTheScreensScriptPagesAndPictures)
{
    const QSet<QString> expected = expectedFiles();
    const QSet<QString> present = filesInTree();
    // Root QML files, script, pages, controls, settings pages and pictures: 134 in all. This
    // guards the tables themselves, because the comparison below cannot notice an entry lost from
    // both the table and the tree.
    EXPECT_EQ(expected.size(), 31 + 1 + 5 + 35 + 22 + 40);
    // Reported one by one with a non-fatal failure, so a single run names the missing files and,
    // in the next loop, the surplus ones.
    for (const QString &missing : expected - present)
        ADD_FAILURE() << "missing from the tree: " << missing.toStdString();
    for (const QString &extra : present - expected)
        ADD_FAILURE() << "not expected in the tree: " << extra.toStdString();
}

TEST(ResourceTree, EveryPictureHasItsSizeAndFormat)
{
    for (const Picture &picture : kPictures) {
        SCOPED_TRACE(picture.path);
        QImageReader reader(QString::fromLatin1(picture.path));
        // Format and size are asked for before the picture is decoded, so a mismatch is reported
        // even when the decoding below fails.
        EXPECT_EQ(reader.format(), QByteArray(picture.format));
        EXPECT_EQ(reader.size(), QSize(picture.width, picture.height));
        // Decodes the pixels as well, since a file can have a good header and still hold data that
        // cannot be read.
        EXPECT_FALSE(reader.read().isNull()) << reader.errorString().toStdString();
    }
}

TEST(ResourceTree, HtmlPagesAreUtf8TextTheAboutPageCanShow)
{
    for (const char *page : { ":/copyright.html", ":/hardware.html", ":/agreement_CN.html",
             ":/agreement_EN.html", ":/agreement.htm" }) {
        SCOPED_TRACE(page);
        QFile file(QString::fromLatin1(page));
        // Fatal, as there is nothing to check in a page that does not open; the pages after it are
        // then not looked at in this run.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Compared byte for byte, so a byte order mark, a blank line or a doctype in front of the
        // tag fails.
        EXPECT_TRUE(bytes.startsWith("<html>"));
        // Decoding replaces invalid bytes with the replacement character, which encodes to other
        // bytes than the original. The round trip is therefore equal for valid UTF-8 and differs
        // for a page saved in another encoding.
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
    }
}

TEST(ResourceTree, HoldsTheEighteenTranslations)
{
#ifndef QNZEL_HAVE_TRANSLATIONS
    // Skipped, not passed, so that the report shows the translations were not checked in this
    // build.
    GTEST_SKIP() << "the translation library (qnzeltranslations) is not part of this build";
#else
    QSet<QString> expected;
    for (const char *language : kLanguages)
        expected.insert(QStringLiteral(":/translations/vop.%1.qm").arg(language));
    QSet<QString> present;
    QDirIterator it(QStringLiteral(":/translations"), QDir::Files);
    while (it.hasNext())
        present.insert(it.next());
    // Equality of the sets catches both a language that is missing and a file that is not in the
    // table.
    EXPECT_EQ(present, expected);
#endif
}

} // namespace

// A main of its own, because the application object has to exist before the tests read pictures
// and the translations may need registering.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // image plugins
#ifdef QNZEL_HAVE_TRANSLATIONS
    // Resources that come from a static library are not registered unless the program asks for it;
    // without this the translation test would find an empty directory.
    Q_INIT_RESOURCE(qnzeltranslations);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
