// Logs, the settings file, the table directories and the raw debug dumps.
// Nothing here can fail a job: a file that cannot be opened is skipped.

#include "qnzel4qcl_internal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr const char *kTimeInfoName = "TimeInfo.txt";
constexpr const char *kTrcInfoName = "TrcInfo.txt";
constexpr const char *kSettingName = "AmploTempSetting.txt";

// Builds "<directory of kind><name>"; false when it does not fit.
bool TablePath(int kind, const char *name, char *path, size_t size)
{
    // The directory starts zeroed because kind 6 edits the text already in the buffer instead of
    // setting it; the zeroes make that an empty string.
    char directory[256] = {};
    GetTablePathName(kind, directory, sizeof directory);
    const int written = snprintf(path, size, "%s%s", directory, name);
    // snprintf returns the length it wanted, so a result equal to size already means the
    // terminator displaced the last character. With size 512, a path of 511 characters passes and
    // one of 512 is refused rather than used cut short.
    return written > 0 && static_cast<size_t>(written) < size;
}

// One write may take only part of the data, so the loop moves on by what was accepted. An error or
// a zero result ends it silently, which can leave a partial record in the file.
void WriteAll(int fd, const void *data, size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (size > 0) {
        const ssize_t done = write(fd, bytes, size);
        if (done <= 0)
            return;
        bytes += done;
        size -= static_cast<size_t>(done);
    }
}

// Text for "TimeInfo.txt" held while a batch is open, and how deep the
// batches nest; each thread's own, so a batch never takes another thread's
// lines.
thread_local std::string timeInfoBatch;
thread_local int timeInfoBatchDepth = 0;

// Appends to a file in the temporary directory.
void AppendBytes(const char *name, const void *data, size_t size)
{
    // The test compares pointers, not text, so only callers passing kTimeInfoName itself are
    // batched. Raw dumps and the trace log go straight to their files even while a batch is open.
    if (timeInfoBatchDepth > 0 && name == kTimeInfoName) {
        timeInfoBatch.append(static_cast<const char *>(data), size);
        return;
    }
    char path[512];
    if (TablePath(3, name, path, sizeof path))
        AppendPrivateFile(path, data, size);
}

void AppendText(const char *name, const char *text)
{
    AppendBytes(name, text, strlen(text));
}

// Formats into a fixed line, so a record longer than 511 characters is cut there. The format
// attribute lets the compiler check the arguments against the format string.
__attribute__((format(printf, 2, 3))) void AppendFormat(const char *name, const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    AppendText(name, line);
}

// atoi as the settings file wants it: blanks, a sign, digits; anything else 0.
int SettingValue(const char *text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    return atoi(text);
}

} // namespace

