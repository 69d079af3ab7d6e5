// The two logs: exact line formats, whole lines from many threads, and no
// writing through a link someone planted in /tmp.
#include "files/Log.h"
#include "files/UIConfig.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Keeps every newline, so line ends can be compared exactly. A file that cannot be opened gives an
// empty string.
std::string contents(const char *path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Log, ServerLogLineFormats)
{
    ::unlink(server_log_file);
    write_server_log_str("ip", "127.0.0.5");
    write_server_log_int("count", -3);
    write_server_log_plane("page", 2, 5);
    write_server_log("plain");
    write_server_log("ends with newline\n");
    // The writer adds its newline even when the text already ends in one, hence the blank line at
    // the end.
    EXPECT_EQ(contents(server_log_file),
        "ip=127.0.0.5\n"
        "count=-3\n"
        "page=2 of (5) plane\n"
        "plain\n"
        "ends with newline\n\n");
}

TEST(Log, ServiceLogLine)
{
    ::unlink(UIConfig::log_file);
    // The result counts the formatted message alone, "queue Office has 2 jobs" with its 23
    // characters, without the prefix or the newline.
    EXPECT_EQ(write_service_log("queue %s has %d jobs", "Office", 2), 23);
    const QString line = QString::fromStdString(contents(UIConfig::log_file));
    const QRegularExpression format(
        QStringLiteral("^\\d{14}---%1----:queue Office has 2 jobs\\n$").arg(::getpid()));
    EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();
    // The time stamp is UTC and today's.
    const time_t now = time(nullptr);
    struct tm utc
    {
    };
    gmtime_r(&now, &utc);
    char day[16];
    strftime(day, sizeof day, "%Y%m%d", &utc);
    // The stamp has 14 digits, and only the first 8, the date, are compared.
    EXPECT_TRUE(line.startsWith(QLatin1String(day)));
}

TEST(Log, LinesFromManyThreadsStayWhole)
{
    ::unlink(server_log_file);
    const std::string value(300, 'v');
    std::vector<std::thread> writers;
    // The loop changes t, so each thread copies it; value is shared by reference and must outlive
    // the joins below. Numbers 0 to 7 keep every name at 7 characters, which the fixed offsets
    // further down rely on.
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([t, &value] {
            const std::string name = "thread" + std::to_string(t);
            for (int i = 0; i < 200; ++i)
                write_server_log_str(name.c_str(), value.c_str());
        });
    for (std::thread &w : writers)
        w.join();

    std::ifstream in(server_log_file);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        // "threadN=" is 8 characters, so a whole line has 8 + 300 = 308. Checking the size first
        // also keeps substr(8) within the line.
        ASSERT_EQ(line.size(), 8 + value.size()) << "mixed line: " << line.substr(0, 40);
        ASSERT_EQ(line.substr(0, 6), "thread");
        ASSERT_EQ(line.substr(8), value);
    }
    // Whole lines are not enough: a lost one would show only in this count of 1600.
    EXPECT_EQ(lines, 8 * 200);
}

TEST(Log, PlantedLinkLeavesItsTargetAlone)
{
    const char *const target = "/tmp/victim";
    {
        // The temporary stream is destroyed at the end of the statement, which flushes the text to
        // the file before any log is written.
        std::ofstream(target) << "precious";
    }
    for (const char *log : { server_log_file, UIConfig::log_file }) {
        ::unlink(log);
        // symlink fails if the name exists, so the old log is removed first.
        ASSERT_EQ(::symlink(target, log), 0);
    }
    write_server_log("through the link");
    EXPECT_EQ(write_service_log("through the link"), -1);
    EXPECT_EQ(contents(target), "precious");
}
