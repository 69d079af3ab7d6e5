/*
 * Turns numbered commands into device calls and sends the outcomes back as Qt signals. A command
 * enters cmdFromUi, passes a one-at-a-time gate, and is looked up in a static table whose row
 * names either a device operation, run by serveDevice on a typed record, or a member written for
 * that command. A second thread loops over pollOnce and sends the status command past the gate, so
 * status answers keep coming during a long scan. The two paths meet in answerStatus, which also
 * ends the retry mode that serveIsRetry begins. Searches and scans report progress through free
 * callback functions that get the worker as a void pointer.
 */
#include "Worker.h"

#include "AddressRepair.h"
#include "PrinterList.h"
#include "UIDeviceManager.h"
#include "ipc/Client.h"
#include "net/Ping.h"
#include "scan/ImageEdit.h"
#include "scan/ScanGeometry.h"
#include "scan/ScanedImageSaver.h"

#include <QDebug>

std::atomic<bool> gbStatusFlag { false };
// Both writes in this file happen under m_retryMutex, so the flag and the retry timer change
// together. Being atomic, it can also be read elsewhere without that lock.
std::atomic<bool> gbIsRetry { false };
// serveSetCurrentPrinter writes it after the printer was found; a failed selection leaves the
// earlier text in place.
SharedText printerModleName;

