#include "ipc/Trans_Socket_Server.h"

#include "files/HardenedOpen.h"
#include "files/TemporaryName.h"
#include "files/WriteAll.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void setTimeout(int fd, int option, int ms)
{
    timeval tv {};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

} // namespace

Trans_Socket_Server::Trans_Socket_Server(int socketMode, int ioTimeout)
    : sock(-1)
    , mode(socketMode)
    , ioTimeoutMs(ioTimeout)
    , bound {}
{ }

Trans_Socket_Server::~Trans_Socket_Server()
{
    closeListening();
}

void Trans_Socket_Server::closeListening()
{
    if (sock < 0)
        return;
    ::close(sock);
    sock = -1;
    // Only our own socket file: a later server may own the path by now.
    struct stat now
    {
    };
    if (path[0] && ::lstat(path, &now) == 0 && sameFile(now, bound))
        ::unlink(path);
}

int Trans_Socket_Server::open(const char *socketPath)
{
    sockaddr_un address {};
    if (!socketPath || sock >= 0)
        return -1;
    // A path that does not fit would be cut to another file's name.
    const size_t length = std::strlen(socketPath);
    if (length == 0 || length >= sizeof path || length >= sizeof address.sun_path)
        return -1;
    std::memset(path, 0, sizeof path);
    std::memcpy(path, socketPath, length);

    sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return -1;
    const int on = 1;
    if (::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        ::close(sock);
        sock = -1;
        return -1;
    }
    // The socket is made under a fresh name beside the path and renamed over
    // it in one step: another user who plants things at the path, again and
    // again, never finds it free, and no client ever meets a socket that is
    // not listening yet or not open to it. (A path without room for the fresh
    // name is taken back and bound the plain way.) A kill before the rename
    // leaves the fresh name; the program's next start removes it
    // (LeftoverFiles).
    const std::string fresh = besideName(path, TemporaryName::mark(TemporaryName::Kind::Socket));
    const bool beside = !fresh.empty() && fresh.size() < sizeof address.sun_path;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, beside ? fresh.c_str() : path, beside ? fresh.size() : length);
    if (!beside) {
        // A stale socket file of an earlier run would make bind fail.
        // (unlink removes a symlink itself, never what it points to.)
        if (!reclaimPath(path)) {
            ::close(sock);
            sock = -1;
            return -1;
        }
        ::unlink(path);
    }
    const char *made = address.sun_path;
    if (::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::lstat(made, &bound) != 0 || ::chmod(made, static_cast<mode_t>(mode)) != 0
        || ::listen(sock, SOMAXCONN) != 0 || (beside && !renameIntoPlace(made, path))) {
        const int error = errno;
        ::close(sock);
        sock = -1;
        struct stat now
        {
        };
        if (::lstat(made, &now) == 0 && S_ISSOCK(now.st_mode) && sameFile(now, bound))
            ::unlink(made);
        errno = error;
        return -1;
    }
    return sock;
}

int Trans_Socket_Server::acceptClient()
{
    if (sock < 0)
        return -1;
    int fd;
    do {
        fd = ::accept4(sock, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // A client that never sends, or never reads its reply, must not hold the
    // thread that serves every connection.
    setTimeout(fd, SO_RCVTIMEO, ioTimeoutMs);
    setTimeout(fd, SO_SNDTIMEO, ioTimeoutMs);
    return fd;
}

void Trans_Socket_Server::shutdownListening()
{
    if (sock >= 0)
        ::shutdown(sock, SHUT_RDWR);
}

uid_t Trans_Socket_Server::peerUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    // Unknown peers count as nobody in particular, never as root.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return static_cast<uid_t>(-1);
    return peer.uid;
}

int Trans_Socket_Server::serve(int fd, RequestHandler handler, void *user)
{
    if (fd < 0)
        return -1;
    char buffer[RequestSize];
    std::memset(buffer, 0, sizeof buffer);
    ssize_t got;
    do {
        got = ::read(fd, buffer, sizeof buffer - 1);
    } while (got < 0 && errno == EINTR);

    if (got > 0 && handler) {
        if (handler(user, buffer, RequestSize, peerUser(fd)) == 0) {
            buffer[RequestSize - 1] = '\0';
            writeAll(fd, buffer, std::strlen(buffer));
        }
    }
    ::close(fd);
    return 0;
}
