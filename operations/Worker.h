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

class DeviceSearcher;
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
// on the command thread (the object's thread), each is served by the
// device layer and answered with cmdResult. The QThread itself runs the
// status poll: once a second it refreshes the status cache on every sixth
// tick and answers a status command from the cache.
//
// Threads: the command thread runs the slots; the poll thread calls
// cmdFromUi for the status command only; the GUI thread calls cancel and
// changIpByPrinterName. The printer list, current printer and name are
// guarded by m_listMutex, the retry mode by m_retryMutex; neither is held
// while a printer, CUPS or the status service is being talked to.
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

    // Re-points the current printer's queue at `address`: 1 when done, 0
    // when the address is not an IPv4 literal, does not answer or the queue
    // could not be changed. Safe from the GUI thread.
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
    // copy into this scan's folder, the preview.
    void saveScanedImage(UIStruct_ScanPara *scanpara);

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
    void serve(int cmd, const QString &printerName, const QVariant &data);
    void serveStatus();
    void serveGetPrinters();
    void serveSetCurrentPrinter(const QString &printerName);
    void serveSaveImage(const QVariant &data);
    void serveSavePdf(const QVariant &data);
    void serveAutoChangIp();
    void serveChangIp(const QVariant &data);
    void serveUpdataCurrentPrinter();
    void serveGetAdvancedSettings();

    // Calls the operation up to three times while it fails, with a pause
    // after every failed call; the last result.
    int retried(const std::function<int()> &operation);
    void answerText(int cmd, int result);
    template <typename Record, typename Operation>
    void setCommand(int cmd, const QVariant &data, Operation operation, bool retry = true);
    template <typename Record, typename Operation> void getCommand(int cmd, Operation operation);

    // Clears the list and fills it from CUPS.
    void search();
    // Searches again and re-selects the printer of the current name; true
    // when it is still there.
    bool reselect(bool logName);
    void probe();
    QString printerName() const;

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
    QString m_statusServer;
    int m_serviceConnectMs;
    int m_serviceIoMs;
    EditedImageSaver m_imageSaver;

    std::unique_ptr<UIDeviceManager> m_deviceManager;
    std::unique_ptr<DeviceSearcher> m_searcher;

    mutable std::mutex m_listMutex;
    QString m_printerName;
    int m_currentIndex = -1;
    QList<UIStruct_device> m_devices;
    // The running scan's folder and page resolution (command thread only).
    QString m_scanFolder;
    int m_scanDpi = 0;
};

// The scan's progress callback: a finished page is saved first, then every
// update goes to the screens as cmdUpdate. 0.
int ui_callback_scan(void *worker, UIStruct_ScanPara *uippara);

// The search's callback: hands the record to the worker's addDevice.
void addDevice(UIStruct_device *pDi, void *worker);
