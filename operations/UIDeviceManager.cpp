#include "UIDeviceManager.h"

#include "cups/CupsQueueTools.h"
#include "DeviceIO.h"
#include "DeviceManager.h"
#include "DeviceStatus.h"
#include "vendor/FixedText.h"
#include "vendor/SettingsBlocks.h"
#include "StatusPaser.h"
#include "TonerPageState.h"
#include "files/UIConfig.h"
#include "Worker.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

std::atomic<int> gbTonerStirSupport { 0 };

namespace {

// Successive commands of one operation are this far apart: the printer
// applies a setting before it takes the next command.
constexpr int betweenCommandsMs = 3000;

void logMissing(const char *method, const char *what)
{
    qDebug().noquote() << QStringLiteral("[UIDeviceManager][%1] %2 was nullpointer")
                              .arg(QLatin1String(method), QLatin1String(what));
}

// Queue names, URIs and models are UTF-8 (CUPS's own encoding); a cut
// never splits a character and always leaves the terminating zero.
void copyUtf8(char *field, int width, const QString &text)
{
    FixedText::write(field, width, FixedText::utf8(text, width - 1));
}

// A level outside 0 to 100 means the printer reported none: show the last
// real one instead.
void settleToner(UIStruct_status *status)
{
    if (status->toner < 0 || status->toner > 100)
        status->toner = gbToner;
}

} // namespace

UIDeviceManager::UIDeviceManager(Worker *worker, std::unique_ptr<DeviceIOManager> commandDevices,
    std::unique_ptr<DeviceIOManager> statusDevices)
    : m_worker(worker)
    , m_commandDevices(
          commandDevices ? std::move(commandDevices) : std::make_unique<DeviceManager>())
    , m_statusDevices(statusDevices ? std::move(statusDevices) : std::make_unique<DeviceManager>())
    , m_shell(std::make_unique<LShell>(m_commandDevices.get()))
    , m_statusPaser(std::make_unique<StatusPaser>(m_statusDevices.get()))
    , m_cache(initialStatus())
{
    gbBusytatus = false;
    gbToner = 50;
}

UIDeviceManager::~UIDeviceManager() = default;

UIStruct_status UIDeviceManager::initialStatus()
{
    UIStruct_status status;
    status.status = UIStruct::Ready;
    status.simple_status = UIStruct::Status_Ready;
    status.toner = 50;
    status.enableScan = status.enableCopy = status.enableSetting = true;
    status.simple_status_str = QStringLiteral("空闲中");
    return status;
}

void UIDeviceManager::showCode(int code, int toner)
{
    m_cache.status = code;
    m_cache.toner = toner;
    m_cache.error_str = StatusPaser::getErrorStr(code, 0);
    StatusPaser::applyCode(code, &m_cache);
}

int UIDeviceManager::getStatus(UIStruct_status *pstatus)
{
    if (!pstatus) {
        logMissing("getStatus", "pstatus");
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    *pstatus = m_cache;
    return 0;
}

void UIDeviceManager::watchjob()
{
    if (!m_worker) {
        logMissing("watchjob", "worker");
        return;
    }
    if (m_worker->tick() % 6 != 0)
        return;

    Printer_struct printer;
    UIStruct_status working;
    uint64_t selection = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_currentPrinter) {
            showCode(UIStruct::Unknown, 0);
            return;
        }
        printer = m_currentPrinterRecord;
        if (printer.status == UIConfig::usb_error_scanning) {
            // Our own scan holds the printer: do not disturb it.
            showCode(UIConfig::usb_error_scanning, gbToner);
            return;
        }
        if (printer.status != 0)
            return;
        working = m_cache;
        selection = m_selection;
    }
    if (!m_statusPaser) {
        logMissing("watchjob", "status_paser");
        return;
    }
    // The read may take seconds; the command thread must not wait for it.
    if (m_statusPaser->getUIStatus(&printer, &working) != 0)
        return;

    std::lock_guard<std::mutex> lock(m_mutex);
    if (selection != m_selection)
        return; // another printer was chosen meanwhile: this status is not its
    m_cache = working;
    if (gbBusytatus.exchange(false))
        showCode(UIConfig::usb_error_scanning, gbToner);
    settleToner(&m_cache);
}

