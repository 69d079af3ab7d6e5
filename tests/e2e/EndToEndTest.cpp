// The whole panel against a printer, as a user works it: the real program's
// screens and bridge, the real status service beside it, a simulated MFP on
// 127.0.0.5 and a private CUPS scheduler with one queue for it, in a window
// on a virtual X server. Each step leaves a picture of what the user sees in
// the output folder (QNZEL_E2E_OUT, else e2e-shots in the build tree). The
// panel runs in the language of QNZEL_E2E_LANG (a locale name such as
// de_DE.UTF-8 or ar_SA.UTF-8), US English without it; the steps find items
// by object name and compare texts with the panel's own translation.
#include "PanelDriver.h"
#include "PanelStage.h"
#include "PanelStartup.h"
#include "VXQmlInterface.h"
#include "files/UIConfig.h"
#include "printer-sim/StateControl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString &queue = PanelStage::queue;

// The simulated MFP, whose journal shows every packet the panel sent it.
sim::SimPrinter *simulated = nullptr;

// The status results the panel received since the count was last set to 0:
// the poll delivers one a second and reads the printer every sixth.
int statusResults = 0;

// The vendor requests of class/sub-command the printer received, each its
// payload after the 11-byte header.
std::vector<sim::Bytes> requestsReceived(int commandClass, int subCommand)
{
    std::vector<sim::Bytes> payloads;
    for (const sim::JournalEntry &entry : simulated->journal().entries()) {
        const sim::Bytes &b = entry.bytes;
        if (entry.channel == "vendor" && b.size() >= 11 && (b[4] | (b[5] << 8)) == commandClass
            && b[10] == subCommand)
            payloads.emplace_back(b.begin() + 11, b.end());
    }
    return payloads;
}

struct Step
{
    const char *name;
    // Why the step cannot run yet; null when it runs.
    const char *skipped;
    // "" when the step did what a user expects, else what went wrong.
    std::function<QString(const PanelDriver &)> run;
};

QString outputFolder()
{
    const QByteArray chosen = qgetenv("QNZEL_E2E_OUT");
    if (!chosen.isEmpty())
        return QString::fromLocal8Bit(chosen);
    return QString::fromLocal8Bit(qgetenv("QNZEL_BINARY_DIR")) + QStringLiteral("/e2e-shots");
}

// The step that runs: its picture is "NN-name.png", taken after the step
// unless the step took it at the moment that shows what it is about (a
// toast that closes by itself, a refusal before the page is read again).
struct RunningStep
{
    int number = 0;
    const char *name = "";
    bool pictured = false;
};
RunningStep running;

bool takeStepPicture(const PanelDriver &panel)
{
    // A frame or two for what was just shown: a window's drawn parts (its
    // close cross) follow its first frame.
    panel.settle(300);
    const QString path = QStringLiteral("%1/%2-%3.png")
                             .arg(outputFolder())
                             .arg(running.number, 2, 10, QLatin1Char('0'))
                             .arg(QLatin1String(running.name));
    running.pictured = panel.shootScene(path);
    return running.pictured;
}

// The text the panel shows for a key of a screen (the QML file's name as
// its context), in the language it runs in.
QString textOf(const char *context, const char *key)
{
    return QCoreApplication::translate(context, key);
}

// One entry of the scan screen's page list.
QJSValue page(const PanelDriver &panel, int index)
{
    QJSValue entry;
    if (QObject *pages = panel.find(QStringLiteral("pages")))
        QMetaObject::invokeMethod(pages, "get", Q_RETURN_ARG(QJSValue, entry), Q_ARG(int, index));
    return entry;
}

int pageCount(const PanelDriver &panel)
{
    return panel.read(QStringLiteral("pages"), "count").toInt();
}

bool popupOpen(const PanelDriver &panel, const QString &name)
{
    return panel.read(name, "opened").toBool();
}

int simpleStatus(const PanelDriver &panel)
{
    return panel.shared("deviceStatus").value("simple_status").toInt();
}

// The settings page shown holds the printer's values: read, and usable.
bool pageRead(const PanelDriver &panel)
{
    return panel.read(QStringLiteral("rightArea"), "enabled").toBool();
}

// A dialog window (or any object) of that name shows.
bool shown(const PanelDriver &panel, const QString &name)
{
    QObject *object = panel.find(name);
    return object && object->property("visible").toBool();
}

bool networkPageRead(const PanelDriver &panel)
{
    return shown(panel, QStringLiteral("passwordField")) && pageRead(panel);
}

// The text of the message box that shows, answered with its OK button; ""
// when none shows.
QString answerMessage(const PanelDriver &panel)
{
    QPointer<QObject> box = panel.find(QStringLiteral("messageBox"));
    if (!box || !box->property("visible").toBool())
        return QString();
    QString message = box->property("message").toString();
    if (QObject *ok = box->findChild<QObject *>(QStringLiteral("okButton")))
        QMetaObject::invokeMethod(ok, "clicked");
    panel.waitFor([&] { return !box || !box->property("visible").toBool(); }, 5000);
    return message;
}

