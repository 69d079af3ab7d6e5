// The Unix-socket transport and AppServer over real sockets: one request and
// at most one reply per connection, and a server that survives its clients.
#include "ipc/AppServer.h"
#include "ipc/ServerThread.h"
#include "ipc/Trans_Socket_Client.h"
#include "ipc/Trans_Socket_Server.h"
#include "support/ConnectUnix.h"
#include "support/ThreadState.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const socketPath = "/tmp/qnzel_test.domain";

struct Answer
{
    int result;
    std::string reply;
};

Answer sendRequest(const std::string &request, const char *path = socketPath)
{
    std::vector<char> buffer(2048, '\0');
    std::memcpy(buffer.data(), request.data(), request.size());
    Trans_Socket_Client client(path, 5000);
    const int result = client.send(buffer.data(), 1024);
    return { result, std::string(buffer.data()) };
}

// The client blocks, while AppServer serves in this (the main) thread: keep
// its events flowing until the answer is there.
Answer ask(const std::string &request, const char *path = socketPath)
{
    std::future<Answer> answer
        = std::async(std::launch::async, [&] { return sendRequest(request, path); });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return answer.get();
}

// How many of the connections got back the request they were sent, "<name>
// <index>" (the echo handler's answer); closes them all.
int echoedInTurn(const std::vector<int> &fds, const std::string &name)
{
    int good = 0;
    for (size_t i = 0; i < fds.size(); ++i) {
        pollfd entry { fds[i], POLLIN, 0 };
        char reply[64] = {};
        if (::poll(&entry, 1, 10000) == 1 && ::read(fds[i], reply, sizeof reply - 1) > 0
            && reply == name + std::to_string(i))
            ++good;
        ::close(fds[i]);
    }
    return good;
}

bool exists(const char *path)
{
    struct stat info
    {
    };
    return ::lstat(path, &info) == 0;
}

} // namespace

TEST(AppServer, EchoAndStartexeTable)
{
    AppServer server(socketPath, callback_Server);
    QSignalSpy startexe(&server, &AppServer::signal_startexe);

    const std::string full(1023, 'f');
    const std::string tooLong = std::string(1023, 'g') + "beyond";
    const struct
    {
        std::string request;
        std::string reply;
        bool emits;
    } table[] = {
        { "startexe", "startexe", true }, { "startexe://x?jobid=3", "startexe://x?jobid=3", true },
        { "STARTEXE", "STARTEXE", false }, { " startexe", " startexe", false },
        { "startexe2", "startexe2", false }, { "://startexe", "://startexe", false },
        { full, full, false },
        { tooLong, std::string(1023, 'g'), false }, // bytes past 1023 are not read
    };
    for (const auto &row : table) {
        startexe.clear();
        const Answer answer = ask(row.request);
        EXPECT_EQ(answer.result, 0) << row.request.substr(0, 20);
        EXPECT_EQ(answer.reply, row.reply) << row.request.substr(0, 20);
        EXPECT_EQ(startexe.count(), row.emits ? 1 : 0) << row.request.substr(0, 20);
    }
}