void UIDeviceManager::set_cancel(bool cancel)
{
    m_cancel = cancel;
}

int UIDeviceManager::changIpByPrinterName(
    const char *printerName, const char *ip, const char *modelName)
{
    qDebug() << "changIpByPrinterName printerName : " << printerName;
    qDebug() << "changIpByPrinterName ip : " << ip;
    qDebug() << "changIpByPrinterName modleName : " << modelName;
    return setPrinterSocketUri(printerName, ip, modelName, true) & 0xff;
}

void UIDeviceManager::setPause(PauseFunction pause)
{
    m_pause = pause;
    m_shell->setPause(std::move(pause));
}

int UIDeviceManager::setDevice(const UIStruct_device *device)
{
    if (!device) {
        qDebug() << "[UIDeviceManager][setDevice] current_device was nullpointer";
        return 0;
    }
    Printer_struct printer;
    UIStruct_status working;
    uint64_t selection = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Printer_struct before = m_currentPrinterRecord;
        const bool hadPrinter = m_currentPrinter != nullptr;
        m_currentDevice = *device;
        m_hasCurrentDevice = true;
        Printer_struct &record = m_currentPrinterRecord;
        copyUtf8(record.deviceUri, sizeof record.deviceUri, device->url);
        copyUtf8(record.name, sizeof record.name, device->name);
        copyUtf8(record.makeAndModel, sizeof record.makeAndModel, device->model);
        m_currentPrinter = &record;
        const bool samePrinter = hadPrinter
            && strncmp(before.deviceUri, record.deviceUri, sizeof record.deviceUri) == 0
            && strncmp(before.name, record.name, sizeof record.name) == 0;
        if (!samePrinter) {
            showCode(UIStruct::Unknown, 0);
            m_cache.aux_flag = false;
        }
        ++m_selection;
        printer = record;
        working = m_cache;
        selection = m_selection;
    }
    // The first status at once, read outside the lock so that the poll and
    // the screens' status requests never wait on the printer.
    StatusPaser parser(m_commandDevices.get());
    if (parser.getUIStatus(&printer, &working) != 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (selection == m_selection) {
        m_cache = working;
        settleToner(&m_cache);
    }
    return 0;
}

int UIDeviceManager::withChannel(const char *method, const void *record, const char *recordName,
    const std::function<int()> &body, NullCheck order)
{
    if (order == NullCheck::RecordFirst && !record) {
        logMissing(method, recordName);
        return -1;
    }
    if (!m_shell) {
        logMissing(method, "lshell");
        return -1;
    }
    if (!record) {
        logMissing(method, recordName);
        return -1;
    }
    if (!m_currentPrinter)
        return -1;
    const int opened = m_shell->open(m_currentPrinter);
    if (opened != 0)
        return opened;
    const int rc = body();
    m_shell->close();
    return rc;
}

int UIDeviceManager::withChannel(const char *method, const std::function<int()> &body)
{
    return withChannel(method, this, "", body);
}

void UIDeviceManager::noteEmpty(const char *method, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        logMissing(method, "passTemp");
}

bool UIDeviceManager::latin1Field(
    const char *method, const QString &text, int maxChars, QByteArray *out)
{
    if (!FixedText::latin1(text, maxChars, out))
        return false;
    noteEmpty(method, *out);
    return true;
}

int UIDeviceManager::setWifi(UIStruct_wifi *settings)
{
    QByteArray ssid, password;
    return withChannel("setWifi", settings, "settings", [&] {
        if (!latin1Field("setWifi", settings->ssid, 32, &ssid)
            || !latin1Field("setWifi", settings->password, 64, &password))
            return -1;
        char block[SettingsBlocks::wifiSize];
        SettingsBlocks::encodeWifi(*settings, ssid, password, block);
        return m_shell->wifi_set(block);
    });
}

