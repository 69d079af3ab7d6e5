#include "net/PrinterDiscovery.h"

#include "net/SnmpBer.h"
#include "net/SnmpClient.h"
#include "net/UdpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The family's sysObjectID values, each with the model name a printer that
// answers with it is reported under.
struct NetworkModel
{
    const char *name;
    const char *sysObjectId;
};
constexpr NetworkModel networkModels[] = {
    { "Tessiro_M7", "1.3.6.1.4.1.2021.1.2.1.1.52.11111" },
    { "Tessiro_M3", "1.3.6.1.4.1.2021.1.2.1.1.52.2" },
    { "RK40A-GXR", "1.3.6.1.4.1.2021.1.2.1.1.52.33333" },
    { "RK40A-GVT", "1.3.6.1.4.1.2021.1.2.1.1.52.44644" },
};

// Broadcasts get lost more easily than unicasts, so they go out a few times
// with a pause; the sweep then asks every host once, without pacing.
constexpr int kBroadcastSends = 6;
constexpr int kBroadcastPauseMs = 30;
constexpr auto kSweepLimit = std::chrono::seconds(60);
constexpr int kSettleMs = 20;
// Listening on an interface ends after this long without a reply.
constexpr int kQuietMs = 500;
// Replies longer than this are not the answer we asked for.
constexpr int kReplySize = 256;

struct Identifier
{
    char bytes[kBerMaxOidBytes];
    int length = 0;
    const char *model = nullptr;
};

struct Search
{
    std::vector<Identifier> identifiers;
    DiscoveredPrinter **list = nullptr;
    int *count = nullptr;
};

void copyText(char *field, size_t size, const char *text)
{
    const size_t length = strnlen(text, size - 1);
    memcpy(field, text, length);
    field[length] = '\0';
}

// Appends at the end of the list unless a printer of that address is in it.
void appendPrinter(Search &search, const char *address, const char *model)
{
    DiscoveredPrinter **tail = search.list;
    for (; *tail; tail = &(*tail)->next) {
        if (strcmp((*tail)->ip, address) == 0)
            return;
    }
    auto *node = new DiscoveredPrinter {};
    copyText(node->ip, sizeof node->ip, address);
    copyText(node->model, sizeof node->model, model);
    node->flags = kDiscoveredOnNetwork;
    *tail = node;
    ++*search.count;
}

// A printer of the family answers with exactly one of the identifiers; a
// NULL value, a prefix of one or a longer OID is something else.
void handleReply(SnmpQueryContext *context, const char *datagram, int length)
{
    Search &search = *static_cast<Search *>(context->userData);
    for (const Identifier &identifier : search.identifiers) {
        if (identifier.length > 0
            && snmpMatchValue(datagram, length, identifier.bytes, identifier.length)) {
            appendPrinter(search, context->sender, identifier.model);
            return;
        }
    }
}

bool sendTo(int fd, uint32_t host, const char *request, int length)
{
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(kSnmpPort);
    to.sin_addr.s_addr = htonl(host);
    return ::sendto(fd, request, size_t(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&to),
               sizeof to)
        == length;
}

// Broadcast, sweep and listen on one interface. False only when no socket
// can be made; an interface that cannot be bound or sent on is passed over.
bool searchInterface(
    const Ipv4Interface &interface, const char *request, int length, Search &search)
{
    UdpSocket socket(AF_INET);
    if (socket.fd() < 0)
        return false;
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(interface.address);
    if (::bind(socket.fd(), reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
        return true;
    const int on = 1;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const timeval timeout { 0, kQuietMs * 1000 };
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    const uint32_t hostBits = ~interface.netmask;
    const uint32_t broadcast = interface.address | hostBits;
    const uint32_t network = broadcast - hostBits;
    bool sent = false;
    int sends = 0;
    for (int i = 0; i < kBroadcastSends; ++i, ++sends) {
        sent = sendTo(socket.fd(), broadcast, request, length);
        busyWaitMs(kBroadcastPauseMs);
    }
    // From just below the broadcast address down to the network address;
    // a /31 or /32 has no host addresses to sweep.
    const auto sweepStart = std::chrono::steady_clock::now();
    for (uint32_t host = broadcast - 1; hostBits > 1 && host > network; --host) {
        sent = sendTo(socket.fd(), host, request, length);
        ++sends;
        if (std::chrono::steady_clock::now() - sweepStart > kSweepLimit)
            break;
    }
    busyWaitMs(kSettleMs);
    if (!sent)
        return true;

    char reply[kReplySize];
    SnmpQueryContext context;
    context.buffer = reply;
    context.bufferSize = int(sizeof reply);
    context.userData = &search;
    context.replyHandler = handleReply;
    context.quietMs = kQuietMs;
    context.budgetMs = (sends + 4) * 1000;
    snmpReceiveReplies(&context, socket.fd());
    return true;
}

} // namespace

Ipv4Interface Ipv4Interface::make(const char *name, const char *address, int prefixLength)
{
    Ipv4Interface interface;
    interface.name = name ? name : "";
    in_addr parsed {};
    if (address && inet_pton(AF_INET, address, &parsed) == 1)
        interface.address = ntohl(parsed.s_addr);
    if (prefixLength > 0)
        interface.netmask = prefixLength >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefixLength);
    return interface;
}

bool systemIpv4Interfaces(std::vector<Ipv4Interface> *interfaces)
{
    ifaddrs *all = nullptr;
    if (!interfaces || ::getifaddrs(&all) != 0)
        return false;
    for (const ifaddrs *entry = all; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask)
            continue;
        Ipv4Interface interface;
        interface.name = entry->ifa_name ? entry->ifa_name : "";
        interface.address
            = ntohl(reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr.s_addr);
        interface.netmask
            = ntohl(reinterpret_cast<const sockaddr_in *>(entry->ifa_netmask)->sin_addr.s_addr);
        if (interface.name == "lo" && interface.address == INADDR_LOOPBACK)
            continue;
        interfaces->push_back(interface);
    }
    ::freeifaddrs(all);
    return true;
}

bool discoverPrintersOn(
    const std::vector<Ipv4Interface> &interfaces, DiscoveredPrinter **list, int *count)
{
    if (!count || !list)
        return false;
    Search search;
    search.list = list;
    search.count = count;
    bool anyEncoded = false;
    for (const NetworkModel &model : networkModels) {
        Identifier identifier;
        identifier.model = model.name;
        identifier.length = std::max(0, berEncodeOid(model.sysObjectId, identifier.bytes));
        anyEncoded = anyEncoded || identifier.length > 0;
        search.identifiers.push_back(identifier);
    }
    char request[kSnmpMaxRequest];
    const int length = snmpBuildDiscoveryRequest(nullptr, request, int(sizeof request));
    if (!anyEncoded || length < 0)
        return false;
    for (const Ipv4Interface &interface : interfaces) {
        if (!searchInterface(interface, request, length, search))
            return false;
    }
    return true;
}

bool discoverPrinters(DiscoveredPrinter **list, int *count)
{
    if (!count || !list)
        return false;
    std::vector<Ipv4Interface> interfaces;
    systemIpv4Interfaces(&interfaces);
    return discoverPrintersOn(interfaces, list, count);
}

void freeDiscoveredPrinters(DiscoveredPrinter *list)
{
    while (list) {
        DiscoveredPrinter *next = list->next;
        delete list;
        list = next;
    }
}
