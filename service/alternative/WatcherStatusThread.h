#pragma once

#include "InterruptibleSleep.h"

#include <QString>
#include <QThread>

class DeviceIO;
class StatusWatcher;

// A StatusWatcher's companion for one printer: every 6 s, while that printer
// is the watcher's chosen and listed one, reads its status through its own
// transport and hands it to the watcher. Nothing makes one.
class WatcherStatusThread : public QThread
{
    Q_OBJECT

public:
    WatcherStatusThread(const QString &printerName, StatusWatcher *parent);
    ~WatcherStatusThread() override;

protected:
    void run() override;

private:
    DeviceIO *transport = nullptr;
    QString printer;
    bool startDelay = false;
    InterruptibleSleep sleeper;
};
