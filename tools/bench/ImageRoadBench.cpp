// A 600 dpi A4 page through libqnzel4qcl exactly as the scan path drives it:
// the "Scan_Device" entry, bands of three lines, lock and unlock callbacks
// writing the output lines one after another into a reused buffer. Each run
// is compared with a memcpy of the same input bytes, measured in the same
// process, and a summary prints MB/s and the ratio for every setting (best
// of the repetitions, which run in random order).
//
// Both builds of the library run in the same process, each loaded the way
// the panel loads it: the normal one and, where the processor has its own
// kernels (x86), the portable one that the product's 64-bit ARM runs.
//
// Targets, for each build: grey and colour at 1:1 within 2.5 x memcpy,
// black-and-white thresholding within 5 x memcpy, every downscale no slower
// than 1:1 of the same mode. Grey and colour pages also run at 1:1 with the
// descreen filter (no target; the figure shows what the five-by-five filter
// costs). The colour and adjustment stages, which the scan path does not
// use, are measured in 1:1 jobs of their own and printed against memcpy.

#include "ColourStages.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kPageWidth = (static_cast<int>(600 * 8.268f) + 31) / 32 * 32; // 4992 pixels
constexpr int kPageLines = static_cast<int>(600 * 11.693f); // 7015 lines
constexpr size_t kOutputBufferBytes = 655360; // the scan path's page output buffer

struct Setting
{
    int index;
    int scaleX, scaleY;
};

// The resolution indexes' scales as the scan path computes them.
constexpr Setting kSettings[] = { { 0, 3333, 3333 }, { 1, 6666, 6666 }, { 2, 10000, 10000 },
    { 3, 10000, 10000 }, { 4, 10000, 20000 } };
constexpr int kOneToOne = 2;

enum Mode { BlackAndWhite, Grey, Colour };
const char *const kModeNames[] = { "bw", "grey", "colour" };

// One build of the library, loaded by path with its own copy of every
// global, and the job functions the scan path calls.
struct Library
{
    const char *name;
    const char *path;
    decltype(&InitDeviceCMS) init = nullptr;
    decltype(&CreateNTDCMS) create = nullptr;
    decltype(&NTDCMS) run = nullptr;
    decltype(&EndNTDCMS) end = nullptr;
    decltype(&GetOutputLineBytes) lineBytes = nullptr;
    decltype(&StartColorAdjust) adjust = nullptr;

    bool Load()
    {
        void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            fprintf(stderr, "%s\n", dlerror());
            return false;
        }
        init = reinterpret_cast<decltype(init)>(dlsym(handle, "InitDeviceCMS"));
        create = reinterpret_cast<decltype(create)>(dlsym(handle, "CreateNTDCMS"));
        run = reinterpret_cast<decltype(run)>(dlsym(handle, "NTDCMS"));
        end = reinterpret_cast<decltype(end)>(dlsym(handle, "EndNTDCMS"));
        lineBytes = reinterpret_cast<decltype(lineBytes)>(dlsym(handle, "GetOutputLineBytes"));
        adjust = reinterpret_cast<decltype(adjust)>(dlsym(handle, "StartColorAdjust"));
        return init && create && run && end && lineBytes && adjust;
    }
};

std::vector<Library> g_libraries;

int Bits(int mode)
{
    return mode == BlackAndWhite ? 1 : mode == Grey ? 8 : 24;
}
size_t PageBytes(int mode)
{
    return size_t(kPageWidth) * kPageLines * (mode == Colour ? 3 : 1);
}

const std::vector<unsigned char> &Page(int mode)
{
    static std::map<int, std::vector<unsigned char>> pages;
    std::vector<unsigned char> &page = pages[mode == Colour ? 3 : 1];
    if (page.empty()) {
        page.resize(PageBytes(mode));
        for (size_t i = 0; i < page.size(); ++i)
            page[i] = static_cast<unsigned char>((i * 7) ^ (i >> 9));
    }
    return page;
}

// The scan path's callbacks: lock hands out the next line, unlock moves on.
unsigned char *g_outputBuffer = nullptr;
unsigned char *g_next = nullptr;
int g_lineBytes = 0;

unsigned char *LockBuffer()
{
    return g_next;
}
void UnlockBuffer(int, int, int, int)
{
    g_next += g_lineBytes;
}

