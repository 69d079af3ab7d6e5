/*
 * Carries out the panel's printer operations: settings, resets, copy, scan, status and the texts
 * for their results. Channel commands run inside withChannel, which checks the arguments, prepares
 * the texts, opens the shell's channel to the current printer, runs one step and closes the
 * channel again. Settings travel as fixed-size blocks that SettingsBlocks encodes and decodes.
 * Scans and the link status do without that frame and use the scanner or the transport directly.
 * Commands and status reads have separate device managers, and setDevice has to name a printer
 * before an operation can reach one.
 */
#include "UIDeviceManager.h"

#include "DeviceIO.h"
#include "DeviceManager.h"
#include "DeviceStatus.h"
#include "TonerPageState.h"
#include "Worker.h"
#include "cups/CupsQueueTools.h"
#include "scan/ScanGeometry.h"
#include "scan/ScanParameters.h"
#include "scan/ScanProgressReporter.h"
#include "scan/ScanResult.h"
#include "scan/Scanner.h"
#include "vendor/FixedText.h"
#include "vendor/SettingsBlocks.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

// Written by getCommonSettings after the machine information was read; 0 until then, and unchanged
// by a failed read.
std::atomic<int> gbTonerStirSupport { 0 };

namespace {

// Successive commands of one operation are this far apart: the printer
// applies a setting before it takes the next command.
constexpr int betweenCommandsMs = 3000;

// The field widths of the texts the printer keeps.
constexpr int nameChars = 32;
// The limit for the Wi-Fi and soft access point passwords; the printer's own password has the
// shorter one below.
constexpr int passwordChars = 64;
constexpr int devicePasswordChars = 32;

// The two-argument arg() fills both places in one pass, so a percent sign inside the first text
// cannot swallow the second. noquote() keeps Qt from putting quotes around the line.
void logMissing(const char *method, const char *what)
{
    qDebug().noquote() << QStringLiteral("[UIDeviceManager][%1] %2 was nullpointer")
                              .arg(QLatin1String(method), QLatin1String(what));
}

} // namespace

// A null manager is replaced by a DeviceManager, so tests can pass their own. The shell, the
// scanner and the current printer receive raw pointers to the managers: the manager members must
// be declared before them, so that they are built first and destroyed last.
UIDeviceManager::UIDeviceManager(Worker *worker, std::unique_ptr<DeviceIOManager> commandDevices,
    std::unique_ptr<DeviceIOManager> statusDevices)
    : m_worker(worker)
    , m_commandDevices(
          commandDevices ? std::move(commandDevices) : std::make_unique<DeviceManager>())
    , m_statusDevices(statusDevices ? std::move(statusDevices) : std::make_unique<DeviceManager>())
    , m_shell(std::make_unique<LShell>(m_commandDevices.get()))
    , m_scanner(std::make_unique<Scanner>(m_commandDevices.get()))
    , m_current(m_commandDevices.get(), m_statusDevices.get())
{
    gbBusytatus = false;
    gbToner = 50;
}

// Defined here, where the types behind the unique_ptr members are complete, as deleting them
// requires.
UIDeviceManager::~UIDeviceManager() = default;

UIStruct_status UIDeviceManager::initialStatus()
{
    return CurrentPrinter::initialStatus();
}

// Returns 0 for a null record too, so the return value does not tell whether the record was
// filled.
int UIDeviceManager::getStatus(UIStruct_status *pstatus)
{
    if (!pstatus) {
        logMissing("getStatus", "pstatus");
        return 0;
    }
    *pstatus = m_current.status();
    return 0;
}

void UIDeviceManager::watchjob()
{
    if (!m_worker) {
        logMissing("watchjob", "worker");
        return;
    }
    // Refreshes on one tick in six: ticks 0, 6 and 12 read the printer, 1 to 5 return at once.
    if (m_worker->tick() % 6 != 0)
        return;
    m_current.refresh();
}

void UIDeviceManager::set_cancel(bool cancel)
{
    // Stored before the scanner is tested, so the request is kept even when there is no scanner to
    // pass it to.
    m_cancel = cancel;
    if (!m_scanner) {
        logMissing("set_cancel", "scanner");
        return;
    }
    m_scanner->setCancel(cancel);
}

void UIDeviceManager::setCurrentPrinterStatus(int recordStatus)
{
    m_current.setRecordStatus(recordStatus);
}

