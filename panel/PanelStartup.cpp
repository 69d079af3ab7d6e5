#include "PanelStartup.h"

#include "AppConfig.h"
#include "JBrightnessContrast.h"
#include "LoadTranslation.h"
#include "VXQmlInterface.h"
#include "ipc/QuitOnSignal.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTranslator>
#include <QtQml>

#include <csignal>

// The translation files are a resource of a static library: their
// registration is called by name. Outside any namespace, as the macro requires.
static void registerTranslations()
{
    Q_INIT_RESOURCE(qnzeltranslations);
}

namespace {

// The screens' translation for the system locale, English when there is
// none. The translator lives as long as the application.
void installPanelTranslator(QApplication &app)
{
    registerTranslations();
    auto *translator = new QTranslator(&app);
    loadTranslation(*translator, QLocale::system());
    app.installTranslator(translator);
}

// Whatever way the run ends once it owns the lock, the lock, the socket and
// the scan folder go with it.
struct ExitApp
{
    ExitApp() = default;
    ExitApp(const ExitApp &) = delete;
    ExitApp &operator=(const ExitApp &) = delete;
    ~ExitApp() { AppConfig::exit_app(); }
};

} // namespace

QString loadFontFamilyFromFiles(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

int runPanel(int &argc, char **argv, const QUrl &mainQml, const PanelLoop &loop)
{
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/images/app.png")));
    QuitOnSignal quitOnSignal({ SIGINT });

    installPanelTranslator(app);
    // The screens keep their settings under these two names.
    app.setApplicationName(QCoreApplication::translate("QObject", "ResStr_Norvel_Printer"));
    app.setOrganizationName(QStringLiteral("NORVEL-print"));
    if (app.arguments().contains(QStringLiteral("-test")))
        qDebug() << "vop test mode";

    switch (AppConfig::initConfig()) {
    case AppConfig::Started:
        break;
    case AppConfig::AlreadyRunning:
        return 0;
    default:
        return 1;
    }
    const ExitApp exitApp;
    applicationDirPath = app.applicationDirPath();

    qmlRegisterType<VXQmlInterface>("com.pelvane.VXInterface", 1, 0, "VXInterface");
    qmlRegisterType<JBrightnessContrast>("com.pelvane.VXInterface", 1, 0, "JBrightnessContrast");
    VXQmlInterface vxInterface;
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("vxInterface"), &vxInterface);
    engine.load(mainQml);
    if (engine.rootObjects().isEmpty())
        return -1;
    if (!vxInterface.getAppRuning())
        return 0;
    // A SIGINT read by a wait inside the window's load quit only that wait.
    if (quitOnSignal.quitRequested())
        return 0;
    return loop ? loop(engine, vxInterface) : app.exec();
}
