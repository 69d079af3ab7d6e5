/*
 * Holds a bounded queue in arrival order and picks which entry gives way. admit and pushOut both
 * get an index from chooseToPushOut and pass it to removeAt. Shares are counted afresh from the
 * queue each time, so no separate tally has to be kept in step.
 */
#include "ipc/WaitingConnections.h"

#include <algorithm>
#include <map>

// At least one place, so a full queue in admit always has an entry for chooseToPushOut to pick.
WaitingConnections::WaitingConnections(int placeCount)
    : places(std::max(1, placeCount))
{ }

int WaitingConnections::admit(const Connection &connection)
{
    Connection newcomer = connection;
    newcomer.share = shares.shareOf(connection.user);
    int pushedOut = -1;
    // Room is made before the newcomer joins, so it is never the one chosen.
    if (size() >= places)
        pushedOut = removeAt(chooseToPushOut(&newcomer.share));
    waiting.push_back(newcomer);
    return pushedOut;
}

int WaitingConnections::pushOut()
{
    if (waiting.empty())
        return -1;
    return removeAt(chooseToPushOut(nullptr));
}

std::vector<int> WaitingConnections::takeAll()
{
    std::vector<int> fds;
    for (const Connection &connection : waiting)
        fds.push_back(connection.fd);
    waiting.clear();
    return fds;
}

WaitingConnections::Clock::time_point WaitingConnections::nextDue() const
{
    Clock::time_point next = Clock::time_point::max();
    for (const Connection &connection : waiting)
        next = std::min(next, connection.due);
    return next;
}

size_t WaitingConnections::chooseToPushOut(const uid_t *newcomer) const
{
    std::map<uid_t, int> held;
    for (const Connection &connection : waiting)
        ++held[connection.share];
    int most = 0;
    for (const auto &user : held)
        most = std::max(most, user.second);
    // The newcomer's share among those who hold the most gives way itself;
    // else the longest waiting connection of those shares goes (the deque is
    // oldest first).
    const bool ownTurn = newcomer && held.count(*newcomer) && held.at(*newcomer) == most;
    // With A, B, B waiting, a newcomer of A or C pushes out index 1, B's oldest. With A, B
    // waiting, a newcomer of B ties and loses its own index 1, though A is older.
    for (size_t i = 0; i < waiting.size(); ++i) {
        const uid_t share = waiting[i].share;
        if (ownTurn ? share == *newcomer : held.at(share) == most)
            return i;
    }
    return 0;
}

int WaitingConnections::removeAt(size_t index)
{
    const int fd = waiting[index].fd;
    waiting.erase(waiting.begin() + std::ptrdiff_t(index));
    return fd;
}
