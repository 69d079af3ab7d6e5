#include "ipc/ServerThread.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <deque>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// An accepted connection whose request has not arrived yet.
struct Waiting
{
    int fd;
    Clock::time_point due;
};

int msUntil(Clock::time_point due, Clock::time_point now)
{
    if (due <= now)
        return 0;
    // Rounded up, so that the wake-up never comes just before the due time.
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
}

} // namespace

ServerThread::ServerThread(const QString &socketPath, QObject *parent, int mode, int ioTimeout)
    : QThread(parent)
    , trans(mode, ioTimeout)
    , path(socketPath)
    , ioTimeoutMs(ioTimeout)
{
    trans.open(QFile::encodeName(path).constData());
}

ServerThread::~ServerThread()
{
    // Shutting the socket down wakes the wait; the thread is never
    // terminated, so it cannot die holding a lock or a descriptor.
    stop = true;
    trans.shutdownListening();
    wait();
    ended.take();
    // The transport removes its own socket file (and no other) as it closes.
}

void ServerThread::run()
{
    // Oldest first: the front is the next to be pushed out.
    std::deque<Waiting> waiting;
    std::vector<pollfd> fds;
    while (!stop && trans.isListening()) {
        fds.clear();
        fds.push_back({ trans.listeningSocket(), POLLIN, 0 });
        for (const Waiting &w : waiting)
            fds.push_back({ w.fd, POLLIN, 0 });
        const int timeout = waiting.empty() ? -1 : msUntil(waiting.front().due, Clock::now());
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (stop)
            break;

        // A request that has arrived (or a client that has gone: serve then
        // reads nothing and closes) goes to the server's thread; one whose
        // time is up is closed unanswered.
        const Clock::time_point now = Clock::now();
        std::deque<Waiting> still;
        for (size_t i = 0; i < waiting.size(); ++i) {
            if (fds[i + 1].revents != 0) {
                handedOver.give();
                emit client_connect(waiting[i].fd);
            } else if (waiting[i].due <= now) {
                ::close(waiting[i].fd);
            } else {
                still.push_back(waiting[i]);
            }
        }
        waiting.swap(still);

        if (fds[0].revents & POLLIN) {
            const int fd = trans.acceptClient();
            if (fd >= 0) {
                if (int(waiting.size()) >= maxWaiting) {
                    ::close(waiting.front().fd);
                    waiting.pop_front();
                }
                waiting.push_back({ fd, now + std::chrono::milliseconds(ioTimeoutMs) });
            } else if (!stop && trans.isListening()) {
                // A passing failure (out of descriptors, say) must not spin the loop.
                QThread::msleep(100);
            }
        }
    }
    for (const Waiting &w : waiting)
        ::close(w.fd);
    stop = false;
    ended.give();
}
