// LAN discovery on an interface given as 127.0.7.1: a socket bound there
// reaches the whole of 127.0.7.0/24, so the broadcast and the sweep stay on
// loopback in the test's own namespace. A scripted agent on port 161 of every
// local address sees where each request went and answers as it is told;
// simulated printers answer as printers do.
#include "net/PrinterDiscovery.h"

#include "SnmpReplies.h"
#include "net/SnmpBer.h"
#include "printer-sim/SimPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Checks which datagrams discoverPrintersOn sends, in what order, and which answers become list
// entries. A ScriptedAgent on its own thread notes the destination of each request and sends the
// scripted replies from chosen source addresses, while discover runs the search and flattens the
// linked list into a Found that can be compared. The agent or the simulated printers must be
// listening before the search starts, so each test that needs them checks that first.
std::string oidBytes(const char *dotted)
{
    char out[kBerMaxOidBytes];
    const int length = berEncodeOid(dotted, out);
    // A refused text gives 0 or -1 and becomes an empty string here; a negative length cast to
    // size_t would be enormous.
    return std::string(out, size_t(length > 0 ? length : 0));
}

const char *const m3Oid = "1.3.6.1.4.1.2021.1.2.1.1.52.2";
const char *const m7Oid = "1.3.6.1.4.1.2021.1.2.1.1.52.11111";

// One answer of the agent: sent from `from` when a request reaches `to`.
struct Answer
{
    std::string to;
    std::string from;
    std::string reply;
};

// Works from construction to destruction. The thread reads m_answers without a lock because
// nothing changes them after the constructor; m_destinations is shared with the test and is
// touched only under m_mutex.
class ScriptedAgent
{
public:
    explicit ScriptedAgent(std::vector<Answer> answers = {})
        : m_answers(std::move(answers))
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        // A sweep of a /24 sends 260 requests in quick succession; a large receive buffer keeps
        // them queued until the thread gets to them. SO_RCVBUFFORCE can exceed the system's limit
        // but needs CAP_NET_ADMIN.
        const int buffer = 4 << 20;
        // The socket is bound to the wildcard address, so recvmsg can tell where a request was
        // sent only if the kernel adds this control data.
        setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
        sockaddr_in any {};
        any.sin_family = AF_INET;
        any.sin_port = htons(161);
        // The thread starts only on a bound socket, which is why ready() can take a joinable
        // thread as proof that the setup worked.
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr *>(&any), sizeof any) == 0)
            m_thread = std::thread([this] { run(); });
    }
    // The order matters: the thread is told to stop and joined before the socket is closed,
    // otherwise run() could poll a closed or reused descriptor. The join waits for at most about
    // one poll interval when nothing arrives.
    ~ScriptedAgent()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool ready() const { return m_thread.joinable(); }

    // Where each request was sent, in the order they arrived.
    std::vector<std::string> destinations()
    {
        // The caller gets a copy, so it can compare the list while the thread may still be
        // appending to it.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_destinations;
    }

private:
    void run()
    {
        while (!m_stop) {
            pollfd entry { m_fd, POLLIN, 0 };
            // The 50 ms limit lets the loop look at m_stop even when no request ever comes.
            if (poll(&entry, 1, 50) <= 0)
                continue;
            // The contents of a request are not looked at; only its destination and its sender
            // count.
            char data[512];
            char control[256];
            sockaddr_in peer {};
            iovec io { data, sizeof data };
            msghdr message {};
            message.msg_name = &peer;
            message.msg_namelen = sizeof peer;
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            if (recvmsg(m_fd, &message, 0) < 0)
                continue;
            std::string to;
            for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                    const auto *info = reinterpret_cast<const in_pktinfo *>(CMSG_DATA(c));
                    char text[INET_ADDRSTRLEN] = {};
                    inet_ntop(AF_INET, &info->ipi_addr, text, sizeof text);
                    to = text;
                }
            }
            {
                // The destination is noted before any reply goes out, and the lock is released
                // again before sending.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_destinations.push_back(to);
            }
            // Every matching entry is sent, in table order, so one request can draw several
            // replies.
            for (const Answer &answer : m_answers) {
                if (answer.to == to)
                    reply(answer, peer);
            }
        }
    }

    // Sent with `from` as its source address, as a printer there would.
    void reply(const Answer &answer, const sockaddr_in &peer)
    {
        // CMSG_SPACE includes the padding the buffer needs, while cmsg_len below takes CMSG_LEN,
        // which leaves out the trailing padding.
        char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        iovec io { const_cast<char *>(answer.reply.data()), answer.reply.size() };
        msghdr message {};
        message.msg_name = const_cast<sockaddr_in *>(&peer);
        message.msg_namelen = sizeof peer;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info {};
        // On sending, Linux takes the source address from ipi_spec_dst. The interface index stays
        // 0, so routing picks the interface.
        inet_pton(AF_INET, answer.from.c_str(), &info.ipi_spec_dst);
        memcpy(CMSG_DATA(c), &info, sizeof info);
        sendmsg(m_fd, &message, 0);
    }

    std::vector<Answer> m_answers;
    int m_fd = -1;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::vector<std::string> m_destinations;
    std::thread m_thread;
};

