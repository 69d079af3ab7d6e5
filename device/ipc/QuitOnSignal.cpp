/*
 * Carries a signal from its handler to the event loop through one process-wide pipe. The
 * constructor makes the pipe, publishes its write end for quit, installs quit for each number and
 * watches the read end, where readSignal turns the waiting bytes into one quit request. The
 * destructor restores the default actions before it withdraws and closes the pipe.
 */
#include "ipc/QuitOnSignal.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Read end and write end of the self-pipe; -1 while there is none. The
// handler reads the write end, so it is a lock-free atomic.
int signalPipe[2] = { -1, -1 };
std::atomic<int> handlerPipe { -1 };
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

} // namespace

void quit(int signalNumber)
{
    // write may change errno, which the interrupted code may be about to test, so the old value is
    // put back.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    const int fd = handlerPipe.load();
    if (fd >= 0)
        (void)!::write(fd, &number, 1);
    errno = savedErrno;
}

QuitOnSignal::QuitOnSignal(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "no pipe for the signals:" << strerror(errno);
        return;
    }
    // Set before any handler is installed, so even the first signal finds a pipe.
    handlerPipe = signalPipe[1];
    struct sigaction action
    {
    };
    action.sa_handler = quit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers) {
        if (::sigaction(number, &action, nullptr) != 0)
            qWarning() << "cannot handle signal" << number;
        else
            m_signals.push_back(number);
    }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::readSignal);
}

QuitOnSignal::~QuitOnSignal()
{
    if (!m_notifier)
        return;
    for (int number : m_signals)
        ::signal(number, SIG_DFL);
    handlerPipe = -1;
    const int readEnd = signalPipe[0];
    const int writeEnd = signalPipe[1];
    signalPipe[1] = -1;
    signalPipe[0] = -1;
    ::close(writeEnd);
    ::close(readEnd);
}

void QuitOnSignal::readSignal()
{
    unsigned char number = 0;
    bool received = false;
    // The read end is non-blocking, so the loop empties the pipe and stops: three queued signals
    // give one quit.
    while (::read(signalPipe[0], &number, 1) == 1)
        received = true;
    if (!received)
        return;
    m_quitRequested = true;
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}
