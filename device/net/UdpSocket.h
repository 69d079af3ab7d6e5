#pragma once

#include <sys/socket.h>
#include <unistd.h>

// A UDP socket of one family, closed when it goes out of scope.
class UdpSocket
{
public:
    explicit UdpSocket(int family)
        : m_fd(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    { }
    ~UdpSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;

    // -1 when the socket could not be made.
    int fd() const { return m_fd; }

private:
    int m_fd;
};
