/*
 * Turns the screens' JSON texts into typed records and the results back into JSON, and answers
 * their smaller requests about files, locale, toner and test page directly. A command runs through
 * setCmd and payloadOf to the relay; its result returns through slot_cmdComplete and resultText.
 * The printer list, the current device and the status are also written to the object given to
 * setScanDataHandle, which therefore has to be set before those results arrive. The busy field
 * lets one setCmd through at a time, and the next result of any command clears it.
 */
#include "VXQmlInterface.h"

#include "AppConfig.h"
#include "DeviceStatus.h"
#include "HelpPages.h"
#include "LocaleRules.h"
#include "RecordJson.h"
#include "ScreenFiles.h"
#include "TestPagePrinter.h"
#include "TonerPageState.h"
#include "TonerPageStep.h"
#include "UIDeviceManager.h"
#include "UInterface.h"
#include "files/FileTimeStamp.h"
#include "store/PrinterIpFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QFile>
#include <QJsonObject>
#include <QLocale>
#include <QThread>

#include <cstdio>

namespace {

// The scan folder given to the dispatcher is the same global folder that printTestPage hands to
// TestPagePrinter.
Worker::Options panelOptions()
{
    Worker::Options options;
    options.temporaryScanFolder = g_tmp_scan_dir;
    return options;
}

// Record is deduced from the parser's signature, so the payload holds exactly the type that the
// parser fills. A non-zero return counts as failure and leaves the payload untouched.
template <typename Record>
bool parsed(const QString &text, int (*parse)(const QString &, Record *), QVariant *payload)
{
    Record record;
    if (parse(text, &record) != 0)
        return false;
    *payload = QVariant::fromValue(record);
    return true;
}

} // namespace

VXQmlInterface::VXQmlInterface(QObject *parent)
    : VXQmlInterface(panelOptions(), parent)
{ }

VXQmlInterface::VXQmlInterface(Worker::Options options, QObject *parent)
    : QObject(parent)
{
    // Runs before the relay is built, because the relay's constructor already starts the command
    // thread and no record may travel ahead of the registration.
    UIStruct::registerTypes();
    uinterface = new UInterface(this, std::move(options));
    connect(uinterface, &UInterface::signal_cmdResult, this, &VXQmlInterface::slot_cmdComplete);
    connect(uinterface, &UInterface::signal_cmdUpdate, this, &VXQmlInterface::slot_cmdUpdate);
    gbprintTestPageStatus = false;
}

VXQmlInterface::~VXQmlInterface()
{
    // Stops the command thread before anything it reports to goes.
    delete uinterface;
    uinterface = nullptr;
}

QString VXQmlInterface::version()
{
    return QStringLiteral("1.0.82");
}

void VXQmlInterface::setScanDataHandle(QVariant handle)
{
    // A handle that holds no QObject clears the pointer. As a QPointer it also turns null when the
    // object is destroyed, which is why the writers below test it each time.
    scanData = handle.value<QObject *>();
}

QObject *VXQmlInterface::getScanDataHandle()
{
    return scanData;
}

bool VXQmlInterface::getIsMainView() const
{
    return gbIsMainView;
}

void VXQmlInterface::setIsMainView(bool shown)
{
    qDebug() << "gbIsMainView" << (shown ? "true" : "false");
    // This is a global flag, not a member; the results of CMD_IsMainView and CMD_IsNotMainView
    // write it as well.
    gbIsMainView = shown;
}