QString lpstat(const QStringList &arguments)
{
    QProcess tool;
    // The scheduler's own words in English, whatever the panel speaks.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("lpstat"), arguments);
    tool.waitForFinished(10000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

QString pickPrinter(const PanelDriver &panel)
{
    QObject *combo = panel.find(QStringLiteral("printerCombo"));
    if (!combo || !panel.waitFor([&] { return combo->property("count").toInt() > 0; }, 10000))
        return QStringLiteral("the printer search found nothing");
    const QStringList names = panel.bridge().deviceNames();
    const int index = static_cast<int>(names.indexOf(queue));
    if (index < 0)
        return QStringLiteral("no queue %1 among %2").arg(queue, names.join(QLatin1Char(',')));
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
    if (!panel.waitFor(
            [&] { return panel.shared("currentDevice").value("name").toString() == queue; }, 10000))
        return QStringLiteral("the printer was not chosen: %1")
            .arg(QString::fromUtf8(QJsonDocument(panel.shared("currentDevice")).toJson()));
    return QString();
}

QString seeReady(const PanelDriver &panel)
{
    if (!panel.waitFor([&] { return panel.statusShown(); }, 30000))
        return QStringLiteral("no status shown: \"%1\", the bridge has %2")
            .arg(panel.statusText(),
                QString::fromUtf8(QJsonDocument(panel.shared("deviceStatus")).toJson()));
    const QJsonObject status = panel.shared("deviceStatus");
    if (status.value("simple_status").toInt() != UIStruct::Status_Ready)
        return QStringLiteral("not ready: \"%1\"").arg(panel.statusText());
    if (!panel.read(QStringLiteral("tonerLevel"), "visible").toBool())
        return QStringLiteral("no toner level shown");
    std::printf("  status \"%s\", toner %d%% shown as \"%s\"\n", qUtf8Printable(panel.statusText()),
        status.value("toner").toInt(), qUtf8Printable(panel.read("tonerLevel", "text").toString()));
    // The status service runs beside the panel and keeps its own record.
    if (!panel.waitFor(
            [] { return QFile::exists(QString::fromLatin1(UIConfig::status_file)); }, 20000))
        return QStringLiteral("the status service wrote no status file");
    return QString();
}

QString copy(const PanelDriver &panel)
{
    if (!panel.click(QStringLiteral("copyTile")) || !panel.click(QStringLiteral("copyButton")))
        return QStringLiteral("the copy screen did not offer Copy");
    if (!panel.waitFor([&] { return popupOpen(panel, QStringLiteral("toast")); }, 30000))
        return QStringLiteral("no \"copy task delivered\"");
    return QString();
}

QString scanColourPage(const PanelDriver &panel)
{
    // Back on the main screen once the copy went out; the modal toast takes
    // every click while it shows.
    panel.waitFor([&] { return !popupOpen(panel, QStringLiteral("toast")); }, 10000);
    if (!panel.click(QStringLiteral("scanTile"), 15000))
        return QStringLiteral("no Scan tile");
    panel.write(QStringLiteral("colorCombo"), "currentIndex", 0);
    panel.write(QStringLiteral("qualityCombo"), "currentIndex", 0);
    if (!panel.click(QStringLiteral("scanButton")))
        return QStringLiteral("no Scan button");
    if (!panel.waitFor([&] { return pageCount(panel) == 1; }, 120000))
        return QStringLiteral("no page arrived");
    const QString preview = page(panel, 0).property("preview_filename").toString();
    if (!QFile::exists(preview))
        return QStringLiteral("the page has no preview: \"%1\"").arg(preview);
    // The thumbnail is decoded off the GUI thread.
    panel.settle(1000);
    return QString();
}

QString rotate(const PanelDriver &panel)
{
    const QString before = page(panel, 0).property("target_filename").toString();
    // The page's double-click, as the page list reports it: a synthetic
    // double click on the thumbnail starts a drag of the page instead.
    QObject *list = panel.find(QStringLiteral("imageView"));
    if (!list
        || !QMetaObject::invokeMethod(
            list, "editRequested", Q_ARG(QVariant, QVariant::fromValue(page(panel, 0))))
        || !panel.click(QStringLiteral("rotateButton")))
        return QStringLiteral("the editor did not open");
    panel.settle(300);
    panel.shoot(outputFolder() + QStringLiteral("/05a-editor-rotated.png"));
    if (!panel.click(QStringLiteral("okButton")))
        return QStringLiteral("the editor offers no OK");
    if (!panel.waitFor([&] { return page(panel, 0).property("angle").toInt() != 0; }, 20000))
        return QStringLiteral("the page was not turned");
    const QString after = page(panel, 0).property("target_filename").toString();
    if (after == before || !QFile::exists(after))
        return QStringLiteral("no turned page file: %1").arg(after);
    return QString();
}

QString saveAsPdf(const PanelDriver &panel)
{
    const QString pdf = outputFolder() + QStringLiteral("/scan.pdf");
    QFile::remove(pdf);
    FileDialogs dialogs;
    // The same answer however often the dialog is asked: a copy, never a move.
    dialogs.saveFile = [pdf](const QString &, const QString &, const QString &) {
        return pdf; // NOLINT(performance-no-automatic-move)
    };
    panel.bridge().setFileDialogs(dialogs);
    // A new page comes chosen.
    if (!panel.click(QStringLiteral("pdfButton")))
        return QStringLiteral("no Save as PDF for the chosen page");
    const auto written = [&] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) && file.size() > 1000 && file.read(5) == "%PDF-";
    };
    if (!panel.waitFor(written, 30000))
        return QStringLiteral("no PDF at %1").arg(pdf);
    QString told;
    panel.waitFor([&] { return !(told = answerMessage(panel)).isEmpty(); }, 10000);
    if (!told.contains(pdf))
        return QStringLiteral("told \"%1\", not where the PDF went").arg(told);
    return QString();
}

