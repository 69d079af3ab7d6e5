#pragma once

#include "CurrentPrinter.h"
#include "Pause.h"
#include "PrinterRecords.h"
#include "UIStruct.h"
#include "vendor/LShell.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class DeviceIOManager;
class Scanner;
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
// time. The current printer and the status the screens read are
// CurrentPrinter's; the methods that select and poll forward to it.
class UIDeviceManager
{
public:
    // A text the printer's character set (Latin-1) cannot carry: refused
    // before the channel opens, and answered with a text that says so.
    static constexpr int TextNotSendable = -7;
    // A name or password longer than its field on the printer: refused
    // before the channel opens rather than sent cut short.
    static constexpr int TextTooLong = -8;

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
    // at once (CurrentPrinter::select). Always 0.
    int setDevice(const UIStruct_device *device);
    // A copy of the status the screens see. Always 0.
    int getStatus(UIStruct_status *pstatus);
    // One second of the status poll: reads the printer on ticks that are
    // multiples of 6.
    void watchjob();
    // Stops a running scan (true) or clears the request (false). Safe from
    // any thread.
    void set_cancel(bool cancel);
    bool isCancelled() const { return m_cancel; }
    // Re-points the CUPS queue `printerName` at a socket URI on `ip`: 1 when
    // lpadmin changed it, 0 when it refused or could not run, the name is
    // empty or the address not IPv4.
    int changIpByPrinterName(const char *printerName, const char *ip, const char *modelName);

    // The status shown before the first poll.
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

    // The screens' callback for scan progress, with its user data.
    using ScanCallback = int (*)(void *user, UIStruct_ScanPara *para);
    // Scans one page of the current printer into the temporary scan folder;
    // the scan's result (0, 101 to 107, or a scanner status), or -1 before
    // any scanner traffic: no settings, settings outside the tables, no
    // printer. Progress goes to `callback`.
    int scan(UIStruct_scanSettings *settings, ScanCallback callback, void *user);
    // The panel's private folder of page files.
    void setTemporaryScanFolder(const QString &folder) { m_scanFolder = folder; }
    // The scanner's resolution value (nothing sets it: 0); -1 without a scanner.
    int getScanResolution();
    // Sets the current printer record's status under the cache lock: 106
    // while this panel scans, so that the poll leaves the printer alone.
    void setCurrentPrinterStatus(int recordStatus);

    // Link state of the current printer's transport: 0, 1 or 101 on the
    // network, 0 or 100 on USB; 0 without a printer. Opens nothing.
    int GetUSBNetStatus();

    // The texts shown for a set command's result and for a scan's result.
    static QString getResultString(int code);
    QString getScanResultString(int code);

private:
    enum class NullCheck { ShellFirst, RecordFirst };
    using Step = std::function<int()>;

    // The null guards every device method starts with; -1 (logged) when the
    // shell or the record is missing, -1 without a printer, else 0 with the
    // current printer's record in *printer.
    int guard(const char *method, const void *record, const char *recordName, NullCheck order,
        Printer_struct *printer);
    // The frame every vendor operation runs in: the guards, the checks
    // that refuse before anything is sent (beforeOpen, which returns 0 to
    // go on), open, the body's commands, close. A failed open is returned
    // as it is; otherwise the body's result is the method's.
    int withChannel(const char *method, const void *record, const char *recordName,
        const Step &body, const Step &beforeOpen = nullptr,
        NullCheck order = NullCheck::ShellFirst);
    int withChannel(const char *method, const Step &body);
    // Latin-1 bytes for a text field: 0, TextNotSendable when one of its
    // characters has no Latin-1 form, or TextTooLong when it has more
    // characters than the field holds.
    int latin1Field(const char *method, const QString &text, int maxChars, QByteArray *out);
    void noteEmpty(const char *method, const QByteArray &bytes);
    // The password block (its text checked before the channel opens), sent
    // with the given command.
    int sendPassword(
        const char *method, UIStruct_password *settings, int (LShell::*send)(const char *));

    Worker *m_worker;
    std::atomic<bool> m_cancel { false };
    std::unique_ptr<DeviceIOManager> m_commandDevices;
    std::unique_ptr<DeviceIOManager> m_statusDevices;
    std::unique_ptr<LShell> m_shell;
    std::unique_ptr<Scanner> m_scanner;
    CurrentPrinter m_current;
    PauseFunction m_pause = realPause;
    QString m_scanFolder;
};