void VXQmlInterface::setCmd(int cmd, QString data, int mode)
{
    // A command that meets a busy gate is dropped, not queued, and no signal tells the screen. The
    // test stands before payloadOf because that method already carries out parts of some commands,
    // which a refused command must not do.
    if (busy) {
        qDebug() << "cmd is busy";
        return;
    }
    busy = 1;
    qDebug("set cmd:%d", cmd);
    // The log never shows a password.
    qDebug("data:%s", qUtf8Printable(RecordJson::maskedForLog(data)));

    QVariant payload;
    if (!payloadOf(cmd, data, &payload)) {
        // The next result of any command (the status comes every second)
        // opens the gate again.
        qDebug() << "parse settings error";
        emit cmdResult(cmd, -1, QStringLiteral("parse settings error"));
        return;
    }
    if (!uinterface) {
        qDebug() << "[VXQmlInterface][setCmd] interface was nullpointer";
        return;
    }
    // With a non-zero mode this call returns only after the relay's nested event loop has ended.
    // Signals and other screen calls are handled in the meantime, so the state of this object may
    // have changed by then. The value written back into payload is not used, since a result also
    // reaches the screens by signal.
    if (mode == 0)
        uinterface->setCmd(cmd, payload);
    else
        uinterface->setCmdSync(cmd, payload);
}

// More than a parser: the test page, the toner recovery and the retry flag take effect right here,
// before the command goes out. Commands without a case send an invalid QVariant and count as
// parsed.
bool VXQmlInterface::payloadOf(int cmd, const QString &data, QVariant *payload)
{
    switch (cmd) {
    case UIStruct::CMD_Scan:
        return parsed(data, RecordJson::parseScanSettings, payload);
    case UIStruct::CMD_COPY:
        return parsed(data, RecordJson::parseCopySettings, payload);
    case UIStruct::CMD_SetCommonSettings:
        return parsed(data, RecordJson::parseCommonSettings, payload);
    case UIStruct::CMD_SetSoftap:
        return parsed(data, RecordJson::parseSoftap, payload);
    case UIStruct::CMD_SetWifi:
        return parsed(data, RecordJson::parseWifi, payload);
    case UIStruct::CMD_SetIpv4:
        return parsed(data, RecordJson::parseIpv4, payload);
    case UIStruct::CMD_SetSavetime:
        return parsed(data, RecordJson::parseSavetime, payload);
    case UIStruct::CMD_SetPassword:
    case UIStruct::CMD_checkPassword:
        return parsed(data, RecordJson::parsePassword, payload);
    case UIStruct::CMD_SetAdvancedSettings:
        return parsed(data, RecordJson::parseAdvancedSettings, payload);
    case UIStruct::CMD_SetJobAutoCancel:
        return parsed(data, RecordJson::parseEnable, payload);
    case UIStruct::CMD_SavePDF:
        return parsed(data, RecordJson::parsePdf, payload);
    case UIStruct::CMD_SaveImage:
        return parsed(data, RecordJson::parseImage, payload);
    case UIStruct::CMD_SetNet:
    case UIStruct::CMD_GetNet:
        return parsed(data, RecordJson::parseNet, payload);
    case UIStruct::CMD_ChangIp:
        return parsed(data, RecordJson::parseChangeIp, payload);
    // The page is printed in this call, in the GUI thread; the record that goes out carries only
    // the result code, and a non-zero code keeps the command from being sent.
    case UIStruct::CMD_PrintTestPage: {
        UIStruct_printtestpage testPage;
        testPage.result = printTestPage();
        *payload = QVariant::fromValue(testPage);
        return testPage.result == 0;
    }
    case UIStruct::CMD_TonerRecoveryAccept: {
        qDebug() << "CMD_TonerRecoveryAccept";
        // The serial comes from the global state, not from the screen's text. With both counters
        // removed, the next toner step reads -1 for each and the series of questions starts again
        // at count 1.
        const QString serial = _2ndDeriaINO.get();
        tonerCounters.remove(serial);
        qDebug() << "CMD_TonerRecoveryAccept-->delete_tonerPage_sn->_2ndDeriaINO:" << serial;
        return true;
    }
    case UIStruct::CMD_IsRetry:
        gbIsRetry = true;
        return true;
    default:
        return true;
    }
}

