// The exported job interface: entry strings, job entries, index checks,
// gaps between bands and the timing report.

#include "JobFixture.h"
#include "LogReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

using namespace qnzeltest;

namespace {

// Each test sets up a library job, drives it through the exported calls and compares return
// values, global state, collected output lines and log text with fixed expectations. Most go
// through TestJob, whose Create runs set-up and creation, whose Feed hands over lines and whose
// destructor ends a job still open. Tests that need a half-built job or a second release call the
// library directly. The job table, the remembered entry string and the job counter are globals
// shared by all tests, so a test must end its jobs: several expect index 0 or a null SOURCEINF.
struct EntryCase
{
    const char *situation;
    const char *entry; // nullptr: no entry string
    bool withSet;
    int expected; // -1: a job index
    const char *logged; // text the log must show, or nullptr
    bool entryKept; // CheckEntryValue is the entry afterwards
};

// Walks InitDeviceCMS through its refusals and one accepted entry. A missing string or set gives
// -1099, an entry that is not accepted gives -1098. "Scan" is remembered although it is refused,
// whereas the 64-character entry leaves the remembered value alone.
TEST(JobInterface, EntryStrings)
{
    const std::string longEntry(64, 'a');
    const EntryCase cases[] = {
        { "no entry string", nullptr, true, -1099, "->LINUX           = NULL\n", false },
        { "no set", "Scan_Device", false, -1099, nullptr, false },
        { "another caller's entry", "Scan", true, -1098,
            "->LINUX           = Scan\n->LINUX           = Not:InitDeviceCMS\n", true },
        { "entry of 64 characters", longEntry.c_str(), true, -1098, "Not:InitDeviceCMS", false },
        { "the scan path", "Scan_Device", true, -1, "->LINUX           = Check OK\n", true },
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.situation);
        // A known value goes in first, so that an entry left untouched can be told from one that
        // was overwritten.
        snprintf(CheckEntryValue, sizeof CheckEntryValue, "%s", "before");
        DEVICESET set = ScanSet(8, 16, 10000, 10000);
        LogMark log;
        std::string entry = c.entry ? c.entry : "";
        // The entry is passed as a writable char pointer, hence the std::string copy of the
        // table's constant.
        const int result
            = InitDeviceCMS(c.withSet ? &set : nullptr, c.entry ? entry.data() : nullptr);
        if (c.expected == -1) {
            EXPECT_GE(result, 0);
            // The accepted job has to be released here, or the check on SOURCEINF after the loop
            // would find its table still allocated.
            EXPECT_GT(EndNTDCMS(result), 0);
        } else {
            EXPECT_EQ(result, c.expected);
        }
        if (c.logged) {
            EXPECT_NE(log.Since().find(c.logged), std::string::npos) << log.Since();
        }
        EXPECT_STREQ(CheckEntryValue, c.entryKept ? c.entry : "before");
    }
    EXPECT_EQ(SOURCEINF, nullptr) << "a refused entry created a job";
}

// InitNTDCMS takes no entry string and goes by the one InitDeviceCMS saw last. After "Scan_Device"
// it succeeds even though that job has already ended; after the refused "Scan" it returns -1098.
TEST(JobInterface, BareInitAfterAcceptedEntryAndRefusedAfterOther)
{
    DEVICESET set = ScanSet(8, 16, 10000, 10000);
    char scan[] = "Scan_Device";
    const int job = InitDeviceCMS(&set, scan);
    ASSERT_GE(job, 0);
    EndNTDCMS(job);
    const int bare = InitNTDCMS(&set);
    EXPECT_GE(bare, 0);
    EndNTDCMS(bare);

    char other[] = "Scan";
    EXPECT_EQ(InitDeviceCMS(&set, other), -1098);
    EXPECT_EQ(InitNTDCMS(&set), -1098);
    // The remembered entry is still "Scan" here, so -1099 shows that a null set is reported ahead
    // of a refused entry.
    EXPECT_EQ(InitNTDCMS(nullptr), -1099);
    EXPECT_EQ(InitIMGCMS(nullptr), -1099);
}