QString SharedText::get() const
{
    // The returned copy is made before the lock is released, so a concurrent set cannot change the
    // text halfway through the read.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

void SharedText::set(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text = text;
}

namespace {

// Used after each failed call in retried, and once more between the two reads of
// serveGetAdvancedSettings.
constexpr int retryPauseMs = 100;
// The scan's answer when a page file was not made (or is gone).
constexpr int pageFileFailure = 102;
// The counter takes the values 0 to 60, so a full round is 61 polls, not 60.
constexpr int lastTick = 60;

// Device operations of every shape behind one signature, so that a table
// row can name any of them.
template <typename Record, int (UIDeviceManager::*Operation)(Record *)>
int onRecord(UIDeviceManager *devices, void *record)
{
    // Nothing checks this cast. The Record named in a table row must be the same type as the row's
    // recordType, because that is what serveDevice allocates behind the pointer.
    return (devices->*Operation)(static_cast<Record *>(record));
}

// The counterpart of onRecord for operations without a record; the pointer is ignored, so an
// Action row may leave recordType null.
template <int (UIDeviceManager::*Operation)()> int plain(UIDeviceManager *devices, void *)
{
    return (devices->*Operation)();
}

} // namespace

// How the dispatcher serves one command.
enum class CommandKind {
    Set, // the payload record goes to the operation; the answer is the result text
    Get, // the operation fills a fresh record; the answer carries it
    Query, // the operation fills a copy of the payload, whose fields say what to read
    Action, // no payload; the answer is the result text
    Own, // a member of its own serves it and sends its answers
};

// How often serveDevice may call the operation. UpToThree goes through retried; Once calls it a
// single time and passes on whatever it returns.
enum class Retry { Once, UpToThree };

// One row ties a command number to the way it is served. Own rows fill in serve and leave
// operation null; rows of the other kinds do the reverse, and the dispatcher calls the pointer
// without testing it, so a new row must keep to this.
struct Worker::CommandRow
{
    int cmd;
    CommandKind kind;
    // The registered type of the payload (Set, Query) or of the answer's
    // record (Get); a payload of another type is refused with 261.
    int (*recordType)();
    // Read by serveDevice only. On an Own row it has no effect; serveGetAdvancedSettings calls
    // retried by itself.
    Retry retry;
    // Gets the data pointer of the record that serveDevice prepared; a Get or Query operation
    // writes its answer through it.
    int (*operation)(UIDeviceManager *devices, void *record);
    void (Worker::*serve)(int cmd, const QString &printerName, const QVariant &data);
};

// Every command the dispatcher serves; one that is not here answers 261.
const Worker::CommandRow *Worker::commandRow(int cmd)
{
    using U = UIStruct;
    using D = UIDeviceManager;
    constexpr auto Set = CommandKind::Set;
    constexpr auto Get = CommandKind::Get;
    constexpr auto Query = CommandKind::Query;
    constexpr auto Action = CommandKind::Action;
    constexpr auto Own = CommandKind::Own;
    constexpr auto Once = Retry::Once;
    constexpr auto Retried = Retry::UpToThree;
    // clang-format off
    static const CommandRow table[] = {
        { U::CMD_GetPrinters, Own, nullptr, Once, nullptr, &Worker::serveGetPrinters },
        { U::CMD_GetStatus, Own, nullptr, Once, nullptr, &Worker::serveStatus },
        { U::CMD_Scan, Own, nullptr, Once, nullptr, &Worker::serveScan },
        { U::CMD_SetCurrentPrinter, Own, nullptr, Once, nullptr, &Worker::serveSetCurrentPrinter },
        { U::CMD_COPY, Set, qMetaTypeId<UIStruct_copySettings>, Once,
            onRecord<UIStruct_copySettings, &D::copy>, nullptr },
        { U::CMD_SetCommonSettings, Set, qMetaTypeId<UIStruct_commonSettings>, Retried,
            onRecord<UIStruct_commonSettings, &D::setCommonSettings>, nullptr },
        { U::CMD_GetCommonSettings, Get, qMetaTypeId<UIStruct_commonSettings>, Retried,
            onRecord<UIStruct_commonSettings, &D::getCommonSettings>, nullptr },
        { U::CMD_SetSoftap, Set, qMetaTypeId<UIStruct_softap>, Retried,
            onRecord<UIStruct_softap, &D::setSoftap>, nullptr },
        { U::CMD_GetSoftap, Get, qMetaTypeId<UIStruct_softap>, Retried,
            onRecord<UIStruct_softap, &D::getSoftap>, nullptr },
        { U::CMD_SetWifi, Set, qMetaTypeId<UIStruct_wifi>, Retried,
            onRecord<UIStruct_wifi, &D::setWifi>, nullptr },
        { U::CMD_GetWifi, Get, qMetaTypeId<UIStruct_wifi>, Retried,
            onRecord<UIStruct_wifi, &D::getWifi>, nullptr },
        { U::CMD_SetIpv4, Set, qMetaTypeId<UIStruct_ipv4>, Retried,
            onRecord<UIStruct_ipv4, &D::setIpv4>, nullptr },
        { U::CMD_GetIpv4, Get, qMetaTypeId<UIStruct_ipv4>, Retried,
            onRecord<UIStruct_ipv4, &D::getIpv4>, nullptr },
        { U::CMD_SetSavetime, Set, qMetaTypeId<UIStruct_savetime>, Retried,
            onRecord<UIStruct_savetime, &D::setSavetime>, nullptr },
        { U::CMD_GetSavetime, Get, qMetaTypeId<UIStruct_savetime>, Retried,
            onRecord<UIStruct_savetime, &D::getSavetime>, nullptr },
        { U::CMD_SetPassword, Set, qMetaTypeId<UIStruct_password>, Retried,
            onRecord<UIStruct_password, &D::setPassword>, nullptr },
        { U::CMD_GetPassword, Get, qMetaTypeId<UIStruct_password>, Retried,
            onRecord<UIStruct_password, &D::getPassword>, nullptr },
        { U::CMD_checkPassword, Set, qMetaTypeId<UIStruct_password>, Retried,
            onRecord<UIStruct_password, &D::checkPassword>, nullptr },
        { U::CMD_SetAdvancedSettings, Set, qMetaTypeId<UIStruct_advanced_settings>, Retried,
            onRecord<UIStruct_advanced_settings, &D::setAdvancedSettings>, nullptr },
        { U::CMD_GetAdvancedSettings, Own, qMetaTypeId<UIStruct_advanced_settings>, Retried,
            nullptr, &Worker::serveGetAdvancedSettings },
        { U::CMD_ResetToner, Action, nullptr, Retried, plain<&D::reset_toner>, nullptr },
        { U::CMD_ResetDrum, Action, nullptr, Retried, plain<&D::reset_drum>, nullptr },
        { U::CMD_ResetFusingsc, Action, nullptr, Retried, plain<&D::reset_fusingsc>, nullptr },
        { U::CMD_GetJobAutoCancel, Get, qMetaTypeId<int>, Retried,
            onRecord<int, &D::get_job_auto_cancel>, nullptr },
        { U::CMD_SetJobAutoCancel, Set, qMetaTypeId<int>, Retried,
            onRecord<int, &D::set_job_auto_cancel>, nullptr },
        { U::CMD_ClearOPC, Action, nullptr, Retried, plain<&D::clear_opc>, nullptr },
        { U::CMD_ClearMemory, Action, nullptr, Retried, plain<&D::clear_print_memory>, nullptr },
        { U::CMD_FactoryReset, Action, nullptr, Retried, plain<&D::factory_reset>, nullptr },
        { U::CMD_SavePDF, Own, qMetaTypeId<UIStruct_pdf>, Once, nullptr, &Worker::serveSavePdf },
        { U::CMD_SaveImage, Own, qMetaTypeId<UIStruct_image>, Once, nullptr,
            &Worker::serveSaveImage },
        { U::CMD_SetNet, Set, qMetaTypeId<UIStruct_net>, Retried,
            onRecord<UIStruct_net, &D::setNet>, nullptr },
        { U::CMD_GetNet, Query, qMetaTypeId<UIStruct_net>, Retried,
            onRecord<UIStruct_net, &D::getNet>, nullptr },
        { U::CMD_TonerRecoveryAccept, Action, nullptr, Retried,
            plain<&D::accept_toner_recovery>, nullptr },
        { U::CMD_TonerRecoveryCancel, Action, nullptr, Retried,
            plain<&D::cancel_toner_recovery>, nullptr },
        { U::CMD_IsRetry, Own, nullptr, Once, nullptr, &Worker::serveIsRetry },
        { U::CMD_AutoChangIp, Own, nullptr, Once, nullptr, &Worker::serveAutoChangIp },
        { U::CMD_ChangIp, Own, qMetaTypeId<UIStruct_changeip>, Once, nullptr,
            &Worker::serveChangIp },
        { U::CMD_UpdataCurrentPrinter, Own, nullptr, Once, nullptr,
            &Worker::serveUpdataCurrentPrinter },
        { U::CMD_Toner_Stir_Set, Action, nullptr, Retried, plain<&D::toner_stir_set>, nullptr },
        { U::CMD_GetAdvancedSettings1, Get, qMetaTypeId<UIStruct_advanced_settings>, Retried,
            onRecord<UIStruct_advanced_settings, &D::getAdvancedSettings>, nullptr },
    };
    // clang-format on
    for (const CommandRow &row : table) {
        // A plain linear search in which the first match wins, so a second row with the same
        // number would never be reached. The table is static, so the returned pointer stays valid
        // after the call.
        if (row.cmd == cmd)
            return &row;
    }
    return nullptr;
}

// Bridges a plain function pointer to the member of the same name. A missing argument is logged
// and that one record is dropped; the caller gets no error.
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

// Default options mean the real transports and pauses, and a poll thread that starts right away.
Worker::Worker(QObject *parent)
    : Worker(Options(), parent)
{ }

// Members are built in the order the class declares them, not the order written here. The device
// manager must come before the printer list, and both before the address repair, since the later
// ones keep raw pointers to the earlier ones; destruction runs the other way round.
Worker::Worker(Options options, QObject *parent)
    : QThread(parent)
    , m_retryPause(options.retryPause ? options.retryPause : PauseFunction(realPause))
    , m_tickMs(options.tickMs)
    , m_retryModeMs(options.retryModeMs)
    , m_imageSaver(
          options.imageEdit ? std::move(options.imageEdit) : ImageEditFunction(saveEditedImage),
          options.temporaryScanFolder)
    , m_deviceManager(std::make_unique<UIDeviceManager>(
          this, std::move(options.commandDevices), std::move(options.statusDevices)))
    , m_printers(std::make_unique<PrinterList>(m_deviceManager.get(), ::addDevice, this))
    , m_addressRepair(std::make_unique<AddressRepair>(m_deviceManager.get(), m_printers.get(),
          AddressRepair::Service { options.statusServer.isEmpty()
                  ? QString::fromLatin1(Client::defaultServerName)
                  : options.statusServer,
              options.serviceConnectMs, options.serviceIoMs }))
{
    UIStruct::registerTypes();
    // The folder and the pause are set before the poll thread starts, so it never sees the device
    // manager half configured.
    m_deviceManager->setTemporaryScanFolder(options.temporaryScanFolder);
    if (options.devicePause)
        m_deviceManager->setPause(options.devicePause);
    // Started here so that elapsed() has a defined starting point even before the first retry
    // command restarts it.
    m_retryTimer.start();
    if (options.startPoll)
        start(QThread::InheritPriority);
}

Worker::~Worker()
{
    {
        // The flag changes under the mutex the poll sleeps on. Without it, the notify could fall
        // between the poll's check of the flag and its sleep, and the destructor would then wait
        // out a full tick.
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Blocks until run has returned. A poll already in progress is finished first, so a slow
    // device call delays destruction.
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
        // The condition is tested before sleeping, so a stop that arrived during pollOnce ends the
        // loop without any wait.
        m_wake.wait_for(lock, std::chrono::milliseconds(m_tickMs), [this] { return bool(m_stop); });
    }
    std::lock_guard<std::mutex> lock(m_sleepMutex);
    // Cleared on the way out so that a later start() would enter the loop again instead of leaving
    // at once.
    m_stop = false;
}

void Worker::pollOnce()
{
    // Comes before the status command so that the answer is built from what this poll has just
    // refreshed.
    m_deviceManager->watchjob();
    cmdFromUi(UIStruct::CMD_GetStatus, m_printers->name());
    // The next value is worked out aside and stored once, so a reader of tick() on another thread
    // never sees 61. For example 59 becomes 60, and 60 becomes 0.
    const int tick = m_tick;
    m_tick = tick == lastTick ? 0 : tick + 1;
}

QList<UIStruct_device> Worker::deviceList() const
{
    return m_printers->devices();
}

void Worker::cancel()
{
    if (!m_deviceManager) {
        qDebug() << "[Worker][cancel] device_manager was nullpointer";
        return;
    }
    // Does not pass the gate, so it takes effect while a scan or search is being served. The flag
    // stays up until the next search or scan lowers it.
    m_deviceManager->set_cancel(true);
}

// Serves the command on the calling thread and returns when it is done. Answers leave as signals
// emitted on that thread.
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
    // exchange reads and sets the flag in one step, so two threads cannot both find the gate open.
    // The refused caller must not clear the flag, which belongs to the command still running.
    if (gated && m_busy.exchange(true)) {
        // Only a caller on another thread gets here. It is told the printer
        // is busy rather than left waiting for an answer that never comes.
        qDebug() << "cmd is busy:" << cmd;
        // The answer to a search carries a printer list, so the busy answer carries an empty one
        // where other commands carry a text.
        if (cmd == UIStruct::CMD_GetPrinters)
            emit cmdResult(cmd, 4, QVariant::fromValue(QList<UIStruct_device>()));
        else
            emit cmdResult(cmd, 4, UIDeviceManager::getResultString(4));
        return;
    }
    // The gate opens only after the answers have been emitted. A slot connected directly that
    // sends another gated command from inside an answer is therefore told 4, busy.
    serve(cmd, printer_name, data);
    if (gated)
        m_busy = false;
}

