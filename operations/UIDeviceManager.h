#pragma once

#include "LShell.h"
#include "Pause.h"
#include "PrinterRecords.h"
#include "UIStruct.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class DeviceIOManager;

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
class UIDeviceManager
{
public:
    // Takes the manager that lends transports for commands; a null one
    // makes the real DeviceManager.
    explicit UIDeviceManager(std::unique_ptr<DeviceIOManager> commandDevices = nullptr);
    ~UIDeviceManager();
    UIDeviceManager(const UIDeviceManager &) = delete;
    UIDeviceManager &operator=(const UIDeviceManager &) = delete;

    // The waits between commands and inside the channel; tests record them.
    void setPause(PauseFunction pause);

    // Selects the printer the commands go to. Always 0.
    int setDevice(UIStruct_device *device);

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

    // Members in the order later work (the dispatcher, the scanner and the
    // status poll) expects to add its own beside them.
    bool m_cancel = false;
    UIStruct_device *m_currentDevice = nullptr;
    std::unique_ptr<DeviceIOManager> m_commandDevices;
    std::unique_ptr<LShell> m_shell;
    Printer_struct *m_currentPrinter = nullptr;
    Printer_struct m_currentPrinterRecord {};
    PauseFunction m_pause = realPause;
};
