#pragma once

#include "DeviceManager.h"
#include "Pause.h"
#include "UIStruct.h"
#include "scan/EditedImageSaver.h"
#include "scan/PdfWriter.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class AddressRepair;
class PrinterList;
class UIDeviceManager;

// Set once a status other than "unknown" (240) was read; until then the
// screens say they are still getting the printer's information.
extern std::atomic<bool> gbStatusFlag;
// The cartridge-replacement retry mode.
extern std::atomic<bool> gbIsRetry;

// A text that one thread writes and others read.
class SharedText
{
public:
    QString get() const;
    void set(const QString &text);

private:
    mutable std::mutex m_mutex;
    QString m_text;
};

// The model of the printer chosen last (read by the help pages).
extern SharedText printerModleName;

// The panel's command dispatcher. The screens' commands arrive at cmdFromUi
// on the command thread (the object's thread); each is served as its row of
// the command table says (Worker.cpp) and answered with cmdResult. The
// QThread itself runs the status poll: once a second it refreshes the
// status on every sixth tick and answers a status command from it.
//
// Threads: the command thread runs the slots; the poll thread calls
// cmdFromUi for the status command only; the GUI thread calls cancel and
// changIpByPrinterName. Here only the retry mode is shared, guarded by
// m_retryMutex; the printer list, the current printer and the device layer
// guard their own state.
class Worker : public QThread
{
    Q_OBJECT
public:
    struct Options
    {
        // Transports for commands and for the poll; null ones are the real
        // DeviceManager.
        std::unique_ptr<DeviceIOManager> commandDevices;
        std::unique_ptr<DeviceIOManager> statusDevices;
        // The 100 ms wait after a failed device call, and the waits inside
        // the device operations.
        PauseFunction retryPause = realPause;
        PauseFunction devicePause = realPause;
        int tickMs = 1000;
        int retryModeMs = 120000;
        // False leaves the poll to the caller (pollOnce).
        bool startPoll = true;
        // The status service's local socket and its waits.
        QString statusServer;
        int serviceConnectMs = 30000;
        int serviceIoMs = 60000;
        // The image edit behind CMD_SaveImage (none: saveEditedImage) and
        // the panel's private scan folder: page files go there, and it is
        // the only place files are deleted from.
        ImageEditFunction imageEdit;
        QString temporaryScanFolder;
    };

    explicit Worker(QObject *parent = nullptr);
    explicit Worker(Options options, QObject *parent = nullptr);
    ~Worker() override;

    // The poll counter, 0 to 60.
    int tick() const { return m_tick; }
    // One second of the poll without its sleep: the status refresh, the
    // status answer, the next tick.
    void pollOnce();

    // Re-points the current printer's queue at `address` (AddressRepair):
    // 1 when done, else 0. Safe from the GUI thread.
    int changIpByPrinterName(const QString &address);
    // Makes the first printer of that name current; its index, or -1.
    int findDevice(const QString &name);
    // One question to the status service: has the printer's address changed?
    bool autoChangeIp(const QString &name, int last);
    // 1 when the host answers ping (up to three tries of 2 s), else 0.
    static int pingAddress(const QString &address);
    // Appends a search result to the list and announces it.
    void addDevice(const UIStruct_device &device);
    // CMD_Scan: the payload's settings scanned on the current printer; the
    // scan's result, -1 for a payload that is no scan settings.
    int scan(const QVariant &payload);
    // A finished page before the screens hear of it: density stamp, the
    // copy into this scan's folder, the preview. False when the page file
    // is missing: the page failed and the scan answers 102.
    bool saveScanedImage(UIStruct_ScanPara *scanpara);

    QList<UIStruct_device> deviceList() const;
    UIDeviceManager *deviceManager() const { return m_deviceManager.get(); }

signals:
    void cmdResult(int cmd, int result, QVariant data = QVariant());
    void cmdUpdate(int cmd, int result, int state, QVariant data = QVariant());

public slots:
    void cmdFromUi(int cmd, QString printer_name = QString(), QVariant data = QVariant());
    void cancel();

protected:
    void run() override;

private:
    struct CommandRow;
    // The row of a served command; null for a command nobody serves.
    static const CommandRow *commandRow(int cmd);

    void serve(int cmd, const QString &printerName, const QVariant &data);
    void serveDevice(const CommandRow &row, const QVariant &data);
    void serveStatus(int cmd, const QString &printerName, const QVariant &data);
    void serveGetPrinters(int cmd, const QString &printerName, const QVariant &data);
    void serveSetCurrentPrinter(int cmd, const QString &printerName, const QVariant &data);
    void serveGetAdvancedSettings(int cmd, const QString &printerName, const QVariant &data);
    void serveSaveImage(int cmd, const QString &printerName, const QVariant &data);
    void serveScan(int cmd, const QString &printerName, const QVariant &data);
    void serveSavePdf(int cmd, const QString &printerName, const QVariant &data);
    void serveIsRetry(int cmd, const QString &printerName, const QVariant &data);
    void serveAutoChangIp(int cmd, const QString &printerName, const QVariant &data);
    void serveChangIp(int cmd, const QString &printerName, const QVariant &data);
    void serveUpdataCurrentPrinter(int cmd, const QString &printerName, const QVariant &data);
    // The status answer (and the end of the retry mode) for what is shown now.
    void answerStatus();

    // Calls the operation up to three times while it fails, with a pause
    // after every failed call; the last result. A text the printer cannot
    // take is answered at once: no retry can change it.
    int retried(const std::function<int()> &operation);

    std::atomic<bool> m_stop { false };
    std::mutex m_sleepMutex;
    std::condition_variable m_wake;
    std::atomic<int> m_tick { 0 };

    std::mutex m_retryMutex;
    QElapsedTimer m_retryTimer;

    // Set while a screen command is served; the status command passes
    // without touching it.
    std::atomic<bool> m_busy { false };
    int m_pdfResolution = 0;

    PauseFunction m_retryPause;
    int m_tickMs;
    int m_retryModeMs;
    EditedImageSaver m_imageSaver;

    std::unique_ptr<UIDeviceManager> m_deviceManager;
    std::unique_ptr<PrinterList> m_printers;
    std::unique_ptr<AddressRepair> m_addressRepair;
    // The running scan's folder and page resolution (command thread only).
    QString m_scanFolder;
    int m_scanDpi = 0;
    bool m_scanPageLost = false;
};

// The scan's progress callback: a finished page is saved first, then every
// update goes to the screens as cmdUpdate. 0.
int ui_callback_scan(void *worker, UIStruct_ScanPara *uippara);

// The search's callback: hands the record to the worker's addDevice.
void addDevice(UIStruct_device *pDi, void *worker);
