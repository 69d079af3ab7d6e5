/*
 * Runs a private CUPS scheduler by calling the private-cupsd script as a child process for
 * starting, stopping and adding queues, under one time limit per call. Starting reads the socket
 * and process id from the script's output and points this process's libcups at the socket. A
 * positive process id marks the scheduler as running; without it, queues and jobs are refused and
 * stop() does nothing.
 */
#include "support/CupsFixture.h"

#include "cups/ProcessRunner.h"

#include <QFile>
#include <cups/cups.h>

#include <cstdlib>
#include <unistd.h>

#ifndef QNZEL_PRIVATE_CUPSD
#error "QNZEL_PRIVATE_CUPSD must name the private-cupsd script"
#endif

CupsFixture::CupsFixture(int timeoutMs)
    : m_dir(QStringLiteral("/tmp/cupsfixture.XXXXXX"))
    , m_timeoutMs(timeoutMs)
{
    // Without a folder nothing starts, and isRunning() stays false.
    if (m_dir.isValid())
        start(QStringList());
}

bool CupsFixture::start(const QStringList &environment)
{
    QByteArray output;
    if (!run({ QStringLiteral("start"), m_dir.path(), QString::number(::getpid()) }, &output,
            environment))
        return false;
    // Lines with other tags are skipped; "CUPSD_PID=4321" loses its 10-character tag and gives
    // 4321.
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("CUPS_SERVER="))
            m_socket = QString::fromLocal8Bit(line.mid(12));
        else if (line.startsWith("CUPSD_PID="))
            m_pid = line.mid(10).toLongLong();
    }
    // Both lines are needed. A process id that is no number converts to 0 and so counts as
    // missing.
    if (m_socket.isEmpty() || m_pid <= 0) {
        m_pid = 0;
        return false;
    }
    // libcups reads CUPS_SERVER once per thread; the explicit call covers a
    // thread that has already asked.
    const QByteArray server = QFile::encodeName(m_socket);
    ::setenv("CUPS_SERVER", server.constData(), 1);
    cupsSetServer(server.constData());
    return true;
}

bool CupsFixture::restartRefusingChanges()
{
    // The folder stays in place across the stop, so the second start finds the queues made before.
    stop();
    return start({ QStringLiteral("PRIVATE_CUPSD_REFUSE_CHANGES=1") });
}

CupsFixture::~CupsFixture()
{
    stop();
}

void CupsFixture::stop()
{
    if (m_pid <= 0)
        return;
    run({ QStringLiteral("stop"), m_dir.path() });
    // Cleared even when the script failed, so the destructor does not ask a second time.
    m_pid = 0;
}

bool CupsFixture::addQueue(const QString &name, const QString &uri, Driver driver)
{
    return isRunning()
        && run({ QStringLiteral("add-queue"), m_dir.path(), name, uri,
            driver == Driver::Raw ? QStringLiteral("raw") : QStringLiteral("ppd") });
}

bool CupsFixture::submitJob(const QString &queue, const QByteArray &data)
{
    if (!isRunning())
        return false;
    QFile job(m_dir.path() + QStringLiteral("/job.bin"));
    if (!job.open(QIODevice::WriteOnly | QIODevice::Truncate) || job.write(data) != data.size())
        return false;
    // Closing flushes the buffered bytes before lp opens the file by name.
    job.close();
    ProcessOptions options;
    options.timeoutMs = m_timeoutMs;
    options.environment = QStringList { QStringLiteral("CUPS_SERVER=") + m_socket };
    const ProcessResult result = runProcess(QStringLiteral("lp"),
        { QStringLiteral("-d") + queue, QStringLiteral("-oraw"), job.fileName() }, options);
    return result.finished && result.exitCode == 0;
}

QString CupsFixture::scriptPath()
{
    return QStringLiteral(QNZEL_PRIVATE_CUPSD);
}

bool CupsFixture::run(
    const QStringList &arguments, QByteArray *output, const QStringList &environment)
{
    ProcessOptions options;
    options.timeoutMs = m_timeoutMs;
    options.environment = environment;
    const ProcessResult result = runProcess(scriptPath(), arguments, options);
    if (output)
        *output = result.output;
    if (!result.finished || result.exitCode != 0) {
        qWarning("private-cupsd %s failed: %s", qPrintable(arguments.value(0)),
            result.errors.constData());
        return false;
    }
    return true;
}
