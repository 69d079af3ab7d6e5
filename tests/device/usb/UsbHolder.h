#pragma once

#include "support/TreeProgram.h"

#include <QProcess>
#include <QStringList>

// Another program holding a USB arbitration lock: qnzel-scan-holder, started
// with `arguments`, holding its lock from ready() until release() or the
// end of the object (see tests/support/ScanHolder.cpp).
class UsbHolder
{
public:
    explicit UsbHolder(const QStringList &arguments)
    {
        const QString program = QStringLiteral(QNZEL_SCAN_HOLDER);
        startTreeProgram(process, program, arguments);
    }
    ~UsbHolder() { release(); }

    bool ready() { return said("ready"); }
    // Whether the program has told it lets go of its lock: it says so just
    // before it does.
    bool releasing() { return said("releasing"); }
    // Ends the hold and waits for the program to exit.
    void release()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        process.waitForFinished(5000);
    }
    bool finished(int ms) { return process.waitForFinished(ms); }

private:
    bool said(const QByteArray &line)
    {
        return (process.canReadLine() || process.waitForReadyRead(5000))
            && process.readLine().trimmed() == line;
    }

    QProcess process;
};
