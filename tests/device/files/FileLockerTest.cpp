// FileLocker: exclusive between objects, threads and processes, also while
// lock files come and go, and never redirected by what others plant in /tmp.
#include "files/FileLocker.h"

#include "files/DeviceSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

bool exists(const char *path)
{
    struct stat info
    {
    };
    return ::lstat(path, &info) == 0;
}

mode_t modeOf(const char *path)
{
    struct stat info
    {
    };
    return ::lstat(path, &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string contents(const char *path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char *const lockPath = "/tmp/.qnzel_test_lock";

} // namespace

TEST(FileLocker, HeldLockRefusesOthersAndComesBackAfterUnlock)
{
    const mode_t previous = ::umask(022);
    FileLocker a, b;
    ASSERT_EQ(a.lock(lockPath), 0);
    EXPECT_EQ(modeOf(lockPath), 0666u) << "both programs must be able to open it";
    EXPECT_EQ(b.tryLock(lockPath), -1);
    EXPECT_FALSE(b.isLocked());
    EXPECT_EQ(a.lock(lockPath), -1) << "a second lock on a held locker is refused";
    EXPECT_TRUE(a.isLocked());

    EXPECT_EQ(a.unlock(), 0);
    EXPECT_FALSE(exists(lockPath));
    EXPECT_EQ(b.tryLock(lockPath), 0);
    EXPECT_EQ(modeOf(lockPath), 0666u);
    EXPECT_EQ(b.unlock(), 0);
    ::umask(previous);
}

TEST(FileLocker, RefusedArguments)
{
    FileLocker locker;
    EXPECT_EQ(locker.lock(nullptr), -1);
    EXPECT_EQ(locker.tryLock(nullptr), -1);

    // Longer than the 255 bytes the locker keeps: refused, not cut.
    const std::string longPath = "/tmp/" + std::string(260, 'l');
    const std::string cut = longPath.substr(0, 255);
    EXPECT_EQ(locker.lock(longPath.c_str()), -1);
    EXPECT_FALSE(exists(cut.c_str()));

    // Nothing held: unlock removes nothing.
    {
        std::ofstream(lockPath) << "keep";
    }
    EXPECT_EQ(locker.unlock(), 0);
    EXPECT_TRUE(exists(lockPath));
    ::unlink(lockPath);
}

TEST(FileLocker, PlantedLinksAndOddFilesAreNotUsed)
{
    const char *const target = "/tmp/victim";
    {
        std::ofstream(target) << "precious";
    }
    ::chmod(target, 0600);
    ASSERT_EQ(::symlink(target, lockPath), 0);
    FileLocker locker;
    EXPECT_EQ(locker.lock(lockPath), -1);
    EXPECT_EQ(contents(target), "precious");
    EXPECT_EQ(modeOf(target), 0600u);
    ::unlink(lockPath);

    ASSERT_EQ(::mkfifo(lockPath, 0666), 0);
    EXPECT_EQ(locker.tryLock(lockPath), -1);
    ::unlink(lockPath);
}

// A holds, B waits, A unlocks (removing the file), C comes in fresh: without
// care B ends up locking the removed file while C locks the new one. Many
// rounds between several parties; at no time may two hold the lock.
TEST(FileLocker, RemovingTheFileNeverLetsTwoHolders)
{
    std::atomic<int> holders { 0 };
    std::atomic<int> overlaps { 0 };
    std::atomic<int> taken { 0 };
    auto party = [&](bool blocking) {
        FileLocker locker;
        for (int round = 0; round < 300; ++round) {
            const int rc = blocking ? locker.lock(lockPath) : locker.tryLock(lockPath);
            if (rc != 0)
                continue;
            if (++holders > 1)
                ++overlaps;
            std::this_thread::yield();
            --holders;
            ++taken;
            locker.unlock();
        }
    };
    std::vector<std::thread> parties;
    for (int i = 0; i < 4; ++i)
        parties.emplace_back(party, i != 3);
    for (std::thread &t : parties)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_GE(taken.load(), 900);
}

// A program the panel starts must not inherit the single-instance lock and
// keep it after the panel has gone.
TEST(FileLocker, ChildStartedWithExecDoesNotKeepTheLock)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        FileLocker locker;
        if (locker.lock(lockPath) != 0)
            ::_exit(1);
        pid_t helper = 0;
        char sleepName[] = "sleep";
        char seconds[] = "20";
        char *argv[] = { sleepName, seconds, nullptr };
        if (::posix_spawnp(&helper, "sleep", nullptr, nullptr, argv, environ) != 0)
            ::_exit(2);
        (void)!::write(pipeFds[1], &helper, sizeof helper);
        ::_exit(0); // the lock is never unlocked; the process just ends
    }
    ::close(pipeFds[1]);
    pid_t helper = 0;
    ASSERT_EQ(::read(pipeFds[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(owner, &status, 0), owner);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The exec closed the helper's copy of the descriptor, but the kernel
    // lets go of the file only once the helper runs again; on a busy machine
    // that can take a moment. A helper that had kept the descriptor would
    // hold the lock for its whole 20 s.
    FileLocker next;
    int rc = -1;
    for (int attempt = 0; attempt < 200 && rc != 0; ++attempt) {
        rc = next.tryLock(lockPath);
        if (rc != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(rc, 0) << "the helper still holds the lock";
    next.unlock();
    ::kill(helper, SIGKILL);
}

// A lock of the service's own: 0600, another user's file or folder at its
// path taken back, and one of root or the service's user left to them. A
// file linked there under a second name is nobody's lock, root's shared 0666
// file included: the name is taken back, the file stays as it was. Only a
// file nobody else can open is ours whatever its names.
TEST(FileLocker, OwnLockIsPrivateAndTakenBackFromOtherUsers)
{
    const char *path = "/tmp/qnzel_test_own.lock";
    const char *linked = "/tmp/qnzel_test_linked";
    enum class Plant { Nothing, File, Folder, SecondName };
    struct Case
    {
        const char *name;
        Plant plant;
        uid_t owner;
        mode_t mode;
        bool keptAsItWas;
    };
    const Case cases[] = {
        { "nothing there", Plant::Nothing, 0, 0, false },
        { "another user's file", Plant::File, 65534, 0666, false },
        { "another user's folder", Plant::Folder, 65534, 0777, false },
        { "the service user's file", Plant::File, 4242, 0666, true },
        { "root's shared file linked there", Plant::SecondName, 0, 0666, false },
        { "the service user's file linked there", Plant::SecondName, 4242, 0644, false },
        { "our private lock with a second name", Plant::SecondName, 0, 0600, true },
    };
    ASSERT_TRUE(DeviceSettings::setServiceUser("4242"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(path);
        ::rmdir(path);
        ::unlink(linked);
        const char *planted = c.plant == Plant::SecondName ? linked : path;
        if (c.plant == Plant::Folder) {
            ASSERT_EQ(::mkdir(planted, 0777), 0);
        } else if (c.plant != Plant::Nothing) {
            std::ofstream(planted) << "Device_Uri=usb://Maker/Model\n";
        }
        if (c.plant != Plant::Nothing) {
            ASSERT_EQ(::chown(planted, c.owner, c.owner), 0);
            ASSERT_EQ(::chmod(planted, c.mode), 0);
        }
        if (c.plant == Plant::SecondName) {
            ASSERT_EQ(::link(linked, path), 0);
        }
        struct stat before
        {
        };
        ::lstat(planted, &before);

        FileLocker own;
        ASSERT_EQ(own.lockOwn(path, false, true), 0);
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(path, &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_uid, c.keptAsItWas ? c.owner : ::geteuid());
        if (!c.keptAsItWas) {
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            EXPECT_EQ(info.st_nlink, 1u);
        }
        if (c.plant == Plant::SecondName) {
            struct stat after
            {
            };
            ASSERT_EQ(::lstat(linked, &after), 0);
            EXPECT_EQ(after.st_ino == info.st_ino, c.keptAsItWas);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(contents(linked), "Device_Uri=usb://Maker/Model\n");
        }
        FileLocker second;
        EXPECT_EQ(second.lockOwn(path, false), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
        own.unlock();
        EXPECT_TRUE(exists(path)) << "kept at unlock";
    }
    ASSERT_TRUE(DeviceSettings::setServiceUser("root"));
    ::unlink(path);
    ::unlink(linked);
}
