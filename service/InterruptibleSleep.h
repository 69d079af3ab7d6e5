#pragma once

#include <QMutex>
#include <QWaitCondition>

// The sleep of a status loop between its ticks, which the teardown cuts
// short: after wake() every sleep returns at once, so a destructor never
// waits out the rest of a second (or of six).
class InterruptibleSleep
{
public:
    void sleep(int ms)
    {
        QMutexLocker guard(&mutex);
        if (!woken)
            condition.wait(&mutex, ulong(ms));
    }

    // For good: the loop is ending.
    void wake()
    {
        QMutexLocker guard(&mutex);
        woken = true;
        condition.wakeAll();
    }

private:
    QMutex mutex;
    QWaitCondition condition;
    bool woken = false;
};
