// Every opener of the shared paths in /tmp against what another local user
// can plant there: a hard link to somebody's file must never be written,
// emptied, locked or have its mode changed, and a file that belongs to
// another user (the other program's) is written in place but never cut and
// keeps its mode.
#include "files/FileLocker.h"
#include "files/IniStateFile.h"
#include "files/Log.h"
#include "files/UIConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string contents(const char *path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat statusOf(const char *path)
{
    struct stat info
    {
    };
    ::lstat(path, &info);
    return info;
}

const char *const victim = "/tmp/victim";

void makeVictim()
{
    ::unlink(victim);
    std::ofstream(victim) << "precious, and longer than anything written here\n";
    ::chmod(victim, 0600);
}

struct Sharer
{
    const char *what;
    const char *path;
    std::function<void()> use;
};

const Sharer sharers[] = {
    { "status file written", UIConfig::status_file,
        [] {
            EXPECT_FALSE(IniStateFile(UIConfig::status_file)
                             .write({ { QStringLiteral("printer"), QStringLiteral("x") } }));
        } },
    { "USB info file cleared", UIConfig::lock_vopscan_info_file,
        [] { EXPECT_FALSE(IniStateFile(UIConfig::lock_vopscan_info_file).clear()); } },
    { "scan info file read", UIConfig::lock_scan_info_file,
        [] { EXPECT_TRUE(IniStateFile(UIConfig::lock_scan_info_file).read().isEmpty()); } },
    { "status lock taken", UIConfig::status_lock_file,
        [] {
            FileLocker locker;
            EXPECT_EQ(locker.lock(UIConfig::status_lock_file), -1);
            EXPECT_EQ(locker.tryLock(UIConfig::status_lock_file), -1);
        } },
    { "server log appended", server_log_file, [] { write_server_log("through the link"); } },
    { "service log appended", UIConfig::log_file,
        [] { EXPECT_EQ(write_service_log("through the link"), -1); } },
};

} // namespace

TEST(SharedPaths, HardLinkToSomebodysFileIsRefused)
{
    for (const Sharer &sharer : sharers) {
        SCOPED_TRACE(sharer.what);
        makeVictim();
        const std::string before = contents(victim);
        ::unlink(sharer.path);
        ASSERT_EQ(::link(victim, sharer.path), 0);
        sharer.use();
        EXPECT_EQ(contents(victim), before);
        EXPECT_EQ(statusOf(victim).st_mode & 07777, 0600u);
        ::unlink(sharer.path);
    }
}

// The service, say, created the USB info file and another user's panel
// rewrites it: written in place, never cut, its mode left alone, and what
// the old text left behind reads as nothing.
TEST(SharedPaths, AnotherOwnersFileIsWrittenButNeverCutNorChmodded)
{
    const char *path = UIConfig::lock_vopscan_info_file;
    ::unlink(path);
    const IniStateFile file(path);
    ASSERT_TRUE(file.write({ { QStringLiteral("Device_Uri"),
        QStringLiteral("usb://NORVEL/Tessiro%20M3?serial=A_LONG_SERIAL_NUMBER_0123456789") } }));
    ASSERT_EQ(::chown(path, 65534, 65534), 0);
    ASSERT_EQ(::chmod(path, 0646), 0);
    const off_t size = statusOf(path).st_size;

    ASSERT_TRUE(file.write({ { QStringLiteral("Device_Uri"), QStringLiteral("usb://x") } }));
    EXPECT_EQ(statusOf(path).st_size, size) << "never cut";
    EXPECT_EQ(statusOf(path).st_mode & 07777, 0646u);
    EXPECT_EQ(file.read(),
        (IniStateFile::Values { { QStringLiteral("Device_Uri"), QStringLiteral("usb://x") } }));
    ASSERT_TRUE(file.clear());
    EXPECT_TRUE(file.read().isEmpty());
    EXPECT_EQ(statusOf(path).st_size, size);

    // A lock file of another owner is locked as it is, mode and all.
    ::unlink(UIConfig::status_lock_file);
    std::ofstream(UIConfig::status_lock_file).flush();
    ASSERT_EQ(::chown(UIConfig::status_lock_file, 65534, 65534), 0);
    ASSERT_EQ(::chmod(UIConfig::status_lock_file, 0644), 0);
    FileLocker locker;
    EXPECT_EQ(locker.tryLock(UIConfig::status_lock_file), 0);
    EXPECT_EQ(statusOf(UIConfig::status_lock_file).st_mode & 07777, 0644u);
    locker.unlock();
    ::unlink(path);
}