extern "C" {

// Both hooks start on functions that do nothing, so dumping costs one empty call until they are
// pointed at WriteInputFile and WriteOutputFile, which have the same signatures.
QNZEL4QCL_EXPORT DebugInputHook WriteDebugInput = WriteInputEnpty;
QNZEL4QCL_EXPORT DebugOutputHook WriteDebugOutput = WriteOutputEnpty;
QNZEL4QCL_EXPORT int DebugBGRA = 0;

// Returns an append-only descriptor that the caller must close, or -1. Truncation is a separate
// step after the checks rather than O_TRUNC in the open, so a file that is refused keeps its
// contents. O_NONBLOCK keeps the open from hanging on a FIFO that has no reader; the regular-file
// check then rejects other special files.
int OpenPrivateFile(const char *path, int truncate)
{
    // O_NOFOLLOW refuses a planted symlink; the checks on the opened
    // descriptor refuse someone else's file or a hard link to another file.
    const int fd
        = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()
        || info.st_nlink != 1) {
        close(fd);
        return -1;
    }
    if (truncate && ftruncate(fd, 0) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void AppendPrivateFile(const char *path, const void *data, size_t size)
{
    const int fd = OpenPrivateFile(path, 0);
    if (fd < 0)
        return;
    WriteAll(fd, data, size);
    close(fd);
}

void BeginTimeInfoBatch(void)
{
    ++timeInfoBatchDepth;
}

// Only the outermost end writes: with two begins, the first end lowers the depth to 1 and returns.
// An end without a begin is ignored. The depth must reach 0 before AppendBytes runs, or the text
// would go back into the batch instead of the file.
void EndTimeInfoBatch(void)
{
    if (timeInfoBatchDepth == 0 || --timeInfoBatchDepth > 0)
        return;
    std::string text;
    // Swapping leaves the thread's batch empty for the next begin, and the old storage is freed
    // when text goes out of scope.
    text.swap(timeInfoBatch);
    if (!text.empty())
        AppendBytes(kTimeInfoName, text.data(), text.size());
}

void AppendTimeInfo(const char *format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    AppendText(kTimeInfoName, text);
}

// The text from ctime_r ends in a newline, so callers that build a log line from it add none of
// their own. A failed conversion gives an empty string.
void NowText(char *text, size_t size)
{
    const time_t now = time(nullptr);
    char buffer[64];
    if (ctime_r(&now, buffer) == nullptr)
        buffer[0] = '\0';
    snprintf(text, size, "%s", buffer);
}

// Creates the file when it does not exist, since OpenPrivateFile opens with O_CREAT.
void EmptyTempFile(const char *name)
{
    char path[512];
    if (!TablePath(3, name, path, sizeof path))
        return;
    const int fd = OpenPrivateFile(path, 1);
    if (fd >= 0)
        close(fd);
}

// Milliseconds of wall-clock time cut to 32 bits, so the value wraps about every 49.7 days.
// Unsigned subtraction of two readings still gives the right interval across one wrap, but a
// change of the system clock shows up in it.
uint32_t GetTime(void)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<uint32_t>(
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u);
}

// Separates jobs with two newlines and applies the size limit. The size is measured after the
// newlines are written, so they count towards it; a file above the limit ends up empty, while one
// exactly at the limit is kept.
void CreateLogFile(int limit)
{
    char path[512];
    if (!TablePath(3, kTimeInfoName, path, sizeof path))
        return;
    const int fd = OpenPrivateFile(path, 0);
    if (fd < 0)
        return;
    WriteAll(fd, "\n\n", 2);
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_size > limit) {
        if (ftruncate(fd, 0) != 0) {
            // Nothing to do: the log only loses its size rule this time.
        }
    }
    close(fd);
}

// Works like CreateLogFile, except that a file cut back for its size still begins with the current
// job's line.
void CreateTRCLogFile(int limit)
{
    char path[512];
    if (!TablePath(3, kTrcInfoName, path, sizeof path))
        return;
    const int fd = OpenPrivateFile(path, 0);
    if (fd < 0)
        return;
    char now[64];
    NowText(now, sizeof now);
    char line[128];
    // The returned length can exceed the buffer when the text was cut, so it is clamped to the 127
    // characters really stored; a negative result writes nothing.
    const int length = snprintf(line, sizeof line, "\nPrintJob at : %s", now);
    const size_t bytes
        = length > 0 ? std::min<size_t>(static_cast<size_t>(length), sizeof line - 1) : 0;
    WriteAll(fd, line, bytes);
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_size > limit) {
        // Rewrite on the same descriptor: O_APPEND puts the line at the new end.
        if (ftruncate(fd, 0) == 0)
            WriteAll(fd, line, bytes);
    }
    close(fd);
}

void WriteStrLogFile(const char *name, const char *text)
{
    AppendFormat(kTimeInfoName, "->%-15s = %s\n", name ? name : "", text ? text : "");
}

void WriteIntLogFile(const char *name, int value)
{
    AppendFormat(kTimeInfoName, "->%-15s = %6d\n", name ? name : "", value);
}

void WriteIntLogFile4(const char *name, int a, int b, int c, int d)
{
    AppendFormat(kTimeInfoName, "->%-15s =   %4d,%4d,%4d,%4d\n", name ? name : "", a, b, c, d);
}

// Formats the value first, cut at 255 characters, and then logs it as a string. A null format logs
// the name with an empty value.
void WriteSPRINTF(const char *name, const char *format, ...)
{
    char text[256] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    WriteStrLogFile(name, text);
}

void WriteTrcLogFile(const char *name, const char *text)
{
    AppendFormat(kTrcInfoName, "%-16s = %s\n", name ? name : "", text ? text : "");
}