TEST(AppServer, SocketLifetimeAndModes)
{
    // A stale socket file of an earlier run does not stop a new server.
    {
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath);
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(stale);
    }
    auto *panel = new AppServer(socketPath, callback_Server);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(socketPath, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the panel's socket is its user's alone";
    EXPECT_EQ(ask("startexe").result, 0);

    QElapsedTimer timer;
    timer.start();
    delete panel; // wakes the accept, never terminates the thread
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(exists(socketPath));
    EXPECT_EQ(sendRequest("startexe").result, -2);

    AppServer service(socketPath, callback_Server, nullptr, AppServer::AllUsers);
    ASSERT_EQ(::stat(socketPath, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u);
    service.restart_server();
    EXPECT_EQ(ask("startexe").reply, "startexe");
}

// The panel's socket is its user's: others cannot connect to it, and where
// they can (a socket open to all), the panel's handler does not answer them.
TEST(AppServer, OtherUsersGetNoAnswerFromThePanel)
{
    ASSERT_EQ(::geteuid(), 0u) << "needs root to act as another user";
    auto askAsNobody = [](const char *request) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(100);
            char buffer[1024] = {};
            std::strcpy(buffer, request);
            Trans_Socket_Client client(socketPath, 2000);
            ::_exit(client.send(buffer, sizeof buffer) + 10);
        }
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return WEXITSTATUS(status) - 10;
    };
    {
        AppServer panel(socketPath, callback_Server);
        QSignalSpy startexe(&panel, &AppServer::signal_startexe);
        EXPECT_EQ(askAsNobody("startexe"), -2);
        EXPECT_EQ(startexe.count(), 0);
    }
    {
        AppServer panel(socketPath, callback_Server, nullptr, AppServer::AllUsers);
        QSignalSpy startexe(&panel, &AppServer::signal_startexe);
        EXPECT_EQ(askAsNobody("startexe"), 8) << "no reply: the request's length";
        EXPECT_EQ(startexe.count(), 0);
        EXPECT_EQ(ask("startexe").reply, "startexe");
        EXPECT_EQ(startexe.count(), 1);
    }
}

TEST(AppServer, ClientsThatHangUpOrStaySilentCannotStopIt)
{
    AppServer server(socketPath, callback_Server, nullptr, AppServer::OwnerOnly, 300);

    // 100 clients at once: some send and leave before the reply (a write to
    // them would raise SIGPIPE), some connect and leave, one stays silent.
    const int silent = connectUnix(socketPath);
    ASSERT_GE(silent, 0);
    std::vector<std::thread> clients;
    for (int i = 0; i < 100; ++i)
        clients.emplace_back([i] {
            const int fd = connectUnix(socketPath);
            if (fd < 0)
                return;
            if (i % 2)
                (void)!::write(fd, "startexe", 8);
            ::close(fd);
        });
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500)
        QCoreApplication::processEvents();
    for (std::thread &t : clients)
        t.join();

    timer.restart();
    EXPECT_EQ(ask("still there").reply, "still there");
    EXPECT_LT(timer.elapsed(), 5000);
    ::close(silent);
}

// Processor time this process has used, in milliseconds.
static double processorMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// A client that half-closes its end without a byte leaves a socket that is
// readable for good: the server hands it over (and it is closed) at once
// instead of waking on it until its time is up.
TEST(AppServer, HalfClosedSilentClientIsLetGoAtOnce)
{
    AppServer server(socketPath, callback_Server, nullptr, AppServer::OwnerOnly, 2000);
    const int fd = connectUnix(socketPath);
    ASSERT_GE(fd, 0);
    ::shutdown(fd, SHUT_WR);
    const double before = processorMs();
    QElapsedTimer timer;
    timer.start();
    bool closed = false;
    while (!closed && timer.elapsed() < 1500) {
        QCoreApplication::processEvents();
        pollfd entry { fd, POLLIN, 0 };
        char byte;
        closed = ::poll(&entry, 1, 10) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    }
    const double spent = processorMs() - before;
    ::close(fd);
    EXPECT_TRUE(closed) << "the half-closed connection was kept until its time was up";
    // Waking on it in a loop cost a whole processor for the I/O time-out.
    EXPECT_LT(spent, 700.0);
    EXPECT_EQ(ask("still there").reply, "still there");
}

