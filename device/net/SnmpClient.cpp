/*
 * Asks printers over UDP for a device id or a serial number and waits for replies up to a
 * deadline. A single-host query parses the address, builds the request, connects a socket, sends
 * several copies and reads until one reply settles the result. The multi-host query uses one
 * unconnected socket, so receiveReplies has to match senders itself before snmpHandleReply parses
 * a datagram and runs the callback. SnmpQueryContext carries the state between those steps, and
 * its `running` flag ends the listening.
 */
#include "net/SnmpClient.h"

#include "net/Ipv4Literal.h"
#include "net/SnmpBer.h"
#include "net/UdpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Printers drop a request now and then under load, so each one goes out a
// few times with a short pause between the copies.
constexpr int kSendPauseUs = 30;
constexpr int kDeviceIdSendsV4 = 4;
constexpr int kDeviceIdSendsV6 = 5;
constexpr int kSerialSends = 3;

struct Address
{
    sockaddr_storage storage {};
    socklen_t size = 0;

    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&storage); }
};

// Port 161 of the literal address `host` of `family`. Both readers refuse
// the empty text and anything else that is not an address, so a bad entry
// can never turn into INADDR_NONE, which is the broadcast address.
bool parseHost(int family, const char *host, Address *address)
{
    if (!host)
        return false;
    *address = Address();
    if (family == AF_INET) {
        auto *in = reinterpret_cast<sockaddr_in *>(&address->storage);
        quint32 ipv4 = 0;
        if (!parseIpv4Literal(QString::fromLatin1(host), &ipv4))
            return false;
        in->sin_addr.s_addr = htonl(ipv4);
        in->sin_family = AF_INET;
        in->sin_port = htons(kSnmpPort);
        address->size = sizeof(sockaddr_in);
        return true;
    }
    if (family == AF_INET6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&address->storage);
        if (inet_pton(AF_INET6, host, &in6->sin6_addr) != 1)
            return false;
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(kSnmpPort);
        in6->sin6_scope_id = 0;
        address->size = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Compares field by field, as raw storage could differ for equal addresses. The IPv6 scope id
// takes no part: parseHost sets it to 0, while the kernel fills in the interface index for a
// link-local sender.
bool sameAddress(const sockaddr_storage &a, const sockaddr_storage &b)
{
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        const auto &x = reinterpret_cast<const sockaddr_in &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in &>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto &x = reinterpret_cast<const sockaddr_in6 &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in6 &>(b);
        return x.sin6_port == y.sin6_port
            && memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

// Leaves an empty string when the address cannot be written, an unknown family included. outSize
// must be at least 1.
void addressText(const sockaddr_storage &address, char *out, int outSize)
{
    const void *raw = address.ss_family == AF_INET6
        ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr)
        : static_cast<const void *>(&reinterpret_cast<const sockaddr_in &>(address).sin_addr);
    if (!inet_ntop(address.ss_family, raw, out, socklen_t(outSize)))
        out[0] = '\0';
}

void pauseUs(int us)
{
    // tv_sec stays 0, so `us` must be below 1000000. nanosleep writes the unslept remainder back
    // into `pause`, so after a signal the loop sleeps only for the rest.
    timespec pause { 0, long(us) * 1000 };
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) { }
}

// Sends `request` `times` times on a connected socket, pausing after every
// send from number `firstPaused` (0-based) on. True when the last send
// went out whole.
bool sendRepeated(int fd, const char *request, int length, int times, int firstPaused)
{
    bool sent = false;
    for (int i = 0; i < times; ++i) {
        sent = ::send(fd, request, size_t(length), MSG_NOSIGNAL) == length;
        // Four sends with firstPaused 0 make four pauses; five sends with firstPaused 1 send the
        // first two copies back to back and also make four, at least 120 us in both cases.
        if (i >= firstPaused)
            pauseUs(kSendPauseUs);
    }
    return sent;
}

// Milliseconds left until `deadline`, rounded up so that a wait never ends
// just short of it and spins.
int msUntil(Clock::time_point deadline)
{
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    // Adding 1 ms less one clock tick before the truncating cast rounds up: 0.2 ms left gives 1,
    // and exactly 2 ms gives 2. Truncation alone would turn 0.2 ms into 0, which waitReadable
    // takes as a time-out.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        left + std::chrono::milliseconds(1) - Clock::duration(1));
    // poll takes an int and waits forever on a negative one, so a very long wait is capped instead
    // of wrapping.
    return ms.count() > INT32_MAX ? INT32_MAX : int(ms.count());
}

