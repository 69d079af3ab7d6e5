/*
 * Serves the vendor and scanner channels on TCP and SNMP on UDP from one thread around poll. Input
 * is read into per-connection buffers, handed to the engines, journaled, and answered through the
 * connection's out queue, which flush empties as far as the socket allows. Delayed, late and
 * trickled answers are kept with a due time, from which pollTimeoutMs works out how long poll may
 * sleep. The connections and datagrams have no lock: start creates the thread after the sockets,
 * and stop joins it before closing them.
 */
#include "SimServer.h"

#include "Journal.h"
#include "SnmpAgent.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sim {

namespace {

    const char vendorChannel[] = "vendor";
    const char snmpChannel[] = "snmp";
    const char scannerChannel[] = "scanner";
    // What a scanner connection keeps queued for the socket.
    constexpr std::size_t scannerQueueBytes = 1 << 20;
    // How often a held answer looks whether the test has let go of it.
    constexpr std::chrono::milliseconds heldLook { 10 };

    // Gives a non-blocking descriptor, listening already for TCP, or -1 with the reason on stderr.
    // boundPort is set on success alone.
    int bindSocket(int type, const std::string &address, uint16_t port, uint16_t &boundPort)
    {
        SocketAddress local;
        if (!SocketAddress::parse(address, port, local)) {
            std::fprintf(stderr, "printer-sim: %s is not a numeric address\n", address.c_str());
            return -1;
        }
        const char *kind = type == SOCK_STREAM ? "TCP" : "UDP";
        const int fd = socket(local.family(), type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            std::fprintf(
                stderr, "printer-sim: cannot make a %s socket: %s\n", kind, std::strerror(errno));
            return -1;
        }
        // Lets a stopped printer bind its TCP port again while old connections still linger in the
        // kernel.
        const int on = 1;
        if (type == SOCK_STREAM)
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, local.raw(), local.length) != 0
            || (type == SOCK_STREAM && listen(fd, 16) != 0)) {
            std::fprintf(stderr, "printer-sim: cannot bind %s %s: %s\n", kind, local.text().c_str(),
                std::strerror(errno));
            close(fd);
            return -1;
        }
        // Port 0 lets the kernel choose, so the real number is asked back. The length must hold
        // the buffer's size before the call.
        SocketAddress bound;
        bound.length = sizeof bound.storage;
        getsockname(fd, bound.raw(), &bound.length);
        boundPort = bound.port();
        return fd;
    }

} // namespace

SimServer::SimServer(VendorEngine &vendor, SnmpAgent &snmp, Journal &journal, FaultScript &faults,
    ScannerWatch &scannerWatch)
    : m_vendor(vendor)
    , m_snmp(snmp)
    , m_journal(journal)
    , m_faults(faults)
    , m_scannerWatch(scannerWatch)
{ }

SimServer::~SimServer()
{
    stop();
}

bool SimServer::start(
    const std::string &address, uint16_t vendorPort, uint16_t snmpPort, uint16_t scannerPort)
{
    if (isRunning())
        return false;
    // After one failure the later binds are skipped, so a single reason is printed, and
    // closeSockets releases what was opened.
    m_listenFd = bindSocket(SOCK_STREAM, address, vendorPort, m_vendorPort);
    m_udpFd = m_listenFd < 0 ? -1 : bindSocket(SOCK_DGRAM, address, snmpPort, m_snmpPort);
    m_scannerListenFd
        = m_udpFd < 0 ? -1 : bindSocket(SOCK_STREAM, address, scannerPort, m_scannerPort);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_listenFd < 0 || m_udpFd < 0 || m_scannerListenFd < 0 || m_wakeFd < 0) {
        closeSockets();
        return false;
    }
    // Comes last because run reads the descriptors without a lock.
    m_thread = std::thread([this] { run(); });
    return true;
}