// Open descriptors of this process.
static int openDescriptors()
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Whether the server has closed its end of `fd` within `ms` (end of stream).
static bool closedByServer(int fd, int ms)
{
    pollfd entry { fd, POLLIN, 0 };
    if (::poll(&entry, 1, ms) != 1)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Any local user may open connections to the service's socket and send
// nothing: they cost only themselves. Each waits at most the I/O time-out,
// only so many wait at once (the longest waiting goes first), and a good
// client is answered at once while 500 idle ones are open.
TEST(AppServer, IdleConnectionsCostOnlyThemselves)
{
    rlimit files {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    AppServer server(socketPath, callback_Server, nullptr, AppServer::AllUsers, 2000);
    const int before = openDescriptors();
    std::vector<int> idle;
    for (int i = 0; i < 500; ++i) {
        const int fd = connectUnix(socketPath);
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200)
        QCoreApplication::processEvents();

    timer.restart();
    EXPECT_EQ(ask("startexe").reply, "startexe");
    EXPECT_LT(timer.elapsed(), 1000) << "answered behind idle connections";
    // (and one descriptor in reserve, for a moment without any)
    EXPECT_LE(openDescriptors() - before - 500, ServerThread::maxWaiting + 1)
        << "the server holds a bounded number of connections";

    // The first idle ones were pushed out by later ones; the last waits
    // until its time is up, and no longer.
    EXPECT_TRUE(closedByServer(idle.front(), 0));
    EXPECT_FALSE(closedByServer(idle.back(), 0));
    EXPECT_TRUE(closedByServer(idle.back(), 4000));
    for (int fd : idle)
        ::close(fd);
}

// Another user opens twice as many silent connections as there are places
// for waiting ones, while a client of root has connected and not yet sent:
// that user's connections push out only their own, and root's request,
// sent after the crowd has seen its own pushed out, is answered.
TEST(AppServer, SilentCrowdOfAnotherUserPushesOutOnlyItsOwn)
{
    ASSERT_EQ(::geteuid(), 0u) << "needs root to act as another user";
    AppServer server(socketPath, callback_Server, nullptr, AppServer::AllUsers, 20000);
    const int mine = connectUnix(socketPath);
    ASSERT_GE(mine, 0);
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t crowd = ::fork();
    if (crowd == 0) {
        // Reports how many of its own connections the server closed once
        // that is as many as there are places, or after 10 s at most.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        constexpr int count = 2 * ServerThread::maxWaiting;
        pollfd fds[count];
        for (pollfd &entry : fds) {
            entry = { connectUnix(socketPath), POLLIN, 0 };
            if (entry.fd < 0)
                ::_exit(101);
        }
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const time_t end = now.tv_sec + 10;
        int closed = 0;
        while (closed < ServerThread::maxWaiting && now.tv_sec < end) {
            ::poll(fds, count, 100);
            // A closed one is counted once and then left out of the wait.
            for (pollfd &entry : fds) {
                if (entry.fd >= 0 && (entry.revents & (POLLIN | POLLHUP))) {
                    entry.fd = -1;
                    ++closed;
                }
            }
            ::clock_gettime(CLOCK_MONOTONIC, &now);
        }
        const unsigned char byte = static_cast<unsigned char>(closed);
        (void)!::write(told[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(told[1]);
    std::future<int> crowdClosed = std::async(std::launch::async, [&told] {
        unsigned char byte = 0;
        return ::read(told[0], &byte, 1) == 1 ? int(byte) : 0;
    });
    while (crowdClosed.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_GE(crowdClosed.get(), ServerThread::maxWaiting);
    ::close(told[0]);

    std::future<int> answered = std::async(std::launch::async, [mine] {
        (void)!::send(mine, "root 0", 6, MSG_NOSIGNAL);
        return echoedInTurn({ mine }, "root ");
    });
    while (answered.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(answered.get(), 1) << "root's connection was pushed out by another user's";
    ::kill(crowd, SIGKILL);
    ::waitpid(crowd, nullptr, 0);
}

// While the serving (main) thread is busy, whole requests pile up on their
// way to it: only a few are taken off the listen queue (each costs the
// process a descriptor), the rest wait in the kernel, and once the thread is
// back every client is answered.
TEST(AppServer, ClientsOfABusyServerWaitOutsideTheProcess)
{
    AppServer server(socketPath, callback_Server, nullptr, AppServer::AllUsers, 2000);
    const int before = openDescriptors();
    constexpr int clients = 200;
    std::vector<int> fds;
    for (int i = 0; i < clients; ++i) {
        const int fd = connectUnix(socketPath);
        ASSERT_GE(fd, 0) << i;
        const std::string request = "busy " + std::to_string(i);
        ASSERT_EQ(
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        fds.push_back(fd);
    }
    // The server thread stops taking connections once its places are full,
    // and then waits for the busy thread: only then is the count final.
    ASSERT_TRUE(waitUntilThreadAsleep("ServerThread"));
    EXPECT_LE(openDescriptors() - before - clients,
        ServerThread::maxWaiting + ServerThread::maxHandedOver + 1)
        << "connections piled up on their way to a busy thread";

    std::future<int> answered
        = std::async(std::launch::async, [&fds] { return echoedInTurn(fds, "busy "); });
    while (answered.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(answered.get(), clients);
}

// The print path of every user and every panel share one socket: a burst
// of clients that connect at once (without waiting, as a non-blocking
// client does) must each get its answer, not EAGAIN at connect.
TEST(AppServer, BurstOfClientsAllAnswered)
{
    AppServer server(socketPath, callback_Server, nullptr, AppServer::AllUsers);
    constexpr int burst = 64;
    std::future<int> answered = std::async(std::launch::async, [] {
        std::vector<int> fds;
        for (int i = 0; i < burst; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(fd);
                continue;
            }
            const std::string request = "burst " + std::to_string(fds.size());
            (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            fds.push_back(fd);
        }
        return echoedInTurn(fds, "burst ");
    });
    while (answered.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(answered.get(), burst);
}

TEST(TransSocket, RepliesWithoutAnswerAndPeerIdentity)
{
    struct Seen
    {
        uid_t peer = 0;
        std::string request;
    } seen;
    Trans_Socket_Server server;
    ASSERT_GE(server.open(socketPath), 0);

    auto serveOne = [&](RequestHandler handler) {
        std::thread t([&] { server.serve(server.acceptClient(), handler, &seen); });
        const Answer answer = sendRequest("dvid://printer");
        t.join();
        return answer;
    };
    // A handler that declines: no reply, and the client learns how much it sent.
    const Answer declined = serveOne([](void *user, char *buffer, int, uid_t peer) {
        static_cast<Seen *>(user)->peer = peer;
        static_cast<Seen *>(user)->request = buffer;
        return 1;
    });
    EXPECT_EQ(declined.result, static_cast<int>(std::strlen("dvid://printer")));
    EXPECT_EQ(seen.request, "dvid://printer");
    EXPECT_EQ(seen.peer, ::geteuid());

    const Answer replaced = serveOne([](void *, char *buffer, int size, uid_t) {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", "own reply");
        return 0;
    });
    EXPECT_EQ(replaced.result, 0);
    EXPECT_EQ(replaced.reply, "own reply");

    EXPECT_EQ(server.serve(-1, nullptr, nullptr), -1);
}

TEST(TransSocket, UnusablePaths)
{
    EXPECT_EQ(sendRequest("x", "/tmp/nobody.listens").result, -2);
    EXPECT_EQ(sendRequest("x", "").result, -1);
    Trans_Socket_Client nowhere("/tmp/nobody.listens");
    EXPECT_EQ(nowhere.probe(), -2);

    // Too long for a socket address: refused, no file under a cut name.
    const std::string longPath = "/tmp/" + std::string(120, 's');
    Trans_Socket_Server server;
    EXPECT_EQ(server.open(longPath.c_str()), -1);
    EXPECT_FALSE(exists(longPath.substr(0, 107).c_str()));
    EXPECT_EQ(sendRequest("x", longPath.c_str()).result, -1);

    // A socket that could not be opened ends the accept loop instead of spinning.
    ServerThread thread(QStringLiteral("/tmp/no/such/folder/socket"));
    thread.start();
    EXPECT_TRUE(thread.wait(10000));
}
