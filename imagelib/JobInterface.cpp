// The exported job interface: set-up, the stage table and its run loop, the
// flush of held-back lines, release and the timing report.

#include "qnzel4qcl_internal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// libcups marks the PPD functions deprecated; the filter entry still takes
// its product name from the queue's PPD file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#pragma GCC diagnostic pop

namespace {

constexpr const char *kDashes = "------------------------------------";
constexpr const char *kEquals = "====================================";

// Holds the log lines of one call of the job interface and appends them to
// "TimeInfo.txt" at once when the call returns.
class TimeInfoBatch
{
public:
    TimeInfoBatch() { BeginTimeInfoBatch(); }
    ~TimeInfoBatch() { EndTimeInfoBatch(); }
    TimeInfoBatch(const TimeInfoBatch &) = delete;
    TimeInfoBatch &operator=(const TimeInfoBatch &) = delete;
};

int TimingSlot(int job)
{
    return job % QNZEL_TIMING_SLOTS;
}

// The per-stage counters and the calls' counter. A stage call takes
// microseconds, and every stage of every line is timed, so the reads must be
// cheap: they come from the processor's tick counter (12 ns a read on the
// virtual machines we build on, where the monotonic clock and the wall clock
// cost 30 ns; at four stages a line that was a quarter of a small job's own
// time). The counter's rate is never needed in advance: the job's end reads
// the monotonic clock, as its set-up did, and the ticks become milliseconds
// at the rate the two clocks ran at over the job. The counters therefore
// fill when the job ends, when the timing report reads them.
uint64_t MonotonicNs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t StageTicks()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#elif defined(__aarch64__)
    uint64_t ticks;
    asm volatile("mrs %0, cntvct_el0" : "=r"(ticks));
    return ticks;
#else
    return MonotonicNs();
#endif
}

constexpr int kCallsCounter = 22; // the milliseconds of the NTDCMS calls

// One timing slot's ticks per counter, and where its job began on both
// clocks.
struct StageTiming
{
    uint64_t ticks[QNZEL_TIMING_COUNTERS];
    uint64_t startNs;
    uint64_t startTicks;
};

StageTiming stageTiming[QNZEL_TIMING_SLOTS];

void StartStageTiming(int job)
{
    StageTiming &timing = stageTiming[TimingSlot(job)];
    timing = StageTiming {};
    timing.startNs = MonotonicNs();
    timing.startTicks = StageTicks();
}

// Adds the job's ticks to its counters as milliseconds.
void AddTimedMilliseconds(int job)
{
    StageTiming &timing = stageTiming[TimingSlot(job)];
    const uint64_t spanTicks = StageTicks() - timing.startTicks;
    const uint64_t spanNs = MonotonicNs() - timing.startNs;
    const double msPerTick
        = spanTicks == 0 ? 0.0 : static_cast<double>(spanNs) / static_cast<double>(spanTicks) / 1e6;
    int64_t *counters = TimeInfo[TimingSlot(job)];
    for (int i = 0; i < QNZEL_TIMING_COUNTERS; ++i) {
        counters[i] += static_cast<int64_t>(static_cast<double>(timing.ticks[i]) * msPerTick);
        timing.ticks[i] = 0;
    }
}

int32_t ClampToInt(int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int32_t>(value);
}

// Runs the stages of one line from the current stage index until the line
// ends. Timed runs add each stage's ticks to its slot.
void RunStages(SourceInfRecord *record, int job, bool timed)
{
    uint64_t *ticks = stageTiming[TimingSlot(job)].ticks;
    // One counter read per stage: a stage's end is the next stage's start.
    uint64_t start = timed ? StageTicks() : 0;
    const DebugOutputHook dump = WriteDebugOutput != WriteOutputEnpty ? WriteDebugOutput : nullptr;
    while (record->stageIndex >= 0 && record->stageIndex < record->stageCount) {
        if (dump)
            dump(job);
        const int slot = record->stageIndex;
        StageFunction stage = record->stages[slot];
        if (!stage) {
            record->stageIndex = record->resumeIndex;
            break;
        }
        stage(job);
        if (timed) {
            const uint64_t end = StageTicks();
            ticks[slot] += end - start;
            start = end;
        }
    }
}