int Worker::retried(const std::function<int()> &operation)
{
    int rc = 0;
    // An operation that fails twice and then works costs three calls and two pauses and returns 0.
    // Three failures cost three pauses, the last one after the final call, and return the third
    // result.
    for (int call = 0; call < 3; ++call) {
        rc = operation();
        // A text refused before anything was sent stays refused.
        if (rc == 0 || rc == UIDeviceManager::TextNotSendable || rc == UIDeviceManager::TextTooLong)
            break;
        m_retryPause(retryPauseMs);
    }
    return rc;
}

void Worker::serve(int cmd, const QString &printerName, const QVariant &data)
{
    // An unknown number still gets an answer, so the sender is not left waiting.
    const CommandRow *row = commandRow(cmd);
    if (!row) {
        qDebug().noquote() << QString::asprintf("set unsuport cmd:%d", cmd);
        emit cmdResult(cmd, UIStruct::Not_Support_CMD, QVariant());
        return;
    }
    if (row->kind == CommandKind::Own)
        (this->*row->serve)(cmd, printerName, data);
    else
        serveDevice(*row, data);
}

// Prepares the record by kind, runs the operation and chooses what the answer carries: the record
// itself for Get and Query, a text for Set and Action.
void Worker::serveDevice(const CommandRow &row, const QVariant &data)
{
    UIDeviceManager *devices = m_deviceManager.get();
    // Action rows have no record type; their record stays an invalid QVariant that plain never
    // looks at.
    const int type = row.recordType ? row.recordType() : QMetaType::UnknownType;
    QVariant record;
    if (row.kind == CommandKind::Set || row.kind == CommandKind::Query) {
        // canConvert compares types and not contents. For an int record the text "abc" passes here
        // and fails in convert below, which gives 0, while "12" becomes 12.
        if (!data.canConvert(type)) {
            emit cmdResult(row.cmd, UIStruct::Not_Support_CMD,
                row.kind == CommandKind::Query
                    ? QVariant()
                    : QVariant(UIDeviceManager::getResultString(UIStruct::Not_Support_CMD)));
            return;
        }
        record = data;
        // A payload that converts but not cleanly (a text for an int) is the
        // record's zero value, as a screen's missing key is.
        if (!record.convert(type))
            record = QVariant(type, nullptr);
    } else if (row.kind == CommandKind::Get) {
        // A null source makes QVariant build a default record of that type, which the operation
        // then fills in.
        record = QVariant(type, nullptr);
    }
    // The non-const data() detaches the record from the caller's payload, so an operation that
    // writes into it leaves the original untouched. Retries reuse the same record, including
    // anything a failed call wrote there.
    const auto call = [&] { return row.operation(devices, record.data()); };
    const int rc = row.retry == Retry::UpToThree ? retried(call) : call();
    // The record is sent even when rc is not 0, so a receiver has to check the result before using
    // the fields.
    if (row.kind == CommandKind::Get || row.kind == CommandKind::Query)
        emit cmdResult(row.cmd, rc, record);
    else
        emit cmdResult(row.cmd, rc, UIDeviceManager::getResultString(rc));
}

