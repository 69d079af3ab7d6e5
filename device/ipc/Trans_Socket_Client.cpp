/*
 * Runs each exchange on its own connection: connectToServer opens the socket, send writes the
 * request and reads the reply into the same buffer, and probe stops after connecting. The connect
 * codes -1 and -2 pass through send and probe unchanged. Once connected, both close the descriptor
 * on every path.
 */
#include "ipc/Trans_Socket_Client.h"

#include "files/WriteAll.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Trans_Socket_Client::Trans_Socket_Client(const char *socketPath, int ioTimeout)
    : Trans_Virtual_Client(socketPath)
    , timeoutMs(ioTimeout)
{ }

int Trans_Socket_Client::connectToServer(int *fd)
{
    sockaddr_un address {};
    const size_t length = std::strlen(path);
    // An empty path includes one that the base class found too long to store.
    if (length == 0 || length >= sizeof address.sun_path)
        return -1;
    *fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (*fd < 0)
        return -1;
    if (timeoutMs > 0) {
        timeval tv {};
        // 2500 ms becomes 2 s and 500000 us.
        tv.tv_sec = timeoutMs / 1000;
        tv.tv_usec = (timeoutMs % 1000) * 1000;
        ::setsockopt(*fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(*fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path, length);
    int rc;
    do {
        rc = ::connect(*fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(*fd);
        *fd = -1;
        return -2;
    }
    return 0;
}

int Trans_Socket_Client::send(char *buffer, int length)
{
    int fd = -1;
    const int connected = connectToServer(&fd);
    if (connected != 0)
        return connected;

    int written = 0;
    if (buffer && length > 0) {
        const size_t size = ::strnlen(buffer, static_cast<size_t>(length));
        if (!writeAll(fd, buffer, size)) {
            ::close(fd);
            return -3;
        }
        written = static_cast<int>(size);
        // Without this a short reply would keep the request's tail: "ok" over "status" would read
        // "okatus".
        std::memset(buffer, 0, static_cast<size_t>(length));
        // One byte is kept back so that the reply is always zero-terminated.
        ssize_t got = 0;
        do {
            if (length > 1)
                got = ::read(fd, buffer, static_cast<size_t>(length) - 1);
        } while (got < 0 && errno == EINTR);
        ::close(fd);
        // A failed or timed-out read also returns the count: 5 for an unanswered 5-byte request.
        return got > 0 ? 0 : written;
    }
    ::close(fd);
    return 0;
}

int Trans_Socket_Client::probe()
{
    int fd = -1;
    const int connected = connectToServer(&fd);
    if (connected == 0)
        ::close(fd);
    return connected;
}

int setNonBlocking(int fd)
{
    // F_SETFL replaces the status flags, so the present ones are read first and kept.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return -1;
    return 0;
}
