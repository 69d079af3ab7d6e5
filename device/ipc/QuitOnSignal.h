#pragma once

#include <QObject>

#include <initializer_list>
#include <vector>

class QSocketNotifier;

// Ends the application's event loop when one of the given signals arrives.
// The handler only writes the signal's number into a pipe; the event loop
// reads it and quits, so no Qt code ever runs inside the handler. One
// object per process; it must be made after the application object.
//
// The pipe may be read by a loop nested inside the start (a synchronous
// wait while a window loads), before the application's own loop runs; a
// quit then ends only that nested loop and is forgotten. So the request is
// also kept: ask quitRequested() before entering the application's loop.
class QuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignal(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~QuitOnSignal() override;

    // False when the pipe or a handler could not be set up.
    bool isActive() const { return m_notifier != nullptr; }
    // True once one of the signals has been read by any event loop.
    bool quitRequested() const { return m_quitRequested; }

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    std::vector<int> m_signals;
    bool m_quitRequested = false;
};

// The handler: hands the signal number to the event loop.
void quit(int signalNumber);
