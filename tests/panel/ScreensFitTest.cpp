// Every text of the screens fits, in each of the panel's languages: every
// scene of the screenshot tool (each screen, settings page, dialog and popup
// in its states, with a sample printer) opened with the language's own
// texts, in the contexts the panel looks them up in, with its font-size
// rules and reading direction, then looked at as a person would
// (FitInspector); and the main view in every state a printer's code gives,
// each error and warning text in its error row. One test per language;
// ctest runs them in groups side by side (panel.fit.*).
#include "FitInspector.h"
#include "QmlStage.h"
#include "SceneHost.h"
#include "SceneLanguage.h"
#include "SettledWindows.h"
#include "StatusPaser.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Scenes that show no screen of the panel: the controls with sample words,
// the pictures and the printed test pages.
const QStringList kNotScreens = { "controls", "pictures", "testpage" };

// Faults that are no faults, with the reason: a scene ("" for every scene)
// and a pattern the fault's line matches.
struct ByDesign
{
    const char *scene;
    const char *fault;
    const char *reason;
};
const ByDesign kByDesign[] = {
    { "", R"(^Text "[^"]*" in VXComboBox#printerCombo is cut off)",
        "a printer's name is the user's own, of any length: the combo cuts it at the end and its "
        "list shows it whole" },
    { "login", R"(^\S+ "ResStr_\w+"( in \S+)? (shows its key|is cut off))",
        "nothing in the panel opens the login dialog, so its texts were never translated: "
        "it reads its keys in every language" },
};

bool excused(const QString &scene, const QString &fault)
{
    for (const ByDesign &rule : kByDesign) {
        if ((!*rule.scene || scene == QLatin1String(rule.scene))
            && QRegularExpression(QString::fromUtf8(rule.fault)).match(fault).hasMatch())
            return true;
    }
    return false;
}

// The languages of the translation files, as the build names them.
std::vector<std::string> languages()
{
    std::vector<std::string> codes;
    const QStringList names = QStringLiteral(QNZEL_LANGUAGES).split(' ', Qt::SkipEmptyParts);
    for (const QString &name : names)
        codes.push_back(name.toStdString());
    return codes;
}

// One printer code for each set of texts the main view can show: the state
// on the status card and, for an error or a warning, the text of the error
// row. Any of them may come from the printer, in any language.
QList<int> codesWithTheirOwnTexts()
{
    QList<int> codes;
    QSet<QString> seen;
    for (int code = 0; code <= 255; ++code) {
        const int state = StatusPaser::getSimpleStatus(code);
        const bool errorRow = state == UIStruct::Status_Error || state == UIStruct::Status_Warning;
        const QString shown = StatusPaser::getSimpleStatusStr(state) + QLatin1Char('\n')
            + (errorRow ? StatusPaser::getErrorStr(code, 0) : QString());
        if (!seen.contains(shown)) {
            seen.insert(shown);
            codes.append(code);
        }
    }
    return codes;
}

class ScreensFit : public testing::TestWithParam<std::string>
{
};

TEST_P(ScreensFit, EveryTextIsShownWhole)
{
    const char *code = GetParam().c_str();
    SceneLanguage language;
    ASSERT_TRUE(language.apply(QString::fromLatin1(code))) << "no translation file for " << code;
    QmlStage stage;
    QQmlEngine engine;
    stage.attach(engine);
    SceneHost host(stage, engine);
    const QStringList scenes = host.scenes();
    ASSERT_FALSE(scenes.isEmpty()) << qPrintable(host.errorString());

    for (const QString &scene : scenes) {
        if (kNotScreens.contains(scene))
            continue;
        QQuickWindow *window = host.open(scene, language.rightToLeft());
        if (!window) {
            ADD_FAILURE() << qPrintable(scene) << ": " << qPrintable(host.errorString());
            continue;
        }
        waitUntilSettled();
        const QStringList faults = FitInspector(*window).faults();
        for (const QString &fault : faults) {
            if (!excused(scene, fault))
                ADD_FAILURE() << code << ' ' << qPrintable(scene) << ": " << qPrintable(fault);
        }
        host.close();
    }
}

// The main view as the printer reports each of its codes; a scene of its
// own each would take as long as all the other scenes together, so one main
// view goes through them.
TEST_P(ScreensFit, EveryStatusTextIsShownWhole)
{
    const char *code = GetParam().c_str();
    SceneLanguage language;
    ASSERT_TRUE(language.apply(QString::fromLatin1(code))) << "no translation file for " << code;
    QmlStage stage;
    QQmlEngine engine;
    stage.attach(engine);
    SceneHost host(stage, engine);
    QQuickWindow *window = host.open(QStringLiteral("main"), language.rightToLeft());
    ASSERT_NE(window, nullptr) << qPrintable(host.errorString());

    const QList<int> printerCodes = codesWithTheirOwnTexts();
    // Ready, an error and a warning at least.
    ASSERT_GT(printerCodes.size(), 3);
    for (int printerCode : printerCodes) {
        const QString scene = QStringLiteral("main-status-%1").arg(printerCode);
        QMetaObject::invokeMethod(window, "showCode", Q_ARG(QVariant, printerCode));
        waitUntilSettled();
        const QStringList faults = FitInspector(*window).faults();
        for (const QString &fault : faults) {
            if (!excused(scene, fault))
                ADD_FAILURE() << code << ' ' << qPrintable(scene) << ": " << qPrintable(fault);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreensFit, testing::ValuesIn(languages()),
    [](const testing::TestParamInfo<std::string> &language) { return language.param; });

TEST(ScreensFitLanguages, EveryTranslationFileIsLookedAt)
{
    QStringList looked;
    for (const std::string &code : languages())
        looked << QString::fromStdString(code);
    looked.sort();
    EXPECT_EQ(SceneLanguage::available(), looked);
}

// The scene list is read without a window (the screenshot tool's --help
// needs no display), and an error stays only until the next success.
TEST(SceneHost, ScenesListedWithoutAWindowAndAnErrorLastsUntilASuccess)
{
    QmlStage stage;
    QQmlEngine engine;
    stage.attach(engine);
    SceneHost host(stage, engine);
    QStringList scenes = host.scenes();
    EXPECT_TRUE(QGuiApplication::topLevelWindows().isEmpty()) << "the list made a window";
    EXPECT_EQ(host.errorString(), QString());
    for (const char *scene : { "main-none", "settings-net", "scan-edit-contrast", "testpage" })
        EXPECT_TRUE(scenes.contains(QLatin1String(scene))) << scene;
    EXPECT_EQ(scenes.removeDuplicates(), 0) << "a name stands twice";

    EXPECT_EQ(host.open(QStringLiteral("no-such-scene"), false), nullptr);
    EXPECT_FALSE(host.errorString().isEmpty());
    EXPECT_NE(host.open(QStringLiteral("main"), false), nullptr);
    EXPECT_EQ(host.errorString(), QString()) << "the earlier failure is still reported";
    host.close();
}

} // namespace

int main(int argc, char **argv)
{
    // Laid out and never shown to anyone: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // A widget application, as the panel is.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("NORVEL-print"));
    QmlStage::registerTypes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
