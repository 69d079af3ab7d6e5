// A library job for the fuzz targets: set up from a DEVICESET, fed whole
// lines, and released, with its output lines written into one buffer.
#pragma once

#include "qnzel4qcl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qnzelfuzz {

inline std::vector<unsigned char> &OutputLine()
{
    static std::vector<unsigned char> line;
    return line;
}

inline unsigned char *LockLine()
{
    return OutputLine().data();
}

inline void UnlockLine(int, int, int, int) { }

// The library appends to its logs in /tmp for every job, and a fuzz run
// makes many thousand jobs: the logs are emptied once they pass a megabyte.
inline void KeepLibraryLogsSmall()
{
    for (const char *path : { "/tmp/TimeInfo.txt", "/tmp/TrcInfo.txt" }) {
        struct stat info;
        if (stat(path, &info) == 0 && info.st_size > (1 << 20)) {
            if (truncate(path, 0) != 0) {
                // Not ours to empty: the run goes on with a longer log.
            }
        }
    }
}

// Does nothing to a job.
inline int Untouched(int job)
{
    return job;
}

// Builds the job; runs `before` on the fresh job index and, when that
// succeeds, creates its stages, runs `after`, feeds `count` lines from
// `lines` (with tag lines when given) and releases the job.
template <typename Before, typename After>
void RunJob(
    DEVICESET set, unsigned char *lines, unsigned char *tags, int count, Before before, After after)
{
    set.GetLineBuffer = LockLine;
    set.LineDone = UnlockLine;
    char entry[] = "Scan_Device";
    const int job = InitDeviceCMS(&set, entry);
    if (job < 0)
        return;
    if (before(job) >= 0 && CreateNTDCMS(job) >= 0) {
        const int bytes = GetOutputLineBytes(job);
        OutputLine().assign(static_cast<size_t>(bytes > 0 ? bytes : 1), 0);
        after(job);
        NTDCMS(job, lines, tags, count, 0);
    }
    EndNTDCMS(job);
}

} // namespace qnzelfuzz