void VXQmlInterface::slot_cmdComplete(int cmd, int result, QVariant data)
{
    // The text is built first because resultText also updates the data object and the printer
    // names, which handlers of the signals below may read.
    const QString text = resultText(cmd, data, data.toString());
    // Cleared before the signals go out, so a screen can send its next command straight from its
    // result handler.
    busy = 0;
    // The status has a signal of its own, so handlers of cmdResult are not called for it.
    if (cmd == UIStruct::CMD_GetStatus)
        emit cmdResult_status(UIStruct::CMD_GetStatus, result, text);
    else
        emit cmdResult(cmd, result, text);
}

QString VXQmlInterface::resultText(int cmd, const QVariant &data, const QString &text)
{
    // A result that carries a text (the busy answer of a command that met
    // another one at the dispatcher) reaches the screens as that text.
    if (data.userType() == QMetaType::QString)
        return text;
    // Starts as the result's own text and keeps it for commands without a writer, and also when
    // one of the three writers below finds no data object and returns false.
    QString out = text;
    switch (cmd) {
    case UIStruct::CMD_GetPrinters:
        deviceListToJson(data, &out);
        break;
    case UIStruct::CMD_GetStatus:
        statusToJson(data.value<UIStruct_status>(), &out);
        break;
    case UIStruct::CMD_SetCurrentPrinter:
        currentDeviceToJson(data.value<UIStruct_device>(), &out);
        break;
    case UIStruct::CMD_GetCommonSettings:
        out = RecordJson::commonSettingsToJson(data.value<UIStruct_commonSettings>());
        break;
    case UIStruct::CMD_GetSoftap:
        out = RecordJson::softapToJson(data.value<UIStruct_softap>());
        break;
    case UIStruct::CMD_GetWifi:
        out = RecordJson::wifiToJson(data.value<UIStruct_wifi>());
        break;
    case UIStruct::CMD_GetIpv4:
        out = RecordJson::ipv4ToJson(data.value<UIStruct_ipv4>());
        break;
    case UIStruct::CMD_GetSavetime:
        out = RecordJson::savetimeToJson(data.value<UIStruct_savetime>());
        break;
    case UIStruct::CMD_GetPassword:
        out = RecordJson::passwordToJson(data.value<UIStruct_password>());
        break;
    case UIStruct::CMD_GetAdvancedSettings:
    case UIStruct::CMD_GetAdvancedSettings1: {
        UIStruct_advanced_settings settings = data.value<UIStruct_advanced_settings>();
        // The value from the global replaces whatever the dispatcher's record holds in this field.
        settings.toner_stir_support = gbTonerStirSupport;
        out = RecordJson::advancedSettingsToJson(settings);
        break;
    }
    case UIStruct::CMD_GetJobAutoCancel:
        out = RecordJson::enableToJson(data.value<int>());
        break;
    case UIStruct::CMD_GetNet:
        out = RecordJson::netToJson(data.value<UIStruct_net>());
        break;
    case UIStruct::CMD_UserCenter:
        // The toner step is tied to this result, and since the text is built before the result is
        // emitted, cmdTonerReset reaches the screens ahead of the cmdResult for the same command.
        tonerPageStep();
        break;
    case UIStruct::CMD_IsMainView:
        gbIsMainView = true;
        break;
    case UIStruct::CMD_IsNotMainView:
        gbIsMainView = false;
        break;
    case UIStruct::CMD_AutoChangIp:
        out = RecordJson::autoChangeIpToJson(data.value<UIStruct_autochangeip_settings>());
        break;
    case UIStruct::CMD_ChangIp:
        out = RecordJson::changeIpToJson(data.value<UIStruct_changeip>());
        break;
    default:
        break;
    }
    return out;
}

bool VXQmlInterface::deviceListToJson(const QVariant &data, QString *text)
{
    // A result without a device list leaves both the data object and the remembered names as they
    // were.
    if (!scanData || !data.canConvert<QList<UIStruct_device>>())
        return false;
    const RecordJson::DeviceList list
        = RecordJson::deviceList(data.value<QList<UIStruct_device>>());
    // Names and devices come from the same conversion, so connectDevice can turn an index from a
    // screen into a name. Sorting or filtering just one of them would select the wrong printer.
    printerNames = list.names;
    // The property holds the first device together with the list, while the text sent by signal is
    // the list alone.
    scanData->setProperty("model_deviceList",
        QJsonObject { { QStringLiteral("first_device"), list.firstDevice },
            { QStringLiteral("deviceList"), list.devices } });
    *text = RecordJson::text(list.devices);
    return true;
}

