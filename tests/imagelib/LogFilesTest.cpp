// The library's logs in /tmp: the size rule applied at load, and files that
// are not the library's own (symlinks, someone else's file, a hard link) left
// alone. Each test owns a private /tmp.

#include "JobFixture.h"
#include "LogReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qnzeltest;

namespace {

// The tests put files at the two fixed log paths, let the library open and write its logs, and
// then look at size, content and permissions from outside. WriteEveryLog is the shared trigger: it
// opens both logs, uses the plain writers and runs a short job. The order matters, because a file
// must be planted before the library call whose treatment of it is tested.
const std::string kTimeInfo = "/tmp/TimeInfo.txt";
const std::string kTrcInfo = "/tmp/TrcInfo.txt";

// Mode "w" empties an existing file first. A failed ASSERT leaves only this helper, and the
// calling test carries on.
void WriteFile(const std::string &path, const std::string &content)
{
    FILE *file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fwrite(content.data(), 1, content.size(), file);
    fclose(file);
}

// lstat measures a symlink itself and not the file it points to, so a link to "/tmp/target.txt"
// has size 15. A missing file gives -1.
off_t SizeOf(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// Everything the library writes to its logs in one go.
void WriteEveryLog()
{
    CreateLogFile(8000);
    CreateTRCLogFile(8000);
    WriteStrLogFile("name", "text");
    WriteIntLogFile("name", 1);
    WriteTrcLogFile("name", "text");
    // The job logs its set-up, and its destructor logs the timing report when this function
    // returns.
    TestJob job(ScanSet(1, 64, 10000, 10000));
    ASSERT_EQ(job.Create(), 0);
    job.FeedNext(std::vector<uint8_t>(64, 0), 1);
}

// Opening the log adds 2 bytes: 0 becomes 2 and 7997 becomes 7999. From 7999 it would reach 8001,
// over the limit of 8000, and the file ends up empty.
TEST(LogFiles, SizeRuleAtLoad)
{
    struct Case
    {
        size_t before;
        off_t after;
    } cases[] = { { 7999, 0 }, { 7997, 7999 }, { 0, 2 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        WriteFile(kTimeInfo, std::string(c.before, 'x'));
        CreateLogFile(8000);
        EXPECT_EQ(SizeOf(kTimeInfo), c.after);
    }

    WriteFile(kTrcInfo, std::string(8100, 'x'));
    CreateTRCLogFile(8000);
    const std::string trc = ReadFile(kTrcInfo);
    // rfind with position 0 is a starts-with test. Unlike the other log, this one gets its heading
    // even after being emptied; below the limit the heading is appended to the old text.
    EXPECT_EQ(trc.rfind("\nPrintJob at : ", 0), 0u) << trc.substr(0, 40);
    EXPECT_EQ(trc.find('x'), std::string::npos);
    EXPECT_EQ(Count(trc, "PrintJob"), 1u);

    WriteFile(kTrcInfo, "kept\n");
    CreateTRCLogFile(8000);
    EXPECT_EQ(ReadFile(kTrcInfo).rfind("kept\n\nPrintJob at : ", 0), 0u);
}

TEST(LogFiles, NewLogsArePrivate)
{
    // Both files must be absent, because permissions are chosen only when a file is created.
    unlink(kTimeInfo.c_str());
    unlink(kTrcInfo.c_str());
    WriteEveryLog();
    for (const std::string &path : { kTimeInfo, kTrcInfo }) {
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
}

// A formatted value is cut to 255 characters, and the line still ends with its newline.
TEST(LogFiles, FormattedLinesAreBounded)
{
    LogMark log;
    const std::string longText(1000, 'y');
    WriteSPRINTF("Long", "%s", longText.c_str());
    const std::string line = log.Since();
    EXPECT_EQ(line, "->Long            = " + std::string(255, 'y') + "\n");
}

TEST(LogFiles, FilesThatAreNotTheLibrarysAreLeftAlone)
{
    const std::string target = "/tmp/target.txt";
    struct Case
    {
        const char *situation;
        void (*plant)(const std::string &log, const std::string &target);
    } cases[] = {
        { "symlink",
            [](const std::string &log, const std::string &theirs) {
                ASSERT_EQ(symlink(theirs.c_str(), log.c_str()), 0);
            } },
        { "hard link",
            [](const std::string &log, const std::string &theirs) {
                ASSERT_EQ(link(theirs.c_str(), log.c_str()), 0);
            } },
        { "someone else's file",
            [](const std::string &log, const std::string &) {
                WriteFile(log, "theirs");
                // Giving a file to another user needs root rights, so the test fails here without
                // them.
                ASSERT_EQ(chown(log.c_str(), 65534, 65534), 0);
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        // Written anew each round, since the round before removed it.
        WriteFile(target, "precious");
        const off_t targetSize = SizeOf(target);
        for (const std::string &log : { kTimeInfo, kTrcInfo }) {
            // symlink and link fail when the path already exists, so the old log has to go first.
            unlink(log.c_str());
            c.plant(log, target);
        }
        // Taken after planting: 15 for the symlink, 8 for the hard link, 6 for the foreign file.
        // In that last case the target is not involved, so the log's own size is what shows a
        // write.
        const off_t logSize = SizeOf(kTimeInfo);
        WriteEveryLog();
        EXPECT_EQ(ReadFile(target), "precious");
        EXPECT_EQ(SizeOf(target), targetSize);
        EXPECT_EQ(SizeOf(kTimeInfo), logSize);
        unlink(kTimeInfo.c_str());
        unlink(kTrcInfo.c_str());
        unlink(target.c_str());
    }
}

} // namespace
