// qnzel-qmlshot: renders the panel's dialogs, popups, controls and settings
// pages to PNG files, left-to-right and right-to-left, with a stand-in bridge. Needs a
// real window (the offscreen platform grabs nothing):
//
//   xvfb-run -a qnzel-qmlshot [--lang LANG] [--scene NAME] [--rtl] OUTDIR
//
// Without --scene every scene is taken in both directions. Without the
// translation files (or --lang) the dialogs read a sample English wording.
#include "QmlStage.h"
#include "SampleTexts.h"
#include "ShotRunner.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    // A widget application, as the panel is: Qt Quick Dialogs then use the widget dialogs.
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ "scene", "Take only this scene.", "name" });
    parser.addOption({ "rtl", "With --scene: right-to-left." });
    parser.addOption({ "lang", "Load :/translations/vop.<lang>.qm when present.", "lang" });
    parser.addPositionalArgument("outdir", "Folder for the PNG files.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

#ifdef QNZEL_HAVE_TRANSLATIONS
    // The translations come from a static library, whose resources the
    // linker keeps only when they are asked for.
    Q_INIT_RESOURCE(qnzeltranslations);
#endif
    // The settings store of the screens, named as the panel names it.
    QCoreApplication::setOrganizationName(QStringLiteral("NORVEL-print"));

    QTranslator translation;
    SampleTexts samples;
    if (parser.isSet("lang")
        && translation.load("vop." + parser.value("lang"), QStringLiteral(":/translations")))
        app.installTranslator(&translation);
    else
        app.installTranslator(&samples);

    const QDir out(parser.positionalArguments().first());
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    QmlStage::registerTypes();
    QmlStage stage;
    QQmlApplicationEngine engine;
    stage.attach(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qmlshot/Host.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    ShotRunner runner(stage, engine, out);
    if (parser.isSet("scene"))
        runner.start({ { parser.value("scene"), parser.isSet("rtl") } });
    else
        runner.start(runner.allShots());
    return app.exec();
}
