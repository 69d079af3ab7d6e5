/*
 * Passes commands to a Worker in another thread and can turn its asynchronous answers into a
 * blocking call. setCmd and setCmdSync add the current printer and go on to sendCmd and
 * sendCmdSync. A waiting sendCmdSync and slot_cmdResult share done, syncResult, syncData and
 * syncLoop; both run in this object's thread, so these need no lock.
 */
#include "UInterface.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

namespace {

// clang-format off
// Copy zoom in percent: rows by output paper size (Letter, A4, A5, A6,
// 182 x 257 mm, B6, Executive, 16K), columns by source size (A4, A5,
// 182 x 257 mm, Letter, Executive).
constexpr int scalingTable[8][5] = {
    {  94, 134, 109, 100, 105 },
    { 100, 143, 116,  97, 112 },
    {  69, 100,  80,  67,  78 },
    {  48,  69,  56,  47,  54 },
    {  86, 123, 100,  84,  96 },
    {  59,  86,  69,  58,  67 },
    {  87, 126, 101,  85, 100 },
    {  87, 125, 101,  85,  97 },
};
// clang-format on

bool isWaitedFor(int cmd)
{
    // Other results, such as a status, can arrive during a wait and must not end it.
    return cmd == UIStruct::CMD_GetPrinters || cmd == UIStruct::CMD_SaveImage;
}

} // namespace

UInterface::UInterface(QObject *parent, Worker::Options options)
    : QObject(parent)
{
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread.
    worker = new Worker(std::move(options));
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &UInterface::cmdToWorker, worker, &Worker::cmdFromUi);
    // Connected before slot_cmdResult, so listeners have handled a result before the wait for it
    // ends.
    connect(worker, &Worker::cmdResult, this, &UInterface::signal_cmdResult);
    connect(worker, &Worker::cmdResult, this, &UInterface::slot_cmdResult);
    connect(worker, &Worker::cmdUpdate, this, &UInterface::slot_cmdUpdate);
    thread.start(QThread::InheritPriority);
}

UInterface::~UInterface()
{
    // The thread can leave its event loop only after the running command returns, so the cancel
    // comes first to shorten the wait below.
    cancel_work();
    thread.quit();
    thread.wait();
}

void UInterface::setCmd(int cmd, QVariant data)
{
    if (currentPrinterName.isEmpty()) {
        qDebug() << "set current printer first";
        return;
    }
    sendCmd(cmd, currentPrinterName, data);
}

int UInterface::setCmdSync(int cmd, QVariant &data)
{
    if (currentPrinterName.isEmpty()) {
        qDebug() << "set current printer first";
        return -1;
    }
    return sendCmdSync(cmd, currentPrinterName, data);
}

void UInterface::sendCmd(int cmd, QString printer, QVariant data)
{
    emit cmdToWorker(cmd, printer, data);
}

int UInterface::sendCmdSync(int cmd, QString printer, QVariant &data)
{
    if (syncLoop) {
        qDebug() << "[UInterface][sendCmdSync] another call waits; refused:" << cmd;
        return -1;
    }
    done = false;
    syncResult = -1;
    syncData = QVariant();
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    syncLoop = &loop;
    emit cmdToWorker(cmd, printer, data);
    limit.start(syncTimeoutMs);
    // A quit() before exec() has no effect, so a result that is already there must skip the loop.
    if (!done)
        loop.exec();
    // The loop is a local object; a later result must not find a pointer to it.
    syncLoop = nullptr;
    if (!done) {
        qDebug() << "[UInterface][sendCmdSync] no result in time:" << cmd;
        data = QVariant();
        return -1;
    }
    data = syncData;
    return syncResult;
}

void UInterface::slot_cmdResult(int cmd, int result, QVariant data)
{
    if (!isWaitedFor(cmd))
        return;
    syncResult = result;
    syncData = data;
    done = true;
    if (syncLoop)
        syncLoop->quit();
}

void UInterface::slot_cmdUpdate(int cmd, int result, int state, QVariant data)
{
    emit signal_cmdUpdate(cmd, result, state, data);
}

void UInterface::connectDevice(QString name)
{
    currentPrinterName = name;
    emit cmdToWorker(UIStruct::CMD_SetCurrentPrinter, name, QVariant());
}

int UInterface::searchDeviceList()
{
    QVariant data;
    // Bypasses setCmdSync, since a search has to work before any printer is chosen.
    return sendCmdSync(UIStruct::CMD_GetPrinters, QString(), data);
}

bool UInterface::changIpByPrinterName(QString ip)
{
    if (!worker) {
        qDebug() << "[UInterface][changIpByPrinterName] worker was nullpointer";
        return false;
    }
    return worker->changIpByPrinterName(ip) == 1;
}

void UInterface::cancel_work()
{
    if (!worker) {
        qDebug() << "[UInterface][cancel_work] worker was nullpointer";
        return;
    }
    worker->cancel();
}

int UInterface::getScalingValue(int outputSize, int inputSize)
{
    // For example, output 2 and input 0 (A4 onto A5) give 69, while the swapped pair gives 109.
    if (outputSize < 0 || outputSize >= 8 || inputSize < 0 || inputSize >= 5)
        return 100;
    return scalingTable[outputSize][inputSize];
}
