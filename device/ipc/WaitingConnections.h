#pragma once

#include "ipc/UidShares.h"

#include <chrono>
#include <deque>
#include <sys/types.h>
#include <vector>

// The places of a server's connections that wait (for their request, or for
// the answer of work under way), shared fairly between the users who
// connect. Every local user may connect, so when every place is taken a
// newcomer pushes out the longest waiting connection of the user who holds
// the most places, the newcomer's own user on a tie: one user's connections
// then push out only their own once that user holds its share, and another
// user's client keeps its place whatever that user sends. A user here is a
// person, not a uid (UidShares): the subordinate uids of a user's range
// count as that user, and every uid of no account as one user together, so
// that nobody gains places by connecting under many uids.
//
// The descriptors stay the owner's: pushed out, let go or left at the end,
// the owner closes them (admit, pushOut and takeAll hand them back).
class WaitingConnections
{
public:
    using Clock = std::chrono::steady_clock;

    struct Connection
    {
        int fd;
        // The peer's user (SO_PEERCRED), or uid_t(-1) when it cannot be
        // known.
        uid_t user;
        // When it stops waiting: Clock::time_point::max() for never.
        Clock::time_point due;
        // Part of its request has arrived.
        bool partial = false;
        // The person `user` counts as, set by admit.
        uid_t share = UidShares::nobodyKnown;
    };

    explicit WaitingConnections(int placeCount);

    // Takes `connection` in, pushing out another first when every place is
    // taken: the descriptor pushed out, or -1.
    int admit(const Connection &connection);
    // Makes one place free without a newcomer (the process is out of
    // descriptors): the descriptor pushed out, or -1 when none waits.
    int pushOut();
    // Every descriptor, oldest first; none waits after.
    std::vector<int> takeAll();

    // Keeps only the connections for which `keep` returns true, in their
    // order; it may change what it keeps (its partial flag).
    template <typename Keep> void retain(Keep keep)
    {
        std::deque<Connection> kept;
        for (Connection &connection : waiting) {
            if (keep(connection))
                kept.push_back(connection);
        }
        waiting.swap(kept);
    }

    // The person a connection of `user` counts as here (UidShares), for a
    // server that keeps other things per person too.
    uid_t shareOf(uid_t user) { return shares.shareOf(user); }

    // Oldest first.
    const std::deque<Connection> &connections() const { return waiting; }
    bool empty() const { return waiting.empty(); }
    int size() const { return int(waiting.size()); }
    // The earliest due time; Clock::time_point::max() when none waits.
    Clock::time_point nextDue() const;

private:
    // The index of the connection to push out for a newcomer of the share
    // `newcomer` points at (nullptr: no newcomer); some connection waits.
    size_t chooseToPushOut(const uid_t *newcomer) const;
    int removeAt(size_t index);

    const int places;
    UidShares shares;
    // Oldest first.
    std::deque<Connection> waiting;
};
