#include "Worker.h"

#include "DeviceManager.h"
#include "DeviceSearcher.h"
#include "UIDeviceManager.h"
#include "cups/ProcessRunner.h"
#include "ipc/Client.h"
#include "net/NetIO.h"
#include "scan/ImageEdit.h"
#include "scan/ScanGeometry.h"
#include "scan/ScanedImageSaver.h"

#include <QDebug>
#include <QUrl>

#include <arpa/inet.h>

std::atomic<bool> gbStatusFlag { false };
std::atomic<bool> gbIsRetry { false };
SharedText printerModleName;

QString SharedText::get() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

void SharedText::set(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text = text;
}

namespace {

constexpr int retryPauseMs = 100;
constexpr int lastTick = 60;

// The commands this dispatcher does not serve.
bool isServed(int cmd)
{
    if (cmd < UIStruct::CMD_GetPrinters || cmd > UIStruct::CMD_GetAdvancedSettings1)
        return false;
    switch (cmd) {
    case UIStruct::CMD_ScanUpdate:
    case UIStruct::CMD_SetScanpath:
    case UIStruct::CMD_GetScanpath:
    case UIStruct::CMD_deleteImages:
    case UIStruct::CMD_PrintTestPage:
    case UIStruct::CMD_UserCenter:
    case UIStruct::CMD_GetTonerMsg2:
    case UIStruct::CMD_IsMainView:
    case UIStruct::CMD_IsNotMainView:
        return false;
    default:
        return true;
    }
}

// The canonical text of an IPv4 literal (surrounding blanks allowed), or an
// empty text for anything else. inet_pton stops at a zero byte, so a text
// holding one is refused rather than judged by its first part.
QString canonicalIpv4(const QString &typed)
{
    const QByteArray text = typed.trimmed().toLatin1();
    in_addr address;
    char canonical[INET_ADDRSTRLEN];
    if (text.contains('\0') || ::inet_pton(AF_INET, text.constData(), &address) != 1
        || !::inet_ntop(AF_INET, &address, canonical, sizeof canonical))
        return QString();
    return QString::fromLatin1(canonical);
}

// The models the status service knows by exactly these names.
QString serviceModelName(const QString &model)
{
    static const char *const known[]
        = { "NORVEL Tessiro M3", "NORVEL RK40A-GXR", "NORVEL Tessiro M7", "NORVEL RK40A-GVT" };
    for (const char *name : known) {
        if (model.startsWith(QLatin1String(name)))
            return QLatin1String(name);
    }
    return model;
}

bool isUsbOrDnssd(const QString &url)
{
    return url.startsWith(QLatin1String("usb://")) || url.startsWith(QLatin1String("dnssd://"));
}

} // namespace

void addDevice(UIStruct_device *pDi, void *worker)
{
    if (!worker) {
        qDebug() << "[addDevice] worker was nullpointer";
        return;
    }
    if (!pDi) {
        qDebug() << "[addDevice] pDi was nullpointer";
        return;
    }
    static_cast<Worker *>(worker)->addDevice(*pDi);
}

Worker::Worker(QObject *parent)
    : Worker(Options(), parent)
{ }

Worker::Worker(Options options, QObject *parent)
    : QThread(parent)
    , m_retryPause(options.retryPause ? options.retryPause : PauseFunction(realPause))
    , m_tickMs(options.tickMs)
    , m_retryModeMs(options.retryModeMs)
    , m_statusServer(options.statusServer.isEmpty() ? QString::fromLatin1(Client::defaultServerName)
                                                    : options.statusServer)
    , m_serviceConnectMs(options.serviceConnectMs)
    , m_serviceIoMs(options.serviceIoMs)
    , m_imageSaver(
          options.imageEdit ? std::move(options.imageEdit) : ImageEditFunction(saveEditedImage),
          options.temporaryScanFolder)
    , m_deviceManager(std::make_unique<UIDeviceManager>(
          this, std::move(options.commandDevices), std::move(options.statusDevices)))
    , m_searcher(std::make_unique<DeviceSearcher>())
{
    UIStruct::registerTypes();
    m_deviceManager->setTemporaryScanFolder(options.temporaryScanFolder);
    if (options.devicePause)
        m_deviceManager->setPause(options.devicePause);
    m_retryTimer.start();
    if (options.startPoll)
        start(QThread::InheritPriority);
}