int UIDeviceManager::getWifi(UIStruct_wifi *settings)
{
    return withChannel("getWifi", settings, "settings", [&] {
        char block[SettingsBlocks::wifiSize] = {};
        char state = 0;
        char aplist[SettingsBlocks::apListSize] = {};
        int rc = m_shell->wifi_get(block);
        if (rc == 0) {
            rc = m_shell->wifi_state_get(&state);
            if (rc == 0 && state != 0)
                rc = m_shell->wifi_aplist_get(aplist);
        }
        SettingsBlocks::decodeWifi(block, settings);
        settings->isEnabled = state != 0;
        SettingsBlocks::decodeApList(aplist, settings);
        return rc;
    });
}

int UIDeviceManager::setSoftap(UIStruct_softap *settings)
{
    QByteArray ssid, password;
    return withChannel("setSoftap", settings, "settings", [&] {
        if (!latin1Field("setSoftap", settings->ssid, 32, &ssid)
            || !latin1Field("setSoftap", settings->password, 64, &password))
            return -1;
        char block[SettingsBlocks::softapSize];
        SettingsBlocks::encodeSoftap(settings->enable, ssid, password, block);
        return m_shell->softap_set(block);
    });
}

int UIDeviceManager::getSoftap(UIStruct_softap *settings)
{
    return withChannel("getSoftap", settings, "settings", [&] {
        char block[SettingsBlocks::softapSize] = {};
        const int rc = m_shell->softap_get(block);
        SettingsBlocks::decodeSoftap(block, settings);
        return rc;
    });
}

int UIDeviceManager::setIpv4(UIStruct_ipv4 *settings)
{
    return withChannel("setIpv4", settings, "settings", [&] {
        char block[SettingsBlocks::ipv4Size];
        SettingsBlocks::encodeIpv4(*settings, block);
        return m_shell->ipv4_set(block);
    });
}

int UIDeviceManager::getIpv4(UIStruct_ipv4 *settings)
{
    return withChannel("getIpv4", settings, "settings", [&] {
        char block[SettingsBlocks::ipv4Size] = {};
        const int rc = m_shell->ipv4_get(block);
        SettingsBlocks::decodeIpv4(block, settings);
        return rc;
    });
}

int UIDeviceManager::setNet(UIStruct_net *settings)
{
    if (!m_shell) {
        logMissing("setNet", "lshell");
        return -1;
    }
    if (!settings) {
        logMissing("setNet", "settings");
        return -1;
    }
    if (settings->mode == 0 || !m_currentPrinter)
        return -1;
    // The Wi-Fi texts are checked before anything is sent, so a refused
    // password never leaves the wired part half changed.
    QByteArray ssid, password;
    if (settings->mode & 4) {
        ssid = FixedText::utf8(settings->wifi.ssid, 32);
        noteEmpty("setNet", ssid);
        if (!latin1Field("setNet", settings->wifi.password, 64, &password))
            return -1;
    }
    return withChannel("setNet", [&] {
        bool sent = false;
        if (settings->mode & 1) {
            char block[SettingsBlocks::ipv4Size];
            SettingsBlocks::encodeIpv4(settings->ipv4, block);
            const int rc = m_shell->ipv4_set(block);
            if (rc != 0)
                return rc;
            sent = true;
        }
        if (settings->mode & 4) {
            if (sent)
                m_pause(betweenCommandsMs);
            char block[SettingsBlocks::wifiSize];
            SettingsBlocks::encodeWifi(settings->wifi, ssid, password, block);
            const int rc = m_shell->wifi_set(block);
            if (rc != 0)
                return rc;
            sent = true;
        }
        if (!(settings->mode & 2))
            return 0;
        if (sent)
            m_pause(betweenCommandsMs);
        char block[SettingsBlocks::ipv4Size];
        SettingsBlocks::encodeIpv4(settings->wifi_ipv4, block);
        return m_shell->wifi_ipv4_set(block);
    });
}

