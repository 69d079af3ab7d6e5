#pragma once

#include "support/Emulator.h"

#include <QProcess>
#include <QStringList>

// Starts one of the tree's own programs (the simulator, the scan holder, the
// service, a test's writer): in the arm64 build through the emulator, which
// the host needs to run it.
inline void startTreeProgram(
    QProcess &process, const QString &program, const QStringList &arguments = {})
{
    if (targetEmulator())
        process.start(QString::fromLocal8Bit(targetEmulator()), QStringList(program) + arguments);
    else
        process.start(program, arguments);
}
