#pragma once

// A "ping" of the test's own, found first on PATH: it records how it was
// called and prints and returns what the test scripted. Every caller of the
// system's ping starts it by name, so this is the ping they run.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>

class StandInPing
{
public:
    StandInPing()
        : m_oldPath(qgetenv("PATH"))
    {
        write(QStringLiteral("ping"),
            "#!/bin/sh\n"
            "dir=$(dirname \"$0\")\n"
            "for a in \"$@\"; do printf '%s|' \"$a\"; done >>\"$dir/calls\"\n"
            "echo >>\"$dir/calls\"\n"
            "cat \"$dir/output\"\n"
            "exit $(cat \"$dir/status\")\n");
        QFile::setPermissions(m_dir.filePath(QStringLiteral("ping")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        answer(QByteArray(), 0);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    }
    ~StandInPing() { qputenv("PATH", m_oldPath); }
    StandInPing(const StandInPing &) = delete;
    StandInPing &operator=(const StandInPing &) = delete;

    // What the next runs print and their exit status.
    void answer(const QByteArray &output, int status)
    {
        write(QStringLiteral("output"), output);
        write(QStringLiteral("status"), QByteArray::number(status));
        QFile::remove(m_dir.filePath(QStringLiteral("calls")));
    }

    // One entry per run since the last answer: its arguments, each followed by '|'.
    QStringList calls() const
    {
        QFile file(m_dir.filePath(QStringLiteral("calls")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList calls;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                calls << QString::fromUtf8(line);
        }
        return calls;
    }

private:
    void write(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