int UIDeviceManager::getNet(UIStruct_net *settings)
{
    if (!m_shell) {
        logMissing("getNet", "lshell");
        return -1;
    }
    if (!settings) {
        logMissing("getNet", "settings");
        return -1;
    }
    if (settings->mode == 0 || !m_currentPrinter)
        return -1;
    return withChannel("getNet", [&] {
        if (settings->mode & 1) {
            char block[SettingsBlocks::ipv4Size] = {};
            const int rc = m_shell->ipv4_get(block);
            SettingsBlocks::decodeIpv4(block, &settings->ipv4);
            if (rc != 0)
                return rc;
        }
        if (settings->mode & 2) {
            char block[SettingsBlocks::ipv4Size] = {};
            const int rc = m_shell->wifi_ipv4_get(block);
            SettingsBlocks::decodeIpv4(block, &settings->wifi_ipv4);
            if (rc != 0)
                return rc;
        }
        if (!(settings->mode & 4))
            return 0;
        char block[SettingsBlocks::wifiSize] = {};
        char state = 0;
        char aplist[SettingsBlocks::apListSize] = {};
        int rc = m_shell->wifi_get(block);
        if (rc == 0) {
            m_pause(betweenCommandsMs);
            rc = m_shell->wifi_state_get(&state);
            if (rc == 0 && state != 0) {
                m_pause(betweenCommandsMs);
                rc = m_shell->wifi_aplist_get(aplist);
            }
        }
        SettingsBlocks::decodeWifi(block, &settings->wifi);
        settings->wifi.isEnabled = state != 0;
        SettingsBlocks::decodeApList(aplist, &settings->wifi);
        return rc;
    });
}

int UIDeviceManager::setCommonSettings(UIStruct_commonSettings *settings)
{
    // The printer keeps nothing of these: only whether a printer is there.
    if (!m_shell) {
        logMissing("setCommonSettings", "lshell");
        return -1;
    }
    if (!settings) {
        logMissing("setCommonSettings", "settings");
        return -1;
    }
    return m_currentPrinter ? 0 : -1;
}

int UIDeviceManager::getCommonSettings(UIStruct_commonSettings *settings)
{
    if (!m_shell) {
        logMissing("getCommonSettings", "lshell");
        return -1;
    }
    if (!settings) {
        logMissing("getCommonSettings", "settings");
        return -1;
    }
    if (!m_commandDevices) {
        logMissing("getCommonSettings", "deviceManager");
        return -1;
    }
    if (!m_currentPrinter)
        return -1;
    DeviceIO *device = m_commandDevices->getDevice(m_currentPrinter);
    if (!device)
        return -1;
    char id[1024] = {};
    device->getDeviceId(id, sizeof id - 1);
    settings->model_name = SettingsBlocks::modelName(QByteArray(id, int(strnlen(id, sizeof id))));
    settings->name.clear();
    settings->place = 1;

    char info[SettingsBlocks::machineInfoSize] = {};
    char sleep = 0;
    bool sleepRead = false;
    int rc = m_shell->open(m_currentPrinter);
    if (rc == 0) {
        rc = m_shell->machine_info_get(info);
        if (rc == 0) {
            gbTonerStirSupport = SettingsBlocks::tonerStirSupport(info);
            m_pause(betweenCommandsMs);
            rc = m_shell->savetime_get(&sleep);
            sleepRead = rc == 0;
        }
        m_shell->close();
    }
    settings->sleeptime = sleepRead ? int(uchar(sleep)) : 1;
    settings->firmware_version = SettingsBlocks::firmwareVersion(info);
    settings->serial_no = SettingsBlocks::serialNumber(info);
    return rc;
}

int UIDeviceManager::setSavetime(UIStruct_savetime *settings)
{
    return withChannel("setSavetime", settings, "settings", [&] {
        const char byte = char(settings->sleeptime & 0xff);
        return m_shell->savetime_set(&byte);
    });
}

