#include "ipc/ServerThread.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = WaitingConnections::Clock;

// How often a connection with part of its request is looked at again: its
// bytes keep it readable, so it cannot simply be waited on.
constexpr int kPartialRecheckMs = 25;

int msUntil(Clock::time_point due, Clock::time_point now)
{
    if (due <= now)
        return 0;
    // Rounded up, so that the wake-up never comes just before the due time.
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
}

int bytesWaiting(int fd)
{
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

} // namespace

ServerThread::ServerThread(const QString &socketPath, int mode, int ioTimeout, int wholeRequest)
    : trans(mode, ioTimeout)
    , path(socketPath)
    , ioTimeoutMs(ioTimeout)
    , requestSize(std::max(1, wholeRequest))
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
    spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    WaitingConnections waiting(maxWaiting);
    std::vector<pollfd> fds;
    while (!stop && trans.isListening()) {
        const int timeout = pollSet(waiting, fds);
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (stop)
            break;
        const Clock::time_point now = Clock::now();
        passOn(waiting, fds, now);
        if (fds[0].revents & POLLIN)
            acceptOne(waiting, now);
    }
    for (int fd : waiting.takeAll())
        ::close(fd);
    if (spare >= 0)
        ::close(spare);
    spare = -1;
    ended.give();
}

int ServerThread::pollSet(const WaitingConnections &waiting, std::vector<pollfd> &fds) const
{
    fds.clear();
    fds.push_back({ trans.listeningSocket(), POLLIN, 0 });
    bool anyPartial = false;
    // POLLRDHUP on every connection: a client that half-closes before
    // sending makes its socket readable for good, and without the hang-up
    // event the loop would wake on it again and again until its deadline.
    for (const WaitingConnections::Connection &w : waiting.connections()) {
        fds.push_back({ w.fd, short(w.partial ? POLLRDHUP : (POLLIN | POLLRDHUP)), 0 });
        anyPartial = anyPartial || w.partial;
    }
    int timeout = waiting.empty() ? -1 : msUntil(waiting.nextDue(), Clock::now());
    if (anyPartial)
        timeout = timeout < 0 ? kPartialRecheckMs : std::min(timeout, kPartialRecheckMs);
    return timeout;
}

void ServerThread::passOn(
    WaitingConnections &waiting, const std::vector<pollfd> &fds, Clock::time_point now)
{
    // A whole request (or a client that has gone: serve then reads what
    // there is and closes) goes to the server's thread; one whose time is
    // up goes with what it has, or is closed unanswered when it sent
    // nothing.
    size_t index = 1;
    waiting.retain([&](WaitingConnections::Connection &w) {
        const short events = fds[index++].revents;
        const int arrived = events != 0 || w.partial ? bytesWaiting(w.fd) : 0;
        const bool finished = (events & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
        if (arrived >= requestSize || finished || (w.due <= now && arrived > 0)) {
            if (handedOver.give(stop))
                emit client_connect(w.fd);
            else
                ::close(w.fd);
            return false;
        }
        if (w.due <= now) {
            ::close(w.fd);
            return false;
        }
        w.partial = arrived > 0;
        return true;
    });
}

void ServerThread::acceptOne(WaitingConnections &waiting, Clock::time_point now)
{
    const int fd = trans.acceptClient();
    if (fd >= 0) {
        const Clock::time_point due = now + std::chrono::milliseconds(ioTimeoutMs);
        const int pushedOut = waiting.admit({ fd, Trans_Socket_Server::peerUser(fd), due });
        if (pushedOut >= 0)
            ::close(pushedOut);
    } else if (errno == EMFILE || errno == ENFILE) {
        // Out of descriptors: a waiting connection makes room, so the
        // clients behind it still get in.
        const int pushedOut = waiting.pushOut();
        if (pushedOut >= 0)
            ::close(pushedOut);
        else
            refuseOne();
    } else if (!stop && trans.isListening()) {
        // Any other passing failure must not spin the loop.
        QThread::msleep(100);
    }
}

void ServerThread::refuseOne()
{
    if (spare < 0) {
        QThread::msleep(100);
        return;
    }
    ::close(spare);
    const int fd = trans.acceptClient();
    if (fd >= 0)
        ::close(fd);
    spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}