void WriteTrcLogFile4(const char *name, int a, int b, int c, int d)
{
    AppendFormat(kTrcInfoName, "%-15s =   %4d,%4d,%4d,%4d\n", name ? name : "", a, b, c, d);
}

// Kinds 2, 3 and the default overwrite the buffer with a directory ending in a slash, which
// TablePath relies on when it joins the name. The default is relative to the process's working
// directory.
int GetTablePathName(int kind, char *buffer, int size)
{
    if (!buffer)
        return 1;
    // Callers hand at least 256 bytes; a smaller stated size is honoured.
    const size_t room = (size > 0 && size < 256) ? static_cast<size_t>(size) : 256;
    switch (kind) {
    case 3:
        snprintf(buffer, room, "%s", "/tmp/");
        break;
    case 2:
        snprintf(buffer, room, "%s", "/usr/lib/");
        break;
    case 6: {
        // Kind 6 reads the buffer as input and replaces its last four characters, so "abc.icc"
        // becomes "abc_tmp". The length stays the same, and text shorter than four characters is
        // left alone.
        const size_t length = strnlen(buffer, room - 1);
        if (length >= 4)
            memcpy(buffer + length - 4, "_tmp", 4);
        break;
    }
    default:
        snprintf(buffer, room, "%s", "../Profile/");
        break;
    }
    return 1;
}

// Scans the file for the keys of one kind and returns that kind's setting, or 0 when the file or
// key is missing. Non-null values must have room for 16 numbers for kind 2, 4 for kind 5 and 6 for
// kind 6; slots whose keys do not appear keep what the caller put there. For kinds 1, 3 and 4 a
// repeated key overrides the earlier one.
int VerifySettingFile(int kind, int *values)
{
    char path[512];
    if (!TablePath(2, kSettingName, path, sizeof path))
        return 0;
    FILE *file = fopen(path, "re");
    if (!file)
        return 0;

    int result = 0;
    int trcType = 0;
    char *line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    // Lines are read whole, so an overlong line can never be split into a
    // second line that sets a key.
    while ((length = getline(&line, &capacity, file)) >= 0) {
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = '\0';
        if (length == 0 || line[0] == '!')
            continue;
        // The last colon splits the line, so a key may itself contain colons: "A:B:3" gives key
        // "A:B" and value 3. Keys are compared exactly, so a blank before the colon prevents a
        // match.
        char *colon = strrchr(line, ':');
        if (!colon)
            continue;
        *colon = '\0';
        const char *key = line;
        const int value = SettingValue(colon + 1);

        if (kind == 1 && strcmp(key, "Inspection") == 0) {
            result = value;
            if (value == 1) {
                WriteStrLogFile("TempSetting", "Inspection by Setting");
                WriteTrcLogFile("TempSetting", "Inspection by Setting");
            }
        } else if (kind == 3 && strcmp(key, "SaveFile") == 0) {
            result = value;
            if (value == 1)
                WriteStrLogFile("TempSetting", "SaveFile by Setting");
        } else if (kind == 4 && strcmp(key, "ColorTable") == 0) {
            result = value;
        } else if (kind == 2) {
            static const char *const kLevelKeys[16] = { "Low_Y", "Low_M", "Low_C", "Low_K", "Mid_Y",
                "Mid_M", "Mid_C", "Mid_K", "High_Y", "High_M", "High_C", "High_K", "LowerPoint",
                "LowPoint", "MidPoint", "HighPoint" };
            // Values 0 and 1 need no levels, so reading stops there. Any other value becomes the
            // result and reading goes on to collect the levels.
            if (strcmp(key, "TrcType") == 0) {
                trcType = value;
                if (value == 0) {
                    WriteStrLogFile("TempSetting", "Auto TRC by Setting");
                    WriteTrcLogFile("TempSetting", "Auto TRC by Setting");
                    result = 0;
                    break;
                }
                if (value == 1) {
                    WriteStrLogFile("TempSetting", "Disable TRC by Setting");
                    WriteTrcLogFile("TempSetting", "Disable TRC by Setting");
                    result = 1;
                    break;
                }
                WriteStrLogFile("TempSetting", "User TRC by Setting");
                WriteTrcLogFile("TempSetting", "User TRC by Setting");
                result = value;
                continue;
            }
            for (int i = 0; i < 16; ++i) {
                if (strcmp(key, kLevelKeys[i]) != 0)
                    continue;
                if (values)
                    values[i] = value;
                // The coverage points are logged when HighPoint is read, and only if TrcType 2
                // came earlier in the file. LowerPoint, LowPoint and MidPoint must also come
                // before it to appear with their new values.
                if (i == 15 && trcType == 2 && values)
                    WriteTrcLogFile4(
                        "Coverage(TRC-IN)", values[12], values[13], values[14], values[15]);
            }
        } else if (kind == 5) {
            static const char *const kKeys[4] = { "CsrBgr0", "CsrBgr1", "CsrBgr2", "CsrBgr3" };
            for (int i = 0; i < 4; ++i) {
                if (strcmp(key, kKeys[i]) == 0 && values)
                    values[i] = value;
            }
            // The enabling line ends the scan, so the CsrBgr values count only when they stand
            // above it. Without it the result is 0, even though values may already have been
            // changed.
            if (strcmp(key, "CsrBgrEnable") == 0 && value == 1) {
                if (values)
                    WriteIntLogFile4("TempSettingBgr", values[0], values[1], values[2], values[3]);
                result = 1;
                break;
            }
        } else if (kind == 6) {
            static const char *const kKeys[6] = { "CsrFilter0", "CsrFilter1", "CsrFilter2",
                "CsrFilter3", "CsrFilter4", "CsrFilter5" };
            for (int i = 0; i < 6; ++i) {
                if (strcmp(key, kKeys[i]) == 0 && values)
                    values[i] = value;
            }
            // The same order rule holds here. The log line has room for four numbers, so the last
            // two filter values are stored but not logged.
            if (strcmp(key, "CsrFirEnable") == 0 && value == 1) {
                if (values)
                    WriteIntLogFile4("TempSettingFir", values[0], values[1], values[2], values[3]);
                result = 1;
                break;
            }
        }
    }
    // Every way out of the loop, including the early breaks, comes through here, so the buffer
    // getline allocated and the file are released once.
    free(line);
    fclose(file);
    return result;
}