bool VXQmlInterface::currentDeviceToJson(const UIStruct_device &device, QString *text)
{
    if (!scanData)
        return false;
    const QJsonObject object = RecordJson::deviceObject(device);
    scanData->setProperty("currentDevice", object);
    *text = RecordJson::text(object);
    return true;
}

bool VXQmlInterface::statusToJson(const UIStruct_status &shown, QString *text)
{
    if (!scanData)
        return false;
    // Until the first real status the printer's texts say nothing yet.
    const QString simpleText = gbStatusFlag ? shown.simple_status_str : tr("ResStr_getting_info");
    const QJsonObject object
        = RecordJson::statusObject(shown, simpleText, spliceErrorUrl(shown.status));
    scanData->setProperty("deviceStatus", object);
    *text = RecordJson::text(object);
    return true;
}

void VXQmlInterface::tonerPageStep()
{
    if (runTonerPageStep(_2ndDeriaINO.get(), tonerCounters))
        emit cmdTonerReset();
}

void VXQmlInterface::slot_cmdUpdate(int cmd, int result, int state, QVariant data)
{
    QString text;
    // The type is checked because value() on another type yields a default-built record, which
    // would be reported as progress. Updates of other commands, and scan updates without this
    // record, go out with an empty text.
    if (cmd == UIStruct::CMD_Scan && data.userType() == qMetaTypeId<UIStruct_ScanPara>())
        text = RecordJson::scanProgressToJson(data.value<UIStruct_ScanPara>());
    emit cmdUpdate(cmd, result, state, text);
}

// ---- printer search and choice

QStringList VXQmlInterface::searchDeviceList()
{
    // Emptied before the relay is tested, so a search that cannot start returns no names from an
    // earlier one.
    printerNames.clear();
    if (!uinterface) {
        qDebug() << "[VXQmlInterface][searchDeviceList] interface was nullpointer";
        return QStringList();
    }
    // The list result refills the names while the search waits.
    if (uinterface->searchDeviceList() != 0)
        printerNames.clear();
    return printerNames;
}

void VXQmlInterface::cancelSearch()
{
    emit signal_searchCanceled();
}

void VXQmlInterface::connectDevice(int index)
{
    if (!uinterface) {
        qDebug() << "[VXQmlInterface][connectDevice] interface was nullpointer";
        return;
    }
    // The list is empty while a search waits, so an index picked from an older list can be out of
    // range by the time it arrives.
    if (index >= 0 && index < printerNames.size())
        uinterface->connectDevice(printerNames.at(index));
}

// ---- scan and image files

void VXQmlInterface::cancelScan()
{
    if (!uinterface) {
        qDebug() << "[VXQmlInterface][cancelScan] interface was nullpointer";
        return;
    }
    // Goes past the busy gate and the command queue, so it can reach the worker while a scan still
    // occupies both.
    uinterface->cancel_work();
}

void VXQmlInterface::openFilePath(QString filepath)
{
    desktopOpener.open(DesktopOpener::urlFor(filepath));
    const QByteArray libraryPath = qgetenv("LD_LIBRARY_PATH");
    // Only an unset variable is null; one set to an empty text still prints an empty line.
    if (!libraryPath.isNull())
        std::printf("%s\n", libraryPath.constData());
}

QString VXQmlInterface::getTempFilename(QString origin_file_name, QString str)
{
    return ScreenFiles::tempFilename(origin_file_name, str);
}

QString VXQmlInterface::getImageFilename(QString filename, int angle, int brightness, int contrast)
{
    return ScreenFiles::imageFilename(filename, angle, brightness, contrast);
}

