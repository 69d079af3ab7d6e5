// The settings file "/usr/lib/AmploTempSetting.txt" and the raw dumps it
// turns on. The test runs in a mount namespace of its own (the isolation
// wrapper's), where it covers /usr/lib with an empty tmpfs so that the file
// is the test's own; the libraries it needs are loaded by then.

#include "support/Emulator.h"
#include "JobFixture.h"
#include "LogReader.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qnzeltest;

namespace {

const char *const kSettings = "/usr/lib/AmploTempSetting.txt";

class SettingsFile : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_private = getenv("QNZEL_ISOLATE_INSIDE")
            && mount("qnzel-usrlib", "/usr/lib", "tmpfs", 0, "mode=0755") == 0;
    }
    void SetUp() override
    {
        if (!s_private)
            GTEST_SKIP() << "needs the isolation wrapper's private mount namespace";
    }
    void TearDown() override { unlink(kSettings); }

    static void Write(const std::string &content)
    {
        FILE *file = fopen(kSettings, "w");
        ASSERT_NE(file, nullptr);
        fputs(content.c_str(), file);
        fclose(file);
    }

    static inline bool s_private = false;
};

TEST_F(SettingsFile, LinesAndValues)
{
    struct Case
    {
        const char *situation;
        std::string content;
        int kind;
        int expected;
    } cases[] = {
        { "no file", "", 3, 0 },
        { "plain", "SaveFile:1\n", 3, 1 },
        { "blank before the value", "SaveFile: 1\n", 3, 1 },
        { "not a number", "SaveFile:yes\n", 3, 0 },
        { "comment and empty line", "!SaveFile:1\n\n", 3, 0 },
        { "key is the text before the last colon", "a:b:Inspection:1\n", 1, 0 },
        { "inspection", "Inspection:1\r\n", 1, 1 },
        { "colour table", "ColorTable:-7\n", 4, -7 },
        // A line longer than the old 255-character limit is one line: its
        // tail is no key of its own.
        { "overlong line", std::string(300, 'x') + "Inspection:1\n", 1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        unlink(kSettings);
        if (!c.content.empty())
            Write(c.content);
        EXPECT_EQ(VerifySettingFile(c.kind, nullptr), c.expected);
    }
}

TEST_F(SettingsFile, CurveKeys)
{
    int values[16] = {};
    Write("TrcType:0\nLow_Y:5\n");
    EXPECT_EQ(VerifySettingFile(2, values), 0);
    EXPECT_EQ(values[0], 0) << "reading stops at an automatic curve";

    Write("TrcType:2\nLow_Y:5\nHigh_K:9\nLowerPoint:1\nLowPoint:2\nMidPoint:3\nHighPoint:4\n");
    LogMark trc("/tmp/TrcInfo.txt");
    EXPECT_EQ(VerifySettingFile(2, values), 2);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[11], 9);
    EXPECT_EQ(values[15], 4);
    EXPECT_NE(trc.Since().find("Coverage(TRC-IN) =      1,   2,   3,   4\n"), std::string::npos)
        << trc.Since();
}

TEST_F(SettingsFile, InspectionChoosesScreenFour)
{
    Write("Inspection:1\n");
    DEVICESET set = ScanSet(1, 32, 10000, 10000);
    set.HTMethod = 0x40;
    set.HTMediaI = 3;
    set.HTMediaO = 0x0201;
    LogMark log;
    TestJob job(set);
    ASSERT_EQ(job.Create(), 0);
    EXPECT_EQ(job.record()->screenQ, 4);
    EXPECT_NE(log.Since().find("->Screen Table4   = GraphicsM1200\n"), std::string::npos);
}

TEST_F(SettingsFile, SaveFileDumpsInputAndOutput)
{
    Write("SaveFile:1\n");
    {
        FILE *old = fopen("/tmp/TimeInfo2.raw", "w");
        fputs("from an earlier job", old);
        fclose(old);
    }
    TestJob job(ScanSet(1, 16, 10000, 10000));
    ASSERT_EQ(job.Create(), 0);
    EXPECT_EQ(ReadFile("/tmp/TimeInfo2.raw").size(), 0u);
    std::vector<uint8_t> lines(48, 200);
    std::vector<uint8_t> tags(48, 1);
    ASSERT_EQ(NTDCMS(job.index(), lines.data(), tags.data(), 3, 0), 3);
    EXPECT_EQ(ReadFile("/tmp/TimeInfo0.raw").size(), 48u);
    EXPECT_EQ(ReadFile("/tmp/TimeInfo1.raw").size(), 48u);
    EXPECT_EQ(ReadFile("/tmp/TimeInfo2.raw"), std::string(6, '\xFF'));
    job.End();

    // A contone job dumps the output line just before its output stage.
    TestJob grey(ScanSet(8, 16, 10000, 10000));
    ASSERT_EQ(grey.Create(), 0);
    std::vector<uint8_t> ramp(32);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<uint8_t>(i);
    grey.FeedNext(ramp, 2);
    EXPECT_EQ(ReadFile("/tmp/TimeInfo2.raw"), std::string(ramp.begin(), ramp.end()));
    ASSERT_EQ(grey.lines.size(), 2u);
    EXPECT_EQ(grey.lines[1].bytes, std::vector<uint8_t>(ramp.begin() + 16, ramp.end()));
    grey.End();
    unlink(kSettings);

    // Without the setting the next job leaves the dumps alone.
    TestJob quiet(ScanSet(1, 16, 10000, 10000));
    ASSERT_EQ(quiet.Create(), 0);
    quiet.FeedNext(std::vector<uint8_t>(16, 0), 1);
    EXPECT_EQ(ReadFile("/tmp/TimeInfo0.raw").size(), 32u);
}

// A set-up that runs out of memory gives its entry and buffers back.
TEST(JobSetUp, FailedAllocationReleasesTheEntry)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit and the address sanitizer do not mix";
#else
    if (targetEmulator())
        GTEST_SKIP() << "qemu-user does not apply an address-space limit to the emulated program";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The widest colour line at sixteen-fold enlargement needs a 25 MB
        // output buffer; leave the process 16 MB beyond what it maps now.
        long pages = 0;
        if (FILE *statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        const rlim_t mapped
            = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        struct rlimit limit = { mapped + (16u << 20), mapped + (16u << 20) };
        setrlimit(RLIMIT_AS, &limit);
        DEVICESET set = ScanSet(24, QNZEL_MAX_WIDTH, QNZEL_MAX_SCALE, 10000);
        char entry[] = "Scan_Device";
        const int result = InitDeviceCMS(&set, entry);
        if (result != -1002)
            _exit(10);
        if (SOURCEINF != nullptr || NTDJOBCOUNTER != 0 || LineInAlign != nullptr)
            _exit(11);
        DEVICESET small = ScanSet(8, 16, 10000, 10000);
        _exit(InitDeviceCMS(&small, entry) == 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

} // namespace
