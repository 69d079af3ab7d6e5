// How long a good client waits for the answer of a local socket server
// (the service's, open to every user) while other clients hold idle
// connections that never send anything.
//
// Run it with a private /tmp (it listens on /tmp/qnzel_bench.domain):
//   tests/isolate --keep "$PWD" -- build/tools/bench/bench_socket_server [IDLE]
//
// It prints the median and the worst of 200 requests, with IDLE (default
// 500) connections open and silent the whole time.
#include "ipc/AppServer.h"
#include "ipc/Trans_Socket_Client.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const socketPath = "/tmp/qnzel_bench.domain";

int connectIdle()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int idleCount = argc > 1 ? std::atoi(argv[1]) : 500;
    rlimit files {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    AppServer server(socketPath, callback_Server, nullptr, AppServer::AllUsers);
    std::vector<int> idle;
    for (int i = 0; i < idleCount; ++i) {
        const int fd = connectIdle();
        if (fd < 0) {
            std::fprintf(stderr, "bench_socket_server: connection %d failed\n", i);
            return 1;
        }
        idle.push_back(fd);
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> waits;
    for (int i = 0; i < 200; ++i) {
        const Clock::time_point start = Clock::now();
        std::future<int> answer = std::async(std::launch::async, [] {
            char buffer[1024] = "startexe";
            return Trans_Socket_Client(socketPath, 5000).send(buffer, sizeof buffer);
        });
        while (answer.wait_for(std::chrono::microseconds(200)) != std::future_status::ready)
            QCoreApplication::processEvents();
        if (answer.get() != 0) {
            std::fprintf(stderr, "bench_socket_server: request %d got no answer\n", i);
            return 1;
        }
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(waits.begin(), waits.end());
    std::printf("%d idle connections open: answer in %.2f ms median, %.2f ms worst of %zu\n",
        idleCount, waits[waits.size() / 2], waits.back(), waits.size());
    for (int fd : idle)
        ::close(fd);
    return 0;
}