// The PPD route of a print filter: the queue's PPD must name a "Product".
int CheckPpdEntry()
{
    const char *ppdPath = getenv("PPD");
    WriteStrLogFile("USECUPS", ppdPath ? ppdPath : "");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppd_file_t *ppd = ppdPath && *ppdPath ? ppdOpenFile(ppdPath) : nullptr;
    if (!ppd) {
        WriteStrLogFile("LINUX", "Empty");
        return QNZEL_ERR_ENTRY;
    }
    int result = QNZEL_ERR_ENTRY;
    ppd_attr_t *product = ppdFindAttr(ppd, "Product", nullptr);
    if (product && product->value) {
        WriteStrLogFile("USECUPS", product->value);
        WriteStrLogFile("LINUX", "ABC PRINT");
        result = 0;
    } else {
        WriteStrLogFile("LINUX", "No Product");
    }
    ppdClose(ppd);
#pragma GCC diagnostic pop
    return result;
}

// Widths and scales every later size is computed from. Scales start at 1 so
// that no stage ever divides by zero.
int ValidateImageSet(const struct IMAGESET *set)
{
    if (set->HTWidth < 1 || set->HTWidth > QNZEL_MAX_WIDTH) {
        WriteIntLogFile("HTWidth Error", set->HTWidth);
        return QNZEL_ERR_WIDTH;
    }
    if (set->HTScaleX < 1 || set->HTScaleX > QNZEL_MAX_SCALE || set->HTScaleY < 1
        || set->HTScaleY > QNZEL_MAX_SCALE) {
        WriteIntLogFile4("HTScale Error", set->HTScaleX, set->HTScaleY, 0, 0);
        return QNZEL_ERR_SCALE;
    }
    return 0;
}

void LogImageSet(const struct IMAGESET *set)
{
    char now[64];
    NowText(now, sizeof now);
    AppendTimeInfo("InitIMGCMS at %s"
                   "HTMethod   = %5d\n"
                   "HTWidth    = %5d\n"
                   "HTMaxHeight= %5d\n"
                   "HTScaleX   = %5d\n"
                   "HTScaleY   = %5d\n"
                   "HTMediaI   = %5d\n"
                   "HTMediaO   = %5d(Q=%d)\n"
                   "HTResolute = %5d\n"
                   "HTDescreen = %5d\n"
                   "HTProcess  = %5d\n"
                   "HTColorI   = %5d\n"
                   "HTColorO   = %5d\n"
                   "HTQualityX = %5d\n"
                   "HTQualityY = %5d\n"
                   "HTLevels   = %5d\n"
                   "HTFormat   = %5d\n"
                   "HTPath     = %s\n"
                   "%s\n"
                   "ModelType  = %6d\n",
        now, set->HTMethod, set->HTWidth, set->HTMaxHeight, set->HTScaleX, set->HTScaleY,
        set->HTMediaI, set->HTMediaO & 0xFF, set->HTMediaO >> 8, set->HTResolute, set->HTDescreen,
        set->HTProcess, set->HTColorI, set->HTColorO, set->HTQualityX, set->HTQualityY,
        set->HTLevels, set->HTFormat, set->HTPath ? set->HTPath : "(null)", kDashes, 2);
}

void LogTimingReport(int job, const SourceInfRecord *record, int remaining)
{
    int64_t *counters = TimeInfo[TimingSlot(job)];
    AppendTimeInfo("HTMethod   = %6d\nRelease Job= %6d\nRemain  Job= %6d\nSearch  Job= %6d\n%s\n",
        record->method, job, remaining, NTDJOBCOUNTER, kEquals);
    counters[20] = counters[22];
    for (int slot = 0; slot < QNZEL_STAGE_SLOTS && record->stageNames; ++slot) {
        const char *name = record->stageNames + slot * QNZEL_STAGE_NAME_BYTES;
        if (name[0] == '\0')
            break;
        AppendTimeInfo("%d.%-20s=%6d\n", slot, name, static_cast<int>(counters[slot]));
        counters[20] -= counters[slot];
    }
    AppendTimeInfo("Allocate(other)       =%6d\n%s\n"
                   "Function Time         =%6d\n"
                   "Initial Time          =%6d\n"
                   "Release Time          =%6d\n%s\n"
                   "NTDCMS  Time          =%6d<===\n"
                   "Systen Loop Time      =%6d\n%s\n"
                   "Total time            =%6d\n",
        static_cast<int>(counters[20]), kDashes, static_cast<int>(counters[22]),
        static_cast<int>(counters[21]), static_cast<int>(counters[23]), kDashes,
        static_cast<int>(counters[21] + counters[22] + counters[23]),
        static_cast<int>(counters[24] - counters[21] - counters[22] - counters[23]), kDashes,
        static_cast<int>(counters[24]));
}

} // namespace

