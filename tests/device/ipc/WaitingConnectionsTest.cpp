// The places of waiting connections: who is pushed out when every place is
// taken, as a table of arrivals of users a, b and c (accounts of the
// system), of uids x, y and z (no account's) and of s, t and u (subordinate
// uids of a's range in the test's own /etc/subuid, bound over the system's
// in the isolation wrapper's mount namespace). Descriptors are stand-in
// numbers; nothing is opened.
#include "ipc/WaitingConnections.h"
#include "support/StandInSystemFile.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <string>

namespace {

using Clock = WaitingConnections::Clock;

// The uid that arrives as `user`: a, b, c are daemon, bin and sys.
uid_t uidOf(char user)
{
    switch (user) {
    case 'a':
    case 'b':
    case 'c':
        return uid_t(user - 'a' + 1);
    case 's':
    case 't':
    case 'u':
        return uid_t(100000 + user);
    default:
        return uid_t(3000000 + user);
    }
}

// "a3" is the third connection of user a: its descriptor is 100 * user + 3.
int fdOf(char user, int nth)
{
    return 100 * (user - 'a' + 1) + nth;
}

std::string nameOf(int fd)
{
    return std::string(1, char('a' + fd / 100 - 1)) + std::to_string(fd % 100);
}

// The names of `fds`, space-separated.
std::string names(const std::vector<int> &fds)
{
    std::string text;
    for (int fd : fds)
        text += (text.empty() ? "" : " ") + (fd < 0 ? std::string("-") : nameOf(fd));
    return text;
}

} // namespace

TEST(WaitingConnections, WhoIsPushedOutTable)
{
    StandInSystemFile subuid(UidShares::subordinateFile());
    if (!subuid.isReady())
        GTEST_SKIP() << "needs the isolation wrapper's mount namespace and an /etc/subuid";
    ASSERT_TRUE(subuid.write("daemon:100000:65536\n"));
    for (char user : std::string("abcxyzstu"))
        ASSERT_EQ(::getpwuid(uidOf(user)) != nullptr, user <= 'c') << user;

    const struct
    {
        const char *situation;
        int places;
        // One letter per arrival, the user who connects; '!' is the process
        // out of descriptors (one pushed out without a newcomer).
        std::string arrivals;
        // In order: what each arrival pushed out ("-" when nothing) ...
        std::string pushedOut;
        // ... and who waits at the end, oldest first.
        std::string left;
    } table[] = {
        { "room for all", 3, "aba", "- - -", "a1 b1 a2" },
        { "one user alone: its longest waiting goes", 3, "aaaa", "- - - a1", "a2 a3 a4" },
        { "another user's newcomer pushes out the crowd's oldest", 3, "aaab", "- - - a1",
            "a2 a3 b1" },
        { "the crowd then pushes out only its own", 3, "aaabaaa", "- - - a1 a2 a3 a4", "b1 a5 a6" },
        { "a tie pushes out the newcomer's own user", 4, "aabba", "- - - - a1", "a2 b1 b2 a3" },
        { "a tie with the other user's newcomer", 4, "aabbb", "- - - - b1", "a1 a2 b2 b3" },
        { "a third user takes from the one who holds the most", 4, "aaabc", "- - - - a1",
            "a2 a3 b1 c1" },
        { "the user who holds the most gives way even to one who holds some", 4, "abaab",
            "- - - - a1", "b1 a2 a3 b2" },
        { "users holding the most alike: the longest waiting of them goes", 4, "bbaac",
            "- - - - b1", "b2 a1 a2 c1" },
        { "out of descriptors: the longest waiting of the one holding most", 4, "abaa!",
            "- - - - a1", "b1 a2 a3" },
        { "out of descriptors with nobody waiting", 2, "!a!!", "- - a1 -", "" },
        // One person is one share, whatever uids their processes show.
        { "uids of no account are one user: they push out their own", 3, "axyz", "- - - x1",
            "a1 y1 z1" },
        { "subordinate uids count as their range's owner", 3, "bsta", "- - - s1", "b1 t1 a1" },
        { "a crowd of many uids takes from itself, not from the other user", 4, "bxyzstu",
            "- - - - x1 y1 s1", "b1 z1 t1 u1" },
        { "out of descriptors: uids of no account count together", 3, "axy!", "- - - x1", "a1 y1" },
    };
    for (const auto &row : table) {
        WaitingConnections room(row.places);
        std::vector<int> pushedOut;
        int count[26] = {};
        for (char user : row.arrivals) {
            if (user == '!') {
                pushedOut.push_back(room.pushOut());
                continue;
            }
            const int fd = fdOf(user, ++count[user - 'a']);
            pushedOut.push_back(room.admit({ fd, uidOf(user), Clock::now() }));
        }
        EXPECT_EQ(names(pushedOut), row.pushedOut) << row.situation;
        EXPECT_EQ(names(room.takeAll()), row.left) << row.situation;
        EXPECT_TRUE(room.empty()) << row.situation;
    }
}

// The earliest due time is the next wake-up, whoever was pushed out or let
// go; the connections kept keep their order and what was changed in them.
TEST(WaitingConnections, DueTimesAndWhatIsKept)
{
    WaitingConnections room(3);
    EXPECT_EQ(room.nextDue(), Clock::time_point::max());
    const Clock::time_point t0 = Clock::now();
    using std::chrono::seconds;
    room.admit({ fdOf('a', 1), 1, t0 + seconds(1) });
    room.admit({ fdOf('b', 1), 2, t0 + seconds(3) });
    room.admit({ fdOf('a', 2), 1, Clock::time_point::max() });
    EXPECT_EQ(room.nextDue(), t0 + seconds(1));
    EXPECT_EQ(room.admit({ fdOf('a', 3), 1, t0 + seconds(2) }), fdOf('a', 1));
    EXPECT_EQ(room.nextDue(), t0 + seconds(2));

    room.retain([](WaitingConnections::Connection &connection) {
        connection.partial = connection.fd == fdOf('a', 3);
        return connection.fd != fdOf('b', 1);
    });
    ASSERT_EQ(room.size(), 2);
    EXPECT_EQ(room.connections()[0].fd, fdOf('a', 2));
    EXPECT_FALSE(room.connections()[0].partial);
    EXPECT_EQ(room.connections()[1].fd, fdOf('a', 3));
    EXPECT_TRUE(room.connections()[1].partial);
    EXPECT_EQ(room.nextDue(), t0 + seconds(2));
}