Worker::~Worker()
{
    {
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    wait();
    // The poll's last step was under this lock; taking it orders that step
    // before the members go, also for tools that cannot see QThread::wait.
    std::lock_guard<std::mutex> lock(m_sleepMutex);
}

void Worker::run()
{
    if (!m_deviceManager) {
        qDebug() << "[Worker][run] device_manager was nullpointer";
        return;
    }
    while (!m_stop) {
        pollOnce();
        // A second between polls; a stopping worker need not wait it out.
        std::unique_lock<std::mutex> lock(m_sleepMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(m_tickMs), [this] { return bool(m_stop); });
    }
    std::lock_guard<std::mutex> lock(m_sleepMutex);
    m_stop = false;
}

void Worker::pollOnce()
{
    m_deviceManager->watchjob();
    cmdFromUi(UIStruct::CMD_GetStatus, printerName());
    const int tick = m_tick;
    m_tick = tick == lastTick ? 0 : tick + 1;
}

QString Worker::printerName() const
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    return m_printerName;
}

QList<UIStruct_device> Worker::deviceList() const
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    return m_devices;
}

void Worker::cancel()
{
    if (!m_deviceManager) {
        qDebug() << "[Worker][cancel] device_manager was nullpointer";
        return;
    }
    m_deviceManager->set_cancel(true);
}

void Worker::cmdFromUi(int cmd, QString printer_name, QVariant data)
{
    if (!m_deviceManager) {
        qDebug() << "[Worker][cmdFromUi] device_manager was nullpointer";
        // The screens wait for these two; they must not wait forever.
        if (cmd == UIStruct::CMD_GetPrinters || cmd == UIStruct::CMD_SaveImage)
            emit cmdResult(cmd, -1, QVariant());
        return;
    }
    // The status command may run beside any other (the poll sends it every
    // second from its own thread) and never touches the gate.
    const bool gated = cmd != UIStruct::CMD_GetStatus && cmd != UIStruct::CMD_UserCenter;
    if (gated && m_busy.exchange(true)) {
        // Only a caller on another thread gets here. It is told the printer
        // is busy rather than left waiting for an answer that never comes.
        qDebug() << "cmd is busy:" << cmd;
        if (cmd == UIStruct::CMD_GetPrinters)
            emit cmdResult(cmd, 4, QVariant::fromValue(QList<UIStruct_device>()));
        else
            emit cmdResult(cmd, 4, UIDeviceManager::getResultString(4));
        return;
    }
    serve(cmd, printer_name, data);
    if (gated)
        m_busy = false;
}

int Worker::retried(const std::function<int()> &operation)
{
    int rc = 0;
    for (int call = 0; call < 3; ++call) {
        rc = operation();
        if (rc == 0)
            break;
        m_retryPause(retryPauseMs);
    }
    return rc;
}

void Worker::answerText(int cmd, int result)
{
    emit cmdResult(cmd, result, UIDeviceManager::getResultString(result));
}

template <typename Record, typename Operation>
void Worker::setCommand(int cmd, const QVariant &data, Operation operation, bool retry)
{
    if (!data.canConvert<Record>()) {
        answerText(cmd, UIStruct::Not_Support_CMD);
        return;
    }
    Record record = data.value<Record>();
    const int rc = retry ? retried([&] { return operation(&record); }) : operation(&record);
    answerText(cmd, rc);
}

template <typename Record, typename Operation> void Worker::getCommand(int cmd, Operation operation)
{
    Record record;
    const int rc = retried([&] { return operation(&record); });
    emit cmdResult(cmd, rc, QVariant::fromValue(record));
}

