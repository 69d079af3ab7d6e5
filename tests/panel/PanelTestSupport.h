/*
 * Helpers for tests that must watch a Qt program while it works. One part gathers the process's
 * log messages through Qt's message handler, the other turns the event loop until a condition
 * holds or its time is up. The handler is a static function, so it finds the live capture through
 * a shared pointer and appends under a shared mutex; only one capture can receive lines at a time.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <mutex>

// Every debug line of the process, from whatever thread, while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        std::lock_guard<std::mutex> lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(collect);
    }
    ~LogCapture()
    {
        // The handler goes back first; a message already on its way into collect() then finds a
        // null pointer and is dropped.
        qInstallMessageHandler(m_previous);
        std::lock_guard<std::mutex> lock(mutex());
        current() = nullptr;
    }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return m_lines;
    }
    // Matches any part of a line, while count() wants the whole line equal.
    bool contains(const QString &text) const { return !lines().filter(text).isEmpty(); }
    int count(const QString &line) const { return lines().count(line); }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        m_lines.clear();
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (current())
            current()->m_lines << message;
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// Turns the event loop until `done` holds or `ms` have passed; whether it held.
inline bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The condition is tested before the clock, so one that already holds succeeds without
        // turning the loop.
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Turns the event loop for `ms`.
inline void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}