QString openDeviceSettings(const PanelDriver &panel)
{
    panel.click(QStringLiteral("finishButton"));
    QObject *entry = panel.find(QStringLiteral("settingsEntry"));
    if (!entry || !panel.waitFor([&] { return panel.statusShown(); }, 15000))
        return QStringLiteral("not back on the main screen");
    QMetaObject::invokeMethod(entry, "triggered");
    if (!panel.click(QStringLiteral("button2")))
        return QStringLiteral("no settings window");
    if (!panel.waitFor([&] { return pageRead(panel); }, 30000))
        return QStringLiteral("the device settings were not read");
    return QString();
}

QString printTestPage(const PanelDriver &panel)
{
    QString opened = openDeviceSettings(panel);
    if (!opened.isEmpty())
        return opened;
    QObject *row = panel.find(QStringLiteral("testPageRow"));
    if (!row)
        return QStringLiteral("no test page row");
    QMetaObject::invokeMethod(row, "clicked");
    const QStringList all { QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"),
        queue };
    if (!panel.waitFor([&] { return !lpstat(all).isEmpty(); }, 30000))
        return QStringLiteral("no job reached the scheduler");
    std::printf("  job: %s", qUtf8Printable(lpstat(all)));
    // The user is told either way: sent, or why not.
    QString refusal;
    const auto told = [&] {
        refusal = answerMessage(panel);
        return !refusal.isEmpty() || popupOpen(panel, QStringLiteral("toast_dialog2"));
    };
    if (!panel.waitFor(told, 10000))
        return QStringLiteral("the user was not told whether the test page went out");
    std::printf("  told: %s\n",
        qUtf8Printable(refusal.isEmpty() ? QStringLiteral("sent") : refusal.simplified()));
    panel.waitFor([&] { return !popupOpen(panel, QStringLiteral("toast_dialog2")); }, 10000);
    return QString();
}

// The minutes of the sleep time as the page shows them ("7 min"; the
// number stands elsewhere in other languages).
int sleepMinutesShown(const PanelDriver &panel)
{
    const QString shown = panel.read(QStringLiteral("sleepValue"), "text").toString();
    return QRegularExpression(QStringLiteral("\\d+")).match(shown).captured().toInt();
}

QString changeSettingAndReadBack(const PanelDriver &panel)
{
    const int before = sleepMinutesShown(panel);
    const int minutes = before == 7 ? 12 : 7;
    panel.write(QStringLiteral("sleepSlider"), "value", (minutes - 1) / 29.0);
    if (!panel.click(QStringLiteral("saveButton")))
        return QStringLiteral("Save not offered");
    if (!panel.waitFor([&] { return popupOpen(panel, QStringLiteral("toast_dialog")); }, 30000))
        return QStringLiteral("no \"set up successfully\"");
    // Another page and back: the page reads the printer afresh.
    if (!panel.click(QStringLiteral("button6")) || !panel.click(QStringLiteral("button2")))
        return QStringLiteral("the settings menu did not answer");
    const auto readBack = [&] { return pageRead(panel) && sleepMinutesShown(panel) == minutes; };
    if (!panel.waitFor(readBack, 30000))
        return QStringLiteral("read back \"%1\", set %2 min")
            .arg(panel.read("sleepValue", "text").toString())
            .arg(minutes);
    std::printf("  sleep time %d -> %d min, read back\n", before, minutes);
    return QString();
}

// Settings -> Advanced, waited for until the printer's values fill the page.
QString openAdvancedPage(const PanelDriver &panel)
{
    if (!panel.click(QStringLiteral("button5")))
        return QStringLiteral("no advanced settings entry");
    if (!panel.waitFor(
            [&] { return panel.find(QStringLiteral("leadingEdge")) && pageRead(panel); }, 30000))
        return QStringLiteral("the advanced settings were not read");
    return QString();
}

