#pragma once

#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

// A blocking connection to the Unix socket at `path`, made with plain system
// calls as any local client makes it: the descriptor, or -1.
inline int connectUnix(const char *path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the status service listens on its request socket: it answers
// "start://up" with its own text, within 5 s.
inline bool serviceAnswers(const char *requestSocket)
{
    const int fd = connectUnix(requestSocket);
    if (fd < 0)
        return false;
    timeval limit { 5, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    (void)!::send(fd, "start://up", 10, MSG_NOSIGNAL);
    char reply[32] = {};
    const ssize_t got = ::recv(fd, reply, sizeof reply - 1, 0);
    ::close(fd);
    return got == 10 && std::strcmp(reply, "start://up") == 0;
}