int UIDeviceManager::getScanResolution()
{
    if (!m_scanner) {
        logMissing("getScanResolution", "scanner");
        return -1;
    }
    return m_scanner->resolution();
}

// Returns -1 for whatever stops the scan before it starts, and otherwise the scanner's own result,
// which getScanResultString turns into a text. It opens no shell channel: the scanner gets the
// printer record and talks to the device itself.
int UIDeviceManager::scan(UIStruct_scanSettings *settings, ScanCallback callback, void *user)
{
    if (!m_shell) {
        logMissing("scan", "lshell");
        return -1;
    }
    if (!settings || !m_scanner) {
        logMissing("scan", "scansettings");
        return -1;
    }
    // Checked before anything is sent, because the settings select entries in the scan tables.
    if (!validScanSettings(*settings)) {
        qDebug() << "[UIDeviceManager][scan] settings outside the tables: size"
                 << settings->originalSize << "colour" << settings->color << "resolution"
                 << settings->dpi;
        return -1;
    }
    Printer_struct printer;
    if (!m_current.record(&printer))
        return -1;
    // An empty folder is logged and does not end the scan.
    if (m_scanFolder.isEmpty())
        logMissing("scan", "scanDirTemp");
    // The parameter block below holds a reference to this reporter, so the reporter must be
    // declared first and live until scan() returns. It passes progress to the caller, who may give
    // a null callback, and status changes to the current printer.
    ScanProgressReporter reporter(
        [callback, user](UIStruct_ScanPara *para) {
            if (callback)
                callback(user, para);
        },
        [this](int recordStatus) { setCurrentPrinterStatus(recordStatus); });
    ScanParameters block = ScanParameters::fromSettings(
        *settings, m_scanFolder, [&reporter](ScanParameters &b) { reporter.report(b); });
    return m_scanner->scan(&printer, block);
}

// Changes the address in the CUPS queue and does not talk to the printer.
int UIDeviceManager::changIpByPrinterName(
    const char *printerName, const char *ip, const char *modelName)
{
    qDebug() << "changIpByPrinterName printerName : " << printerName;
    qDebug() << "changIpByPrinterName ip : " << ip;
    qDebug() << "changIpByPrinterName modleName : " << modelName;
    // Keeps the low byte, so the result is 0 to 255 and never negative: a -1 arrives at the caller
    // as 255.
    return setPrinterSocketUri(printerName, ip, modelName, true) & 0xff;
}

// The scanner and the shell must wait with the same function as this class, or a test that records
// the pauses would still sleep in one of them. The function must not be empty: calling an empty
// std::function throws.
void UIDeviceManager::setPause(PauseFunction pause)
{
    m_pause = pause;
    m_scanner->setPause(pause);
    // The move comes last, because the argument may no longer be used after it.
    m_shell->setPause(std::move(pause));
}

// A null device leaves the current printer as it is and still returns 0.
int UIDeviceManager::setDevice(const UIStruct_device *device)
{
    if (!device) {
        qDebug() << "[UIDeviceManager][setDevice] current_device was nullpointer";
        return 0;
    }
    m_current.select(*device);
    return 0;
}

// The checks shared by the channel commands; on 0 the printer record is filled. The order decides
// only which missing thing is logged when both the shell and the record are null; the result is -1
// either way.
int UIDeviceManager::guard(const char *method, const void *record, const char *recordName,
    NullCheck order, Printer_struct *printer)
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
    return m_current.record(printer) ? 0 : -1;
}

// The frame of a channel command: guard, beforeOpen, open, body, close. The first step that
// returns something other than 0 ends the call with that code, so a caller sees a refused text, a
// failed open and a failed command in the same return value. The body may rely on a non-null
// record and an open channel, and must not close the channel itself.
int UIDeviceManager::withChannel(const char *method, const void *record, const char *recordName,
    const Step &body, const Step &beforeOpen, NullCheck order)
{
    Printer_struct printer;
    const int guarded = guard(method, record, recordName, order, &printer);
    if (guarded != 0)
        return guarded;
    // Runs after the guard, so it may use the record, and before the open, so a refusal costs no
    // traffic to the printer.
    if (beforeOpen) {
        const int refused = beforeOpen();
        if (refused != 0)
            return refused;
    }
    // A failed open returns without a close; the close below belongs to a successful open.
    const int opened = m_shell->open(&printer);
    if (opened != 0)
        return opened;
    const int rc = body();
    // Runs whatever the body returned, so a failed command does not leave the channel open for the
    // next one.
    m_shell->close();
    return rc;
}