// Keeps the signature the table needs; the work is in answerStatus because other commands send a
// status answer too.
void Worker::serveStatus(int, const QString &, const QVariant &)
{
    answerStatus();
}

void Worker::answerStatus()
{
    UIStruct_status shown;
    const int rc = m_deviceManager->getStatus(&shown);
    // A failed read carries no record and leaves the retry mode alone, even when its time is up;
    // the next successful read ends it.
    if (rc != 0) {
        emit cmdResult(UIStruct::CMD_GetStatus, rc, QVariant());
        return;
    }
    if (shown.status != UIStruct::Unknown)
        gbStatusFlag = true;
    // The decision is taken under the lock and the signals are sent after it. A directly connected
    // slot could send the retry command, and serveIsRetry would then block on a mutex its own
    // thread holds.
    bool retryEnded = false;
    {
        std::lock_guard<std::mutex> lock(m_retryMutex);
        if (gbIsRetry) {
            // Two things end the mode: a toner value of exactly 100, or the time limit. With the
            // default 120000 ms, a status read at 119999 ms keeps it running and one at 120000 ms
            // ends it.
            if (shown.toner == 100) {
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
    const QVariant record = QVariant::fromValue(shown);
    // The status goes out first, then the end of the retry mode with the same record.
    emit cmdResult(UIStruct::CMD_GetStatus, rc, record);
    if (retryEnded)
        emit cmdResult(UIStruct::CMD_IsRetry, rc, record);
}

// Starts the mode and sends no answer of its own. The CMD_IsRetry result comes later from
// answerStatus, when the mode ends.
void Worker::serveIsRetry(int cmd, const QString &, const QVariant &)
{
    qDebug().noquote() << QString::asprintf("set CMD_IsRetry cmd:%d", cmd);
    std::lock_guard<std::mutex> lock(m_retryMutex);
    // Flag and timer change under one lock; otherwise the poll could see the new flag with the old
    // elapsed time and end the mode at once. Sending the command again starts the full period
    // over.
    gbIsRetry = true;
    m_retryTimer.restart();
}

void Worker::addDevice(const UIStruct_device &device)
{
    // Appended before the signal, so a slot that asks for deviceList already finds the printer
    // there.
    m_printers->append(device);
    emit cmdUpdate(UIStruct::CMD_GetPrinters, 0, UIStruct::CMDState_searchedOneDevice,
        QVariant::fromValue(device));
}

int Worker::findDevice(const QString &name)
{
    return m_printers->find(name);
}

void Worker::serveGetPrinters(int, const QString &, const QVariant &)
{
    // Lowers a flag left by an earlier cancel(), which would otherwise still be up when this
    // search begins.
    m_deviceManager->set_cancel(false);
    m_printers->search();
    qDebug() << "devicelist.size() : " << m_printers->devices().size();
    // Runs after the search, on the complete list. Each printer was already announced singly by
    // addDevice; the final answer carries the list as it stands after probing, and its result is 0
    // even when the list is empty.
    m_printers->probe();
    emit cmdResult(UIStruct::CMD_GetPrinters, 0, QVariant::fromValue(m_printers->devices()));
}

void Worker::serveSetCurrentPrinter(int, const QString &printerName, const QVariant &)
{
    // The name is stored before the lookup, so it stays set even when no printer matches and the
    // answer is -1. The poll passes this name with its status command.
    m_printers->setName(printerName);
    const int index = m_printers->find(printerName);
    if (index < 0) {
        emit cmdResult(UIStruct::CMD_SetCurrentPrinter, -1, QVariant());
        return;
    }
    // value() gives a default record instead of failing if the index no longer fits the list,
    // which is fetched again here.
    const UIStruct_device device = m_printers->devices().value(index);
    m_deviceManager->setDevice(&device);
    printerModleName.set(device.model);
    // Sends a status for the newly chosen printer ahead of the selection's own answer, so
    // receivers get the two in that order.
    answerStatus();
    emit cmdResult(UIStruct::CMD_SetCurrentPrinter, 0, QVariant::fromValue(device));
}

void Worker::serveGetAdvancedSettings(int cmd, const QString &, const QVariant &)
{
    UIDeviceManager *devices = m_deviceManager.get();
    UIStruct_commonSettings common;
    UIStruct_advanced_settings advanced;
    // Only the success of this first read counts; its fields are not passed on. If it fails three
    // times, the advanced read is skipped and the answer carries that error with a default record.
    int rc = retried([&] { return devices->getCommonSettings(&common); });
    if (rc == 0) {
        m_retryPause(retryPauseMs);
        rc = retried([&] { return devices->getAdvancedSettings(&advanced); });
    }
    emit cmdResult(cmd, rc, QVariant::fromValue(advanced));
}

void Worker::serveSaveImage(int cmd, const QString &, const QVariant &data)
{
    // Stays in place for a payload of another type, which is then answered with this code and the
    // same failure text as a failed save.
    int rc = UIStruct::Not_Support_CMD;
    if (data.canConvert<UIStruct_image>())
        rc = m_imageSaver.save(data.value<UIStruct_image>());
    emit cmdResult(cmd, rc, rc == 0 ? QString() : QStringLiteral("image save failed"));
}

void Worker::serveSavePdf(int cmd, const QString &, const QVariant &data)
{
    if (!data.canConvert<UIStruct_pdf>()) {
        emit cmdResult(cmd, UIStruct::Not_Support_CMD,
            UIDeviceManager::getResultString(UIStruct::Not_Support_CMD));
        return;
    }
    const UIStruct_pdf pdf = data.value<UIStruct_pdf>();
    m_pdfResolution = 300;
    setImgResolution(300);
    // A new writer for each command, so errorString can only speak of this file.
    PdfWriter writer;
    const int rc = writer.savePdfFile(pdf.filename, pdf.filelist);
    // The screen tells a failure with its reason; a written PDF says nothing.
    emit cmdResult(cmd, rc, rc == 0 ? QString() : writer.errorString());
}

void Worker::serveScan(int cmd, const QString &, const QVariant &data)
{
    // The page updates are emitted from within this call, so they precede the final result.
    const int rc = scan(data);
    emit cmdResult(cmd, rc, m_deviceManager->getScanResultString(rc));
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
    // A cancel() from before this scan must not stop it; one that comes later raises the flag
    // again.
    m_deviceManager->set_cancel(false);
    // The folder, resolution and page flag are set before the device scan begins, because
    // saveScanedImage uses them from the callback while the scan is still running.
    m_scanFolder = settings.scanpath;
    m_scanDpi = PageGeometry::outputDpiOf(settings.dpi);
    m_scanPageLost = false;
    const int rc = m_deviceManager->scan(&settings, ui_callback_scan, this);
    // A lost page turns only a successful scan into a failure. Result 0 with a lost page gives
    // 102, while a scan that failed with its own code keeps that code.
    return rc == 0 && m_scanPageLost ? pageFileFailure : rc;
}

bool Worker::saveScanedImage(UIStruct_ScanPara *scanpara)
{
    if (ScanedImageSaver::save(scanpara, m_scanFolder, m_scanDpi))
        return true;
    // Set here and cleared only when the next scan starts, so one lost page marks the whole scan
    // even if later pages are saved.
    m_scanPageLost = true;
    return false;
}

// Returns 0 on every path, a lost page included. The failure travels through m_scanPageLost, not
// through the return value.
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
    // A page whose file is gone is a failed page: the screens never list it.
    if (uippara->state == UIStruct::CMDState_scanPageComplete && !self->saveScanedImage(uippara))
        return 0;
    // The record is copied into the QVariant, so a queued receiver does not depend on the pointer
    // after this callback returns.
    emit self->cmdUpdate(UIStruct::CMD_Scan, 0, uippara->state, QVariant::fromValue(*uippara));
    return 0;
}

bool Worker::autoChangeIp(const QString &name, int last)
{
    return m_addressRepair->askService(name, last);
}

void Worker::serveAutoChangIp(int cmd, const QString &, const QVariant &)
{
    const AddressRepair::ServiceRepair repair = m_addressRepair->fromService();
    // Without a reply from the service no signal is sent at all, neither a result nor a status.
    if (!repair.answered)
        return;
    emit cmdResult(cmd, repair.result, QVariant::fromValue(repair.record));
    answerStatus();
}

void Worker::serveChangIp(int cmd, const QString &, const QVariant &data)
{
    // Only the address is taken from the payload; the other fields of the answer start at their
    // defaults. A payload of another type leaves the address at its default as well.
    UIStruct_changeip record;
    if (data.canConvert<UIStruct_changeip>())
        record.ip = data.value<UIStruct_changeip>().ip;
    qDebug() << "settings data : " << record.ip;
    const bool ok = changIpByPrinterName(record.ip) == 1;
    record.ischangeIPSuccess = ok ? 1 : 0;
    // The printer is selected again only if the address change worked, and the result is 0 only if
    // both did. A change that worked followed by a failed reselect answers 261 with
    // ischangeIPSuccess at 1.
    const int result = ok && m_printers->reselect(false) ? 0 : int(UIStruct::Not_Support_CMD);
    emit cmdResult(cmd, result, QVariant::fromValue(record));
}

void Worker::serveUpdataCurrentPrinter(int, const QString &, const QVariant &)
{
    // Sends no cmdResult, so a sender must not wait for one.
    m_printers->reselect(true);
}

int Worker::pingAddress(const QString &address)
{
    return pingAnswers(address) ? 1 : 0;
}

int Worker::changIpByPrinterName(const QString &address)
{
    return m_addressRepair->changeTo(address);
}