void WriteInputFile(int job, unsigned char *lines, unsigned char *tags, int count)
{
    const SourceInfRecord *record = JobRecord(job);
    if (!record || !lines || count <= 0)
        return;
    // The lines must lie back to back without padding, because count lines are written as one
    // block. With DebugBGRA set, 10 lines of width 100 make 4000 bytes; otherwise the job's
    // working line size is used.
    const int64_t lineBytes = DebugBGRA ? int64_t(record->width) * 4 : record->workLineBytes;
    AppendBytes("TimeInfo0.raw", lines, static_cast<size_t>(lineBytes * count));
    if (tags)
        AppendBytes("TimeInfo1.raw", tags, static_cast<size_t>(int64_t(record->width) * count));
}

void WriteInputEnpty(int, unsigned char *, unsigned char *, int) { }

void WriteOutputFile(int job)
{
    const SourceInfRecord *record = JobRecord(job);
    // Stages before the last one write nothing, so the dump gets only final output. A halftone
    // context takes precedence over a line output context, and a job with neither adds nothing.
    if (!record || record->stageIndex != record->stageCount - 1)
        return;
    if (record->halftoneContext) {
        const auto *halftone = static_cast<const HalftoneContext *>(record->halftoneContext);
        AppendBytes(
            "TimeInfo2.raw", halftone->bitLine, static_cast<size_t>(halftone->bitLineBytes));
    } else if (record->lineOutputContext) {
        const auto *output = static_cast<const LineOutputContext *>(record->lineOutputContext);
        AppendBytes("TimeInfo2.raw", record->outBuffer, static_cast<size_t>(output->outputBytes));
    }
}

void WriteOutputEnpty(int) { }

