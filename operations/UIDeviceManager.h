#pragma once

#include "vendor/LShell.h"
#include "Pause.h"
#include "PrinterRecords.h"
#include "UIStruct.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class DeviceIOManager;
class StatusPaser;
class Worker;

// Whether the current printer can stir its toner, as its machine
// information last said; written by getCommonSettings on the command
// thread, read by the screens' bridge once that command has answered.
extern std::atomic<int> gbTonerStirSupport;

// What the toner-information read gives.
struct TonerInfo_struct
{
    QString first;
    int pageNumber = 0;
    QString second;
};

// One method per device command: each opens the vendor channel on the
// current printer, sends its commands, closes the channel and returns 0,
// a negative LShell code, -1 for its own refusals, or the printer's result
// byte of a set. Called from the dispatcher's command thread, one at a
// time.
//
// It also holds the current printer and the status cache that the screens
// read. The poll (the dispatcher's own thread) reads the printer through
// a transport of its own and meets the command thread only at the cache
// mutex, which is never held while a printer is being talked to.
class UIDeviceManager
{
public:
    // Takes the managers that lend transports for commands and for the
    // status poll; a null one makes the real DeviceManager. The worker
    // supplies the poll's tick; without one there is no poll.
    explicit UIDeviceManager(Worker *worker = nullptr,
        std::unique_ptr<DeviceIOManager> commandDevices = nullptr,
        std::unique_ptr<DeviceIOManager> statusDevices = nullptr);
    ~UIDeviceManager();
    UIDeviceManager(const UIDeviceManager &) = delete;
    UIDeviceManager &operator=(const UIDeviceManager &) = delete;

    // The waits between commands and inside the channel; tests record them.
    void setPause(PauseFunction pause);

    // Makes a copy of the device the current printer and reads its status
    // into the cache at once. A different printer starts from the "unknown"
    // status, so the last printer's status never shows for it. Always 0.
    int setDevice(const UIStruct_device *device);
    // A copy of the status cache. Always 0.
    int getStatus(UIStruct_status *pstatus);
    // One second of the status poll: reads the printer on ticks that are
    // multiples of 6.
    void watchjob();
    // Stops a running scan (true) or clears the request (false).
    void set_cancel(bool cancel);
    bool isCancelled() const { return m_cancel; }
    // Re-points the CUPS queue `printerName` at a socket URI on `ip`. 1 once
    // lpadmin ran, 0 when the name is empty or the address not IPv4.
    int changIpByPrinterName(const char *printerName, const char *ip, const char *modelName);

    // The cache's first contents, shown until the first poll.
    static UIStruct_status initialStatus();

    int setWifi(UIStruct_wifi *settings);
    int getWifi(UIStruct_wifi *settings);
    int setSoftap(UIStruct_softap *settings);
    int getSoftap(UIStruct_softap *settings);
    int setIpv4(UIStruct_ipv4 *settings);
    int getIpv4(UIStruct_ipv4 *settings);
    int setNet(UIStruct_net *settings);
    int getNet(UIStruct_net *settings);
    int setCommonSettings(UIStruct_commonSettings *settings);
    int getCommonSettings(UIStruct_commonSettings *settings);
    int setSavetime(UIStruct_savetime *settings);
    int getSavetime(UIStruct_savetime *settings);
    int setPassword(UIStruct_password *settings);
    int getPassword(UIStruct_password *settings);
    int checkPassword(UIStruct_password *settings);
    int setAdvancedSettings(UIStruct_advanced_settings *settings);
    int getAdvancedSettings(UIStruct_advanced_settings *settings);
    int copy(UIStruct_copySettings *settings);

    int reset_toner();
    int reset_drum();
    int reset_fusingsc();
    int clear_opc();
    int clear_print_memory();
    int factory_reset();
    int accept_toner_recovery();
    int cancel_toner_recovery();
    int toner_stir_set();
    int get_job_auto_cancel(int *value);
    int set_job_auto_cancel(int *value);
    int get_toner_msg(int what);
    int getTonerInfo(TonerInfo_struct *info);
    // Reads the toner information into the toner-page state when the toner
    // runs low on a ready printer while the main view is shown; the read's
    // result, or -1 when the moment is not right.
    int tonerPageBookkeeping();

    // Link state of the current printer's transport: 0, 1 or 101 on the
    // network, 0 or 100 on USB; 0 without a printer. Opens nothing.
    int GetUSBNetStatus();

    // The texts shown for a set command's result and for a scan's result.
    static QString getResultString(int code);
    QString getScanResultString(int code);

private:
    enum class NullCheck { ShellFirst, RecordFirst };

    // The frame every device method shares: null guards, open, the body's
    // commands, close. The body's result is the method's.
    int withChannel(const char *method, const void *record, const char *recordName,
        const std::function<int()> &body, NullCheck order = NullCheck::ShellFirst);
    int withChannel(const char *method, const std::function<int()> &body);
    // Latin-1 bytes for a text field; false when the text cannot be sent.
    bool latin1Field(const char *method, const QString &text, int maxChars, QByteArray *out);
    void noteEmpty(const char *method, const QByteArray &bytes);

    // Sets the cache to what `code` shows when nothing was read: the texts
    // and offers of the code, the given toner level. Caller holds m_mutex.
    void showCode(int code, int toner);

    Worker *m_worker;
    std::atomic<bool> m_cancel { false };
    // Written on the command thread only, under m_mutex; the poll reads
    // m_currentPrinterRecord under m_mutex.
    UIStruct_device m_currentDevice;
    bool m_hasCurrentDevice = false;
    std::unique_ptr<DeviceIOManager> m_commandDevices;
    std::unique_ptr<DeviceIOManager> m_statusDevices;
    std::unique_ptr<LShell> m_shell;
    std::unique_ptr<StatusPaser> m_statusPaser;
    Printer_struct *m_currentPrinter = nullptr;
    Printer_struct m_currentPrinterRecord {};
    PauseFunction m_pause = realPause;

    // Guards the cache, the current printer record and the selection count.
    mutable std::mutex m_mutex;
    UIStruct_status m_cache;
    // Counts printer selections, so that a poll that read the previous
    // printer does not store its status for the new one.
    uint64_t m_selection = 0;
};