// Top +2 / left -3 saved in Settings -> Advanced, then Dense chosen on the
// main screen: the density goes out with the margins just saved, not with
// the ones the main screen read at start-up.
QString marginsThenDensity(const PanelDriver &panel)
{
    // The modal toast of the sleep time takes every click while it shows.
    panel.waitFor([&] { return !popupOpen(panel, QStringLiteral("toast_dialog")); }, 10000);
    if (QString failed = openAdvancedPage(panel); !failed.isEmpty())
        return failed;
    panel.write(QStringLiteral("leadingEdge"), "value", 2);
    panel.write(QStringLiteral("sideToSide"), "value", -3);
    simulated->journal().clear();
    if (!panel.waitFor([&] { return panel.read("saveButton", "enabled").toBool(); }, 10000)
        || !QMetaObject::invokeMethod(panel.find(QStringLiteral("saveButton")), "clicked"))
        return QStringLiteral("Save not offered");
    if (!panel.waitFor([&] { return !requestsReceived(0x107, 3).empty(); }, 30000))
        return QStringLiteral("the margins were not sent (top %1, left %2, Save %3)")
            .arg(panel.read(QStringLiteral("leadingEdge"), "value").toInt())
            .arg(panel.read(QStringLiteral("sideToSide"), "value").toInt())
            .arg(panel.read(QStringLiteral("saveButton"), "enabled").toBool());
    // The modal toast takes every click while it shows.
    panel.waitFor([&] { return popupOpen(panel, QStringLiteral("toast_dialog")); }, 30000);
    panel.waitFor([&] { return !popupOpen(panel, QStringLiteral("toast_dialog")); }, 10000);
    // The main screen's density, under the settings window that stays open
    // for the next step.
    QObject *density = panel.find(QStringLiteral("densityCombo"));
    if (!density || !panel.waitFor([&] { return density->property("enabled").toBool(); }, 30000))
        return QStringLiteral("no density to choose");
    const int dense = density->property("currentIndex").toInt() == 1 ? 2 : 1;
    simulated->journal().clear();
    density->setProperty("currentIndex", dense);
    QMetaObject::invokeMethod(density, "activated", Q_ARG(int, dense));
    if (!panel.waitFor([&] { return !requestsReceived(0x107, 3).empty(); }, 30000))
        return QStringLiteral("the density was not sent");
    const sim::Bytes sent = requestsReceived(0x107, 3).front();
    const sim::Bytes expected { 0x02, 0xfd, uint8_t(dense == 1 ? 2 : 3) };
    if (sent.size() < 3 || !std::equal(expected.begin(), expected.end(), sent.begin()))
        return QStringLiteral("the printer got %1 for top, left, density")
            .arg(QString::fromLatin1(
                sim::hexText(sim::Bytes(sent.begin(), sent.begin() + 3)).c_str()));
    std::printf("  margins +2/-3 kept with the density\n");
    return QString();
}

// Only the Wi-Fi password changed: the printer gets the Wi-Fi block alone,
// the page then shows what the printer holds (its stored password filled
// in) with nothing left to save, so nothing goes out twice.
QString wifiPasswordOnly(const PanelDriver &panel)
{
    // The printer has joined the network "Office" (WPA2) and sees it. Its
    // wired card is DHCP with a gateway the address rule refuses (127.0.0.1):
    // a field the user cannot edit, which must not hold the save back.
    sim::Bytes wifi(180, 0);
    wifi[0] = 7;
    wifi[4] = 3;
    const std::string network = "Office";
    std::copy(network.begin(), network.end(), wifi.begin() + 8);
    sim::Bytes accessPoints(340, 0);
    std::copy(network.begin(), network.end(), accessPoints.begin());
    accessPoints[33] = 3;
    simulated->vendorStore().setGetData(0x106, 0, wifi);
    simulated->vendorStore().setGetData(0x106, 8, sim::Bytes { 1 });
    simulated->vendorStore().setGetData(0x106, 7, accessPoints);

    if (!QMetaObject::invokeMethod(panel.find(QStringLiteral("button3")), "clicked"))
        return QStringLiteral("no network entry");
    // The page once the printer's values arrived: its network chosen.
    const auto read = [&] {
        return pageRead(panel)
            && panel.read(QStringLiteral("ssidChoice"), "currentText").toString()
            == QString::fromStdString(network);
    };
    if (!panel.waitFor(read, 60000))
        return QStringLiteral("the network settings were not read");
    if (panel.read("saveButton", "enabled").toBool())
        return QStringLiteral("Save offered before any change");
    panel.write(QStringLiteral("passwordField"), "text", QStringLiteral("new secret"));
    simulated->journal().clear();
    if (!panel.waitFor([&] { return panel.read("saveButton", "enabled").toBool(); }, 10000)
        || !QMetaObject::invokeMethod(panel.find(QStringLiteral("saveButton")), "clicked"))
        return QStringLiteral("Save not offered");
    // Read again: the Wi-Fi state is the last but one read of the page.
    const auto reloaded = [&] {
        return !requestsReceived(0x106, 8).empty() && pageRead(panel)
            && panel.read(QStringLiteral("passwordField"), "text").toString()
            == QStringLiteral("new secret")
            && !panel.read(QStringLiteral("saveButton"), "enabled").toBool();
    };
    if (!panel.waitFor(reloaded, 60000))
        return QStringLiteral("the page did not settle on the saved values");
    // The user chose no network: the printer keeps the one it had.
    const QString told = answerMessage(panel);
    if (told != textOf("Settings", "ResStr_Setting_Successfully"))
        return QStringLiteral("told \"%1\" after a new password for the same network").arg(told);
    if (requestsReceived(0x106, 1).size() != 1 || !requestsReceived(0x105, 1).empty()
        || !requestsReceived(0x106, 33).empty())
        return QStringLiteral("sent %1 Wi-Fi, %2 wired, %3 wireless IPv4 blocks")
            .arg(requestsReceived(0x106, 1).size())
            .arg(requestsReceived(0x105, 1).size())
            .arg(requestsReceived(0x106, 33).size());
    return QString();
}