void Worker::serve(int cmd, const QString &printerName, const QVariant &data)
{
    if (!isServed(cmd)) {
        qDebug().noquote() << QString::asprintf("set unsuport cmd:%d", cmd);
        emit cmdResult(cmd, UIStruct::Not_Support_CMD, QVariant());
        return;
    }
    UIDeviceManager *d = m_deviceManager.get();
    const auto plain = [&](int (UIDeviceManager::*operation)()) {
        answerText(cmd, retried([&] { return (d->*operation)(); }));
    };
    switch (cmd) {
    case UIStruct::CMD_GetPrinters:
        serveGetPrinters();
        break;
    case UIStruct::CMD_GetStatus:
        serveStatus();
        break;
    case UIStruct::CMD_Scan: {
        const int rc = scan(data);
        emit cmdResult(cmd, rc, m_deviceManager->getScanResultString(rc));
        break;
    }
    case UIStruct::CMD_SetCurrentPrinter:
        serveSetCurrentPrinter(printerName);
        break;
    case UIStruct::CMD_COPY:
        setCommand<UIStruct_copySettings>(
            cmd, data, [d](auto *r) { return d->copy(r); }, false);
        break;
    case UIStruct::CMD_SetCommonSettings:
        setCommand<UIStruct_commonSettings>(
            cmd, data, [d](auto *r) { return d->setCommonSettings(r); });
        break;
    case UIStruct::CMD_GetCommonSettings:
        getCommand<UIStruct_commonSettings>(cmd, [d](auto *r) { return d->getCommonSettings(r); });
        break;
    case UIStruct::CMD_SetSoftap:
        setCommand<UIStruct_softap>(cmd, data, [d](auto *r) { return d->setSoftap(r); });
        break;
    case UIStruct::CMD_GetSoftap:
        getCommand<UIStruct_softap>(cmd, [d](auto *r) { return d->getSoftap(r); });
        break;
    case UIStruct::CMD_SetWifi:
        setCommand<UIStruct_wifi>(cmd, data, [d](auto *r) { return d->setWifi(r); });
        break;
    case UIStruct::CMD_GetWifi:
        getCommand<UIStruct_wifi>(cmd, [d](auto *r) { return d->getWifi(r); });
        break;
    case UIStruct::CMD_SetIpv4:
        setCommand<UIStruct_ipv4>(cmd, data, [d](auto *r) { return d->setIpv4(r); });
        break;
    case UIStruct::CMD_GetIpv4:
        getCommand<UIStruct_ipv4>(cmd, [d](auto *r) { return d->getIpv4(r); });
        break;
    case UIStruct::CMD_SetSavetime:
        setCommand<UIStruct_savetime>(cmd, data, [d](auto *r) { return d->setSavetime(r); });
        break;
    case UIStruct::CMD_GetSavetime:
        getCommand<UIStruct_savetime>(cmd, [d](auto *r) { return d->getSavetime(r); });
        break;
    case UIStruct::CMD_SetPassword:
        setCommand<UIStruct_password>(cmd, data, [d](auto *r) { return d->setPassword(r); });
        break;
    case UIStruct::CMD_GetPassword:
        getCommand<UIStruct_password>(cmd, [d](auto *r) { return d->getPassword(r); });
        break;
    case UIStruct::CMD_checkPassword:
        setCommand<UIStruct_password>(cmd, data, [d](auto *r) { return d->checkPassword(r); });
        break;
    case UIStruct::CMD_SetAdvancedSettings:
        setCommand<UIStruct_advanced_settings>(
            cmd, data, [d](auto *r) { return d->setAdvancedSettings(r); });
        break;
    case UIStruct::CMD_GetAdvancedSettings:
        serveGetAdvancedSettings();
        break;
    case UIStruct::CMD_ResetToner:
        plain(&UIDeviceManager::reset_toner);
        break;
    case UIStruct::CMD_ResetDrum:
        plain(&UIDeviceManager::reset_drum);
        break;
    case UIStruct::CMD_ResetFusingsc:
        plain(&UIDeviceManager::reset_fusingsc);
        break;
    case UIStruct::CMD_GetJobAutoCancel: {
        int value = 0;
        const int rc = retried([&] { return d->get_job_auto_cancel(&value); });
        emit cmdResult(cmd, rc, value);
        break;
    }
    case UIStruct::CMD_SetJobAutoCancel:
        setCommand<int>(cmd, data, [d](int *r) { return d->set_job_auto_cancel(r); });
        break;
    case UIStruct::CMD_ClearOPC:
        plain(&UIDeviceManager::clear_opc);
        break;
    case UIStruct::CMD_ClearMemory:
        plain(&UIDeviceManager::clear_print_memory);
        break;
    case UIStruct::CMD_FactoryReset:
        plain(&UIDeviceManager::factory_reset);
        break;
    case UIStruct::CMD_SavePDF:
        serveSavePdf(data);
        break;
    case UIStruct::CMD_SaveImage:
        serveSaveImage(data);
        break;
    case UIStruct::CMD_SetNet:
        setCommand<UIStruct_net>(cmd, data, [d](auto *r) { return d->setNet(r); });
        break;
    case UIStruct::CMD_GetNet: {
        if (!data.canConvert<UIStruct_net>()) {
            emit cmdResult(cmd, UIStruct::Not_Support_CMD, QVariant());
            break;
        }
        UIStruct_net net = data.value<UIStruct_net>();
        const int rc = retried([&] { return d->getNet(&net); });
        emit cmdResult(cmd, rc, QVariant::fromValue(net));
        break;
    }
    case UIStruct::CMD_TonerRecoveryAccept:
        plain(&UIDeviceManager::accept_toner_recovery);
        break;
    case UIStruct::CMD_TonerRecoveryCancel:
        plain(&UIDeviceManager::cancel_toner_recovery);
        break;
    case UIStruct::CMD_IsRetry: {
        qDebug().noquote() << QString::asprintf("set CMD_IsRetry cmd:%d", cmd);
        std::lock_guard<std::mutex> lock(m_retryMutex);
        gbIsRetry = true;
        m_retryTimer.restart();
        break;
    }
    case UIStruct::CMD_AutoChangIp:
        serveAutoChangIp();
        break;
    case UIStruct::CMD_ChangIp:
        serveChangIp(data);
        break;
    case UIStruct::CMD_UpdataCurrentPrinter:
        serveUpdataCurrentPrinter();
        break;
    case UIStruct::CMD_Toner_Stir_Set:
        plain(&UIDeviceManager::toner_stir_set);
        break;
    case UIStruct::CMD_GetAdvancedSettings1:
        getCommand<UIStruct_advanced_settings>(
            cmd, [d](auto *r) { return d->getAdvancedSettings(r); });
        break;
    default:
        break;
    }
}