extern "C" {

QNZEL4QCL_EXPORT SourceInfRecord *SOURCEINF = nullptr;
QNZEL4QCL_EXPORT int32_t NTDJOBCOUNTER = 0;
QNZEL4QCL_EXPORT struct IMAGESET IMAGESET = {};
QNZEL4QCL_EXPORT char CheckEntryValue[64] = "--";
QNZEL4QCL_EXPORT pthread_mutex_t cs_mutex = PTHREAD_MUTEX_INITIALIZER;
QNZEL4QCL_EXPORT uint32_t time1 = 0;
QNZEL4QCL_EXPORT int64_t TimeInfo[QNZEL_TIMING_SLOTS][QNZEL_TIMING_COUNTERS] = {};

SourceInfRecord *JobRecord(int job)
{
    if (!SOURCEINF || job < 0 || job >= NTDJOBCOUNTER)
        return nullptr;
    SourceInfRecord *record = &SOURCEINF[job];
    return record->jobId == job ? record : nullptr;
}

int AppendStage(int job, StageFunction stage, const char *name)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record || record->tableClosed || record->lineCounter < 0
        || record->lineCounter >= QNZEL_STAGE_SLOTS)
        return -1;
    const int slot = record->lineCounter;
    record->stages[slot] = stage;
    if (record->stageNames)
        snprintf(
            record->stageNames + slot * QNZEL_STAGE_NAME_BYTES, QNZEL_STAGE_NAME_BYTES, "%s", name);
    return ++record->lineCounter;
}

int InitDeviceCMS(DEVICESET *set, char *entry)
{
    const TimeInfoBatch batch;
    if (!entry) {
        WriteStrLogFile("LINUX", "NULL");
        return QNZEL_ERR_NO_ENTRY;
    }
    if (!set) {
        WriteStrLogFile("LINUX", "No DEVICESET");
        return QNZEL_ERR_NO_ENTRY;
    }
    // The entry is kept for later calls; one that would not fit with its NUL
    // is refused rather than cut to another name.
    if (strnlen(entry, sizeof CheckEntryValue) >= sizeof CheckEntryValue) {
        WriteStrLogFile("LINUX", "Not:InitDeviceCMS");
        return QNZEL_ERR_ENTRY;
    }
    snprintf(CheckEntryValue, sizeof CheckEntryValue, "%s", entry);
    return InitNTDCMS(set);
}

int InitNTDCMS(DEVICESET *set)
{
    const TimeInfoBatch batch;
    if (!set)
        return QNZEL_ERR_NO_ENTRY;
    char now[64];
    NowText(now, sizeof now);
    AppendTimeInfo(
        "InitNTDCMS -> %sHTMethod   = %5d\nHTWidth    = %5d\n", now, set->HTMethod, set->HTWidth);
    NowText(now, sizeof now);
    AppendTimeInfo("InitNTDCMS <- %s", now);

    struct IMAGESET image = {};
    image.GetLineBuffer = set->GetLineBuffer;
    image.LineDone = set->LineDone;
    image.Skip = set->Skip;
    image.Callback4 = nullptr;
    image.HTMethod = set->HTMethod;
    image.HTWidth = set->HTWidth;
    image.HTMaxHeight = 0;
    image.HTScaleX = set->HTScaleX;
    image.HTScaleY = set->HTScaleY;
    image.HTMediaI = set->HTMediaI;
    image.HTMediaO = set->HTMediaO;
    image.HTResolute = set->HTResolute;
    image.HTDescreen = set->HTDescreen;
    image.HTProcess = 0;
    image.HTColorI = set->HTColorI;
    image.HTColorO = set->HTColorO;
    image.HTQualityX = set->HTQualityX;
    image.HTQualityY = set->HTQualityY;
    image.HTLevels = set->HTLevels;
    image.HTFormat = set->HTFormat;
    image.HTPath = set->HTPath;
    return InitIMGCMS(&image);
}