// The printer keeps a network its scan does not find: the page names it
// beside its password among the networks the printer sees, and a new
// password for it goes out for that network.
QString keptNetworkOutOfReach(const PanelDriver &panel)
{
    sim::Bytes wifi(180, 0);
    wifi[0] = 7;
    wifi[4] = 3;
    const std::string kept = "Attic";
    std::copy(kept.begin(), kept.end(), wifi.begin() + 8);
    const std::string password = "attic-secret";
    std::copy(password.begin(), password.end(), wifi.begin() + 40);
    simulated->vendorStore().setGetData(0x106, 0, wifi);
    simulated->vendorStore().setGetData(0x106, 8, sim::Bytes { 1 });
    // What a printer fresh from the factory sees.
    simulated->vendorStore().setGetData(0x106, 7, sim::VendorStore().getData(0x106, 7, 340));

    if (!QMetaObject::invokeMethod(panel.find(QStringLiteral("button3")), "clicked"))
        return QStringLiteral("no network entry");
    const auto read = [&] {
        return pageRead(panel) && panel.read(QStringLiteral("ssidChoice"), "count").toInt() == 4;
    };
    if (!panel.waitFor(read, 60000))
        return QStringLiteral("the networks in reach and the kept one were not listed");
    const QString shown = panel.read(QStringLiteral("ssidChoice"), "currentText").toString();
    if (shown != QString::fromStdString(kept))
        return QStringLiteral("the network box shows \"%1\"").arg(shown);
    if (panel.read(QStringLiteral("passwordField"), "text").toString()
        != QString::fromStdString(password))
        return QStringLiteral("the kept password is not shown");
    panel.write(QStringLiteral("passwordField"), "text", QStringLiteral("attic-secret-2"));
    simulated->journal().clear();
    if (!panel.waitFor([&] { return panel.read("saveButton", "enabled").toBool(); }, 10000)
        || !QMetaObject::invokeMethod(panel.find(QStringLiteral("saveButton")), "clicked"))
        return QStringLiteral("Save not offered");
    if (!panel.waitFor([&] { return !requestsReceived(0x106, 1).empty(); }, 60000))
        return QStringLiteral("no Wi-Fi block sent");
    const sim::Bytes sent = requestsReceived(0x106, 1).front();
    if (sent.size() < 8 + kept.size() + 1 || !std::equal(kept.begin(), kept.end(), sent.begin() + 8)
        || sent[8 + kept.size()] != 0)
        return QStringLiteral("the Wi-Fi block names another network");
    QString told;
    panel.waitFor([&] { return !(told = answerMessage(panel)).isEmpty(); }, 60000);
    if (told != textOf("Settings", "ResStr_Setting_Successfully"))
        return QStringLiteral("told \"%1\" after a new password for the kept network").arg(told);
    return QString();
}

// The advanced page as the printer has it: shown and usable, with these margins.
bool advancedPageShows(const PanelDriver &panel, int top, int left)
{
    return panel.find(QStringLiteral("leadingEdge")) && pageRead(panel)
        && panel.read(QStringLiteral("leadingEdge"), "value").toInt() == top
        && panel.read(QStringLiteral("sideToSide"), "value").toInt() == left;
}

// What the page shows, for a step that fails.
QString advancedPageText(const PanelDriver &panel)
{
    return QStringLiteral("top %1, left %2, %3")
        .arg(panel.read(QStringLiteral("leadingEdge"), "value").toInt())
        .arg(panel.read(QStringLiteral("sideToSide"), "value").toInt())
        .arg(pageRead(panel) ? QStringLiteral("usable") : QStringLiteral("greyed out"));
}

// The page's values within one status cycle of the printer's return (six
// status results after the panel saw it back), however busy the machine.
QString advancedPageWithin(const PanelDriver &panel, int top, int left, const char *after)
{
    const bool shown = panel.waitFor([&] { return advancedPageShows(panel, top, left); }, 60000);
    if (!shown)
        return QStringLiteral("after %1 the page shows %2, not top %3, left %4")
            .arg(QLatin1String(after), advancedPageText(panel))
            .arg(top)
            .arg(left);
    if (statusResults > 6)
        return QStringLiteral(
            "the page took %1 status results after %2 to show the printer's values")
            .arg(statusResults)
            .arg(QLatin1String(after));
    std::printf(
        "  %s: top %d, left %d shown after %d status results\n", after, top, left, statusResults);
    return QString();
}

// The printer switched off and on while the advanced page is open, its
// margins changed at the printer meanwhile: the page is greyed out while it
// is away and shows the printer's new values once it is back.
QString advancedPageAfterOffAndOn(const PanelDriver &panel)
{
    if (QString failed = openAdvancedPage(panel); !failed.isEmpty())
        return failed;
    sim::StateControl printer(*simulated);
    printer.apply("off");
    if (!panel.waitFor(
            [&] { return simpleStatus(panel) == UIStruct::Status_Offline && !pageRead(panel); },
            60000))
        return QStringLiteral("the printer switched off, the page shows %1 (status %2)")
            .arg(advancedPageText(panel))
            .arg(simpleStatus(panel));
    // Top -1, left +4, thick: set at the printer while the panel could not see it.
    simulated->vendorStore().setGetData(0x107, 2, sim::Bytes { 0xff, 0x04, 0x02 });
    QElapsedTimer sinceOn;
    sinceOn.start();
    const std::string on = printer.apply("on");
    if (!on.empty())
        return QString::fromStdString("the printer did not come back: " + on);
    if (!panel.waitFor([&] { return simpleStatus(panel) == UIStruct::Status_Ready; }, 60000))
        return QStringLiteral("the panel did not see the printer back");
    std::printf("  the panel saw the printer ready %lld ms after it was switched on\n",
        static_cast<long long>(sinceOn.elapsed()));
    statusResults = 0;
    return advancedPageWithin(panel, -1, 4, "off and on");
}

