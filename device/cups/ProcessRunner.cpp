#include "cups/ProcessRunner.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

namespace {

// QProcess offers no way to hand a descriptor to the child, so the child's
// standard error is redirected from the setup hook that runs after fork.
class ErrorFdProcess : public QProcess
{
public:
    explicit ErrorFdProcess(int errorFd) : m_errorFd(errorFd) { }

protected:
    void setupChildProcess() override
    {
        if (m_errorFd >= 0)
            ::dup2(m_errorFd, STDERR_FILENO);
    }

private:
    int m_errorFd;
};

} // namespace

ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const ProcessOptions &options)
{
    ProcessResult result;
    ErrorFdProcess process(options.errorFd);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!options.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : options.environment) {
            const int equals = entry.indexOf(QLatin1Char('='));
            if (equals > 0)
                environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
        process.setProcessEnvironment(environment);
    }
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(options.timeoutMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.output = process.readAllStandardOutput();
        return result;
    }
    result.finished = true;
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}
