// The person a connecting uid counts as: an account's uid itself, a
// subordinate uid its range's owner, any other uid the one share of nobody
// known. /etc/subuid is the test's own, bound over the system's in the
// isolation wrapper's mount namespace; the accounts are the system's (root,
// daemon, bin, nobody: every Debian system has them).
#include "ipc/UidShares.h"
#include "support/StandInSystemFile.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <string>

namespace {

constexpr uid_t daemonUid = 1;
constexpr uid_t binUid = 2;
constexpr uid_t nobodyUid = 65534;
constexpr uid_t unknown = UidShares::nobodyKnown;

const char subuid[] = "# ranges of the test's users\n"
                      "\n"
                      "daemon:100000:65536\n"
                      "2:200000:1000\n"
                      "65534:210000:10\n"
                      "3000000:220000:10\n"
                      "no-such-owner:300000:10\n"
                      "bin:100000:10\n"
                      "bin:0:10\n"
                      "bin:400000\n"
                      "bin:400000:x\n"
                      ":410000:10\n"
                      "bin:420000:-5\n"
                      "bin:430000:+5\n"
                      "bin:4294967290:10\n"
                      "bin:440000:10 \n"
                      "daemon:450000:10:extra\n"
                      "bin:460000:10"; // no newline at the end

class UidSharesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!file.isReady())
            GTEST_SKIP() << "needs the isolation wrapper's mount namespace and an /etc/subuid";
        for (uid_t account : { uid_t(0), daemonUid, binUid, nobodyUid })
            ASSERT_NE(::getpwuid(account), nullptr) << "no account of " << account;
        for (uid_t stranger : { uid_t(220005), uid_t(3000000), uid_t(500000) })
            ASSERT_EQ(::getpwuid(stranger), nullptr) << stranger << " has an account here";
    }

    StandInSystemFile file { UidShares::subordinateFile() };
    UidShares shares;
};

} // namespace

TEST_F(UidSharesTest, WhoEachUidCountsAs)
{
    ASSERT_TRUE(file.write(subuid));
    const struct
    {
        const char *situation;
        uid_t uid;
        uid_t share;
    } table[] = {
        { "root", 0, 0 },
        { "an account", nobodyUid, nobodyUid },
        { "an account inside another user's range keeps its own", daemonUid, daemonUid },
        { "the first uid of a range", 100000, daemonUid },
        { "the last uid of a range", 165535, daemonUid },
        { "just past a range", 165536, unknown },
        { "the first range that holds a uid decides", 100005, daemonUid },
        { "an owner given by number", 200999, binUid },
        { "an owner given by number, past its range", 201000, unknown },
        { "nobody's range is nobody's, not nobody known's", 210000, nobodyUid },
        { "an owner's number of no account", 220005, unknown },
        { "an owner's name of no account", 300000, unknown },
        { "no account, no range", 500000, unknown },
        { "a peer that cannot be known", uid_t(-1), unknown },
        { "a line without a count", 400000, unknown },
        { "a count that is no number", 400001, unknown },
        { "a line without an owner", 410000, unknown },
        { "a negative count", 420000, unknown },
        { "a count with a sign", 430000, unknown },
        { "a range past the last uid", 4294967292u, unknown },
        { "a count followed by a space", 440000, unknown },
        { "a fourth field", 450000, unknown },
        { "a last line without its newline", 460005, binUid },
    };
    for (const auto &row : table)
        EXPECT_EQ(shares.shareOf(row.uid), row.share) << row.situation;
}

// The file is believed only as root's alone, and of a bounded size; a
// change of it (in place, or a new file renamed over it) is seen at the
// next look.
TEST_F(UidSharesTest, FileChangesTrustAndBound)
{
    const uid_t sub = 100000;
    ASSERT_TRUE(file.write("daemon:100000:10\n"));
    EXPECT_EQ(shares.shareOf(sub), daemonUid);

    ASSERT_TRUE(file.write("bin:100000:10\n"));
    EXPECT_EQ(shares.shareOf(sub), binUid) << "rewritten in place";
    ASSERT_TRUE(file.replace("daemon:100000:10\n"));
    EXPECT_EQ(shares.shareOf(sub), daemonUid) << "a new file in its place";

    const struct
    {
        const char *situation;
        mode_t mode;
        uid_t owner;
    } untrusted[] = {
        { "others may write it", 0646, 0 },
        { "its group may write it", 0664, 0 },
        { "another user owns it", 0644, nobodyUid },
    };
    for (const auto &row : untrusted) {
        ASSERT_TRUE(file.write("daemon:100000:10\n", row.mode, row.owner));
        EXPECT_EQ(shares.shareOf(sub), unknown) << row.situation;
        ASSERT_TRUE(file.write("daemon:100000:10\n"));
        EXPECT_EQ(shares.shareOf(sub), daemonUid) << row.situation << ", then mended";
    }

    // A range on the first line of a file past the bound.
    std::string huge = "daemon:100000:10\n";
    huge.resize(size_t(UidShares::maxFileSize) + 1, '#');
    ASSERT_TRUE(file.write(huge));
    EXPECT_EQ(shares.shareOf(sub), unknown) << "past the bound";
    huge.resize(size_t(UidShares::maxFileSize));
    ASSERT_TRUE(file.write(huge));
    EXPECT_EQ(shares.shareOf(sub), daemonUid) << "at the bound";
}