// Indexes are handed out from the lowest free entry: with jobs 0 and 1 live, ending 0 lets the
// third job take 0 while 1 keeps running. NTDJOBCOUNTER follows the number of live jobs, here 1,
// 2, 2 and then 0.
TEST(JobInterface, JobEntriesAreReusedAndTablesGoWithTheLastJob)
{
    TestJob first(ScanSet(8, 16, 10000, 10000));
    TestJob second(ScanSet(8, 16, 10000, 10000));
    ASSERT_EQ(first.Create(), 0);
    EXPECT_EQ(NTDJOBCOUNTER, 1);
    ASSERT_EQ(second.Create(), 1);
    EXPECT_EQ(NTDJOBCOUNTER, 2);
    EXPECT_GT(first.End(), 0);

    TestJob third(ScanSet(8, 16, 10000, 10000));
    EXPECT_EQ(third.Create(), 0);
    EXPECT_EQ(NTDJOBCOUNTER, 2);
    third.End();
    second.End();
    // The shared tables may go only when the last job ends, since a remaining job still uses them.
    // The fourth job then shows that they are allocated again from nothing.
    EXPECT_EQ(NTDJOBCOUNTER, 0);
    EXPECT_EQ(SOURCEINF, nullptr);
    EXPECT_EQ(LineInAlign, nullptr);

    TestJob fourth(ScanSet(8, 16, 10000, 10000));
    EXPECT_EQ(fourth.Create(), 0);
}

// EndNTDCMS returns how many things it released, and 0 for a job already gone. It is called
// directly, so TestJob still holds the index and its destructor ends the job once more, which the
// zero result makes harmless.
TEST(JobInterface, EndTwiceReturnsZeroTheSecondTime)
{
    TestJob job(ScanSet(1, 16, 10000, 10000));
    ASSERT_EQ(job.Create(), 0);
    const int index = job.index();
    // Line output, halftone (with its screen), pixel-to-line and line allocation.
    EXPECT_EQ(EndNTDCMS(index), 4);
    EXPECT_EQ(EndNTDCMS(index), 0);
    EXPECT_EQ(JobRecord(index), nullptr);
}

// With only job 0 live, the list covers the index just above it, one a little further off and far
// values on both sides. Most calls answer -1, but EndNTDCMS answers 0 because nothing was
// released.
TEST(JobInterface, EveryEntryPointChecksTheJobIndex)
{
    TestJob live(ScanSet(8, 16, 10000, 10000));
    ASSERT_EQ(live.Create(), 0);
    std::vector<uint8_t> line(16, 1);
    for (int bad : { -1, 1, 5, 100000, -100000 }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CreateNTDCMS(bad), -1);
        EXPECT_EQ(NTDCMS(bad, line.data(), nullptr, 1, 0), -1);
        EXPECT_EQ(CloseNTDCMS(0, bad), -1);
        EXPECT_EQ(GetOutputLineBytes(bad), -1);
        EXPECT_EQ(EndNTDCMS(bad), 0);
        // Exported stages and builders too: nothing happens, nothing crashes.
        Thresholding(bad);
        ByteToDevice(bad);
        EXPECT_EQ(StartScaleOutput(bad), -1);
        EXPECT_EQ(EndLineAlloc(bad), -1);
    }
    // From here the index is valid and the other conditions are tested: a second build, null
    // input, a negative line count, and freeing line buffers while the job is live.
    EXPECT_EQ(CreateNTDCMS(live.index()), -1) << "a built job is built again";
    EXPECT_EQ(NTDCMS(live.index(), nullptr, nullptr, 1, 0), -1);
    EXPECT_EQ(NTDCMS(live.index(), line.data(), nullptr, -1, 0), -1);
    EXPECT_EQ(EndLineAlloc(live.index()), -1) << "a live job keeps its buffers";
}

// Between InitDeviceCMS and CreateNTDCMS a job has an index but no stages, so feeding it and
// asking for its line size both return -1. Those refusals do no damage: the build afterwards
// succeeds and returns the same index.
TEST(JobInterface, LinesAreTakenOnlyOnceTheJobIsBuilt)
{
    DEVICESET set = ScanSet(8, 16, 10000, 10000);
    char scan[] = "Scan_Device";
    const int job = InitDeviceCMS(&set, scan);
    ASSERT_GE(job, 0);
    std::vector<uint8_t> line(16, 1);
    EXPECT_EQ(NTDCMS(job, line.data(), nullptr, 1, 0), -1);
    EXPECT_EQ(GetOutputLineBytes(job), -1);
    EXPECT_EQ(CreateNTDCMS(job), job);
    EXPECT_EQ(EndNTDCMS(job), 3);
}