void Worker::serveStatus()
{
    UIStruct_status status;
    const int rc = m_deviceManager->getStatus(&status);
    if (rc != 0) {
        emit cmdResult(UIStruct::CMD_GetStatus, rc, QVariant());
        return;
    }
    if (status.status != UIStruct::Unknown)
        gbStatusFlag = true;
    bool retryEnded = false;
    {
        std::lock_guard<std::mutex> lock(m_retryMutex);
        if (gbIsRetry) {
            if (status.toner == 100) {
                retryEnded = true;
            } else if (m_retryTimer.elapsed() >= m_retryModeMs) {
                qDebug() << "elapsedTimer.elapsed(): " << m_retryTimer.elapsed();
                m_retryTimer.restart();
                retryEnded = true;
            }
            if (retryEnded)
                gbIsRetry = false;
        }
    }
    const QVariant record = QVariant::fromValue(status);
    emit cmdResult(UIStruct::CMD_GetStatus, rc, record);
    if (retryEnded)
        emit cmdResult(UIStruct::CMD_IsRetry, rc, record);
}

void Worker::addDevice(const UIStruct_device &device)
{
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_devices.append(device);
    }
    emit cmdUpdate(UIStruct::CMD_GetPrinters, 0, UIStruct::CMDState_searchedOneDevice,
        QVariant::fromValue(device));
}

void Worker::search()
{
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_devices.clear();
        m_currentIndex = -1;
    }
    m_searcher->searchPrinters(::addDevice, this);
}

int Worker::findDevice(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_currentIndex = -1;
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).name == name) {
            m_currentIndex = i;
            break;
        }
    }
    return m_currentIndex;
}

void Worker::probe()
{
    QElapsedTimer clock;
    clock.start();
    const QList<UIStruct_device> devices = deviceList();
    for (int i = 0; i < devices.size(); ++i) {
        const UIStruct_device &device = devices.at(i);
        qDebug() << "===========================device.url :" << device.url;
        bool online = false;
        if (isUsbOrDnssd(device.url)) {
            m_deviceManager->setDevice(&device);
            UIStruct_status status;
            m_deviceManager->getStatus(&status);
            online = status.status != UIStruct::Offline;
        } else {
            const QString host = QUrl(device.url).host(QUrl::FullyDecoded);
            const QHostAddress address = resolveHostAddress(host);
            online = !address.isNull() && pingAddress(address.toString()) == 1;
        }
        qDebug() << "===========================timedebug :" << clock.elapsed() / 1000.0;
        if (online) {
            std::lock_guard<std::mutex> lock(m_listMutex);
            if (i < m_devices.size())
                m_devices[i].online = true;
        }
        if (online && device.is_default)
            break;
    }
}