// A factory reset from the open page: the page shows the factory margins.
QString factoryResetFromThePage(const PanelDriver &panel)
{
    if (!panel.click(QStringLiteral("factoryResetLink")))
        return QStringLiteral("no factory reset on the page");
    QObject *question = nullptr;
    if (!panel.waitFor(
            [&] { return (question = panel.find(QStringLiteral("messageBox"))); }, 10000))
        return QStringLiteral("the reset was not asked about");
    if (!QMetaObject::invokeMethod(
            question->findChild<QObject *>(QStringLiteral("yesButton")), "clicked"))
        return QStringLiteral("the question offers no OK");
    QString told;
    panel.waitFor([&] { return !(told = answerMessage(panel)).isEmpty(); }, 60000);
    statusResults = 0;
    if (told != textOf("Settings", "ResStr_Msg_1"))
        return QStringLiteral("told \"%1\" after the factory reset").arg(told);
    return advancedPageWithin(panel, 0, 0, "factory reset");
}

// A static wired address and mask of 0.0.0.0 typed, which would leave the
// printer unreachable: both fields are marked as refused and Save stays
// off. A save that reaches the page all the same sends nothing: no busy
// sign opens, and the page's next read, which the bridge sends after
// anything sent before it, finds no wired block in the printer's journal.
QString networkRefusesZeroAddress(const PanelDriver &panel)
{
    if (!panel.click(QStringLiteral("button3"))
        || !panel.waitFor([&] { return networkPageRead(panel); }, 60000))
        return QStringLiteral("the network settings were not read");
    QObject *ipType = panel.find(QStringLiteral("wiredSection/ipType"));
    if (!ipType || !QMetaObject::invokeMethod(ipType, "activated", Q_ARG(int, 1)))
        return QStringLiteral("no wired address type to choose");
    // The gateway the printer reported (loopback) is refused as well: an
    // acceptable one leaves the address and mask alone to hold Save back.
    if (!panel.type(QStringLiteral("wiredSection/address"), QStringLiteral("0.0.0.0"))
        || !panel.type(QStringLiteral("wiredSection/mask"), QStringLiteral("0.0.0.0"))
        || !panel.type(QStringLiteral("wiredSection/gateway"), QStringLiteral("192.168.1.1")))
        return QStringLiteral("the wired fields did not take the keys");
    const auto marked = [&](const char *error) {
        return panel.read(QStringLiteral("wiredSection/%1").arg(QLatin1String(error)), "visible")
            .toBool();
    };
    if (!panel.waitFor([&] { return marked("addressError") && marked("maskError"); }, 5000))
        return QStringLiteral("address \"%1\" %2, mask \"%3\" %4")
            .arg(panel.read(QStringLiteral("wiredSection/address"), "text").toString(),
                marked("addressError") ? QStringLiteral("marked") : QStringLiteral("not marked"),
                panel.read(QStringLiteral("wiredSection/mask"), "text").toString(),
                marked("maskError") ? QStringLiteral("marked") : QStringLiteral("not marked"));
    if (marked("gatewayError"))
        return QStringLiteral("the gateway 192.168.1.1 is marked as refused");
    const QString refusal = panel.read("wiredSection/addressError/message", "text").toString();
    if (refusal
        != textOf("Item_netForm.ui",
            "ResStr_The_entered_IP_address_is_wrong_please_confirm_and_enter_again"))
        return QStringLiteral("the address is refused as \"%1\"").arg(refusal);
    QObject *save = panel.find(QStringLiteral("saveButton"));
    if (!save || save->property("enabled").toBool())
        return QStringLiteral("Save offered for a printer on 0.0.0.0");
    takeStepPicture(panel);

    simulated->journal().clear();
    QMetaObject::invokeMethod(save, "clicked");
    if (panel.read(QStringLiteral("refresh_dialog"), "opened").toBool())
        return QStringLiteral("the page saved a printer on 0.0.0.0");
    if (!panel.click(QStringLiteral("button3"))
        || !panel.waitFor([&] { return networkPageRead(panel); }, 60000))
        return QStringLiteral("the network settings were not read after the refusal");
    if (!requestsReceived(0x105, 1).empty())
        return QStringLiteral("the printer received a wired address block");
    return QString();
}

// The printer switched off with the network page open: the Wi-Fi password
// field fades like the address fields beside it.
QString passwordFieldWhileOffline(const PanelDriver &panel)
{
    if (!networkPageRead(panel))
        return QStringLiteral("the network page is not open");
    sim::StateControl(*simulated).apply("off");
    if (!panel.waitFor(
            [&] { return simpleStatus(panel) == UIStruct::Status_Offline && !pageRead(panel); },
            60000))
        return QStringLiteral("the printer switched off, the page stays usable");
    const qreal password = panel.read(QStringLiteral("passwordField"), "opacity").toReal();
    const qreal address = panel.read(QStringLiteral("wiredSection/address"), "opacity").toReal();
    if (password <= 0.0 || password >= 1.0 || qAbs(password - address) > 0.01)
        return QStringLiteral("the password field's opacity is %1, the address field's %2")
            .arg(password)
            .arg(address);
    return QString();
}

