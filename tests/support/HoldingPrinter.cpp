/*
 * Accepts TCP connections on a background thread, drains what they send and leaves them open after
 * the sender has finished. The constructor sets up the listener and a wake pipe before the thread
 * starts, so run() finds both ready. The destructor writes to the pipe to end the loop.
 */
#include "support/HoldingPrinter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

HoldingPrinter::HoldingPrinter(const std::string &address, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::listen(fd, 16) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    // Set only once every step has worked, so isListening() stays false after a failure.
    m_listener = fd;
    m_thread = std::thread([this] { run(); });
}

HoldingPrinter::~HoldingPrinter()
{
    if (m_thread.joinable()) {
        (void)!::write(m_wake[1], "x", 1);
        // Joined before the descriptors are closed, because run() still polls them until it sees
        // the wake byte.
        m_thread.join();
    }
    for (int fd : { m_listener, m_wake[0], m_wake[1] })
        if (fd >= 0)
            ::close(fd);
}

void HoldingPrinter::run()
{
    std::vector<pollfd> fds { { m_wake[0], POLLIN, 0 }, { m_listener, POLLIN, 0 } };
    std::vector<int> finished;
    char sink[4096];
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++m_connections;
                fds.push_back({ client, POLLIN, 0 });
            }
        }
        // Read and drop the job data. When the sender has finished (it then
        // waits for us to close), keep the connection open but stop polling it:
        // that is the job that never ends.
        for (size_t i = 2; i < fds.size();) {
            // A client accepted in this round has revents 0, so its first read waits for the next
            // poll.
            if (fds[i].revents && ::read(fds[i].fd, sink, sizeof sink) <= 0) {
                finished.push_back(fds[i].fd);
                // A descriptor at end of stream would make every poll return at once. Erasing
                // moves the next client to i, so i stays put.
                fds.erase(fds.begin() + static_cast<long>(i));
                continue;
            }
            ++i;
        }
    }
    for (size_t i = 2; i < fds.size(); ++i)
        ::close(fds[i].fd);
    for (int fd : finished)
        ::close(fd);
}