int InitIMGCMS(struct IMAGESET *set)
{
    const TimeInfoBatch batch;
    if (!set)
        return QNZEL_ERR_NO_ENTRY;
    pthread_mutex_lock(&cs_mutex);
    LogImageSet(set);

    WriteDebugInput = WriteInputEnpty;
    WriteDebugOutput = WriteOutputEnpty;
    if (VerifySettingFile(3, nullptr) == 1) {
        DebugBGRA = set->HTColorI == QNZEL_KIND_BGRA;
        WriteDebugInput = WriteInputFile;
        WriteDebugOutput = WriteOutputFile;
        EmptyTempFile("TimeInfo0.raw");
        EmptyTempFile("TimeInfo1.raw");
        EmptyTempFile("TimeInfo2.raw");
    }
    if (VerifySettingFile(1, nullptr) == 1)
        set->HTMediaO = (set->HTMediaO & 0xFF) + 0x400;
    time1 = GetTime();

    int result;
    if (strcmp(CheckEntryValue, "--") == 0) {
        result = CheckPpdEntry();
    } else if (strcmp(CheckEntryValue, "Scan_Device") == 0) {
        WriteStrLogFile("LINUX", "Check OK");
        result = 0;
    } else {
        WriteStrLogFile("LINUX", CheckEntryValue);
        WriteStrLogFile("LINUX", "Not:InitDeviceCMS");
        result = QNZEL_ERR_ENTRY;
    }
    if (result == 0)
        result = ValidateImageSet(set);
    if (result == 0) {
        IMAGESET = *set;
        result = StartLineAlloc(0);
        // The descreen filter's window is the kernel's five rows.
        if (result >= 0 && set->HTDescreen != 0)
            StartFilterJob(result, 0, 0, -80, 0, QNZEL_FILTER_ROWS, nullptr);
    }
    pthread_mutex_unlock(&cs_mutex);
    return result;
}

int StartNTDCMS(DEVICESET *set)
{
    const int job = InitNTDCMS(set);
    if (job < 0)
        return job;
    const int created = CreateNTDCMS(job);
    return created < 0 ? created : job;
}

int CreateNTDCMS(int job)
{
    const TimeInfoBatch batch;
    SourceInfRecord *record = JobRecord(job);
    if (!record || record->tableClosed)
        return QNZEL_ERR_GENERAL;
    AppendTimeInfo("Method     = %6d\n%s\n", record->method, kDashes);

    using Builder = int (*)(int);
    static const Builder kBuilders[] = { CheckAdjustInput, CheckFilter, StartColorConvert,
        StartPixelToLine, CheckAdjustOutput, StartScaleOutput, StartHalftone, StartLineOutput };
    CheckAmploTempSetting_BGR_FIR(job);
    for (Builder builder : kBuilders) {
        const int result = builder(job);
        if (result < 0)
            return result;
    }
    record->tableClosed = 1;

    int64_t *counters = TimeInfo[TimingSlot(job)];
    for (int i = 0; i < QNZEL_TIMING_COUNTERS; ++i)
        counters[i] = 0;
    StartStageTiming(job);
    counters[24] = time1;
    counters[21] = static_cast<int32_t>(GetTime() - time1);
    return job;
}

