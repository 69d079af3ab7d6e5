// The print-filter entry: without InitDeviceCMS (or with the entry "--") a
// job is set up only for a queue whose PPD file names a "Product". This runs
// in a process of its own, since the entry is process-wide state and starts
// as "--" only in a fresh process.

#include "JobFixture.h"
#include "LogReader.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>

using namespace qnzeltest;

namespace {

const char *const kPpdHead = "*PPD-Adobe: \"4.3\"\n"
                             "*FormatVersion: \"4.3\"\n"
                             "*FileVersion: \"1.0\"\n"
                             "*LanguageVersion: English\n"
                             "*LanguageEncoding: ISOLatin1\n"
                             "*PCFileName: \"TEST.PPD\"\n"
                             "*Manufacturer: \"Test\"\n"
                             "*ModelName: \"Test Printer\"\n"
                             "*ShortNickName: \"Test Printer\"\n"
                             "*NickName: \"Test Printer\"\n"
                             "*PSVersion: \"(3010.000) 0\"\n";

std::string WritePpd(const std::string &name, const std::string &content)
{
    const std::string path = "/tmp/" + name;
    FILE *file = fopen(path.c_str(), "w");
    fputs(content.c_str(), file);
    fclose(file);
    return path;
}

int OpenDescriptors()
{
    int count = 0;
    DIR *dir = opendir("/proc/self/fd");
    while (dirent *entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

// Must run first: it relies on the process never having named an entry.
TEST(PpdEntry, FreshProcessWithoutPpdIsRefused)
{
    ASSERT_STREQ(CheckEntryValue, "--");
    unsetenv("PPD");
    DEVICESET set = ScanSet(8, 16, 10000, 10000);
    LogMark log;
    EXPECT_EQ(InitNTDCMS(&set), -1098);
    EXPECT_NE(log.Since().find("->LINUX           = Empty\n"), std::string::npos) << log.Since();
    EXPECT_EQ(SOURCEINF, nullptr);
}

TEST(PpdEntry, GeneratedPpds)
{
    struct Case
    {
        const char *situation;
        const char *ppd; // nullptr: PPD names a missing file
        bool accepted;
        const char *logged;
    } cases[] = {
        { "missing file", nullptr, false, "->LINUX           = Empty\n" },
        { "not a PPD", "hello\n", false, "->LINUX           = Empty\n" },
        { "no Product", "", false, "->LINUX           = No Product\n" },
        { "with Product", "*Product: \"(Test Printer)\"\n", true,
            "->USECUPS         = (Test Printer)\n->LINUX           = ABC PRINT\n" },
    };
    const int descriptors = OpenDescriptors();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        std::string path = "/tmp/missing.ppd";
        if (c.ppd)
            path = WritePpd("test.ppd", std::string(c.ppd[0] == 'h' ? "" : kPpdHead) + c.ppd);
        setenv("PPD", path.c_str(), 1);
        DEVICESET set = ScanSet(8, 16, 10000, 10000);
        LogMark log;
        char entry[] = "--";
        const int result = InitDeviceCMS(&set, entry);
        EXPECT_NE(log.Since().find("->USECUPS         = " + path + "\n"), std::string::npos)
            << log.Since();
        EXPECT_NE(log.Since().find(c.logged), std::string::npos) << log.Since();
        if (c.accepted) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(CreateNTDCMS(result), result);
            EXPECT_GT(EndNTDCMS(result), 0);
        } else {
            EXPECT_EQ(result, -1098);
            EXPECT_EQ(SOURCEINF, nullptr);
        }
    }
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a PPD file was left open";
}

} // namespace
