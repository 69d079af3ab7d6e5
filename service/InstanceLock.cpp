/*
 * Decides whether this start may run the service by alternating two questions: is the lock free,
 * and does its holder answer on the request socket. take() drives the rounds; in each,
 * ownServiceAnswers() opens a new connection, checks the peer's uid and leaves the exchange to
 * answersProbe(). One deadline, fixed when take() begins, bounds the rounds together.
 */
#include "InstanceLock.h"

#include "files/DeviceSettings.h"
#include "files/FileLocker.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How often a start that waits asks the holder and tries the lock again.
constexpr int kRetryMs = 100;

// The request the running service answers with its own text, whoever sends it.
constexpr char kProbe[] = "start://up";

// Monotonic, so setting the system clock neither cuts a wait short nor stretches it. For example,
// 2 s and 350000000 ns give 2350.
long long nowMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The reply of the server on `fd` to `kProbe`, until it closes or `deadline`.
bool answersProbe(int fd, long long deadline)
{
    // Sends 10 bytes, without the terminating zero. MSG_NOSIGNAL turns a peer that has already
    // closed into an error here instead of a SIGPIPE that would end the process.
    if (::send(fd, kProbe, sizeof kProbe - 1, MSG_NOSIGNAL) != ssize_t(sizeof kProbe - 1))
        return false;
    // Takes up to 11 bytes, one more than the right answer, so a longer reply shows up in the
    // length test below.
    char reply[sizeof kProbe + 1] = {};
    size_t got = 0;
    while (got < sizeof reply - 1) {
        const long long left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd entry { fd, POLLIN, 0 };
        const int ready = ::poll(&entry, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::recv(fd, reply + got, sizeof reply - 1 - got, MSG_DONTWAIT);
        // A wakeup without data is no answer yet: poll again with the time that is left.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    // Reached when the peer closes, fails or sends too much; a right answer on a connection kept
    // open runs into the deadline instead.
    return got == sizeof kProbe - 1 && std::memcmp(reply, kProbe, got) == 0;
}

} // namespace

bool ownServiceAnswers(const char *requestSocket, int timeoutMs)
{
    sockaddr_un address {};
    const size_t length = requestSocket ? std::strlen(requestSocket) : 0;
    // The path must leave room for its terminating zero in sun_path.
    if (length == 0 || length >= sizeof address.sun_path)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, requestSocket, length);
    bool answers = false;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        // Another user could put a socket of their own at the path while a
        // dying child holds the lock, and answer to keep the service out.
        ucred peer {};
        socklen_t size = sizeof peer;
        answers = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
            && DeviceSettings::isTrustedOwner(peer.uid) && answersProbe(fd, nowMs() + timeoutMs);
    }
    ::close(fd);
    return answers;
}

InstanceLock::InstanceLock(FileLocker &fileLocker, const char *lock, const char *socket)
    : locker(fileLocker)
    , lockPath(lock)
    , requestSocket(socket)
{ }

InstanceLock::Outcome InstanceLock::take(int waitMs)
{
    const long long deadline = nowMs() + waitMs;
    bool told = false;
    for (;;) {
        if (locker.lockOwn(lockPath, false) == 0)
            return Outcome::Taken;
        // Only a lock held by someone else is worth waiting for; any other error goes to the
        // caller in errno.
        if (errno != EWOULDBLOCK)
            return Outcome::Refused;
        const long long left = deadline - nowMs();
        // At least 1 ms, so even a take() with waitMs 0 asks the holder once before giving up.
        if (ownServiceAnswers(requestSocket, int(std::max(left, 1LL))))
            return Outcome::AnotherRuns;
        if (nowMs() >= deadline)
            return Outcome::HeldWithoutAnswer;
        if (!told) {
            qInfo().noquote() << QStringLiteral("%1 is held by a process that does not answer on "
                                                "%2: waiting up to %3 s for it to answer or let go")
                                     .arg(QString::fromLatin1(lockPath),
                                         QString::fromLatin1(requestSocket))
                                     .arg(waitMs / 1000);
            told = true;
        }
        ::poll(nullptr, 0, int(std::clamp<long long>(deadline - nowMs(), 0, kRetryMs)));
    }
}
