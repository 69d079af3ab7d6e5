// The scan's own files: a file made for a page or the received data starts
// empty, and a hard link at its name is refused before anything is emptied.
#include "scan/ScanFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

std::string contents(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(ScanFiles, CreatedEmptyNeverThroughALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string page = folder + "/page.raw";
    const std::string other = folder + "/kept.txt";
    std::ofstream(page) << "an earlier page";
    std::ofstream(other) << "another file";

    struct Case
    {
        const char *what;
        std::string path;
        bool opened;
    } cases[] = {
        { "an earlier page file is emptied", page, true },
        { "a new page file", folder + "/new.raw", true },
        { "a hard link to another file", folder + "/linked.raw", false },
    };
    ASSERT_EQ(::link(other.c_str(), (folder + "/linked.raw").c_str()), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE *file = createScanFile(QString::fromStdString(c.path));
        EXPECT_EQ(file != nullptr, c.opened);
        if (file) {
            std::fclose(file);
            EXPECT_EQ(contents(c.path), "");
        }
    }
    EXPECT_EQ(contents(other), "another file");
}
