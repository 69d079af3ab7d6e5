/*
 * Pushes a buffer out in a loop, finding out by a first send() whether the descriptor is a socket
 * and changing to write() if not.
 */
#include "files/WriteAll.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

bool writeAll(int fd, const char *data, size_t size)
{
    bool socket = true;
    while (size > 0) {
        const ssize_t written
            = socket ? ::send(fd, data, size, MSG_NOSIGNAL) : ::write(fd, data, size);
        if (written < 0 && socket && errno == ENOTSOCK) {
            socket = false;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // After 4 of 10 bytes, the next round starts at the fifth with 6 left.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
