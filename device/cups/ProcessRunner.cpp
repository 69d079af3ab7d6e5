#include "cups/ProcessRunner.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Every byte string of the child's argument or environment list is made
// before fork: the child may only make system calls (another thread may hold
// the allocator's lock at the moment of fork).
class CStrings
{
public:
    void add(const QByteArray &text) { texts.push_back(text); }
    char **list()
    {
        pointers.clear();
        for (QByteArray &text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }

private:
    std::vector<QByteArray> texts;
    std::vector<char *> pointers;
};

// A descriptor above the three standard ones, close-on-exec: a program
// started without a standard input of its own would otherwise get a pipe as
// number 0 and lose it to the child's dup2.
int above2(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

bool makePipe(int fds[2])
{
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    fds[0] = above2(fds[0]);
    fds[1] = above2(fds[1]);
    return fds[0] >= 0 && fds[1] >= 0;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

qint64 nowMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The child between fork and exec: system calls only, no waiting on anybody.
// It dies with the thread that started it (so a service killed mid-spawn
// leaves nothing behind that holds its files), keeps no descriptor of ours
// across exec, and reports a failed exec through `report`. It leads a
// process group of its own, so that a time-out ends whatever it started too.
[[noreturn]] void execChild(const char *path, char **argv, char **envp, pid_t parent, int input,
    int output, int errors, int report)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent died before the line above: nobody would ever reap us.
    if (::getppid() != parent)
        ::_exit(127);
    ::setpgid(0, 0);
    if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0
        || ::dup2(errors, STDERR_FILENO) < 0) {
        const int error = errno;
        (void)!::write(report, &error, sizeof error);
        ::_exit(127);
    }
    // A descriptor some library opened without close-on-exec stays ours too.
#ifdef SYS_close_range
    ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
#endif
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(path, argv, envp);
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

// Reads what is there from `fd` into `into`; false at end of file or error.
bool drain(int fd, QByteArray *into)
{
    char buffer[16384];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
        if (into)
            into->append(buffer, int(got));
        return true;
    }
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

// Waits for the child to end, at most until `deadline`; its wait status.
bool reap(pid_t pid, qint64 deadline, int *status)
{
    for (;;) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR) {
            *status = -1; // reaped elsewhere: no exit code to believe
            return true;
        }
        if (nowMs() >= deadline)
            return false;
        ::poll(nullptr, 0, 5);
    }
}

} // namespace

ProcessResult runProcess(
    const QString &program, const QStringList &arguments, const ProcessOptions &options)
{
    ProcessResult result;
    // Looked up on PATH now, as the child would: a name that is not there is
    // a program that could not be started.
    const QString found
        = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return result;
    const QByteArray path = QFile::encodeName(found);

    CStrings argv;
    argv.add(QFile::encodeName(program));
    for (const QString &argument : arguments)
        argv.add(argument.toLocal8Bit());
    CStrings envp;
    if (options.environment.isEmpty()) {
        for (char **entry = environ; entry && *entry; ++entry)
            envp.add(QByteArray(*entry));
    } else {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : options.environment) {
            const int equals = entry.indexOf(QLatin1Char('='));
            if (equals > 0)
                environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
        for (const QString &entry : environment.toStringList())
            envp.add(entry.toLocal8Bit());
    }

    int out[2] = { -1, -1 }, err[2] = { -1, -1 }, report[2] = { -1, -1 };
    int input = above2(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const bool piped = makePipe(out) && makePipe(err) && makePipe(report) && input >= 0;
    // The lists are built here: building them in the child would allocate.
    char **const argList = argv.list();
    char **const envList = envp.list();
    const pid_t parent = ::getpid();
    const pid_t pid = piped ? ::fork() : -1;
    if (pid == 0)
        execChild(path.constData(), argList, envList, parent, input, out[1],
            options.errorFd >= 0 ? options.errorFd : err[1], report[1]);
    // Also here: whichever of the two runs first, the group exists before
    // anything could need to end it.
    if (pid > 0)
        ::setpgid(pid, pid);
    closeFd(input);
    closeFd(out[1]);
    closeFd(err[1]);
    closeFd(report[1]);
    if (pid < 0) {
        closeFd(out[0]);
        closeFd(err[0]);
        closeFd(report[0]);
        return result;
    }

    // The report pipe closes at exec, or carries the reason it failed.
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    closeFd(report[0]);
    int status = 0;
    if (got > 0) {
        reap(pid, nowMs() + options.timeoutMs, &status);
        closeFd(out[0]);
        closeFd(err[0]);
        return result;
    }
    result.started = true;

    const qint64 deadline = nowMs() + options.timeoutMs;
    QByteArray errors;
    pollfd fds[2] = { { out[0], POLLIN, 0 }, { err[0], POLLIN, 0 } };
    bool timedOut = false;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const qint64 left = deadline - nowMs();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        const int ready = ::poll(fds, 2, int(left));
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                && !drain(fds[i].fd, i == 0 ? &result.output : &errors)) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    // Both pipes closed: the program ends now, or it runs on without them.
    if (!timedOut && !reap(pid, deadline, &status))
        timedOut = true;
    if (timedOut) {
        // The helper's own children go with it: a hung helper that forked
        // would otherwise leave them running, one more at each time-out.
        if (::kill(-pid, SIGKILL) != 0)
            ::kill(pid, SIGKILL);
        if (!reap(pid, nowMs() + 1000, &status))
            ::waitpid(pid, &status, 0);
        for (pollfd &entry : fds) {
            if (entry.fd < 0)
                continue;
            // What the killed program wrote before its end.
            ::fcntl(entry.fd, F_SETFL, O_NONBLOCK);
            char buffer[16384];
            ssize_t n;
            while ((n = ::read(entry.fd, buffer, sizeof buffer)) > 0) {
                if (&entry == fds)
                    result.output.append(buffer, int(n));
            }
            ::close(entry.fd);
        }
        return result;
    }
    result.finished = true;
    result.errors = errors;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}