// A bad width gives -1006 and a bad scale -1204; both limits themselves are accepted. The expected
// 0 is a job index, which holds because each TestJob is destroyed at the end of its round and
// frees entry 0.
TEST(JobInterface, WidthAndScaleBounds)
{
    struct Case
    {
        int width, scaleX, scaleY, expected;
    } cases[] = {
        { 0, 10000, 10000, -1006 },
        { -5, 10000, 10000, -1006 },
        { QNZEL_MAX_WIDTH + 1, 10000, 10000, -1006 },
        { 100, 0, 10000, -1204 },
        { 100, 10000, 0, -1204 },
        { 100, -3333, 10000, -1204 },
        { 100, QNZEL_MAX_SCALE + 1, 10000, -1204 },
        { 1, 1, 1, 0 },
        { QNZEL_MAX_WIDTH, 10000, 10000, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.scaleX << " " << c.scaleY);
        TestJob job(ScanSet(1, c.width, c.scaleX, c.scaleY));
        const int result = job.Create();
        EXPECT_EQ(result, c.expected);
        if (c.expected < 0) {
            // This is read while the TestJob still exists, so a null table means the library gave
            // up the entry itself and not through the destructor.
            EXPECT_EQ(SOURCEINF, nullptr) << "a refused set-up kept its entry";
        } else {
            // One line at one byte a pixel, so the buffer is exactly width bytes long. The
            // accepted extremes must also run, not merely be set up.
            EXPECT_EQ(job.FeedNext(std::vector<uint8_t>(static_cast<size_t>(c.width), 200), 1), 1);
        }
    }
}

// A gap is the distance from the line counter to the first line number of the next band. Short
// gaps are filled with white lines that run through the stages; longer ones are handed to the Skip
// callback. Both are included in NTDCMS's result.
TEST(JobInterface, GapsBetweenBands)
{
    const std::vector<uint8_t> line(4, 77);
    {
        SCOPED_TRACE("consecutive bands: exactly the lines given");
        TestJob job(ScanSet(8, 4, 10000, 10000));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(job.Feed(std::vector<uint8_t>(12, 77), 3, 0), 3);
        EXPECT_EQ(job.Feed(std::vector<uint8_t>(12, 77), 3, 3), 3);
        EXPECT_EQ(job.lines.size(), 6u);
        EXPECT_TRUE(job.skipped.empty());
    }
    {
        SCOPED_TRACE("gap within the held-back lines: white lines run first");
        TestJob job(ScanSet(8, 4, 10000, 3000));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(job.record()->heldBackLines, 3);
        EXPECT_EQ(job.Feed(line, 1, 0), 1);
        // Lines 1 and 2 are missing: two white lines, then line 3, which is
        // the fourth line and the first that the 3000 reducer passes on.
        EXPECT_EQ(job.Feed(line, 1, 3), 3);
        ASSERT_EQ(job.lines.size(), 1u);
        EXPECT_EQ(job.lines[0].bytes, line);
        EXPECT_TRUE(job.skipped.empty());
    }
    {
        SCOPED_TRACE("longer gap: skipped and reported through the vertical scale");
        TestJob job(ScanSet(8, 4, 10000, 20000));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(job.Feed(line, 1, 0), 1);
        EXPECT_EQ(job.Feed(line, 1, 4), 1 + 6);
        EXPECT_EQ(job.skipped, std::vector<int>({ 6 }));
        EXPECT_EQ(job.lines.size(), 4u);
    }
    {
        SCOPED_TRACE("first below the line counter: no gap, the counter moves back");
        TestJob job(ScanSet(8, 4, 10000, 10000));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(job.Feed(std::vector<uint8_t>(20, 1), 5, 0), 5);
        EXPECT_EQ(job.Feed(line, 1, 2), 1);
        // The counter ends at first + count, 2 + 1 = 3, and not at 6, the number of lines taken so
        // far.
        EXPECT_EQ(job.record()->lineCounter, 3);
        EXPECT_EQ(job.lines.size(), 6u);
    }
    {
        SCOPED_TRACE("line numbers at both ends of the range: the gap stops at INT_MAX");
        TestJob job(ScanSet(8, 4, 10000, 10000));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(job.Feed(line, 0, INT_MIN), 0);
        // INT_MIN to INT_MAX spans 4294967295 lines, more than an int holds, so the reported gap
        // is capped. The result is capped too, as adding the fed line to INT_MAX would overflow.
        EXPECT_EQ(job.Feed(line, 1, INT_MAX), INT_MAX);
        EXPECT_EQ(job.skipped, std::vector<int>({ INT_MAX }));
        EXPECT_EQ(job.lines.size(), 1u);
    }
}

TEST(JobInterface, NoBufferFromTheCallerSkipsTheLine)
{
    TestJob job(ScanSet(24, 8, 10000, 10000));
    ASSERT_EQ(job.Create(), 0);
    job.refuseBuffers = true;
    EXPECT_EQ(job.FeedNext(std::vector<uint8_t>(48, 9), 2), 2);
    EXPECT_TRUE(job.lines.empty());
    job.refuseBuffers = false;
    EXPECT_EQ(job.FeedNext(std::vector<uint8_t>(24, 9), 1), 1);
    EXPECT_EQ(job.lines.size(), 1u);
}

