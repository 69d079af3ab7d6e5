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
// than 1:1 of the same mode.

#include "qnzel4qcl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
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
        return init && create && run && end && lineBytes;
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

void BM_ScanPage(benchmark::State &state)
{
    const Library &library = g_libraries[static_cast<size_t>(state.range(0))];
    const int mode = static_cast<int>(state.range(1));
    const Setting setting = kSettings[state.range(2)];
    const int bits = Bits(mode);
    const std::vector<unsigned char> &page = Page(mode);
    const size_t inputLineBytes = page.size() / kPageLines;
    std::vector<unsigned char> output(kOutputBufferBytes);
    g_outputBuffer = output.data();

    DEVICESET set = {};
    set.GetLineBuffer = LockBuffer;
    set.LineDone = UnlockBuffer;
    set.HTMethod = bits == 1 ? 0x220 : bits == 8 ? 0x200 : 0x100;
    set.HTWidth = kPageWidth;
    set.HTScaleX = setting.scaleX;
    set.HTScaleY = setting.scaleY;
    set.HTMediaI = 7;
    set.HTResolute = 12;
    set.HTColorI = set.HTColorO = bits == 24 ? 2 : 1;
    set.HTQualityX = 1;
    set.HTQualityY = bits == 8 ? 1 : 127;
    set.HTLevels = 2;

    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        char entry[] = "Scan_Device";
        const int job = library.init(&set, entry);
        if (job < 0 || library.create(job) < 0) {
            state.SkipWithError("job set-up failed");
            return;
        }
        g_lineBytes = library.lineBytes(job);
        for (int line = 0; line < kPageLines; line += 3) {
            const int bandLines = std::min(3, kPageLines - line);
            g_next = g_outputBuffer;
            library.run(job, const_cast<unsigned char *>(page.data()) + line * inputLineBytes,
                nullptr, bandLines, 0);
        }
        library.end(job);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Record(state, Key(library, mode, setting.index), mode, seconds, page.size());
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
        for (size_t build = 0; build < g_libraries.size(); ++build)
            for (const Setting &setting : kSettings)
                benchmark::RegisterBenchmark(
                    ("scan/" + Key(g_libraries[build], mode, setting.index)).c_str(), BM_ScanPage)
                    ->Args({ static_cast<int64_t>(build), mode, setting.index })
                    ->Unit(benchmark::kMillisecond);
    }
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