// Calls the relay directly, without the busy gate of setCmd. Besides a text that cannot be parsed,
// -1 also comes back when no printer is chosen, when another synchronous call is waiting, or when
// the time limit passes. The result is emitted as cmdResult too.
int VXQmlInterface::saveImage(QString data)
{
    qDebug("save image:%s", qUtf8Printable(data));
    UIStruct_image image;
    if (RecordJson::parseImage(data, &image) != 0)
        return -1;
    if (!uinterface) {
        qDebug() << "[VXQmlInterface][saveImage] interface was nullpointer";
        return -1;
    }
    QVariant payload = QVariant::fromValue(image);
    return uinterface->setCmdSync(UIStruct::CMD_SaveImage, payload);
}

int VXQmlInterface::deleteImage(QString data)
{
    qDebug("delete image:%s", qUtf8Printable(data));
    UIStruct_image image;
    // Parsing comes first, so a text that is no page deletes nothing.
    if (RecordJson::parseImage(data, &image) != 0)
        return -1;
    // Files already gone are no failure.
    for (const QString &file : ScreenFiles::pageFiles(image))
        QFile::remove(file);
    return 0;
}

QString VXQmlInterface::validscanpath(QString path)
{
    return ScreenFiles::validScanPath(path);
}

QString VXQmlInterface::defaultscanpath()
{
    return ScreenFiles::defaultScanPath();
}

QString VXQmlInterface::get_scanfilename()
{
    // The milliseconds at the end keep two names made within the same second apart.
    return tr("ResStr_Norvel_scan") + QLatin1Char('_')
        + fileTimeStamp(QStringLiteral("yyyyMMddhhmmsszzz"));
}

QString VXQmlInterface::get_savefile(QString title, QString path, QString filter)
{
    const QString start = (path.isEmpty() ? defaultscanpath() : path) + QLatin1Char('/')
        + get_scanfilename() + QStringLiteral(".pdf");
    qDebug() << "filepath : " << start;
    // An unset dialog function gives the same empty answer as a cancelled dialog, and get_scanpath
    // follows the same rule. The suffix test ignores case: "a.PDF" stays as it is, while "a.txt"
    // becomes "a.txt.pdf".
    QString chosen = fileDialogs.saveFile ? fileDialogs.saveFile(title, start, filter) : QString();
    // The file is a PDF whatever name was typed (the dialog offers PDF files
    // only): without the suffix no program would know it as one.
    if (!chosen.isEmpty() && !chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".pdf");
    qDebug() << "filepath2 : " << chosen;
    return chosen;
}

QString VXQmlInterface::get_scanpath(QString title, QString path)
{
    return fileDialogs.directory ? fileDialogs.directory(title, path) : QString();
}

QString VXQmlInterface::get_txt(QString filename)
{
    return ScreenFiles::readText(filename);
}

// ---- toner counters

int VXQmlInterface::get_times_sn(QString filename)
{
    // The argument is the toner serial despite its name, here and in get_tonerPage_sn. These calls
    // use the same counters object as the toner step, so a value set by a screen shifts when the
    // next question comes.
    return tonerCounters.times(filename);
}

void VXQmlInterface::set_times_sn(QString serial, int times)
{
    tonerCounters.setTimes(serial, times);
}

int VXQmlInterface::get_tonerPage_sn(QString filename)
{
    const int page = tonerCounters.pageNumber(filename);
    qDebug() << "get_tonerPage_sn   ver:  " << page;
    return page;
}

void VXQmlInterface::set_tonerPage_sn(QString serial, int pageNumber)
{
    tonerCounters.setPageNumber(serial, pageNumber);
}

void VXQmlInterface::delete_tonerPage_sn(QString serial)
{
    tonerCounters.remove(serial);
}

// ---- locale and fonts

int VXQmlInterface::get_language()
{
    // A default-constructed QLocale is the program's default locale. It is built anew on each call
    // here and in the methods below, so a changed default shows at the next call.
    return QLocale().language();
}

