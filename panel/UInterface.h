#pragma once

#include "Worker.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

class QEventLoop;

// The relay between the screens' bridge (GUI thread) and the dispatcher.
// It hosts the Worker in a command thread of its own, carries each command
// there by a queued signal and brings every result and progress report back
// to the GUI thread. It knows the current printer, without which no command
// goes out, and the copy screen's zoom table.
class UInterface : public QObject
{
    Q_OBJECT

public:
    // A synchronous call waits at most this long for its result.
    static constexpr int defaultSyncTimeoutMs = 5 * 60 * 1000;

    explicit UInterface(QObject *parent = nullptr, Worker::Options options = Worker::Options());
    ~UInterface() override;

    void setCmd(int cmd, QVariant data = QVariant());
    int setCmdSync(int cmd, QVariant &data);
    void sendCmd(int cmd, QString printer, QVariant data = QVariant());
    // Sends the command and turns the GUI event loop until its result is
    // there, or until the time limit (then -1 and empty data). Only the
    // printer search and the image save are answered here. A call made while
    // another waits is refused with -1.
    int sendCmdSync(int cmd, QString printer, QVariant &data);
    void connectDevice(QString name);
    int searchDeviceList();
    bool changIpByPrinterName(QString ip);
    void cancel_work();
    // The zoom in percent for a copy of source size `inputSize` onto paper
    // size `outputSize`; 100 outside the table.
    static int getScalingValue(int outputSize, int inputSize);

    QString currentPrinter() const { return currentPrinterName; }
    void setSyncTimeoutMs(int ms) { syncTimeoutMs = ms; }

signals:
    void signal_cmdResult(int cmd, int result, QVariant data = QVariant());
    void signal_cmdUpdate(int cmd, int result, int state, QVariant data = QVariant());
    void cmdToWorker(int cmd, QString printer_name = QString(), QVariant data = QVariant());
    void isMainView(bool isMainView);

public slots:
    void slot_cmdResult(int cmd, int result, QVariant data);
    void slot_cmdUpdate(int cmd, int result, int state, QVariant data);

private:
    QString currentPrinterName;
    Worker *worker = nullptr;
    QThread thread;
    bool done = false;
    int syncResult = -1;
    QVariant syncData;
    QEventLoop *syncLoop = nullptr;
    int syncTimeoutMs = defaultSyncTimeoutMs;
};