int UIDeviceManager::getSavetime(UIStruct_savetime *settings)
{
    return withChannel("getSavetime", settings, "settings", [&] {
        char byte = 0;
        const int rc = m_shell->savetime_get(&byte);
        settings->sleeptime = uchar(byte);
        return rc;
    });
}

int UIDeviceManager::setPassword(UIStruct_password *settings)
{
    QByteArray password;
    return withChannel("setPassword", settings, "settings", [&] {
        if (!latin1Field("setPassword", settings->password, 32, &password))
            return -1;
        char block[SettingsBlocks::passwordSize];
        FixedText::write(block, sizeof block, password);
        return m_shell->password_set(block);
    });
}

int UIDeviceManager::getPassword(UIStruct_password *settings)
{
    return withChannel("getPassword", settings, "settings", [&] {
        char block[SettingsBlocks::passwordSize] = {};
        return m_shell->password_get(block);
    });
}

int UIDeviceManager::checkPassword(UIStruct_password *settings)
{
    QByteArray password;
    return withChannel("checkPassword", settings, "settings", [&] {
        if (!latin1Field("checkPassword", settings->password, 32, &password))
            return -1;
        char block[SettingsBlocks::passwordSize];
        FixedText::write(block, sizeof block, password);
        return m_shell->password_check(block);
    });
}

int UIDeviceManager::setAdvancedSettings(UIStruct_advanced_settings *settings)
{
    return withChannel("setAdvancedSettings", settings, "settings", [&] {
        char block[SettingsBlocks::advancedSize];
        SettingsBlocks::encodeAdvanced(*settings, block);
        return m_shell->advanced_set(block);
    });
}

int UIDeviceManager::getAdvancedSettings(UIStruct_advanced_settings *settings)
{
    return withChannel("getAdvancedSettings", settings, "settings", [&] {
        char block[SettingsBlocks::advancedSize] = {};
        const int rc = m_shell->advanced_get(block);
        SettingsBlocks::decodeAdvanced(block, settings);
        return rc;
    });
}

int UIDeviceManager::copy(UIStruct_copySettings *settings)
{
    return withChannel("copy", settings, "settings", [&] {
        char block[SettingsBlocks::copySize];
        SettingsBlocks::encodeCopy(*settings, block);
        return m_shell->copy_set(block);
    });
}

int UIDeviceManager::reset_toner()
{
    return withChannel("reset_toner", [&] { return m_shell->toner_reset(); });
}

int UIDeviceManager::reset_drum()
{
    return withChannel("reset_drum", [&] { return m_shell->drum_reset(); });
}

int UIDeviceManager::reset_fusingsc()
{
    return withChannel("reset_fusingsc", [&] { return m_shell->fusingsc_reset(); });
}

int UIDeviceManager::clear_opc()
{
    return withChannel("clear_opc", [&] { return m_shell->opc_clear(); });
}

int UIDeviceManager::clear_print_memory()
{
    return withChannel("clear_print_memory", [&] { return m_shell->memory_clear(); });
}

int UIDeviceManager::factory_reset()
{
    return withChannel("factory_reset", [&] { return m_shell->factory_reset(); });
}

int UIDeviceManager::accept_toner_recovery()
{
    return withChannel("accept_toner_recovery", [&] { return m_shell->toner_recovery_accept(); });
}

int UIDeviceManager::cancel_toner_recovery()
{
    return withChannel("cancel_toner_recovery", [&] { return m_shell->toner_recovery_cancel(); });
}

int UIDeviceManager::toner_stir_set()
{
    return withChannel("toner_stir_set", [&] { return m_shell->toner_stir_set(); });
}

int UIDeviceManager::get_job_auto_cancel(int *value)
{
    return withChannel(
        "get_job_auto_cancel", value, "para",
        [&] {
            char byte = 0;
            const int rc = m_shell->job_auto_cancel_get(&byte);
            *value = uchar(byte);
            return rc;
        },
        NullCheck::RecordFirst);
}