// The report is written when the job ends, so the mark is set just before End and the set-up text
// stays out of it. The leading newline in each search ties the slot number to the start of a line;
// finding no "3." shows that the job has three stages.
TEST(JobInterface, TimingReportListsTheStagesInSlotOrder)
{
    TestJob job(ScanSet(1, 64, 10000, 10000));
    ASSERT_EQ(job.Create(), 0);
    job.FeedNext(std::vector<uint8_t>(64 * 3, 128), 3);
    LogMark log;
    job.End();
    const std::string report = log.Since();
    const size_t header
        = report.find("HTMethod   =     64\nRelease Job=      0\nRemain  Job=      0\n"
                      "Search  Job=      0\n====================================\n");
    const size_t stage0 = report.find("\n0.Color2LineColor     =");
    const size_t stage1 = report.find("\n1.Thresholding        =");
    const size_t stage2 = report.find("\n2.BitToDevice         =");
    const size_t total = report.find("Total time            =");
    ASSERT_NE(header, std::string::npos) << report;
    ASSERT_NE(stage0, std::string::npos) << report;
    ASSERT_NE(stage1, std::string::npos) << report;
    ASSERT_NE(stage2, std::string::npos) << report;
    ASSERT_NE(total, std::string::npos) << report;
    EXPECT_LT(stage0, stage1);
    EXPECT_LT(stage1, stage2);
    EXPECT_EQ(report.find("\n3."), std::string::npos);
    EXPECT_NE(report.find("NTDCMS  Time          ="), std::string::npos);
    EXPECT_NE(report.find("<===\n"), std::string::npos);
}

// The stages are timed line by line: over a job of tens of milliseconds
// their counters hold most of the calls' time and never more than it, and
// the calls' time is what the caller's own clock saw.
TEST(JobInterface, StageTimesAddUpToTheCallsTime)
{
    constexpr int width = 8000;
    TestJob job(ScanSet(1, width, 10000, 10000));
    ASSERT_EQ(job.Create(), 0);
    // The stage count and the slot must be read before End, which releases the record and resets
    // the index to -1. TimeInfo itself is still readable afterwards.
    const int stages = job.record()->stageCount;
    const int slot = job.index() % QNZEL_TIMING_SLOTS;
    std::vector<uint8_t> band(size_t(width) * 64);
    // 37 is odd, so the pattern runs through all 256 byte values before it repeats.
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = uint8_t(i * 37);
    const auto start = std::chrono::steady_clock::now();
    // Straight to the library: no line is kept (no buffer is given out for
    // it), and nothing but the calls runs in the loop.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(NTDCMS(job.index(), band.data(), nullptr, 64, 64 * i), 64);
    // The cast drops the fraction of a millisecond, so wall can be just under the true time; the
    // comparison with calls allows 1 for that.
    const int64_t wall = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start)
                             .count();
    job.End();
    int64_t staged = 0;
    for (int stage = 0; stage < stages; ++stage)
        staged += TimeInfo[slot][stage];
    // Entry 22 of the slot holds the time of the NTDCMS calls as a whole, while the entries from 0
    // up hold the stages.
    const int64_t calls = TimeInfo[slot][22];
    ASSERT_GE(calls, 20) << "too short a job to tell";
    EXPECT_LE(staged, calls);
    // The lower bounds are loose on purpose, since work between stages and a busy machine take
    // time that no stage counter sees.
    EXPECT_GE(staged, calls / 4);
    // The same calls on another clock.
    EXPECT_LE(calls, wall + 1);
    EXPECT_GE(calls, wall / 2);
}

// HTMediaO packs two values: 0x0203 is logged as 3(Q=2), the low byte first and the next byte as
// Q. The 544 in the last block is 0x220, the method ScanSet picks for one output bit.
TEST(JobInterface, SetUpBlockIsLogged)
{
    DEVICESET set = ScanSet(1, 2496, 3333, 3333);
    set.HTMediaO = 0x0203;
    LogMark log;
    TestJob job(set);
    ASSERT_EQ(job.Create(), 0);
    const std::string text = log.Since();
    EXPECT_NE(text.find("InitNTDCMS -> "), std::string::npos);
    EXPECT_NE(text.find("HTWidth    =  2496\nHTMaxHeight=     0\nHTScaleX   =  3333\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("HTMediaO   =     3(Q=2)\n"), std::string::npos);
    EXPECT_NE(
        text.find(
            "HTPath     = (null)\n------------------------------------\nModelType  =      2\n"),
        std::string::npos);
    EXPECT_NE(text.find("->LV_Engine       =      4\n"), std::string::npos);
    EXPECT_NE(text.find("Method     =    544\n------------------------------------\n"),
        std::string::npos);
}

} // namespace
