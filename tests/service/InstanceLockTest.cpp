// The single-instance lock as a start meets it: only a holder that answers
// on the request socket as root's or the service user's process is a running
// service; a holder that keeps silent (a child of a killed service, a socket
// nobody serves) or answers as another user is not.
#include "InstanceLock.h"
#include "files/FileLocker.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const lockPath = "/tmp/.qnzel_test_instance_lock";
const char *const socketPath = "/tmp/qnzel_test_request";
constexpr uid_t nobody = 65534;

// A process of `user` that listens on socketPath and, when `answers`, sends
// back each request it reads (as the service does with "start://up"); a
// silent one reads and never replies. Gone with the object.
class Listener
{
public:
    Listener(uid_t user, bool answers)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
                || ::listen(fd, 8) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            for (;;) {
                const int client = ::accept(fd, nullptr, nullptr);
                char request[64];
                const ssize_t got = ::recv(client, request, sizeof request, 0);
                if (answers && got > 0)
                    (void)!::send(client, request, size_t(got), MSG_NOSIGNAL);
                else
                    ::pause(); // keeps the connection open, unanswered
                ::close(client);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        listening = pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~Listener()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::unlink(socketPath);
    }

    bool isListening() const { return listening; }

private:
    pid_t pid = -1;
    bool listening = false;
};

} // namespace

TEST(InstanceLock, OnlyAnAnsweringServiceOfOursCountsAsRunning)
{
    enum class Holder {
        Nobody,
        SilentProcess,
        AnsweringService,
        AnotherUsersAnswer,
        SilentListener
    };
    struct Case
    {
        const char *name;
        Holder holder;
        InstanceLock::Outcome outcome;
    };
    const Case cases[] = {
        { "lock free", Holder::Nobody, InstanceLock::Outcome::Taken },
        { "held, nobody listens", Holder::SilentProcess, InstanceLock::Outcome::HeldWithoutAnswer },
        { "held by a service that answers", Holder::AnsweringService,
            InstanceLock::Outcome::AnotherRuns },
        { "held, another user's socket answers", Holder::AnotherUsersAnswer,
            InstanceLock::Outcome::HeldWithoutAnswer },
        { "held, a listener that never answers", Holder::SilentListener,
            InstanceLock::Outcome::HeldWithoutAnswer },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileLocker holder;
        if (c.holder != Holder::Nobody) {
            ASSERT_EQ(holder.lockOwn(lockPath, false), 0);
        }
        std::unique_ptr<Listener> listener;
        if (c.holder == Holder::AnsweringService || c.holder == Holder::SilentListener)
            listener
                = std::make_unique<Listener>(::geteuid(), c.holder == Holder::AnsweringService);
        if (c.holder == Holder::AnotherUsersAnswer)
            listener = std::make_unique<Listener>(nobody, true);
        if (listener) {
            ASSERT_TRUE(listener->isListening());
        }

        FileLocker start;
        EXPECT_EQ(InstanceLock(start, lockPath, socketPath).take(500), c.outcome);
        EXPECT_EQ(start.isLocked(), c.outcome == InstanceLock::Outcome::Taken);
        start.unlock();
        holder.unlock();
    }
}