int UIDeviceManager::set_job_auto_cancel(int *value)
{
    return withChannel(
        "set_job_auto_cancel", value, "para",
        [&] {
            const char byte = char(*value & 0xff);
            return m_shell->job_auto_cancel_set(&byte);
        },
        NullCheck::RecordFirst);
}

int UIDeviceManager::get_toner_msg(int what)
{
    if (!m_shell) {
        logMissing("get_toner_msg", "lshell");
        return -1;
    }
    if (what == 0) {
        logMissing("get_toner_msg", "settings");
        return -1;
    }
    return withChannel("get_toner_msg", [&] {
        char block[SettingsBlocks::tonerInfoSize] = {};
        return m_shell->toner_info_get(block);
    });
}

int UIDeviceManager::getTonerInfo(TonerInfo_struct *info)
{
    if (!info) {
        logMissing("get_toner_msg", "settings");
        return -1;
    }
    return withChannel("get_toner_msg", [&] {
        char block[SettingsBlocks::tonerInfoSize] = {};
        const int rc = m_shell->toner_info_get(block);
        qDebug() << "result" << rc;
        SettingsBlocks::decodeTonerInfo(block, &info->first, &info->pageNumber, &info->second);
        return rc;
    });
}

int UIDeviceManager::tonerPageBookkeeping()
{
    if (!m_worker) {
        logMissing("watchjob", "worker");
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_currentPrinter || m_currentPrinterRecord.status != 0 || !gbIsMainView)
            return -1;
        if (m_cache.toner < 0 || m_cache.toner > 10)
            return -1;
        switch (m_cache.simple_status) {
        case UIStruct::Status_Offline:
        case UIStruct::Status_Busy:
        case UIStruct::Status_Copying:
        case UIStruct::Status_Scanning:
        case UIStruct::Status_Printing:
            return -1;
        default:
            break;
        }
    }
    TonerInfo_struct info;
    const int rc = getTonerInfo(&info);
    if (rc == 0) {
        gbNewTonerPageNumber = info.pageNumber;
        _2ndDeriaINO.set(info.first);
        tonerNewFlag = true;
        qDebug() << "gbNewTonerPageNumber: " << info.pageNumber;
        qDebug() << "_2ndDeriaINO: " << info.first;
    }
    return rc;
}

int UIDeviceManager::GetUSBNetStatus()
{
    if (!m_currentPrinter)
        return 0;
    if (!m_commandDevices) {
        qDebug() << "[UIDeviceManager][GetUSBNetStatus] deviceManager was nullpointer";
        return 0;
    }
    DeviceIO *device = m_commandDevices->getDevice(m_currentPrinter);
    if (!device) {
        qDebug() << "[UIDeviceManager][GetUSBNetStatus] device was nullpointer";
        return 0;
    }
    return device->getDeviceLinkStatus();
}

QString UIDeviceManager::getResultString(int code)
{
    if (code <= 0)
        return QString();
    if (code == 3)
        return QCoreApplication::translate("QObject", "ResStr_Unsupported");
    if (code == 4)
        return QCoreApplication::translate(
            "QObject", "ResStr_The_machine_is_busy_please_try_later");
    return QCoreApplication::translate(
        "QObject", "ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction");
}

QString UIDeviceManager::getScanResultString(int code)
{
    if (code <= 0 || code == 101)
        return QString();
    if (code == 104)
        return QCoreApplication::translate(
            "QObject", "ResStr_The_machine_is_busy_please_try_later");
    if (code == 10)
        return QCoreApplication::translate("QObject",
            "ResStr_Operation_cannot_be_carried_out_due_to_insufficient_memory_or_hard_disk_space_"
            "Please_try_again_after_freeing_memory_or_hard_disk_space");
    const int link = GetUSBNetStatus();
    if (link == 100)
        return QCoreApplication::translate("QObject", "aaaa_01");
    if (link == 0 || link == 101)
        return QCoreApplication::translate(
            "QObject", "ResStr_The_machine_is_busy_please_try_later");
    return QCoreApplication::translate(
        "QObject", "ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction");
}