// The address check with the printer still off, and an address where only
// ping answers: loopback answers ping at any 127.x address in the test's
// network, and no printer listens at 127.0.0.9. The failure window shows
// and the queue keeps its printer.
//
// Two shortcuts keep the step short and aim it at the bridge's question to
// the address. The link to the check shows only after an automatic repair
// (the printer chosen while it is off: five questions to the status
// service, about 20 s here), so the step makes the link's click itself. And
// the check window's own rule refuses loopback, so the step hands the
// typed address to the window's OK as its click would.
QString addressCheckFindsNoPrinter(const PanelDriver &panel)
{
    QObject *bar = panel.find(QStringLiteral("settingsDialog/toolbar"));
    if (!bar || !QMetaObject::invokeMethod(bar, "closed"))
        return QStringLiteral("the settings window did not close");
    const QStringList device { QStringLiteral("-v"), queue };
    const QString before = lpstat(device);
    if (!before.contains(QStringLiteral("socket://127.0.0.5:9100")))
        return QStringLiteral("the queue is not the simulated printer's: %1").arg(before);
    if (!panel.waitFor([&] { return panel.statusShown(); }, 15000))
        return QStringLiteral("not back on the main screen");
    if (!QMetaObject::invokeMethod(panel.find(QStringLiteral("addressLink")), "clicked"))
        return QStringLiteral("no address check link");
    QPointer<QObject> check;
    if (!panel.waitFor(
            [&] { return (check = panel.find(QStringLiteral("checkIPWindow"))); }, 10000))
        return QStringLiteral("no address check window");
    if (!panel.type(QStringLiteral("checkIPWindow/addressField"), QStringLiteral("127.0.0.9")))
        return QStringLiteral("the address field did not take the keys");
    QMetaObject::invokeMethod(check, "accepted");
    // Either outcome ends the check: the failure window, or the check
    // window closed on a repaired address.
    panel.waitFor(
        [&] {
            return shown(panel, QStringLiteral("checkIPWindowWarning"))
                || !shown(panel, QStringLiteral("checkIPWindow"));
        },
        60000);
    const QString after = lpstat(device);
    if (after != before)
        return QStringLiteral("the queue was re-pointed: %1").arg(after.trimmed());
    if (!shown(panel, QStringLiteral("checkIPWindowWarning")))
        return QStringLiteral("no connection-failure window after 127.0.0.9");
    takeStepPicture(panel);
    panel.click(QStringLiteral("checkIPWindowWarning/cancelButton"));
    return QString();
}

// Toner mixing asked for while the printer prints: the refusal, a long
// text in most languages, wraps inside the settings window.
QString unclogRefusedWhilePrinting(const PanelDriver &panel)
{
    // A printer that offers the mixing says so in its machine information,
    // which the device settings page reads. It comes back printing.
    sim::Bytes info = simulated->vendorStore().getData(0x107, 4, 480);
    info[448] = 1;
    simulated->vendorStore().setGetData(0x107, 4, info);
    sim::StateControl printer(*simulated);
    printer.apply("state printing");
    printer.apply("on");
    if (!panel.waitFor([&] { return !shown(panel, QStringLiteral("checkIPWindow")); }, 10000))
        return QStringLiteral("the address check stays open");
    QMetaObject::invokeMethod(panel.find(QStringLiteral("settingsEntry")), "triggered");
    const auto printing = [&] {
        return panel.shared("deviceStatus").value("status").toInt() == UIStruct::Printing;
    };
    if (!panel.waitFor(printing, 60000))
        return QStringLiteral("the panel did not see the printer print");
    if (!panel.click(QStringLiteral("button2"))
        || !panel.waitFor([&] { return pageRead(panel); }, 60000))
        return QStringLiteral("the device settings were not read");
    if (!panel.click(QStringLiteral("button5"))
        || !panel.waitFor(
            [&] {
                return pageRead(panel)
                    && panel.read(QStringLiteral("stirCard"), "visible").toBool();
            },
            60000))
        return QStringLiteral("no toner mixing on the advanced page");
    if (!panel.click(QStringLiteral("stirRow/link")))
        return QStringLiteral("no mixing link");
    QObject *toast = panel.find(QStringLiteral("toast_dialog2"));
    if (!toast || !panel.waitFor([&] { return toast->property("opened").toBool(); }, 10000))
        return QStringLiteral("no refusal shown");
    takeStepPicture(panel);
    const auto *label = toast->property("toastSetting_text").value<QObject *>();
    const QString text = label ? label->property("text").toString() : QString();
    if (text != textOf("Settings", "ResStr_Mixing_Powder_Error"))
        return QStringLiteral("the refusal reads \"%1\"").arg(text);
    const qreal left = toast->property("x").toReal();
    const qreal right = left + toast->property("width").toReal();
    const int windowWidth = panel.read(QStringLiteral("settingsDialog"), "width").toInt();
    if (left < 0 || right > windowWidth)
        return QStringLiteral("the refusal spans x %1 to %2 of a window %3 wide")
            .arg(left)
            .arg(right)
            .arg(windowWidth);
    if (label->property("contentWidth").toReal() > label->property("width").toReal() + 0.5)
        return QStringLiteral("the refusal's text is %1 px wide in a pill of %2")
            .arg(label->property("contentWidth").toReal())
            .arg(label->property("width").toReal());
    std::printf(
        "  refusal in %d line(s), x %g to %g\n", label->property("lineCount").toInt(), left, right);
    return QString();
}