int VXQmlInterface::get_country()
{
    return QLocale().country();
}

bool VXQmlInterface::getCntr()
{
    return LocaleRules::rightToLeft(QLocale());
}

bool VXQmlInterface::getCountry()
{
    return LocaleRules::inChina(QLocale());
}

int VXQmlInterface::setFtForCopy()
{
    return LocaleRules::copyFontSize(QLocale());
}

int VXQmlInterface::setFtForAdvanced()
{
    return LocaleRules::advancedFontSize(QLocale());
}

// ---- other services

bool VXQmlInterface::changIpByPrinterName(QString ip)
{
    // An empty address never reaches the worker. Otherwise the worker's method runs in the calling
    // thread, not through the command queue, and the screens wait until it returns.
    if (ip.isEmpty())
        return false;
    if (!uinterface) {
        qDebug() << "[VXQmlInterface][changIpByPrinterName] interface was nullpointer";
        return false;
    }
    return uinterface->changIpByPrinterName(ip);
}

int VXQmlInterface::getScalingValue(int outputSize, int inputSize)
{
    return UInterface::getScalingValue(outputSize, inputSize);
}

int VXQmlInterface::get_twolinestext(UIStruct_status)
{
    return 1;
}

int VXQmlInterface::sloveUiFlicker()
{
    auto *dialog = new QDialog;
    dialog->setVisible(false);
    delete dialog;
    return 0;
}

int VXQmlInterface::uiDelayTime(int delayTimes)
{
    // The test also guards the cast: a negative number would turn into a huge unsigned one and
    // block for a very long time. A value of 500000 blocks for half a second.
    if (delayTimes > 0)
        QThread::usleep(static_cast<unsigned long>(delayTimes));
    return 0;
}

int VXQmlInterface::myDebug(char *)
{
    return 0;
}

char *VXQmlInterface::getResourceString(char *str, char *val1, char *val2)
{
    static char empty[1] = { 0 };
    if (!str || !val1 || !val2) {
        qDebug() << "[VXQmlInterface][getResourceString] str, val1 or val2 was nullpointer";
        return empty;
    }
    return nullptr;
}

bool VXQmlInterface::isMainView(bool isMainView)
{
    return isMainView;
}

QString VXQmlInterface::getUrl()
{
    return constUrl;
}

QString VXQmlInterface::getKeyFromConfig(QString filePath, QString key)
{
    return ConfigUrl::keyFromConfig(filePath, key);
}

bool VXQmlInterface::getOpenFilePathMethod()
{
    return true;
}

// ---- help pages and test page

QString VXQmlInterface::spliceErrorUrl(int errorCode)
{
    // Refreshes the address that getUrl returns without reading the file itself. While a data
    // object is set, each status result passes through here, so that address follows the file.
    constUrl = configUrl.read(applicationDirPath + QStringLiteral("/config/config.ini"));
    return HelpPages::shownUrl(
        applicationDirPath, QLocale().name(), errorCode, printerModleName.get());
}

int VXQmlInterface::printTestPage(QString *notSentReason)
{
    // The return value is 0 here as well, so a caller learns only from the reason that nothing was
    // printed.
    if (!uinterface) {
        qDebug() << "[VXQmlInterface][printTestPage] interface was nullpointer";
        if (notSentReason)
            *notSentReason = QStringLiteral("no current printer");
        return 0;
    }
    const QString printer = uinterface->currentPrinter();
    // Set before the print call and whatever its outcome; the constructor starts it as false.
    gbprintTestPageStatus = true;
    return TestPagePrinter(g_tmp_scan_dir).print(printer, printerModleName.get(), notSentReason);
}

QString VXQmlInterface::printTestPageWhyNotSent()
{
    QString reason;
    printTestPage(&reason);
    return reason;
}

QString VXQmlInterface::getIpStrByPrinterName(QString printerName)
{
    // Only a file the status service could have written is believed.
    return PrinterIpFile::storedAddress(printerName);
}