void SimServer::stop()
{
    if (!isRunning())
        return;
    // An eventfd takes its count as 8 bytes; once it is non-zero the descriptor turns readable and
    // run returns.
    const uint64_t one = 1;
    if (write(m_wakeFd, &one, sizeof one) != sizeof one)
        std::fprintf(
            stderr, "printer-sim: cannot wake the server thread: %s\n", std::strerror(errno));
    // The thread uses the sockets and connections until it ends, so they may be closed only after
    // the join.
    m_thread.join();
    closeSockets();
}

// Runs when no server thread exists: after the join in stop, or when start fails. Setting each
// descriptor to -1 makes a second call harmless.
void SimServer::closeSockets()
{
    for (Connection &connection : m_connections)
        close(connection.fd);
    m_connections.clear();
    m_datagrams.clear();
    for (int *fd : { &m_listenFd, &m_udpFd, &m_scannerListenFd, &m_wakeFd }) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

void SimServer::run()
{
    std::vector<pollfd> fds;
    for (;;) {
        // Rebuilt each round in a fixed order: wake, vendor listener, UDP, scanner listener, then
        // the connections from index 4 in list order. The loop below relies on that order to find
        // each connection's events.
        fds.clear();
        fds.push_back({ m_wakeFd, POLLIN, 0 });
        fds.push_back({ m_listenFd, POLLIN, 0 });
        fds.push_back({ m_udpFd, POLLIN, 0 });
        fds.push_back({ m_scannerListenFd, POLLIN, 0 });
        // After the peer's end of stream, POLLIN would report readable forever.
        for (Connection &connection : m_connections) {
            // Filled before the events are chosen, so that a scanner with page data to send is
            // polled for POLLOUT.
            refill(connection);
            fds.push_back({ connection.fd,
                short(
                    (connection.peerClosed ? 0 : POLLIN) | (connection.out.empty() ? 0 : POLLOUT)),
                0 });
        }

        // An interrupted poll leaves all revents at 0, so the round goes on and handles just what
        // has fallen due.
        if (poll(fds.data(), fds.size(), pollTimeoutMs()) < 0 && errno != EINTR) {
            std::fprintf(stderr, "printer-sim: poll failed: %s\n", std::strerror(errno));
            return;
        }
        if (fds[0].revents)
            return;

        const Clock::time_point now = Clock::now();
        sendDueDatagrams(now);
        std::size_t index = 4;
        for (Connection &connection : m_connections) {
            const short events = fds[index++].revents;
            // Poll reports these two even when they were not asked for. The connection is still
            // read and served in this round before it is marked closed.
            const bool gone = events & (POLLERR | POLLHUP);
            if (gone || (events & POLLIN))
                readConnection(connection);
            if (events & POLLOUT)
                flush(connection);
            // An answer still held when its delay is over is looked at again 10 ms later. Once it
            // is carried out, serveConnection below goes on with the requests behind it.
            if (connection.waiting && connection.due <= now) {
                if (stillHeld(connection.delayed)) {
                    connection.due = now + heldLook;
                } else {
                    connection.waiting = false;
                    execute(connection, connection.delayed);
                }
            }
            trickle(connection, now);
            // The late part joins the out queue behind anything still unsent.
            if (!connection.late.empty() && connection.lateDue <= now) {
                connection.out.insert(
                    connection.out.end(), connection.late.begin(), connection.late.end());
                connection.late.clear();
                flush(connection);
            }
            // Journals what arrived even from a peer that has gone away.
            if (connection.scanner)
                serveScanner(connection);
            else
                serveConnection(connection);
            if (gone)
                connection.closed = true;
        }
        // Connections are removed after the loop, so list and poll entries stay in step. The watch
        // entry is keyed by the engine's address and must go before the engine does, since a later
        // engine could get the same address.
        m_connections.remove_if([this](const Connection &connection) {
            if (connection.closed) {
                if (connection.scanner)
                    m_scannerWatch.forget(connection.scanner.get());
                close(connection.fd);
            }
            return connection.closed;
        });
        // New connections are accepted last: they have no entry in fds, and the loop above would
        // read past its end for them.
        if (fds[1].revents & POLLIN)
            accept(m_listenFd);
        if (fds[2].revents & POLLIN)
            receiveDatagrams();
        if (fds[3].revents & POLLIN)
            accept(m_scannerListenFd);
    }
}

// Finds the earliest due time of all waiting work. With 2.4 ms left the cast gives 2 and the
// result is 3; a time well past gives 0.
int SimServer::pollTimeoutMs() const
{
    Clock::time_point next = Clock::time_point::max();
    for (const Connection &connection : m_connections) {
        if (connection.waiting)
            next = std::min(next, connection.due);
        if (!connection.trickle.empty())
            next = std::min(next, connection.nextByte);
        if (!connection.late.empty())
            next = std::min(next, connection.lateDue);
    }
    for (const Datagram &datagram : m_datagrams)
        next = std::min(next, datagram.due);
    // Nothing is timed, so poll sleeps until a descriptor reports something.
    if (next == Clock::time_point::max())
        return -1;
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    // Round up so a wake-up never comes before the due time.
    return int(std::max<long long>(0, left + 1));
}

void SimServer::accept(int listenFd)
{
    // One readable event can stand for several waiting connections, so this goes on until accept4
    // has no more to give.
    for (;;) {
        SocketAddress peer;
        peer.length = sizeof peer.storage;
        const int fd = accept4(listenFd, peer.raw(), &peer.length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        Connection &connection = m_connections.emplace_back();
        connection.fd = fd;
        connection.number = ++m_connectionCount;
        connection.peer = peer.text();
        // The listener decides the kind of connection: with a scanner engine it is served as a
        // scanner, without one as a vendor channel. Both ends are kept so the watch can look the
        // socket up in the kernel's table.
        if (listenFd == m_scannerListenFd) {
            connection.scanner = std::make_unique<ScannerEngine>(m_faults);
            connection.ends.peer = peer;
            connection.ends.local.length = sizeof connection.ends.local.storage;
            getsockname(fd, connection.ends.local.raw(), &connection.ends.local.length);
        }
    }
}

void SimServer::readConnection(Connection &connection)
{
    uint8_t buffer[4096];
    // Reads until the socket is empty. An interrupted read just returns, as poll reports the
    // remaining bytes again.
    for (;;) {
        const ssize_t count = recv(connection.fd, buffer, sizeof buffer, 0);
        if (count > 0) {
            if (connection.scanner)
                connection.scannerInput.insert(
                    connection.scannerInput.end(), buffer, buffer + count);
            else
                connection.framer.feed(buffer, std::size_t(count));
            continue;
        }
        // A failed read ends the input like an end of stream; what is
        // buffered is still served, and a failed send closes the connection.
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            connection.peerClosed = true;
        return;
    }
}

// Answers the buffered requests in order; a delayed or trickling answer
// holds back the ones behind it, as on a printer that works through its
// input one by one.
void SimServer::serveConnection(Connection &connection)
{
    while (!connection.closed && !connection.waiting && connection.trickle.empty()) {
        Bytes request;
        const VendorFramer::Result result = connection.framer.next(request);
        if (result == VendorFramer::Result::NeedMore)
            break;
        // The delay counts from the moment the request is taken up, not from its arrival. Two
        // requests sent together with 200 ms each are answered after about 200 and 400 ms.
        const Clock::time_point received = Clock::now();
        JournalEntry entry;
        entry.time = received;
        entry.channel = vendorChannel;
        entry.connection = connection.number;
        entry.peer = connection.peer;
        // Everything still buffered goes into one journal entry, and no further request is read
        // from this connection.
        if (result == VendorFramer::Result::BadHeader) {
            entry.bytes = connection.framer.buffered();
            entry.note = "bad header";
            m_journal.record(std::move(entry));
            connection.closed = true;
            break;
        }
        // The engine handles the request at once; a delay or a hold puts off carrying out the
        // outcome, not the handling.
        VendorOutcome outcome = m_vendor.handle(request);
        entry.bytes = std::move(request);
        entry.note = outcome.note;
        m_journal.record(std::move(entry));
        // A held answer without a delay is due at once, so run looks at it in its next round.
        if (outcome.delayMs > 0 || outcome.heldBy) {
            connection.waiting = true;
            connection.due = received + std::chrono::milliseconds(outcome.delayMs);
            connection.delayed = std::move(outcome);
        } else {
            execute(connection, outcome);
        }
    }
    // A host that has closed its sending side still gets the delayed, trickling and queued bytes
    // before the connection closes.
    if (connection.peerClosed && !connection.waiting && connection.trickle.empty()
        && connection.out.empty())
        connection.closed = true;
}

void SimServer::serveScanner(Connection &connection)
{
    if (!connection.scannerInput.empty()) {
        const Clock::time_point received = Clock::now();
        // One read may complete several commands or none; each becomes its own journal entry, all
        // with the same time.
        for (ScannerRequest &request : connection.scanner->receive(
                 connection.scannerInput.data(), connection.scannerInput.size())) {
            JournalEntry entry;
            entry.time = received;
            entry.channel = scannerChannel;
            entry.connection = connection.number;
            entry.peer = connection.peer;
            entry.bytes = std::move(request.bytes);
            entry.note = std::move(request.note);
            m_journal.record(std::move(entry));
        }
        connection.scannerInput.clear();
    }
    // The first refill fetches the answers and the flush sends them. The second tops the queue up
    // again, so that, for a page sent at full speed, an empty queue below means the engine has
    // nothing left, not just that the last bytes went out.
    refill(connection);
    flush(connection);
    refill(connection);
    // The scripted drop waits until all that was to come before it has been handed to the socket.
    if (connection.scanner->wantsClose() && connection.out.empty())
        connection.closed = true;
    if (connection.peerClosed && connection.out.empty())
        connection.closed = true;
    reportScanner(connection);
}

void SimServer::reportScanner(const Connection &connection)
{
    const ScannerEngine &scanner = *connection.scanner;
    const bool queued = !connection.out.empty() || !connection.trickle.empty();
    ScannerWatch::Stream stream;
    // Bytes taken from the engine but still queued here have not left yet: with 5000 taken and
    // 1200 in the out queue, 3800 were sent.
    stream.sent = scanner.takenTotal() - connection.out.size() - connection.trickle.size();
    stream.firstDataEnd = scanner.firstDataEnd();
    // A stall counts as silence only after the bytes before it have left the queues.
    stream.silent = scanner.silent() && !queued;
    m_scannerWatch.report(&scanner, stream, &connection.ends);
}

void SimServer::refill(Connection &connection)
{
    // Refills once less than half of the 1 MiB limit is queued, and then up to the limit. This
    // bounds the memory even for a page without end and avoids a take for every small send.
    if (!connection.scanner || connection.out.size() >= scannerQueueBytes / 2)
        return;
    // A trickling scanner hands out its next byte only once the last has
    // gone, at the pace trickle keeps.
    if (const int gap = connection.scanner->trickleMs(); gap > 0) {
        if (connection.trickle.empty() && connection.out.empty()) {
            connection.trickle = connection.scanner->take(1);
            connection.trickleGap = std::chrono::milliseconds(gap);
        }
        // Returns even when no byte was taken, or the bulk take below would send the page at full
        // speed.
        return;
    }
    const Bytes more = connection.scanner->take(scannerQueueBytes - connection.out.size());
    connection.out.insert(connection.out.end(), more.begin(), more.end());
}

bool SimServer::stillHeld(const VendorOutcome &outcome) const
{
    // Asks the fault script anew each time, so the answer is let go as soon as the hold is lifted
    // there.
    return outcome.heldBy && m_faults.isHeld(outcome.heldBy->first, outcome.heldBy->second);
}

void SimServer::execute(Connection &connection, const VendorOutcome &outcome)
{
    switch (outcome.action) {
    case VendorOutcome::Action::Reply:
        // The late part is timed from the moment the reply is carried out, not from the request.
        if (!outcome.late.empty()) {
            connection.late = outcome.late;
            connection.lateDue = Clock::now() + std::chrono::milliseconds(outcome.lateMs);
        }
        if (outcome.trickleMs > 0) {
            connection.trickle = outcome.reply;
            connection.trickleGap = std::chrono::milliseconds(outcome.trickleMs);
            // Due now, so the call below sends the first byte at once and the gap applies from the
            // second on.
            connection.nextByte = Clock::now();
            trickle(connection, connection.nextByte);
            break;
        }
        connection.out.insert(connection.out.end(), outcome.reply.begin(), outcome.reply.end());
        flush(connection);
        break;
    case VendorOutcome::Action::Close:
        // Replies queued earlier get one more try at the socket; run then closes the descriptor at
        // the end of its round.
        flush(connection);
        connection.closed = true;
        break;
    // Nothing is sent, but the connection stays open and the requests behind this one are served.
    case VendorOutcome::Action::Silence:
        break;
    }
}

// The next byte of a trickled reply, when its time has come.
void SimServer::trickle(Connection &connection, Clock::time_point now)
{
    if (connection.trickle.empty() || connection.closed || connection.nextByte > now)
        return;
    connection.out.push_back(connection.trickle.front());
    connection.trickle.erase(connection.trickle.begin());
    // The gap runs from now rather than from the old due time, so a round that comes late does not
    // cause a burst.
    connection.nextByte = now + connection.trickleGap;
    flush(connection);
}

// Sends until the queue is empty or the socket is full. What is left stays in order, and run polls
// for POLLOUT to go on with it.
void SimServer::flush(Connection &connection)
{
    while (!connection.out.empty()) {
        // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error; the signal
        // sent otherwise would by default end the process.
        const ssize_t count
            = send(connection.fd, connection.out.data(), connection.out.size(), MSG_NOSIGNAL);
        if (count > 0) {
            connection.out.erase(connection.out.begin(), connection.out.begin() + count);
            continue;
        }
        // Marks the connection only: run may be in the middle of its loop over the list and
        // removes it afterwards.
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            connection.closed = true;
        return;
    }
}

void SimServer::receiveDatagrams()
{
    // Larger than the biggest ordinary UDP payload, so no request is cut short.
    static constexpr std::size_t maxDatagram = 65536;
    Bytes buffer(maxDatagram);
    for (;;) {
        SocketAddress peer;
        peer.length = sizeof peer.storage;
        const ssize_t count
            = recvfrom(m_udpFd, buffer.data(), buffer.size(), 0, peer.raw(), &peer.length);
        if (count < 0)
            break;
        JournalEntry entry;
        entry.time = Clock::now();
        entry.channel = snmpChannel;
        entry.peer = peer.text();
        entry.bytes.assign(buffer.begin(), buffer.begin() + count);
        SnmpOutcome outcome = m_snmp.handle(entry.bytes);
        entry.note = outcome.note;
        // Worked out before the entry is moved into the journal, as its time is the base of the
        // delay.
        const Clock::time_point due = entry.time + std::chrono::milliseconds(outcome.delayMs);
        m_journal.record(std::move(entry));
        // A request that gets no reply leaves just its journal entry.
        if (outcome.reply)
            m_datagrams.push_back({ due, std::move(*outcome.reply), peer });
    }
    // Replies without a delay go out here instead of waiting for the next round.
    sendDueDatagrams(Clock::now());
}

void SimServer::sendDueDatagrams(Clock::time_point now)
{
    // Moves the due datagrams to the end and keeps the order of arrival in both parts: with due
    // times 30, 10 and 20 at time 20, the 30 stays and 10 and 20 are sent in that order.
    auto due = std::stable_partition(m_datagrams.begin(), m_datagrams.end(),
        [now](const Datagram &datagram) { return datagram.due > now; });
    for (auto it = due; it != m_datagrams.end(); ++it)
        sendto(m_udpFd, it->bytes.data(), it->bytes.size(), 0, it->peer.raw(), it->peer.length);
    m_datagrams.erase(due, m_datagrams.end());
}

} // namespace sim
