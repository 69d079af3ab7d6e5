#pragma once

#include "InterruptibleSleep.h"

#include <QThread>

class StatusSaver;

// Reads every printer of a StatusSaver's current list one after the other,
// every 6 s, and stores what it read; clears the status file when its loop
// ends. Nothing in the service makes one; making one leaves the status file
// alone (the service may be writing it).
class StatusSaverThread : public QThread
{
    Q_OBJECT

public:
    explicit StatusSaverThread(StatusSaver *parent);
    ~StatusSaverThread() override;

protected:
    void run() override;

private:
    bool startDelay = false;
    InterruptibleSleep sleeper;
};
