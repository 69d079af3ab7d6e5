// The test harness itself: every test must run where nothing can reach the
// LAN, where /tmp belongs to that test alone, and where nothing it starts
// outlives it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ifaddrs.h>
#include <iterator>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

int connectTo(int type, const char *address, int port)
{
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    inet_pton(AF_INET, address, &peer.sin_addr);
    int rc = connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer);
    int error = errno;
    close(fd);
    errno = error;
    return rc;
}

} // namespace

TEST(Isolation, OnlyLoopbackIsUp)
{
    ifaddrs *list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    for (ifaddrs *it = list; it; it = it->ifa_next)
        EXPECT_STREQ(it->ifa_name, "lo");
    freeifaddrs(list);
}

TEST(Isolation, NonLoopbackAddressIsUnreachable)
{
    // 192.0.2.0/24 is reserved for documentation; a UDP connect sends nothing
    // even where a route exists, so this check cannot leak a packet.
    EXPECT_EQ(connectTo(SOCK_DGRAM, "192.0.2.1", 161), -1);
    EXPECT_EQ(errno, ENETUNREACH);
    EXPECT_EQ(connectTo(SOCK_STREAM, "192.0.2.1", 9100), -1);
    EXPECT_EQ(errno, ENETUNREACH);
}

TEST(Isolation, PrinterPortsOnLoopbackAreFree)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(9100);
    inet_pton(AF_INET, "127.0.0.5", &local.sin_addr);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local), 0) << strerror(errno);
    close(fd);
}

TEST(Isolation, TmpIsPrivate)
{
    struct statfs info {};
    ASSERT_EQ(statfs("/tmp", &info), 0);
    constexpr long tmpfsMagic = 0x01021994;
    EXPECT_EQ(info.f_type, tmpfsMagic);

    // Nothing of the machine's /tmp is visible: only folders kept for the
    // test (the checkout or build tree when they lie below /tmp).
    DIR *dir = opendir("/tmp");
    ASSERT_NE(dir, nullptr);
    const std::string source = getenv("QNZEL_SOURCE_DIR") ? getenv("QNZEL_SOURCE_DIR") : "";
    const std::string binary = getenv("QNZEL_BINARY_DIR") ? getenv("QNZEL_BINARY_DIR") : "";
    while (dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = "/tmp/" + name;
        const bool kept = source.rfind(path, 0) == 0 || binary.rfind(path, 0) == 0;
        EXPECT_TRUE(kept) << "unexpected entry in private /tmp: " << path;
    }
    closedir(dir);
}

// The test runs in a PID namespace whose first process is tests/isolate: when
// the harness kills the test from outside (its time-out), the namespace goes
// and with it every process the test started, a service among them, even
// one that left the test's process group or changed its user.
TEST(Isolation, WhatTheTestStartsEndsWithIt)
{
    std::ifstream in("/proc/1/cmdline");
    const std::string first(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(first.find("tests/isolate"), std::string::npos)
        << "the first process of the test's PID namespace: " << first.c_str();
    EXPECT_NE(getpid(), 1) << "the first process ignores signals it has no handler for";
}