// For commands without a record: passing this, which is never null, satisfies the record check.
int UIDeviceManager::withChannel(const char *method, const Step &body)
{
    return withChannel(method, this, "", body);
}

// An empty text is logged but not refused; an open network, for instance, has no password.
void UIDeviceManager::noteEmpty(const char *method, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        logMissing(method, "passTemp");
}

// Converts one text for the printer and tells the two refusals apart, so the user learns whether
// to change the characters or the length. With a limit of 32, a text of 32 characters passes and
// one of 33 gives TextTooLong.
int UIDeviceManager::latin1Field(
    const char *method, const QString &text, int maxChars, QByteArray *out)
{
    if (!FixedText::latin1(text, maxChars, out))
        return TextNotSendable;
    // Measures the original text, not the converted bytes, so a text that was cut to fit is still
    // noticed. toUcs4() counts code points, where size() would count UTF-16 units.
    if (text.toUcs4().size() > maxChars)
        return TextTooLong;
    noteEmpty(method, *out);
    return 0;
}

int UIDeviceManager::setWifi(UIStruct_wifi *settings)
{
    // Filled by the check below and read by the body, both through references; withChannel runs
    // the check first, so the body sees the converted texts.
    QByteArray ssid, password;
    const auto texts = [&] {
        const int rc = latin1Field("setWifi", settings->ssid, nameChars, &ssid);
        return rc != 0 ? rc : latin1Field("setWifi", settings->password, passwordChars, &password);
    };
    return withChannel(
        "setWifi", settings, "settings",
        [&] {
            char block[SettingsBlocks::wifiSize];
            SettingsBlocks::encodeWifi(*settings, ssid, password, block);
            return m_shell->wifi_set(block);
        },
        texts);
}

// Asks for up to three things in turn: the Wi-Fi block, the on/off state and the list of access
// points. The first failure ends the questions, and its code is returned.
int UIDeviceManager::getWifi(UIStruct_wifi *settings)
{
    return withChannel("getWifi", settings, "settings", [&] {
        char block[SettingsBlocks::wifiSize] = {};
        char state = 0;
        char aplist[SettingsBlocks::apListSize] = {};
        int rc = m_shell->wifi_get(block);
        if (rc == 0) {
            rc = m_shell->wifi_state_get(&state);
            // The list is requested only while Wi-Fi is on; otherwise the zeroed buffer is decoded
            // below.
            if (rc == 0 && state != 0)
                rc = m_shell->wifi_aplist_get(aplist);
        }
        // Decoded after a failed read as well. The buffers start zeroed, so the settings are
        // overwritten from defined bytes, and the caller must look at the return code before using
        // them.
        SettingsBlocks::decodeWifi(block, settings);
        settings->isEnabled = state != 0;
        SettingsBlocks::decodeApList(aplist, settings);
        return rc;
    });
}

int UIDeviceManager::setSoftap(UIStruct_softap *settings)
{
    QByteArray ssid, password;
    // Both texts are checked before the channel opens, as in setWifi, with the same limits of 32
    // and 64 characters.
    const auto texts = [&] {
        const int rc = latin1Field("setSoftap", settings->ssid, nameChars, &ssid);
        return rc != 0 ? rc
                       : latin1Field("setSoftap", settings->password, passwordChars, &password);
    };
    return withChannel(
        "setSoftap", settings, "settings",
        [&] {
            char block[SettingsBlocks::softapSize];
            SettingsBlocks::encodeSoftap(settings->enable, ssid, password, block);
            return m_shell->softap_set(block);
        },
        texts);
}