// Waits for `fd` to become readable before `deadline`; false on time-out or error.
bool waitReadable(int fd, Clock::time_point deadline)
{
    for (;;) {
        // Worked out anew on each pass, so a poll cut short by a signal does not extend the wait.
        const int left = msUntil(deadline);
        if (left == 0)
            return false;
        pollfd entry { fd, POLLIN, 0 };
        const int ready = ::poll(&entry, 1, left);
        // poll also reports a pending socket error as ready, so callers must expect the receive to
        // fail.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

Clock::time_point deadlineIn(int64_t ms)
{
    return Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
}

// Connected socket to port 161 of `host`: the kernel then delivers only
// datagrams from that host and port.
bool connectTo(const UdpSocket &socket, const Address &address)
{
    return socket.fd() >= 0 && ::connect(socket.fd(), address.get(), address.size) == 0;
}

// The receive phase of a multi-host query. Replies count only from the
// addresses in `asked`, unless the query is in broadcast mode.
void receiveReplies(
    SnmpQueryContext *context, int fd, const std::vector<Address> &asked, int64_t budgetMs)
{
    const auto deadline = deadlineIn(budgetMs);
    // Parallel to `asked`: marks who has been counted, so that a host replying twice does not
    // stand in for a silent one.
    std::vector<bool> answered(asked.size(), false);
    size_t answers = 0;
    // Each datagram is received whole, however long: only what is taken
    // from it is bounded by the caller's buffer.
    std::vector<char> datagram(kSnmpMaxDatagram);
    while (context->running) {
        // The quiet limit starts again after each datagram, even an ignored one, but cannot pass
        // the overall deadline. With a budget of 7000 ms and quietMs 500, a datagram at 300 ms
        // moves the end to about 800 ms.
        const auto until
            = context->quietMs >= 0 ? std::min(deadline, deadlineIn(context->quietMs)) : deadline;
        if (!waitReadable(fd, until)) {
            // The flag stays false afterwards, so the owner must set it to true again before using
            // the context for another query.
            context->running = false;
            break;
        }
        sockaddr_storage from {};
        socklen_t fromSize = sizeof from;
        // poll can report a datagram that the kernel then discards for a bad checksum; without
        // MSG_DONTWAIT this call could block past the deadline.
        const ssize_t received = ::recvfrom(fd, datagram.data(), datagram.size(), MSG_DONTWAIT,
            reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (received < 0)
            continue;
        size_t index = 0;
        while (index < asked.size() && !sameAddress(asked[index].storage, from))
            ++index;
        const bool wasAsked = index < asked.size();
        if (!wasAsked && !context->acceptAnySender)
            continue;
        // Has to come before both handlers below, since they find the sender's text in the
        // context.
        addressText(from, context->sender, int(sizeof context->sender));
        if (context->acceptAnySender && context->replyHandler) {
            context->replyHandler(context, datagram.data(), int(received));
            continue;
        }
        const bool isAnswer = snmpHandleReply(context, datagram.data(), int(received));
        // Only the first answer from a listed host counts. In broadcast mode nothing is counted,
        // so time or a cleared `running` ends the loop.
        if (isAnswer && wasAsked && !context->acceptAnySender && !answered[index]) {
            answered[index] = true;
            if (++answers == asked.size())
                context->running = false;
        }
    }
}

} // namespace

void busyWaitMs(int ms)
{
    if (ms <= 0)
        return;
    timespec deadline {};
    // The deadline is absolute, so an interrupted sleep can be started again without getting
    // longer.
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += long(ms % 1000) * 1000000L;
    // tv_nsec must stay below 1000000000. Waiting 1500 ms from 700000000 ns gives 1200000000,
    // which is carried as one more second and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) { }
}

int snmpGetDeviceId(int family, const char *host, char *out, int outSize, int waitMs)
{
    Address address;
    if (!out || outSize < 1 || !parseHost(family, host, &address))
        return -1;
    char request[kSnmpMaxRequest];
    const int length = snmpBuildDeviceIdRequest(nullptr, request, int(sizeof request));
    if (length < 0)
        return -1;
    UdpSocket socket(family);
    if (!connectTo(socket, address))
        return -1;
    const bool sent = family == AF_INET
        ? sendRepeated(socket.fd(), request, length, kDeviceIdSendsV4, 0)
        : sendRepeated(socket.fd(), request, length, kDeviceIdSendsV6, 1);
    if (!sent)
        return -1;

    // The first GetResponse to our request decides; anything else that
    // arrives (or a failed receive, such as a port-unreachable report) is
    // passed over.
    const auto deadline = deadlineIn(waitMs);
    std::vector<char> reply(kSnmpMaxDatagram);
    // The time starts after the last send, so the pauses do not eat into waitMs. Each copy of the
    // request may bring a reply; those after the deciding one are dropped with the socket.
    while (waitReadable(socket.fd(), deadline)) {
        const ssize_t received = ::recv(socket.fd(), reply.data(), reply.size(), MSG_DONTWAIT);
        if (received < 0)
            continue;
        switch (
            snmpReadDeviceId(reply.data(), int(received), out, outSize, kSnmpDeviceIdRequestId)) {
        case SnmpReply::Value:
            return 0;
        case SnmpReply::NoValue:
            return -1;
        case SnmpReply::NotAResponse:
            break;
        }
    }
    return -1;
}

int snmpGetDeviceIdV4(const char *host, char *out, int outSize)
{
    return snmpGetDeviceId(AF_INET, host, out, outSize, kSnmpReplyWaitMs);
}

int snmpGetDeviceIdV6(const char *host, char *out, int outSize)
{
    return snmpGetDeviceId(AF_INET6, host, out, outSize, kSnmpReplyWaitMs);
}

bool snmpGetSerial(int family, const char *host, const char *community, const char *oid, char *out,
    int outSize, int waitMs)
{
    // Steers only the progress output; the query itself runs the same way for both families.
    const bool v6 = family == AF_INET6;
    // The serial query's progress lines on standard output are its diagnostics, not leftovers.
    if (v6)
        printf("NetSnmpGetV6==> ip=%s\n", host ? host : "");
    Address address;
    if (!out || outSize < 1 || !oid || !parseHost(family, host, &address))
        return false;
    if (v6)
        fputs("[net] [V6]  getaddrinfo ok ", stdout);
    char request[kSnmpMaxRequest];
    const int length = snmpBuildGetRequest(1, oid, community, request);
    if (length < 0)
        return false;
    UdpSocket socket(family);
    if (!connectTo(socket, address)) {
        if (v6)
            fputs("[net] [V6]  socket error ", stdout);
        return false;
    }
    if (v6)
        fputs("[net] [V6]  socket ok ", stdout);
    const bool sent = sendRepeated(socket.fd(), request, length, kSerialSends, 0);
    if (v6)
        printf("[net] [V6]  nRet = %d \n", sent ? length : -1);
    if (!sent) {
        if (v6)
            printf("getv6 nRet %s\n", strerror(errno));
        return false;
    }

    bool result = false;
    bool listening = true;
    const auto deadline = deadlineIn(waitMs);
    std::vector<char> reply(kSnmpMaxDatagram);
    while (listening && waitReadable(socket.fd(), deadline)) {
        const ssize_t received = ::recv(socket.fd(), reply.data(), reply.size(), MSG_DONTWAIT);
        printf(v6 ? "NetSnmpGetV6 recvfrom nRecv = %d\n" : "snmp_get_SN_v4 recvfrom nRecv = %d\n",
            int(received));
        if (received < 0)
            continue;
        switch (snmpReadSerial(reply.data(), int(received), out, outSize, kSnmpPlainRequestId)) {
        case SnmpReply::Value:
            result = true;
            listening = false;
            break;
        // The printer answered without a serial, so waiting longer is pointless and `result` stays
        // false.
        case SnmpReply::NoValue:
            listening = false;
            break;
        case SnmpReply::NotAResponse:
            break;
        }
    }
    if (v6)
        printf("bRet = %d\n", int(result));
    return result;
}

bool snmp_get_SN_v4(
    const char *host, const char *community, const char *oid, char *out, int outSize)
{
    return snmpGetSerial(AF_INET, host, community, oid, out, outSize, kSnmpReplyWaitMs);
}

bool NetSnmpGetV6(const char *host, const char *community, const char *oid, char *out, int outSize)
{
    return snmpGetSerial(AF_INET6, host, community, oid, out, outSize, kSnmpReplyWaitMs);
}

// parseHost only picks the family here; the query parses the text again. An IPv6 printer can take
// about 10 s over both tries. With a valid address, a null `out` or an outSize below 1 gives 0,
// not -1.
int snmp_get_deviceSN(const char *host, char *out, int outSize)
{
    Address address;
    if (parseHost(AF_INET, host, &address))
        return snmp_get_SN_v4(host, nullptr, kSnmpSerialOid, out, outSize) ? 1 : 0;
    if (!parseHost(AF_INET6, host, &address))
        return -1;
    if (NetSnmpGetV6(host, nullptr, kSnmpSerialOid, out, outSize))
        return 1;
    return NetSnmpGetV6(host, nullptr, kSnmpSerialOid, out, outSize) ? 1 : 0;
}

bool snmpHandleReply(SnmpQueryContext *context, const char *datagram, int length)
{
    if (!context || !context->buffer || context->bufferSize < 1 || !datagram)
        return false;
    // Nothing is parsed in this mode: whatever datagram gets here counts as the answer and stops
    // receiveReplies.
    if (!context->deliver) {
        context->running = false;
        return true;
    }
    char deviceId[kSnmpMaxDeviceId + 1];
    const SnmpReply reply = snmpReadDeviceId(
        datagram, length, deviceId, int(sizeof deviceId), kSnmpDeviceIdRequestId);
    if (reply == SnmpReply::Value) {
        // With bufferSize 8 and an id of 20 characters, 7 are copied and buffer[7] gets the
        // terminator.
        const size_t count = strnlen(deviceId, size_t(context->bufferSize) - 1);
        memcpy(context->buffer, deviceId, count);
        context->buffer[count] = '\0';
        // The length passed is the datagram's, not the text's. The callback must copy the text to
        // keep it, as the next reply overwrites the buffer.
        if (context->callback)
            context->callback(context->sender, context->buffer, length, context->userData);
    }
    // True for a reply without a device id as well, so receiveReplies stops waiting for that host.
    return reply != SnmpReply::NotAResponse;
}

int snmpQueryHosts(SnmpQueryContext *context, const char **hosts, int count)
{
    if (!context)
        return -1;
    // Tested before the buffer, so an empty list gives 0 even without one.
    if (!hosts || count <= 0)
        return 0;
    if (!context->buffer || context->bufferSize < 1)
        return -1;
    const int family = context->ipv6 ? AF_INET6 : AF_INET;

    // Each distinct valid address once, in list order.
    std::vector<Address> asked;
    for (int i = 0; i < count; ++i) {
        Address address;
        if (!parseHost(family, hosts[i], &address))
            continue;
        // A repeated entry would keep the query listening to the end, because receiveReplies
        // credits only the first match. Comparing parsed addresses also catches two spellings,
        // such as ::1 and 0:0:0:0:0:0:0:1.
        bool seen = false;
        for (const Address &other : asked)
            seen = seen || sameAddress(other.storage, address.storage);
        if (!seen)
            asked.push_back(address);
    }
    if (asked.empty())
        return -1;

    char request[kSnmpMaxRequest];
    const int length = snmpBuildDeviceIdRequest(nullptr, request, int(sizeof request));
    if (length < 0)
        return -1;
    UdpSocket socket(family);
    if (socket.fd() < 0)
        return -1;
    if (context->acceptAnySender) {
        const int on = 1;
        ::setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    bool sent = false;
    for (const Address &address : asked) {
        sent = ::sendto(
                   socket.fd(), request, size_t(length), MSG_NOSIGNAL, address.get(), address.size)
            == length;
        pauseUs(kSendPauseUs);
    }
    if (!sent)
        return -1;

    // Listen until every host has answered or the budget is spent.
    const int64_t budgetMs
        = context->budgetMs >= 0 ? context->budgetMs : (int64_t(count) + 4) * 1000;
    // With no budget set, a list of 3 gives (3 + 4) * 1000 = 7000 ms; `count` includes skipped and
    // repeated entries. Widening to int64_t first keeps a huge count from overflowing.
    receiveReplies(context, socket.fd(), asked, budgetMs);
    return 0;
}

int snmpReceiveReplies(SnmpQueryContext *context, int fd)
{
    if (!context || !context->buffer || context->bufferSize < 1 || fd < 0)
        return -1;
    // Stays set in the caller's context. With no list to tick off, only time or a cleared
    // `running` ends the loop, and a budget of 0 returns without reading even a waiting datagram.
    context->acceptAnySender = true;
    receiveReplies(context, fd, {}, context->budgetMs >= 0 ? context->budgetMs : 0);
    return 0;
}

int snmpQueryDeviceIdV4(const char **hosts, int count, char *buffer, int bufferSize,
    SnmpDeviceIdCallback callback, void *userData)
{
    // The defaults leave both time limits at -1, so the budget follows from `count`.
    // snmpQueryHosts checks the buffer.
    SnmpQueryContext context;
    context.buffer = buffer;
    context.bufferSize = bufferSize;
    context.callback = callback;
    context.userData = userData;
    return snmpQueryHosts(&context, hosts, count);
}

int snmpQueryDeviceIdV6(const char **hosts, int count, char *buffer, int bufferSize,
    SnmpDeviceIdCallback callback, void *userData)
{
    SnmpQueryContext context;
    context.buffer = buffer;
    context.bufferSize = bufferSize;
    context.callback = callback;
    context.userData = userData;
    context.ipv6 = true;
    return snmpQueryHosts(&context, hosts, count);
}
