#pragma once

#include <QString>

// A file written beside its target under a temporary name and moved over
// the target in one step, so that the target is either the old file or the
// whole new one, never a half-written one. The temporary name,
// ".<target's base name>.qnzel-save-XXXXXX<target's suffix>" (TemporaryName),
// keeps the suffix for writers that choose the format by it. Without a
// commit the temporary file is removed; until then it is held as in use
// (LeftoverFiles), and a file the user keeps (Access::User) first removes
// the temporary files that replacements of the same target killed before
// their end left.
class FileReplacement
{
public:
    // Who may read the file once it is in place.
    enum class Access {
        Private, // only this user: the pages in the private scan folder
        User, // what a new file of this user gets: 0666 less the umask
    };

    explicit FileReplacement(const QString &target, Access access = Access::Private);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // False when no temporary file could be made beside the target.
    bool isValid() const { return !m_temporary.isEmpty(); }
    const QString &temporaryPath() const { return m_temporary; }
    // Moves the temporary file over the target; false (and the temporary
    // file removed) when that fails.
    bool commit();
    // Why the temporary file could not be made or moved, in the system's
    // words ("Read-only file system"); empty while nothing failed.
    const QString &errorString() const { return m_error; }

    // Copies `from` to `to` this way, as a file the user keeps (Access::User);
    // false when anything failed, with the reason in `reason` (may be null).
    static bool copy(const QString &from, const QString &to, QString *reason = nullptr);

    // The mode a new file of this user gets: 0666 less the umask.
    static int userFileMode();

private:
    // Lets go of the temporary file: it is moved or removed.
    void release();

    QString m_target;
    QString m_temporary;
    QString m_error;
    int m_hold = -1; // open on the temporary file while it is in use
};