int NTDCMS(int job, unsigned char *lines, unsigned char *tags, int count, int first)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record || !record->tableClosed || count < 0 || (!lines && count > 0))
        return QNZEL_ERR_GENERAL;
    const uint64_t callStart = StageTicks();
    WriteDebugInput(job, lines, tags, count);

    int gap = 0;
    if (record->lineCounter < first) {
        // Line numbers may lie further apart than an int counts.
        gap = ClampToInt(int64_t(first) - record->lineCounter);
        if (gap <= record->heldBackLines) {
            for (int i = 0; i < gap; ++i) {
                WhiteAllocFunction(&lines, &tags, job);
                RunStages(record, job, true);
            }
        } else {
            gap = CloseNTDCMS(gap, job);
            if (record->Skip)
                record->Skip(gap);
        }
    }
    for (int i = 0; i < count; ++i) {
        LineAllocFunction(&lines, &tags, job);
        RunStages(record, job, true);
    }
    record->lineCounter = ClampToInt(int64_t(first) + count);
    stageTiming[TimingSlot(job)].ticks[kCallsCounter] += StageTicks() - callStart;
    return ClampToInt(int64_t(count) + gap);
}

int CloseNTDCMS(int gap, int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    const int slot = UpdataFilterStatus(-3, job);
    if (slot >= 0 && slot < record->stageCount) {
        record->stageIndex = slot;
        record->resumeIndex = record->stageCount;
        RunStages(record, job, false);
    }
    UpdataFilterStatus(-1, job);
    UpdataScaleOutputStatus(-3, job);
    return UpdataScaleOutputStatus(gap, job);
}

int EndNTDCMS(int job)
{
    const TimeInfoBatch batch;
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return 0;
    int64_t *counters = TimeInfo[TimingSlot(job)];
    const uint32_t releaseStart = GetTime();

    // Flush and release while the entry is still live: the flushing stages
    // and the release functions look the job up by its index.
    CloseNTDCMS(0, job);
    int result = 0;
    result += EndLineOutput(job);
    result += EndHalftone(job);
    result += EndScaleOutput(job);
    result += EndPixelToLine(job);
    result += EndColorConvert(job);
    result += EndFilter(job);
    result += EndAdjustInOut(job);

    record->jobId = -1;
    int remaining = 0;
    for (int i = 0; i < NTDJOBCOUNTER; ++i)
        remaining += SOURCEINF[i].jobId >= 0;
    if (remaining == 0)
        NTDJOBCOUNTER = 0;

    AddTimedMilliseconds(job);
    const uint32_t now = GetTime();
    counters[23] = static_cast<int32_t>(now - releaseStart);
    counters[24] = static_cast<int32_t>(now - static_cast<uint32_t>(counters[24]));
    LogTimingReport(job, record, remaining);

    result += EndLineAlloc(job);
    return result;
}

int GetOutputLineBytes(int job)
{
    const SourceInfRecord *record = JobRecord(job);
    if (!record || !record->tableClosed || !record->lineOutputContext || record->stageCount < 1)
        return QNZEL_ERR_GENERAL;
    const auto *output = static_cast<const LineOutputContext *>(record->lineOutputContext);
    const auto *halftone = static_cast<const HalftoneContext *>(record->halftoneContext);
    const StageFunction last = record->stages[record->stageCount - 1];
    if (last == BitToDevice && halftone)
        return halftone->bitLineBytes;
    if (last == BitToMonitor && halftone) {
        // The bit line is staged in the caller's buffer before it is expanded.
        const int64_t expanded = int64_t(output->outputWidth) * output->outChannels;
        return ClampToInt(expanded > halftone->bitLineBytes ? expanded : halftone->bitLineBytes);
    }
    return output->outputBytes;
}

int UpdatePageProcess(int64_t, int64_t, int64_t, int64_t, int64_t)
{
    return 0;
}

int StartCisInfoJob(int, int, int, int, int, int, int, char *)
{
    return 0;
}

int CheckAmploTempSetting_BGR_FIR(int job)
{
    const SourceInfRecord *record = JobRecord(job);
    return record ? record->lineCounter : QNZEL_ERR_GENERAL;
}

__attribute__((constructor)) void Dll_Load(void)
{
    CreateLogFile(8000);
    CreateTRCLogFile(8000);
    WriteStrLogFile("DLL", "StartV1137CC");
}

__attribute__((destructor)) void Dll_Release(void)
{
    WriteStrLogFile("DLL", "ReleaseV1137CC");
    pthread_mutex_destroy(&cs_mutex);
}

} // extern "C"