// Logs its arguments before checking them, so a refused call still leaves a trace. The file is
// emptied on each call and holds only the latest image, unlike the other raw dumps, which grow.
void WriteTempFile(const unsigned char *buffer, int width, int height, int kind)
{
    const int channels = ChannelNumber(kind);
    WriteIntLogFile4("TimeInfo3", width, height, channels, kind);
    if (!buffer || width <= 0 || height <= 0)
        return;
    char path[512];
    if (!TablePath(3, "TimeInfo3.raw", path, sizeof path))
        return;
    const int fd = OpenPrivateFile(path, 1);
    if (fd < 0)
        return;
    // The size comes from the kind: 100 by 50 pixels of kind 12 is 3 channels of 2 bytes, so 30000
    // bytes.
    WriteAll(
        fd, buffer, static_cast<size_t>(int64_t(width) * height * channels * ChannelBytes(kind)));
    close(fd);
}

// Builds one zeroed block holding a header, 256 records of six numbers and room for a cube of
// points entries a side. The cube is left at zero for the caller to fill, and the block must be
// released with free. Null means points was outside 1 to 256 or memory ran out.
uint32_t *LutTableInfo(int points, int, int, int)
{
    if (points < 1 || points > 256)
        return nullptr;
    const uint32_t n = static_cast<uint32_t>(points);
    const uint32_t gridEntries = n * n * n;
    auto *table = static_cast<uint32_t *>(calloc(1550 + gridEntries, sizeof(uint32_t)));
    if (!table)
        return nullptr;
    // 256 levels divided by the intervals between grid points: 17 points give a step of 16. A
    // single point has no interval, and the special case avoids dividing by zero.
    const uint32_t step = n == 1 ? 0 : 256 / (n - 1);
    uint32_t shift;
    // Picks the smallest shift from 2 to 8 whose power of two is at least step: 16 gives 4, 128
    // gives 7 and 256 gives 8.
    if (step < 5)
        shift = 2;
    else if (step < 9)
        shift = 3;
    else if (step < 17)
        shift = 4;
    else if (step < 33)
        shift = 5;
    else if (step < 65)
        shift = 6;
    else if (step > 128)
        shift = 8;
    else
        shift = 7;
    // The header and records fill 14 + 6 * 256 = 1550 entries, so the cube starts at byte 6200.
    // This number and the calloc size must change together with the record layout.
    const uint32_t gridOffset = 1550 * 4;
    // Entries 1 to 7 are byte distances from a grid point to the other corners of its cell, one
    // for each combination of the three axes. With 17 points the far corner is 4 + 68 + 1156 =
    // 1228 bytes away.
    table[0] = n;
    table[1] = 4;
    table[2] = 4 * n;
    table[3] = 4 * (n + 1);
    table[4] = 4 * n * n;
    table[5] = 4 * (n * n + 1);
    table[6] = 4 * n * (n + 1);
    table[7] = 4 * (n * (n + 1) + 1);
    table[8] = 4 * gridEntries;
    table[9] = step;
    table[10] = shift;
    table[11] = gridOffset;
    for (uint32_t v = 0; v < 256; ++v) {
        // Samples are inverted before lookup, so 255 maps to grid position 0. With 17 points,
        // sample 0 gives u = 255, split into hi = 15 and f = 15.
        const uint32_t u = 255 - v;
        const uint32_t hi = u >> shift;
        const uint32_t f = step ? (u & (step - 1)) : 0;
        uint32_t *record = table + 14 + 6 * v;
        // The first three numbers are the byte offsets of hi along each axis; for hi = 15 and 17
        // points they are 17340, 1020 and 60. The last three place f in separate bit fields of one
        // index, scaled by 6, so the parts for three samples can simply be added. Only record[3]
        // includes gridOffset, so it is counted once in that sum.
        record[0] = hi * 4 * n * n;
        record[1] = hi * 4 * n;
        record[2] = hi * 4;
        record[3] = (f << (2 * shift)) * 6 + gridOffset;
        record[4] = (f << shift) * 6;
        record[5] = f * 6;
    }
    return table;
}

void ReleaseICMForm(void *) { }

// Does no set-up and leaves its arguments untouched; the result is 0 whatever is passed.
int InitialICMForm(void *, void *, void *, int)
{
    return 0;
}

// Converts nothing: the buffers are neither read nor written, and the result is 0 for any input.
int IccTranslate(void *, void *, void *, int, int, int)
{
    return 0;
}

} // extern "C"