struct Result
{
    double seconds = 0;
    double megabytesPerSecond = 0;
};
std::map<std::string, Result> g_results;

std::string Key(const Library &library, int mode, int index)
{
    return std::string(library.name) + "/" + kModeNames[mode] + "/" + std::to_string(index);
}
std::string DescreenKey(const Library &library, int mode)
{
    return std::string(library.name) + "/" + kModeNames[mode] + "/descreen";
}
std::string MemcpyKey(int mode)
{
    return std::string("memcpy/") + kModeNames[mode];
}

// Keeps the best run of each setting: on a shared machine the fastest of
// several repetitions is the one least disturbed by others.
void Record(benchmark::State &state, const std::string &key, int mode, double seconds, size_t bytes)
{
    const double perPage = seconds / static_cast<double>(state.iterations());
    Result &best = g_results[key];
    if (best.seconds == 0 || perPage < best.seconds)
        best = { perPage, static_cast<double>(bytes) / perPage / 1e6 };
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["MB/s"] = static_cast<double>(bytes) / perPage / 1e6;
    const auto baseline = g_results.find(MemcpyKey(mode));
    if (baseline != g_results.end() && key != baseline->first)
        state.counters["x_memcpy"] = perPage / baseline->second.seconds;
}

void BM_Memcpy(benchmark::State &state)
{
    const int mode = static_cast<int>(state.range(0));
    const std::vector<unsigned char> &page = Page(mode);
    std::vector<unsigned char> copy(page.size(), 1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        memcpy(copy.data(), page.data(), page.size());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    Record(state, MemcpyKey(mode), mode, elapsed.count(), page.size());
}

// One page through a job of `library` set up from `set`, in bands of three
// lines as the scan path sends them; the seconds it took, or a negative
// value when the job could not be set up.
double RunPage(const Library &library, DEVICESET set, const std::vector<unsigned char> &page)
{
    const size_t inputLineBytes = page.size() / kPageLines;
    const auto start = std::chrono::steady_clock::now();
    char entry[] = "Scan_Device";
    const int job = library.init(&set, entry);
    if (job < 0 || library.create(job) < 0)
        return -1;
    g_lineBytes = library.lineBytes(job);
    for (int line = 0; line < kPageLines; line += 3) {
        const int bandLines = std::min(3, kPageLines - line);
        g_next = g_outputBuffer;
        library.run(job, const_cast<unsigned char *>(page.data()) + line * inputLineBytes, nullptr,
            bandLines, 0);
    }
    library.end(job);
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The scan path's set-up for a mode, at 1:1.
DEVICESET ScanSet(int mode)
{
    const int bits = Bits(mode);
    DEVICESET set = {};
    set.GetLineBuffer = LockBuffer;
    set.LineDone = UnlockBuffer;
    set.HTMethod = bits == 1 ? 0x220 : bits == 8 ? 0x200 : 0x100;
    set.HTWidth = kPageWidth;
    set.HTScaleX = set.HTScaleY = 10000;
    set.HTMediaI = 7;
    set.HTResolute = 12;
    set.HTColorI = set.HTColorO = bits == 24 ? 2 : 1;
    set.HTQualityX = 1;
    set.HTQualityY = bits == 8 ? 1 : 127;
    set.HTLevels = 2;
    return set;
}

void BM_ScanPage(benchmark::State &state)
{
    const Library &library = g_libraries[static_cast<size_t>(state.range(0))];
    const int mode = static_cast<int>(state.range(1));
    const Setting setting = kSettings[state.range(2)];
    const bool descreen = state.range(3) != 0;
    const std::vector<unsigned char> &page = Page(mode);
    std::vector<unsigned char> output(kOutputBufferBytes);
    g_outputBuffer = output.data();

    DEVICESET set = ScanSet(mode);
    set.HTScaleX = setting.scaleX;
    set.HTScaleY = setting.scaleY;
    set.HTDescreen = descreen ? 1 : 0;

    double seconds = 0;
    for (auto _ : state) {
        const double run = RunPage(library, set, page);
        if (run < 0) {
            state.SkipWithError("job set-up failed");
            return;
        }
        seconds += run;
    }
    Record(state, descreen ? DescreenKey(library, mode) : Key(library, mode, setting.index), mode,
        seconds, page.size());
}

// The colour and adjustment stages, each in a 1:1 job of its own on the grey
// or the colour page: the stage with what the job needs around it. The
// adjustment stages come from a process-wide request.
struct StageCase
{
    const char *name;
    int mode;
    int method;
    uint8_t in, out;
    int media;
    uint32_t adjustFlags;
};
const StageCase kStageCases[] = {
    { "SPCGray2Gray", Grey, 0x208, 1, 1, 7, 0 },
    { "SPCGray2Key", Grey, 0x208, 1, 9, 0, 0 },
    { "DEFGray2Key", Grey, 0x201, 1, 9, 0, 0 },
    { "DEFRGB2RGBCC", Colour, 0x101, 2, 2, 0, 0 },
    { "AdjustTemper", Colour, 0x100, 2, 2, 0, 0x1 },
    { "AdjustRGB2HSL+OutHSL", Colour, 0x100, 2, 2, 0, 0x10 },
    { "AdjustRGB2HSL+OutHSL", Grey, 0x200, 1, 1, 0, 0x10 },
    { "AdjustGamma", Colour, 0x100, 2, 2, 0, 0x40 },
    { "AdjustBalanceMntr", Colour, 0x100, 2, 2, 0, 0x8 },
    { "AdjustBalancePrnt", BlackAndWhite, 0x220, 1, 1, 7, 0x8 },
};

std::string StageKey(const Library &library, const StageCase &stage)
{
    return std::string("stage/") + library.name + "/" + stage.name + "/" + kModeNames[stage.mode];
}

void BM_StagePage(benchmark::State &state)
{
    const Library &library = g_libraries[static_cast<size_t>(state.range(0))];
    const StageCase &stage = kStageCases[state.range(1)];
    const std::vector<unsigned char> &page = Page(stage.mode);
    std::vector<unsigned char> output(kOutputBufferBytes);
    g_outputBuffer = output.data();

    DEVICESET set = ScanSet(stage.mode);
    set.HTMethod = stage.method;
    set.HTMediaI = stage.media;
    set.HTColorI = stage.in;
    set.HTColorO = stage.out;
    // Temperature code 1 at gamma 3, the scan form of brightness, contrast
    // and saturation, gamma curves of gamma 5, a balance of every zone.
    int32_t request[24] = {};
    request[0] = static_cast<int32_t>(stage.adjustFlags);
    request[6] = 1;
    request[7] = stage.adjustFlags == 0x40 ? 5 : 3;
    request[9] = 10;
    request[13] = 20;
    request[17] = 30;
    request[20] = request[21] = request[22] = request[23] = 0x654;
    library.adjust(request);

    double seconds = 0;
    for (auto _ : state) {
        const double run = RunPage(library, set, page);
        if (run < 0) {
            state.SkipWithError("job set-up failed");
            break;
        }
        seconds += run;
    }
    const int32_t none[24] = {};
    library.adjust(none);
    if (seconds > 0)
        Record(state, StageKey(library, stage), stage.mode, seconds, page.size());
}

void PrintSummary()
{
    for (const Library &library : g_libraries) {
        printf("\n%s build (%s)\n", library.name, library.path);
        printf("%-8s %-5s %-12s %10s %10s   %s\n", "mode", "index", "scale", "MB/s", "x memcpy",
            "target");
        for (int mode : { BlackAndWhite, Grey, Colour }) {
            if (!g_results.count(MemcpyKey(mode)))
                continue; // filtered out
            const Result &copy = g_results[MemcpyKey(mode)];
            printf("%-8s %-5s %-12s %10.0f %10.2f\n", kModeNames[mode], "-", "memcpy",
                copy.megabytesPerSecond, 1.0);
            const std::string oneToOneKey = Key(library, mode, kOneToOne);
            const double oneToOne
                = g_results.count(oneToOneKey) ? g_results[oneToOneKey].seconds : 0;
            for (const Setting &setting : kSettings) {
                if (!g_results.count(Key(library, mode, setting.index)))
                    continue;
                const Result &result = g_results[Key(library, mode, setting.index)];
                const double ratio = result.seconds / copy.seconds;
                std::string target;
                char scale[32];
                snprintf(scale, sizeof scale, "%dx%d", setting.scaleX, setting.scaleY);
                if (setting.scaleX == 10000 && setting.scaleY == 10000) {
                    const double limit = mode == BlackAndWhite ? 5.0 : 2.5;
                    target = std::string(ratio <= limit ? "met" : "MISSED") + " (within "
                        + (mode == BlackAndWhite ? "5" : "2.5") + " x memcpy)";
                } else if (setting.scaleX < 10000) {
                    char compared[64];
                    snprintf(compared, sizeof compared, " (no slower than 1:1: %.2f of it)",
                        oneToOne > 0 ? result.seconds / oneToOne : 0.0);
                    target
                        = std::string(oneToOne > 0 && result.seconds <= oneToOne ? "met" : "MISSED")
                        + compared;
                }
                printf("%-8s %-5d %-12s %10.0f %10.2f   %s\n", kModeNames[mode], setting.index,
                    scale, result.megabytesPerSecond, ratio, target.c_str());
            }
            if (g_results.count(DescreenKey(library, mode))) {
                const Result &result = g_results[DescreenKey(library, mode)];
                printf("%-8s %-5s %-12s %10.0f %10.2f\n", kModeNames[mode], "-", "descreen 1:1",
                    result.megabytesPerSecond, result.seconds / copy.seconds);
            }
        }
        // The colour and adjustment stages: their 1:1 jobs against memcpy.
        bool heading = false;
        for (const StageCase &stage : kStageCases) {
            if (!g_results.count(StageKey(library, stage))
                || !g_results.count(MemcpyKey(stage.mode)))
                continue;
            if (!heading)
                printf("\n%-8s %-22s %10s %10s\n", "mode", "stage (1:1 job)", "MB/s", "x memcpy");
            heading = true;
            const Result &result = g_results[StageKey(library, stage)];
            printf("%-8s %-22s %10.0f %10.2f\n", kModeNames[stage.mode], stage.name,
                result.megabytesPerSecond,
                result.seconds / g_results[MemcpyKey(stage.mode)].seconds);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    g_libraries.push_back({ "normal", QNZEL_IMAGELIB });
#ifdef QNZEL_IMAGELIB_PORTABLE
    g_libraries.push_back({ "portable", QNZEL_IMAGELIB_PORTABLE });
#endif
    for (Library &library : g_libraries) {
        if (!library.Load()) {
            fprintf(stderr, "cannot load the %s build from %s\n", library.name, library.path);
            return 1;
        }
    }
    for (int mode : { BlackAndWhite, Grey, Colour }) {
        benchmark::RegisterBenchmark((std::string("memcpy/") + kModeNames[mode]).c_str(), BM_Memcpy)
            ->Arg(mode)
            ->Unit(benchmark::kMillisecond);
        for (size_t build = 0; build < g_libraries.size(); ++build) {
            const Library &library = g_libraries[build];
            for (const Setting &setting : kSettings)
                benchmark::RegisterBenchmark(
                    ("scan/" + Key(library, mode, setting.index)).c_str(), BM_ScanPage)
                    ->Args({ static_cast<int64_t>(build), mode, setting.index, 0 })
                    ->Unit(benchmark::kMillisecond);
            if (mode != BlackAndWhite)
                benchmark::RegisterBenchmark(
                    ("scan/" + DescreenKey(library, mode)).c_str(), BM_ScanPage)
                    ->Args({ static_cast<int64_t>(build), mode, kOneToOne, 1 })
                    ->Unit(benchmark::kMillisecond);
        }
    }
    for (size_t build = 0; build < g_libraries.size(); ++build)
        for (size_t i = 0; i < std::size(kStageCases); ++i)
            benchmark::RegisterBenchmark(
                StageKey(g_libraries[build], kStageCases[i]).c_str(), BM_StagePage)
                ->Args({ static_cast<int64_t>(build), static_cast<int64_t>(i) })
                ->Unit(benchmark::kMillisecond);
    // Five repetitions in random order unless asked otherwise, so that a
    // busy spell on a shared machine does not land on one setting; the
    // summary uses the best repetition of each.
    std::vector<char *> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    const auto given = [&arguments](const char *option) {
        for (char *argument : arguments)
            if (std::string(argument).rfind(option, 0) == 0)
                return true;
        return false;
    };
    if (!given("--benchmark_repetitions"))
        arguments.push_back(repetitions.data());
    if (!given("--benchmark_enable_random_interleaving"))
        arguments.push_back(interleaving.data());
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