int UIDeviceManager::getSoftap(UIStruct_softap *settings)
{
    return withChannel("getSoftap", settings, "settings", [&] {
        char block[SettingsBlocks::softapSize] = {};
        // The block is decoded whatever this returns, so on failure the settings no longer hold
        // what the caller put in.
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

// The mode is a set of bits: 1 for the wired IPv4 settings, 4 for Wi-Fi, 2 for the IPv4 settings
// of Wi-Fi, sent in that order. Mode 7 sends three commands with a pause of 3000 ms before the
// second and the third. The first failure ends the call; parts sent before it stay changed in the
// printer.
int UIDeviceManager::setNet(UIStruct_net *settings)
{
    // The Wi-Fi texts are checked before anything is sent, so a refused
    // password never leaves the wired part half changed.
    QByteArray ssid, password;
    const auto refusals = [&] {
        // Nothing selected is an error, reported before the channel opens.
        if (settings->mode == 0)
            return -1;
        // Without the Wi-Fi bit the texts are not used, so a bad password left in the record does
        // not block a change of addresses.
        if (!(settings->mode & 4))
            return 0;
        // The network name goes out as UTF-8 here, and this conversion has no refusal code; only
        // the password can refuse the call.
        ssid = FixedText::utf8(settings->wifi.ssid, nameChars);
        noteEmpty("setNet", ssid);
        return latin1Field("setNet", settings->wifi.password, passwordChars, &password);
    };
    return withChannel(
        "setNet", settings, "settings",
        [&] {
            // Notes that a command has already gone out, so the pause falls between two commands
            // and never before the first: mode 2 alone sends at once, mode 6 waits once.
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
            // The last part, so without its bit the work is done and the result is 0.
            if (!(settings->mode & 2))
                return 0;
            if (sent)
                m_pause(betweenCommandsMs);
            char block[SettingsBlocks::ipv4Size];
            SettingsBlocks::encodeIpv4(settings->wifi_ipv4, block);
            return m_shell->wifi_ipv4_set(block);
        },
        refusals);
}

// Reads the parts chosen by the same mode bits as setNet, but in the order 1, 2, 4. Parts not
// asked for keep their values in the record. A failure ends the call, so the later parts are then
// not read.
int UIDeviceManager::getNet(UIStruct_net *settings)
{
    return withChannel(
        "getNet", settings, "settings",
        [&] {
            if (settings->mode & 1) {
                char block[SettingsBlocks::ipv4Size] = {};
                const int rc = m_shell->ipv4_get(block);
                // Decoded before the result is tested, so a failed read overwrites this part as
                // well.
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
                // The three Wi-Fi questions are spaced by the same 3000 ms as the settings
                // commands; with Wi-Fi on, the section waits 6 seconds in total.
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
        },
        [&] { return settings->mode == 0 ? -1 : 0; });
}

int UIDeviceManager::setCommonSettings(UIStruct_commonSettings *settings)
{
    // The printer keeps nothing of these: only whether a printer is there.
    Printer_struct printer;
    return guard("setCommonSettings", settings, "settings", NullCheck::ShellFirst, &printer);
}

// Collects the record from three sources: the model from the device id, version and serial number
// from the machine information, and the sleep time from its own command. When the channel fails,
// the model is still filled, the rest gets defaults, and the code of the failure is returned.
int UIDeviceManager::getCommonSettings(UIStruct_commonSettings *settings)
{
    char info[SettingsBlocks::machineInfoSize] = {};
    char sleep = 0;
    bool sleepRead = false;
    // Set once describe has finished. It also proves that the settings pointer passed the guard,
    // so the lines after withChannel may write through it.
    bool described = false;
    // The model comes from the device id, which needs no channel: it is
    // filled even when the channel does not open.
    const auto describe = [&] {
        if (!m_commandDevices) {
            logMissing("getCommonSettings", "deviceManager");
            return -1;
        }
        Printer_struct printer;
        if (!m_current.record(&printer))
            return -1;
        DeviceIO *device = m_commandDevices->getDevice(&printer);
        if (!device)
            return -1;
        // Zeroed and read with one byte less than its size, so the last byte stays 0 and the text
        // ends inside the buffer even for a device id of 1023 bytes.
        char id[1024] = {};
        // The result is not tested: if nothing is read, the buffer is still zero and the model
        // name is taken from empty bytes.
        device->getDeviceId(id, sizeof id - 1);
        settings->model_name
            = SettingsBlocks::modelName(QByteArray(id, int(strnlen(id, sizeof id))));
        settings->name.clear();
        settings->place = 1;
        described = true;
        return 0;
    };
    const int rc = withChannel(
        "getCommonSettings", settings, "settings",
        [&] {
            int read = m_shell->machine_info_get(info);
            if (read == 0) {
                gbTonerStirSupport = SettingsBlocks::tonerStirSupport(info);
                m_pause(betweenCommandsMs);
                read = m_shell->savetime_get(&sleep);
                // Tells a sleep time of 0 that was read from one that was never read.
                sleepRead = read == 0;
            }
            return read;
        },
        describe);
    if (described) {
        // A time that could not be read shows as 1. The cast through uchar keeps large values
        // positive: the byte 0xF0 becomes 240 and not -16.
        settings->sleeptime = sleepRead ? int(uchar(sleep)) : 1;
        // After a failed read the block is still defined, as it starts zeroed, so both texts can
        // be taken from it without a test.
        settings->firmware_version = SettingsBlocks::firmwareVersion(info);
        settings->serial_no = SettingsBlocks::serialNumber(info);
    }
    return rc;
}

int UIDeviceManager::setSavetime(UIStruct_savetime *settings)
{
    return withChannel("setSavetime", settings, "settings", [&] {
        // The printer takes one byte, so only 0 to 255 arrive unchanged: 300 would be sent as 44.
        const char byte = char(settings->sleeptime & 0xff);
        return m_shell->savetime_set(&byte);
    });
}

int UIDeviceManager::getSavetime(UIStruct_savetime *settings)
{
    return withChannel("getSavetime", settings, "settings", [&] {
        char byte = 0;
        const int rc = m_shell->savetime_get(&byte);
        // Also written after a failed read, when the byte keeps its starting 0 unless the shell
        // changed it.
        settings->sleeptime = uchar(byte);
        return rc;
    });
}

// Setting and checking a password differ only in the shell method, which comes in as a member
// pointer. The text is refused before the channel opens if it is not Latin-1 or is longer than 32
// characters.
int UIDeviceManager::sendPassword(
    const char *method, UIStruct_password *settings, int (LShell::*send)(const char *))
{
    QByteArray password;
    return withChannel(
        method, settings, "settings",
        [&] {
            char block[SettingsBlocks::passwordSize];
            FixedText::write(block, sizeof block, password);
            // Goes through get() because unique_ptr has no operator for member pointers.
            return (m_shell.get()->*send)(block);
        },
        [&] { return latin1Field(method, settings->password, devicePasswordChars, &password); });
}

int UIDeviceManager::setPassword(UIStruct_password *settings)
{
    return sendPassword("setPassword", settings, &LShell::password_set);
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
    return sendPassword("checkPassword", settings, &LShell::password_check);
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

// This and the commands that follow carry no data, so the short form of withChannel serves them
// and the shell's result is returned as it is.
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

// Tests the pointer before the shell, which changes only the logged message. The value is written
// even after a failed read, so the return code decides whether it counts.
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
        nullptr, NullCheck::RecordFirst);
}

int UIDeviceManager::set_job_auto_cancel(int *value)
{
    return withChannel(
        "set_job_auto_cancel", value, "para",
        [&] {
            // Only the low byte is sent, so the value should lie between 0 and 255.
            const char byte = char(*value & 0xff);
            return m_shell->job_auto_cancel_set(&byte);
        },
        nullptr, NullCheck::RecordFirst);
}

int UIDeviceManager::get_toner_msg(int what)
{
    // The argument only has to be there; the block read is discarded.
    return withChannel("get_toner_msg", what != 0 ? this : nullptr, "settings", [&] {
        char block[SettingsBlocks::tonerInfoSize] = {};
        return m_shell->toner_info_get(block);
    });
}

// Fills the record from the block even when the read failed; tonerPageBookkeeping therefore uses
// it only after a 0.
int UIDeviceManager::getTonerInfo(TonerInfo_struct *info)
{
    return withChannel(
        "get_toner_msg", info, "settings",
        [&] {
            char block[SettingsBlocks::tonerInfoSize] = {};
            const int rc = m_shell->toner_info_get(block);
            qDebug() << "result" << rc;
            SettingsBlocks::decodeTonerInfo(block, &info->first, &info->pageNumber, &info->second);
            return rc;
        },
        nullptr, NullCheck::RecordFirst);
}

// Reads the toner information when it is worth the traffic and publishes it for the screens. A -1
// covers both a missing worker or printer and a moment that does not suit; other non-zero codes
// come from the command itself.
int UIDeviceManager::tonerPageBookkeeping()
{
    if (!m_worker) {
        logMissing("watchjob", "worker");
        return -1;
    }
    Printer_struct printer;
    // The order matters: the record's status may be read only after record() has filled it.
    if (!m_current.record(&printer) || printer.status != 0 || !gbIsMainView)
        return -1;
    const UIStruct_status shown = m_current.status();
    // Limits the read to a low level: 0 to 10 goes on, 11 does not, and a negative level is
    // skipped too.
    if (shown.toner < 0 || shown.toner > 10)
        return -1;
    // A printer that is offline or working on a job is left alone. The states not listed, among
    // them ready, warning and error, go on to the read.
    switch (shown.simple_status) {
    case UIStruct::Status_Offline:
    case UIStruct::Status_Busy:
    case UIStruct::Status_Copying:
    case UIStruct::Status_Scanning:
    case UIStruct::Status_Printing:
        return -1;
    default:
        break;
    }
    TonerInfo_struct info;
    const int rc = getTonerInfo(&info);
    if (rc == 0) {
        // The flag is set last, so a thread that sees it true finds the page number and the serial
        // already stored.
        gbNewTonerPageNumber = info.pageNumber;
        _2ndDeriaINO.set(info.first);
        tonerNewFlag = true;
        qDebug() << "gbNewTonerPageNumber: " << info.pageNumber;
        qDebug() << "_2ndDeriaINO: " << info.first;
    }
    return rc;
}

// Asks the transport of the command side for its last link state, without opening a channel. It
// gives 0 when there is no printer or device to ask, and callers treat that like any other link
// value.
int UIDeviceManager::GetUSBNetStatus()
{
    Printer_struct printer;
    if (!m_current.record(&printer))
        return 0;
    if (!m_commandDevices) {
        qDebug() << "[UIDeviceManager][GetUSBNetStatus] deviceManager was nullpointer";
        return 0;
    }
    DeviceIO *device = m_commandDevices->getDevice(&printer);
    if (!device) {
        qDebug() << "[UIDeviceManager][GetUSBNetStatus] device was nullpointer";
        return 0;
    }
    return device->getDeviceLinkStatus();
}

// Turns the return code of a channel command into a message. An empty text means there is nothing
// to show, which covers success and the -1 of the guard.
QString UIDeviceManager::getResultString(int code)
{
    // The two text refusals are tested ahead of the test for 0 and below, so they get their
    // message whatever their sign.
    if (code == TextNotSendable)
        return QCoreApplication::translate(
            "QObject", "ResStr_Text_has_characters_the_printer_cannot_take");
    if (code == TextTooLong)
        return QCoreApplication::translate("QObject", "ResStr_Text_too_long_for_the_printer");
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

// Picks the message for a scan's return code in falling order of certainty: first the codes with a
// fixed meaning, then the failure the scanner noted, and last the state of the link. Success, a
// cancelled scan and the negative refusals of scan() give an empty text.
QString UIDeviceManager::getScanResultString(int code)
{
    if (code <= 0 || code == ScanResult::Cancelled)
        return QString();
    if (code == ScanResult::Busy)
        return QCoreApplication::translate(
            "QObject", "ResStr_The_machine_is_busy_please_try_later");
    if (code == 10)
        return QCoreApplication::translate("QObject",
            "ResStr_Operation_cannot_be_carried_out_due_to_insufficient_memory_or_hard_disk_space_"
            "Please_try_again_after_freeing_memory_or_hard_disk_space");
    // What the scan itself saw wins over the transport's last state: a
    // scanner that went silent or sent no page is not a busy printer.
    const ScanFailure failure = m_scanner ? m_scanner->lastFailure() : ScanFailure::None;
    if (failure == ScanFailure::Connection)
        return QCoreApplication::translate("QObject", "aaaa_01");
    if (failure == ScanFailure::BadPage)
        return QCoreApplication::translate(
            "QObject", "ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction");
    // Asked only when the scanner noted neither of the two failures above. A link that works or
    // merely timed out while reading points to a busy printer; any state not named here counts as
    // a malfunction.
    const int link = GetUSBNetStatus();
    if (link == LinkUsbTransferFailed)
        return QCoreApplication::translate("QObject", "aaaa_01");
    if (link == LinkOk || link == LinkReadTimedOut)
        return QCoreApplication::translate(
            "QObject", "ResStr_The_machine_is_busy_please_try_later");
    return QCoreApplication::translate(
        "QObject", "ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction");
}