void Worker::serveGetPrinters()
{
    if (!m_searcher) {
        qDebug() << "[Worker][cmdFromUi] device_searcher was nullpointer";
        emit cmdResult(
            UIStruct::CMD_GetPrinters, -1, QVariant::fromValue(QList<UIStruct_device>()));
        return;
    }
    m_deviceManager->set_cancel(false);
    search();
    qDebug() << "devicelist.size() : " << deviceList().size();
    probe();
    emit cmdResult(UIStruct::CMD_GetPrinters, 0, QVariant::fromValue(deviceList()));
}

void Worker::serveSetCurrentPrinter(const QString &name)
{
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_printerName = name;
    }
    const int index = findDevice(name);
    if (index < 0) {
        emit cmdResult(UIStruct::CMD_SetCurrentPrinter, -1, QVariant());
        return;
    }
    const UIStruct_device device = deviceList().value(index);
    m_deviceManager->setDevice(&device);
    printerModleName.set(device.model);
    serveStatus();
    emit cmdResult(UIStruct::CMD_SetCurrentPrinter, 0, QVariant::fromValue(device));
}

void Worker::serveGetAdvancedSettings()
{
    UIDeviceManager *d = m_deviceManager.get();
    UIStruct_commonSettings common;
    UIStruct_advanced_settings advanced;
    int rc = retried([&] { return d->getCommonSettings(&common); });
    if (rc == 0) {
        m_retryPause(retryPauseMs);
        rc = retried([&] { return d->getAdvancedSettings(&advanced); });
    }
    emit cmdResult(UIStruct::CMD_GetAdvancedSettings, rc, QVariant::fromValue(advanced));
}

void Worker::serveSaveImage(const QVariant &data)
{
    int rc = UIStruct::Not_Support_CMD;
    if (data.canConvert<UIStruct_image>())
        rc = m_imageSaver.save(data.value<UIStruct_image>());
    emit cmdResult(
        UIStruct::CMD_SaveImage, rc, rc == 0 ? QString() : QStringLiteral("image save failed"));
}

void Worker::serveSavePdf(const QVariant &data)
{
    if (!data.canConvert<UIStruct_pdf>()) {
        answerText(UIStruct::CMD_SavePDF, UIStruct::Not_Support_CMD);
        return;
    }
    const UIStruct_pdf pdf = data.value<UIStruct_pdf>();
    m_pdfResolution = 300;
    setImgResolution(300);
    answerText(UIStruct::CMD_SavePDF, PdfWriter().savePdfFile(pdf.filename, pdf.filelist));
}

int Worker::scan(const QVariant &payload)
{
    if (!payload.canConvert<UIStruct_scanSettings>()) {
        qDebug() << "wrong scan data type";
        return -1;
    }
    if (!m_deviceManager) {
        qDebug() << "[Worker][scan] device_manager was nullpointer";
        return -1;
    }
    UIStruct_scanSettings settings = payload.value<UIStruct_scanSettings>();
    m_deviceManager->set_cancel(false);
    m_scanFolder = settings.scanpath;
    m_scanDpi = PageGeometry::outputDpiOf(settings.dpi);
    return m_deviceManager->scan(&settings, ui_callback_scan, this);
}

void Worker::saveScanedImage(UIStruct_ScanPara *scanpara)
{
    ScanedImageSaver::save(scanpara, m_scanFolder, m_scanDpi);
}

int ui_callback_scan(void *worker, UIStruct_ScanPara *uippara)
{
    if (!uippara) {
        qDebug() << "[ui_callback_scan] uippara was nullpointer";
        return 0;
    }
    if (!worker) {
        qDebug() << "[ui_callback_scan] worker was nullpointer";
        return 0;
    }
    Worker *self = static_cast<Worker *>(worker);
    if (uippara->state == UIStruct::CMDState_scanPageComplete)
        self->saveScanedImage(uippara);
    emit self->cmdUpdate(UIStruct::CMD_Scan, 0, uippara->state, QVariant::fromValue(*uippara));
    return 0;
}

