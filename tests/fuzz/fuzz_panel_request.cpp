// A request to the panel's Unix socket from a local client: served as the
// panel's server serves it (one read of at most 1023 bytes, the handler,
// the reply), over a socket pair. The panel answers every request of its
// own user with the request text itself, up to its first zero byte.

#include "ipc/AppServer.h"
#include "ipc/Trans_Socket_Server.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

AppServer &panelServer()
{
    // The fuzz runs in a private /tmp (tests/isolate).
    static AppServer *server = new AppServer("/tmp/qnzel_fuzz.domain", callback_Server);
    return *server;
}

bool writeAllOf(int fd, const uint8_t *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    if (!writeAllOf(pair[0], data, size)) {
        ::close(pair[0]);
        ::close(pair[1]);
        return 0;
    }
    ::shutdown(pair[0], SHUT_WR);
    Trans_Socket_Server transport;
    transport.serve(pair[1], callback_Server, &panelServer());

    std::string reply;
    char buffer[2048];
    ssize_t got;
    while ((got = ::recv(pair[0], buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, size_t(got));
    ::close(pair[0]);

    const size_t read = size < 1023 ? size : 1023;
    const std::string request(reinterpret_cast<const char *>(data), read);
    if (reply != request.substr(0, request.find('\0')))
        __builtin_trap(); // the echo must be the request text, whole and no more
    return 0;
}