// Opens every URL of a scheme the panel hands to the desktop by writing it
// down: there is no desktop under the test's X server.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QUrl opened;
    Q_INVOKABLE void open(const QUrl &url) { opened = url; }
};

// An error's "View details": the help page it opens is one of the
// program's, in its language.
QString viewDetailsOpensHelpPage(const PanelDriver &panel)
{
    sim::StateControl(*simulated).apply("state cover-open");
    // The modal toast takes every click while it shows.
    panel.waitFor([&] { return !popupOpen(panel, QStringLiteral("toast_dialog2")); }, 10000);
    QObject *bar = panel.find(QStringLiteral("settingsDialog/toolbar"));
    if (!bar || !QMetaObject::invokeMethod(bar, "closed"))
        return QStringLiteral("the settings window did not close");
    if (!panel.waitFor(
            [&] {
                return simpleStatus(panel) == UIStruct::Status_Error
                    && panel.read(QStringLiteral("detailsButton"), "visible").toBool();
            },
            60000))
        return QStringLiteral("no error shown for the open cover: \"%1\"").arg(panel.statusText());
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    const bool clicked = panel.click(QStringLiteral("detailsButton"));
    panel.waitFor([&] { return !recorder.opened.isEmpty(); }, 5000);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (!clicked || recorder.opened.isEmpty())
        return QStringLiteral("View details opened nothing");
    const QString page = recorder.opened.toLocalFile();
    std::printf("  help page: %s\n", qUtf8Printable(recorder.opened.toString()));
    if (!QFileInfo(page).isFile())
        return QStringLiteral("View details opened %1, which is no file")
            .arg(recorder.opened.toString());
    if (recorder.opened.toString() != panel.shared("deviceStatus").value("error_url").toString())
        return QStringLiteral("View details opened another page than the status names");
    return QString();
}

// clang-format off
const std::vector<Step> steps = {
    { "pick-printer",  nullptr, pickPrinter },
    { "ready-toner",   nullptr, seeReady },
    { "copy",          nullptr, copy },
    { "scan-colour",   nullptr, scanColourPage },
    { "rotate",        nullptr, rotate },
    { "save-pdf",      nullptr, saveAsPdf },
    { "test-page",     nullptr, printTestPage },
    { "sleep-setting", nullptr, changeSettingAndReadBack },
    { "margins-then-density", nullptr, marginsThenDensity },
    { "wifi-password-only", nullptr, wifiPasswordOnly },
    { "wifi-kept-network", nullptr, keptNetworkOutOfReach },
    { "advanced-off-on", nullptr, advancedPageAfterOffAndOn },
    { "advanced-factory-reset", nullptr, factoryResetFromThePage },
    { "network-zero-address", nullptr, networkRefusesZeroAddress },
    { "wifi-password-offline", nullptr, passwordFieldWhileOffline },
    { "address-check-no-printer", nullptr, addressCheckFindsNoPrinter },
    { "unclog-refused-printing", nullptr, unclogRefusedWhilePrinting },
    { "view-details", nullptr, viewDetailsOpensHelpPage },
};
// clang-format on

int runSteps(const PanelDriver &panel)
{
    // The commands' outcomes in the log, for a step that fails.
    QObject::connect(
        &panel.bridge(), &VXQmlInterface::cmdResult, [](int cmd, int result, const QString &data) {
            std::printf(
                "  result of command %d: %d %s\n", cmd, result, qUtf8Printable(data.left(200)));
        });
    QObject::connect(&panel.bridge(), &VXQmlInterface::cmdResult_status,
        [](int, int, const QString &) { ++statusResults; });
    int failed = 0;
    int number = 0;
    for (const Step &step : steps) {
        ++number;
        if (step.skipped) {
            std::printf("[ SKIP ] %s: %s\n", step.name, step.skipped);
            continue;
        }
        running = RunningStep { number, step.name, false };
        QElapsedTimer took;
        took.start();
        const QString fault = step.run(panel);
        // The picture after the step, whatever its outcome.
        if (!running.pictured)
            takeStepPicture(panel);
        if (fault.isEmpty() && running.pictured) {
            std::printf(
                "[   OK ] %s (%lld ms)\n", step.name, static_cast<long long>(took.elapsed()));
            continue;
        }
        std::printf("[ FAIL ] %s: %s\n", step.name,
            qUtf8Printable(fault.isEmpty() ? QStringLiteral("no picture") : fault));
        ++failed;
        // The later steps build on this one.
        break;
    }
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The steps' lines in order with the panel's own diagnostics.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QByteArray language = qgetenv("QNZEL_E2E_LANG");
    PanelStage stage(false, language.isEmpty() ? QByteArrayLiteral("en_US.UTF-8") : language);
    if (!stage.fault().isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(stage.fault()));
        return 1;
    }
    simulated = &stage.printer();
    QDir().mkpath(outputFolder());
    return runPanel(argc, argv, QUrl(QStringLiteral("qrc:/main.qml")),
        [](QQmlApplicationEngine &engine, VXQmlInterface &bridge) {
            return runSteps(PanelDriver(engine, bridge));
        });
}

#include "EndToEndTest.moc"