bool Worker::reselect(bool logName)
{
    search();
    const QString name = printerName();
    const int index = findDevice(name);
    if (index < 0)
        return false;
    if (logName)
        qDebug() << "current_printer : " << name;
    const UIStruct_device device = deviceList().value(index);
    m_deviceManager->setDevice(&device);
    qDebug() << "current_device url" << device.url;
    return true;
}

bool Worker::autoChangeIp(const QString &name, int last)
{
    Client client(nullptr, m_statusServer, m_serviceConnectMs, m_serviceIoMs);
    return client.requestPrinterIp(name, last) != 0;
}

void Worker::serveAutoChangIp()
{
    QString url;
    bool hasDevice = false;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        hasDevice = m_currentIndex >= 0 && m_currentIndex < m_devices.size();
        if (hasDevice)
            url = m_devices.at(m_currentIndex).url;
    }
    UIStruct_autochangeip_settings answer;
    int result = 0;
    if (!hasDevice) {
        qDebug() << "[Worker][autoChangeIp] no current printer";
    } else if (isUsbOrDnssd(url)) {
        return; // the service repairs network addresses only
    } else {
        const QString name = printerName();
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int last = attempt == 4 ? 1 : 0;
            qDebug() << "i ： " << attempt;
            qDebug() << "lastFlag : " << last;
            answer.ischangeIPSuccess = autoChangeIp(name, last);
            qDebug() << "ischangeIPSuccess ： " << (answer.ischangeIPSuccess ? "true" : "false");
            if (answer.ischangeIPSuccess) {
                result = reselect(true) ? 1 : 0;
                break;
            }
        }
    }
    emit cmdResult(UIStruct::CMD_AutoChangIp, result, QVariant::fromValue(answer));
    serveStatus();
}

void Worker::serveChangIp(const QVariant &data)
{
    UIStruct_changeip record;
    if (data.canConvert<UIStruct_changeip>())
        record.ip = data.value<UIStruct_changeip>().ip;
    qDebug() << "settings data : " << record.ip;
    const bool ok = changIpByPrinterName(record.ip) == 1;
    record.ischangeIPSuccess = ok ? 1 : 0;
    const int result = ok && reselect(false) ? 0 : int(UIStruct::Not_Support_CMD);
    emit cmdResult(UIStruct::CMD_ChangIp, result, QVariant::fromValue(record));
}

void Worker::serveUpdataCurrentPrinter()
{
    reselect(true);
}

int Worker::pingAddress(const QString &address)
{
    if (address.isEmpty())
        return 0;
    ProcessOptions options;
    options.timeoutMs = 5000;
    for (int run = 0; run < 3; ++run) {
        const ProcessResult ping = runProcess(QStringLiteral("ping"),
            { QStringLiteral("-w"), QStringLiteral("2"), QStringLiteral("--"), address }, options);
        if (ping.finished && ping.exitCode == 0)
            return 1;
    }
    return 0;
}

int Worker::changIpByPrinterName(const QString &address)
{
    qDebug() << "changIpByPringterName ip: " << address;
    if (!m_deviceManager) {
        qDebug() << "[Worker][changIpByPrinterName] device_manager was nullpointer";
        return 0;
    }
    // Only an IPv4 literal goes on to ping and lpadmin, in its canonical form.
    const QString ip = canonicalIpv4(address);
    if (ip.isEmpty()) {
        qDebug() << "not an IPv4 address:" << address;
        return 0;
    }
    if (pingAddress(ip) != 1) {
        qDebug() << "ping_status ";
        return 0;
    }
    const QString name = printerName();
    const int index = findDevice(name);
    const QString model = serviceModelName(deviceList().value(index).model);
    qDebug() << "printerName : " << name;
    qDebug() << "modelName : " << model;
    qDebug() << "ip : " << ip;
    const bool ok = m_deviceManager->changIpByPrinterName(name.toUtf8().constData(),
                        ip.toLatin1().constData(), model.toUtf8().constData())
        != 0;
    if (ok)
        qDebug() << " current_device->url : " << deviceList().value(index).url;
    qDebug() << " changIpByPrinterName   flag: " << (ok ? "true" : "false");
    return ok ? 1 : 0;
}
