#pragma once

#include <QString>

// A file written beside its target under a temporary name and moved over
// the target in one step, so that the target is either the old file or the
// whole new one, never a half-written one. The temporary name keeps the
// target's suffix, for writers that choose the format by it. Without a
// commit the temporary file is removed.
class FileReplacement
{
public:
    explicit FileReplacement(const QString &target);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // False when no temporary file could be made beside the target.
    bool isValid() const { return !m_temporary.isEmpty(); }
    const QString &temporaryPath() const { return m_temporary; }
    // Moves the temporary file over the target; false (and the temporary
    // file removed) when that fails.
    bool commit();

    // Copies `from` to `to` this way; false when anything failed.
    static bool copy(const QString &from, const QString &to);

private:
    QString m_target;
    QString m_temporary;
};
