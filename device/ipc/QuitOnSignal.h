#pragma once

#include <QObject>

#include <initializer_list>
#include <vector>

class QSocketNotifier;

// Ends the application's event loop when one of the given signals arrives.
// The handler only writes the signal's number into a pipe; the event loop
// reads it and quits, so no Qt code ever runs inside the handler. One
// object per process; it must be made after the application object.
class QuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignal(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~QuitOnSignal() override;

    // False when the pipe or a handler could not be set up.
    bool isActive() const { return m_notifier != nullptr; }

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    std::vector<int> m_signals;
};

// The handler: hands the signal number to the event loop.
void quit(int signalNumber);
