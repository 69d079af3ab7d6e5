#pragma once

#include <QString>

// What a panel killed while it wrote leaves behind: the hidden temporary
// file of a save (FileReplacement) beside its target in the user's folder,
// and a run's private scan folder in /tmp with its pages. The next save and
// the next start remove them, and only what is surely the panel's and surely
// left: this user's own, named exactly as the panel names it, looked at and
// removed without following a link (a regular file of one link; a folder
// only this user can enter), and no longer held by its writer. A writer
// holds a lock on what it writes until it is done (hold); the kernel lets
// go of it when the writer dies, however it dies, so a save that still runs
// (in this panel or another) is never taken for a leftover.
class LeftoverFiles
{
public:
    // Marks the file or folder open on `fd` as being written for as long as
    // `fd` stays open: 0, or the system's error number.
    static int hold(int fd);

    // Removes from `folder` the temporary files that replacements of targets
    // named <base><suffix> left, ".<base>.XXXXXX<suffix>", where <base>
    // matches the regular expression `base` whole; the number removed.
    static int removeTemporaries(const QString &folder, const QString &base, const QString &suffix);

    // Removes from `parent` the private scan folders of earlier runs,
    // "tmpscan_<yyyy-MM-dd_hh-mm-ss-zzz>_XXXXXX", with the files in them;
    // the number removed. A folder holding anything but files stays.
    static int removeScanFolders(const QString &parent);
};
