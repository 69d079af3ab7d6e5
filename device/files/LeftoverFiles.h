#pragma once

#include "files/TemporaryName.h"

#include <QByteArray>
#include <QString>

// What a program of the suite killed while it wrote leaves behind, under a
// temporary name of its own (TemporaryName): the hidden file of a save
// beside its target (FileReplacement in the user's folder, SettingsFile in
// /tmp), a run's private scan folder in /tmp with its pages, a lock file or
// socket made under a fresh name and killed before it was put in place. The
// next save and the next start remove them, and only what is surely the
// suite's and surely left: named exactly as the suite names it, mark and
// all; this user's own; looked at and removed without following a link (a
// regular file or socket of one link, a folder only this user can enter);
// and no longer held by its writer. A writer holds a lock on what it writes
// until it is done (hold); the kernel lets go of it when the writer dies,
// however it dies, so a save that still runs (in this program or another)
// is never taken for a leftover. A socket cannot be held so: only the
// program that binds at its path makes one beside it, and that program
// removes them only while it holds its single-instance lock.
class LeftoverFiles
{
public:
    // Marks the file or folder open on `fd` as being written for as long as
    // `fd` stays open: 0, or the system's error number.
    static int hold(int fd);

    // Removes from `folder` the temporary files that replacements of
    // targets named <base><suffix> left, ".<base>.qnzel-save-XXXXXX<suffix>",
    // where <base> matches the regular expression `base` whole; the number
    // removed.
    static int removeTemporaries(const QString &folder, const QString &base, const QString &suffix);

    // Removes from `parent` the private scan folders of earlier runs,
    // "tmpscan_<yyyy-MM-dd_hh-mm-ss-zzz>.qnzel-scan-XXXXXX", with the files in
    // them; the number removed. A folder holding anything but files stays.
    static int removeScanFolders(const QString &parent);

    // Removes what writers of `kind` left beside the fixed path `path`,
    // "<path>.qnzel-<kind>-XXXXXX"; the number removed.
    static int removeBeside(const char *path, TemporaryName::Kind kind);

private:
    // The one walk over a folder: removes each leftover of `kind` named
    // "<stem><mark>XXXXXX<suffix>", <stem> matching the regular expression
    // `stem` whole.
    static int remove(const QByteArray &folder, const QString &stem, TemporaryName::Kind kind,
        const QString &suffix = QString());
};