struct Found
{
    std::vector<std::pair<std::string, std::string>> printers; // address, model
    int count = 0;
    bool result = false;
};

// Without a list, the entries go into a list of its own that is freed before returning; with one,
// the caller keeps the entries and must free them. The printers come from the whole list, but
// count covers only what this search added.
Found discover(const std::vector<Ipv4Interface> &interfaces, DiscoveredPrinter **list = nullptr)
{
    DiscoveredPrinter *own = nullptr;
    DiscoveredPrinter **target = list ? list : &own;
    Found found;
    found.result = discoverPrintersOn(interfaces, target, &found.count);
    for (const DiscoveredPrinter *p = *target; p; p = p->next) {
        EXPECT_EQ(p->flags, kDiscoveredOnNetwork);
        found.printers.emplace_back(p->ip, p->model);
    }
    freeDiscoveredPrinters(own);
    return found;
}

std::vector<std::string> repeated(const std::string &address, int times)
{
    return std::vector<std::string>(size_t(times), address);
}

} // namespace

TEST(PrinterDiscovery, SendsBroadcastsThenSweepsTheSubnetDownwards)
{
    struct Case
    {
        const char *name;
        Ipv4Interface interface;
        std::vector<std::string> expected;
    };
    // The expected list has 260 entries: 6 broadcasts and 254 hosts, the interface's own address
    // .1 among them.
    std::vector<std::string> slash24 = repeated("127.0.7.255", 6);
    for (int host = 254; host >= 1; --host)
        slash24.push_back("127.0.7." + std::to_string(host));
    std::vector<std::string> slash29 = repeated("127.0.7.15", 6);
    for (int host = 14; host >= 9; --host)
        slash29.push_back("127.0.7." + std::to_string(host));
    const Case cases[] = {
        { "a /24: 6 broadcasts, then .254 down to .1", Ipv4Interface::make("lo", "127.0.7.1", 24),
            slash24 },
        { "a /29 inside the /24", Ipv4Interface::make("lo", "127.0.7.9", 29), slash29 },
        { "a /31: only the broadcasts", Ipv4Interface::make("lo", "127.0.7.8", 31),
            repeated("127.0.7.9", 6) },
        { "a /32: only the broadcasts", Ipv4Interface::make("lo", "127.0.7.9", 32),
            repeated("127.0.7.9", 6) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An agent without answers keeps the result empty. Each case gets a new one, so its record
        // starts empty and the previous one has given up port 161.
        ScriptedAgent agent;
        ASSERT_TRUE(agent.ready());
        const Found found = discover({ c.interface });
        EXPECT_TRUE(found.result);
        EXPECT_EQ(found.count, 0);
        EXPECT_EQ(agent.destinations(), c.expected);
    }
}

TEST(PrinterDiscovery, OnlyTheFamilysIdentifiersMakePrintersEachAddressOnce)
{
    // Version and request id are those of the discovery request, so the NULL value is what rules
    // this reply out. The id is built with a count because the literal "\0" would make an empty
    // string.
    snmptest::Reply null;
    null.version = 0;
    null.requestId = std::string(1, '\0');
    null.oid = snmptest::sysObjectIdOid;
    null.valueTag = 0x05;
    const std::string m3 = snmptest::sysObjectIdReply(oidBytes(m3Oid));
    ScriptedAgent agent({
        { "127.0.7.255", "127.0.7.50", m3 }, // broadcast and unicast answers of one printer
        { "127.0.7.50", "127.0.7.50", m3 },
        { "127.0.7.40", "127.0.7.40", snmptest::sysObjectIdReply(oidBytes(m7Oid)) },
        { "127.0.7.41", "127.0.7.41", null.build() }, // NULL value
        { "127.0.7.42", "127.0.7.42",
            snmptest::sysObjectIdReply(oidBytes("1.3.6.1.4.1.2021.1.2.1.1.52")) }, // a prefix
        { "127.0.7.43", "127.0.7.43",
            snmptest::sysObjectIdReply(oidBytes("1.3.6.1.4.1.2021.1.2.1.1.52.22")) }, // longer
        { "127.0.7.44", "127.0.7.44", snmptest::deviceIdReply("MFG:NORVEL;") },
        { "127.0.7.45", "127.0.7.45", m3.substr(0, m3.size() - 1) }, // cut short
    });
    ASSERT_TRUE(agent.ready());
    DiscoveredPrinter *list = nullptr;
    const Found found = discover({ Ipv4Interface::make("lo", "127.0.7.1", 24) }, &list);
    EXPECT_TRUE(found.result);
    EXPECT_EQ(found.count, 2);
    const std::vector<std::pair<std::string, std::string>> expected {
        { "127.0.7.50", "Tessiro_M3" }, { "127.0.7.40", "Tessiro_M7" }
    };
    EXPECT_EQ(found.printers, expected);

    // A second search appends only addresses the list does not hold yet.
    const Found again = discover({ Ipv4Interface::make("lo", "127.0.7.1", 24) }, &list);
    // Both printers answer again, but nothing is added; the list itself still holds the two
    // entries.
    EXPECT_EQ(again.count, 0);
    EXPECT_EQ(again.printers, expected);
    freeDiscoveredPrinters(list);
}

TEST(PrinterDiscovery, SimulatedPrintersOnTwoInterfaces)
{
    std::vector<std::unique_ptr<sim::SimPrinter>> printers;
    const std::pair<const char *, const char *> models[] = {
        { "127.0.7.20", m3Oid },
        { "127.0.7.21", m7Oid },
        { "127.0.7.22", "1.3.6.1.4.1.99999.1" }, // another make
        { "127.0.8.30", "1.3.6.1.4.1.2021.1.2.1.1.52.44644" },
    };
    for (const auto &[address, oid] : models) {
        auto printer = std::make_unique<sim::SimPrinter>(address);
        ASSERT_TRUE(printer->status().setSysObjectId(oid));
        ASSERT_TRUE(printer->start()) << address;
        printers.push_back(std::move(printer));
    }
    const Found found = discover(
        { Ipv4Interface::make("lo", "127.0.7.1", 24), Ipv4Interface::make("lo", "127.0.8.1", 24) });
    EXPECT_TRUE(found.result);
    // The printer with the foreign identifier answers as well but is not counted, which leaves
    // three of four.
    EXPECT_EQ(found.count, 3);
    // Printers of one network are listed as their answers arrive.
    std::vector<std::pair<std::string, std::string>> listed = found.printers;
    std::sort(listed.begin(), listed.end() - 1);
    const std::vector<std::pair<std::string, std::string>> expected { { "127.0.7.20",
                                                                          "Tessiro_M3" },
        { "127.0.7.21", "Tessiro_M7" }, { "127.0.8.30", "RK40A-GVT" } };
    EXPECT_EQ(listed, expected);
}

TEST(PrinterDiscovery, ArgumentsAndUnusableInterfaces)
{
    DiscoveredPrinter *list = nullptr;
    // A missing count makes the call fail, unlike an interface that cannot be used, which still
    // gives true with nothing found.
    EXPECT_FALSE(discoverPrintersOn({}, &list, nullptr));
    EXPECT_FALSE(discoverPrinters(&list, nullptr));
    int count = 0;
    // An address no interface holds cannot be bound: passed over.
    EXPECT_TRUE(
        discoverPrintersOn({ Ipv4Interface::make("eth9", "192.0.2.1", 24) }, &list, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    // The namespace has only loopback, and 127.0.0.1 on lo is left out.
    std::vector<Ipv4Interface> interfaces;
    ASSERT_TRUE(systemIpv4Interfaces(&interfaces));
    EXPECT_TRUE(interfaces.empty());
}
