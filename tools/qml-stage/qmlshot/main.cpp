// qnzel-qmlshot: renders the panel's screens, dialogs, popups, controls and
// settings pages to PNG files, left-to-right and right-to-left, with a
// stand-in bridge. Needs a real window (the offscreen platform grabs nothing):
//
//   xvfb-run -a qnzel-qmlshot [--lang LANG] [--scene NAME] [--rtl] OUTDIR
//
// Without --scene every scene is taken in both directions. Without --lang
// the texts are a sample English wording. --help needs no display and lists
// the scenes.
#include "QmlStage.h"
#include "SceneHost.h"
#include "SceneLanguage.h"
#include "ShotRunner.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QQmlEngine>

#include <cstdio>
#include <cstring>

namespace {

bool asksForHelp(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : { "-h", "--help", "-?", "--help-all" }) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // The help lists the scenes, read from the list the host shows them by:
    // no window is made for it, so it needs no display.
    if (asksForHelp(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    // A widget application, as the panel is: Qt Quick Dialogs then use the widget dialogs.
    QApplication app(argc, argv);
    // The settings store of the screens, named as the panel names it.
    QCoreApplication::setOrganizationName(QStringLiteral("NORVEL-print"));

    SceneLanguage language;
    QmlStage::registerTypes();
    QmlStage stage;
    QQmlEngine engine;
    stage.attach(engine);
    SceneHost host(stage, engine);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ "scene", "Take only this scene.", "name" });
    parser.addOption({ "rtl", "With --scene: right-to-left." });
    parser.addOption({ "lang",
        "Show the texts of :/translations/vop.<lang>.qm and take the locale's font sizes ("
            + SceneLanguage::available().join(", ") + ").",
        "lang" });
    parser.addPositionalArgument("outdir", "Folder for the PNG files.");
    if (asksForHelp(argc, argv)) {
        parser.setApplicationDescription(
            "Renders the panel's scenes to OUTDIR/<scene>-<ltr|rtl>.png.\n\nScenes:\n  "
            + host.scenes().join("\n  ")
            + "\n  main-status-CODE (the main view with the printer reporting that status code,"
              " e.g. 204 for a drum at its end)");
    }
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    if (!parser.isSet("lang")) {
        language.applySamples();
    } else if (!language.apply(parser.value("lang"))) {
        std::fprintf(stderr, "no translation file for %s\n", qPrintable(parser.value("lang")));
        return 2;
    }

    const QDir out(parser.positionalArguments().first());
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    QList<ShotRunner::Shot> shots;
    if (parser.isSet("scene")) {
        shots.append({ parser.value("scene"), parser.isSet("rtl") });
    } else {
        const QStringList scenes = host.scenes();
        if (scenes.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(host.errorString()));
            return 1;
        }
        for (bool rtl : { false, true }) {
            for (const QString &scene : scenes)
                shots.append({ scene, rtl });
        }
    }
    ShotRunner runner(host, out);
    runner.start(shots);
    return app.exec();
}
