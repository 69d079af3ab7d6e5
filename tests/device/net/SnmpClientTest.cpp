// The SNMP queries against simulated printers on loopback addresses: what a
// printer that answers, one that refuses, one that stays silent and a
// stranger that answers uninvited each make of a query.
#include "net/SnmpClient.h"

#include "printer-sim/SimPrinter.h"
#include "net/SnmpBer.h"
#include "SnmpReplies.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Waits used where a test needs silence to pass; the real 5 s wait runs once.
constexpr int kShortWaitMs = 300;

// Gives back null when the simulator can't start, so callers assert the pointer before using it.
// An empty deviceId leaves the simulator's own default id in place.
std::unique_ptr<sim::SimPrinter> startPrinter(
    const std::string &address, const std::string &deviceId = {})
{
    auto printer = std::make_unique<sim::SimPrinter>(address);
    if (!deviceId.empty())
        printer->status().setDeviceId(deviceId);
    if (!printer->start())
        return nullptr;
    return printer;
}

// Copies by iterator range, not as a C string, because encoded SNMP messages can contain zero
// bytes that would otherwise end the copy early.
sim::Bytes toBytes(const std::string &text)
{
    return sim::Bytes(text.begin(), text.end());
}

// What collect has gathered from one query. The map keeps just the latest id per sender while
// calls counts every callback, so a sender delivered twice shows up in calls but not in the map.
// Looking up an absent sender with [] yields an empty string, which makes the comparison fail
// instead of crashing.
struct Delivered
{
    std::map<std::string, std::string> idBySender;
    int calls = 0;
};

// Callback for the multi-host queries. userData must point to a Delivered that outlives the query.
// The id is copied up to its terminating zero, so nothing here depends on the caller's buffer once
// the callback returns.
void collect(const char *sender, const char *deviceId, int replyLength, void *userData)
{
    auto *d = static_cast<Delivered *>(userData);
    EXPECT_GT(replyLength, 0);
    d->idBySender[sender] = deviceId;
    ++d->calls;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

TEST(SnmpSingleHost, PrinterAnswersDeviceIdAndSerial)
{
    // The id set here replaces the default one until clearDeviceId is called further down.
    auto printer = startPrinter("127.0.0.21", "MFG:Qnzel;MDL:Sim 21;STS:AAAA;");
    ASSERT_TRUE(printer);
    printer->status().setSerial("QNZ0123456789ABCDEFG");

    char id[1024] = "untouched";
    // The two calls report success differently: 0 for the device id, 1 for the serial number.
    EXPECT_EQ(snmpGetDeviceIdV4("127.0.0.21", id, int(sizeof id)), 0);
    EXPECT_STREQ(id, "MFG:Qnzel;MDL:Sim 21;STS:AAAA;");

    // The serial of 20 characters comes back whole in the 65-byte buffer.
    char serial[65];
    // Filling the buffer with a non-zero byte leaves no terminator in it, so the string comparison
    // passes only if the client writes its own zero after the 20 characters.
    memset(serial, 'z', sizeof serial);
    EXPECT_EQ(snmp_get_deviceSN("127.0.0.21", serial, int(sizeof serial)), 1);
    EXPECT_STREQ(serial, "QNZ0123456789ABCDEFG");

    // The default device id carries the status block.
    printer->status().clearDeviceId();
    // A failure here must stop the test, since id would still hold the earlier answer and the next
    // comparison would be meaningless.
    ASSERT_EQ(snmpGetDeviceIdV4("127.0.0.21", id, int(sizeof id)), 0);
    EXPECT_EQ(std::string(id), printer->status().deviceId());
}

TEST(SnmpSingleHost, PrinterOnIpv6Loopback)
{
    auto printer = startPrinter("::1", "MFG:Qnzel;MDL:Sim six;");
    ASSERT_TRUE(printer);
    printer->status().setSerial("SIX0000001");

    char id[256];
    EXPECT_EQ(snmpGetDeviceIdV6("::1", id, int(sizeof id)), 0);
    EXPECT_STREQ(id, "MFG:Qnzel;MDL:Sim six;");
    char serial[65];
    // The serial call takes no address family: the same function that was given an IPv4 text above
    // must recognise this one as IPv6. The device id has a separate function for each family.
    EXPECT_EQ(snmp_get_deviceSN("::1", serial, int(sizeof serial)), 1);
    EXPECT_STREQ(serial, "SIX0000001");
}

// Runs one running printer through a table of ways to give no usable answer. Each must return -1
// and leave the caller's earlier text in the buffer, so a failed refresh doesn't wipe out a known
// id.
TEST(SnmpSingleHost, NoDeviceIdIsAFailureAndKeepsTheBuffer)
{
    auto printer = startPrinter("127.0.0.22", "MFG:Qnzel;MDL:Sim 22;");
    ASSERT_TRUE(printer);

    // Captured by reference in the table below, so it has to stay alive until the loop has
    // finished.
    snmptest::Reply refused;
    refused.valueTag = 0x81; // noSuchInstance

    struct Case
    {
        const char *name;
        std::function<void(sim::SimPrinter &)> script;
    };
    const Case cases[] = {
        { "wrong community", [](sim::SimPrinter &p) { p.snmpAgent().setCommunity("other"); } },
        { "silent printer", [](sim::SimPrinter &p) { p.faults().setSnmpSilent(); } },
        { "noSuchInstance",
            [&](sim::SimPrinter &p) { p.faults().setSnmpRawReply(toBytes(refused.build())); } },
        { "garbage",
            [](sim::SimPrinter &p) {
                p.faults().setSnmpRawReply(toBytes("not an SNMP message"));
            } },
        { "reply cut short",
            [](sim::SimPrinter &p) {
                // One byte short of a complete message: the text inside is still readable, but the
                // reply must be refused as a whole and not delivered in part.
                const std::string full = snmptest::deviceIdReply("MFG:Cut;");
                p.faults().setSnmpRawReply(toBytes(full.substr(0, full.size() - 1)));
            } },
        { "reply to another request",
            [](sim::SimPrinter &p) {
                snmptest::Reply other;
                // Differs from the id the client uses for device-id requests by one in the last
                // byte, 0x6602520C against 0x6602520B, so a well-formed reply must be turned down
                // on the request id alone.
                other.requestId = snmptest::bytes({ 0x66, 0x02, 0x52, 0x0C });
                other.value = "MFG:Other request;";
                p.faults().setSnmpRawReply(toBytes(other.build()));
            } },
    };
    for (const Case &c : cases) {
        // Each case starts from a working printer. Without the reset, the community changed by the
        // first case would still be in force, and later cases could fail for that reason instead
        // of their own.
        printer->faults().clear();
        printer->snmpAgent().setCommunity("tamrex");
        c.script(*printer);
        char id[256] = "MFG:Previous;";
        EXPECT_EQ(snmpGetDeviceId(AF_INET, "127.0.0.22", id, int(sizeof id), kShortWaitMs), -1)
            << c.name;
        EXPECT_STREQ(id, "MFG:Previous;") << c.name;
    }

    // A serial the printer does not have: SNMPv1 answers noSuchName with the NULL echoed.
    printer->faults().clear();
    printer->snmpAgent().setCommunity("tamrex");
    char serial[65] = "previous";
    EXPECT_FALSE(snmpGetSerial(AF_INET, "127.0.0.22", nullptr, "1.3.6.1.2.1.43.5.1.1.17.2", serial,
        int(sizeof serial), kShortWaitMs));
    EXPECT_STREQ(serial, "previous");
    // The answer to a device-id request is no answer to a serial request.
    snmptest::Reply deviceIdAnswer;
    // Version and OID are set to fit a serial answer, while the request id stays at the builder's
    // default, the one used for device-id replies. That leaves the id as the reason to refuse it.
    deviceIdAnswer.version = 0;
    deviceIdAnswer.oid = snmptest::serialOid;
    deviceIdAnswer.value = "NOT-MY-ANSWER";
    printer->faults().setSnmpRawReply(toBytes(deviceIdAnswer.build()));
    EXPECT_FALSE(snmpGetSerial(
        AF_INET, "127.0.0.22", nullptr, kSnmpSerialOid, serial, int(sizeof serial), kShortWaitMs));
    EXPECT_STREQ(serial, "previous");
    // Removes the scripted reply so that the agent itself judges the community in the next
    // request.
    printer->faults().clear();
    // Asked with a community the printer does not share.
    EXPECT_FALSE(snmpGetSerial(AF_INET, "127.0.0.22", "nottamrex", kSnmpSerialOid, serial,
        int(sizeof serial), kShortWaitMs));

    // Nothing listens at all.
    char id[64] = "MFG:Previous;";
    EXPECT_EQ(snmpGetDeviceId(AF_INET, "127.0.0.23", id, int(sizeof id), kShortWaitMs), -1);
    EXPECT_STREQ(id, "MFG:Previous;");
}

TEST(SnmpSingleHost, SilentPrinterWaitsTheRealFiveSeconds)
{
    auto printer = startPrinter("127.0.0.24", "MFG:Qnzel;");
    ASSERT_TRUE(printer);
    // A community mismatch is what keeps the printer quiet here. The V4 call takes no wait
    // argument, so it runs with the built-in time limit.
    printer->snmpAgent().setCommunity("another");
    char id[64] = "MFG:Previous;";
    const auto start = Clock::now();
    EXPECT_EQ(snmpGetDeviceIdV4("127.0.0.24", id, int(sizeof id)), -1);
    // Slightly under 5 s to allow for timer rounding. Only a lower bound is checked: giving up
    // early would lose slow printers.
    EXPECT_GE(secondsSince(start), 4.9);
    EXPECT_STREQ(id, "MFG:Previous;");
}

TEST(SnmpSingleHost, AddressTextsAreCheckedBeforeAnythingIsSent)
{
    char id[64] = "kept";
    char serial[65] = "kept";
    // Strict dotted-quad texts are required. Several of these would get through looser parsing:
    // inet_addr, for example, reads "127.1" as 127.0.0.1. Host names aren't resolved, and an IPv6
    // text is refused by the IPv4 calls.
    for (const char *host :
        { "", "256.1.1.1", "localhost", "127.0.0.1 ", "127.1", "::1", "255.255.255.255x" }) {
        EXPECT_EQ(snmpGetDeviceIdV4(host, id, int(sizeof id)), -1) << host;
        EXPECT_FALSE(snmp_get_SN_v4(host, nullptr, kSnmpSerialOid, serial, int(sizeof serial)))
            << host;
    }
    // The same strictness for IPv6: an IPv4 text, a second "::" and a zone suffix are all refused.
    for (const char *host : { "", "127.0.0.1", "::1::2", "fe80::1%lo" })
        EXPECT_EQ(snmpGetDeviceIdV6(host, id, int(sizeof id)), -1) << host;
    EXPECT_EQ(snmpGetDeviceIdV4(nullptr, id, int(sizeof id)), -1);
    EXPECT_EQ(snmp_get_deviceSN("printer.local", serial, int(sizeof serial)), -1);
    EXPECT_EQ(snmp_get_deviceSN("", serial, int(sizeof serial)), -1);
    // The buffers were shared by all the calls above, so one check at the end shows whether any of
    // them wrote something.
    EXPECT_STREQ(id, "kept");
    EXPECT_STREQ(serial, "kept");
}

// A device id longer than a small datagram buffer: printers with long
// command lists and descriptions send over a kilobyte.
TEST(SnmpSingleHost, LongDeviceIdIsReadWholeAndCutOnlyToTheCallersBuffer)
{
    // The prefix has 23 characters and each round adds 22, so the loop stops after 86 rounds at
    // 1915. The closing semicolon makes 1916.
    std::string longId = "MFG:Qnzel;MDL:Long;CMD:";
    while (longId.size() < 1900)
        longId += "PCL,POSTSCRIPT,RASTER,";
    longId += ";";
    auto printer = startPrinter("127.0.0.25", longId);
    ASSERT_TRUE(printer);

    // One byte beyond the longest id, for the terminating zero.
    std::vector<char> whole(kSnmpMaxDeviceId + 1);
    EXPECT_EQ(snmpGetDeviceIdV4("127.0.0.25", whole.data(), int(whole.size())), 0);
    EXPECT_EQ(std::string(whole.data()), longId);
    char small[100];
    EXPECT_EQ(snmpGetDeviceIdV4("127.0.0.25", small, int(sizeof small)), 0);
    // A cut id still counts as success: 100 bytes hold the first 99 characters and the terminator.
    EXPECT_EQ(std::string(small), longId.substr(0, 99));

    const char *hosts[] = { "127.0.0.25" };
    Delivered delivered;
    // The multi-host query has to carry the long id through to the callback uncut as well.
    EXPECT_EQ(
        snmpQueryDeviceIdV4(hosts, 1, whole.data(), int(whole.size()), collect, &delivered), 0);
    EXPECT_EQ(delivered.idBySender["127.0.0.25"], longId);

    // Our request id, written with a leading zero byte, is still ours.
    snmptest::Reply padded;
    // In BER a leading zero byte doesn't change a positive integer, so 00 66 02 52 0B equals 66 02
    // 52 0B. The client must compare values, not raw bytes.
    padded.requestId = snmptest::bytes({ 0x00, 0x66, 0x02, 0x52, 0x0B });
    padded.value = "MFG:Padded;";
    printer->faults().setSnmpRawReply(toBytes(padded.build()));
    EXPECT_EQ(snmpGetDeviceId(AF_INET, "127.0.0.25", small, int(sizeof small), kShortWaitMs), 0);
    EXPECT_STREQ(small, "MFG:Padded;");
}

// Two threads query different printers at once, 100 rounds each. State shared between calls inside
// the client would let one thread receive the other's id or serial.
TEST(SnmpSingleHost, TwoThreadsEachGetTheirOwnPrinter)
{
    auto first = startPrinter("127.0.0.41", "MFG:Qnzel;MDL:First;");
    auto second = startPrinter("127.0.0.42", "MFG:Qnzel;MDL:Second;");
    ASSERT_TRUE(first && second);
    first->status().setSerial("SERIAL-FIRST");
    second->status().setSerial("SERIAL-SECOND");

    // Atomic because both threads add to it. Each round can add up to two, one for the id and one
    // for the serial.
    std::atomic<int> wrong { 0 };
    auto poll = [&wrong](const char *host, const char *expectedId, const char *expectedSerial) {
        for (int i = 0; i < 100; ++i) {
            char id[256] = {};
            char serial[65] = {};
            if (snmpGetDeviceIdV4(host, id, int(sizeof id)) != 0 || strcmp(id, expectedId) != 0)
                ++wrong;
            if (snmp_get_deviceSN(host, serial, int(sizeof serial)) != 1
                || strcmp(serial, expectedSerial) != 0)
                ++wrong;
        }
    };
    std::thread a(poll, "127.0.0.41", "MFG:Qnzel;MDL:First;", "SERIAL-FIRST");
    std::thread b(poll, "127.0.0.42", "MFG:Qnzel;MDL:Second;", "SERIAL-SECOND");
    // Both threads must be joined before the count is read, and before it goes out of scope, since
    // the lambda holds a reference to it.
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(SnmpMultiHost, EveryAnswerIsDeliveredAndTheQueryEndsWhenAllHaveAnswered)
{
    std::vector<std::unique_ptr<sim::SimPrinter>> printers;
    std::vector<std::string> addresses;
    for (int i = 0; i < 3; ++i) {
        addresses.push_back("127.0.0." + std::to_string(60 + i));
        printers.push_back(
            startPrinter(addresses.back(), "MFG:Qnzel;MDL:" + addresses.back() + ";"));
        ASSERT_TRUE(printers.back());
    }
    // Filled only once addresses is complete: the pointers refer into its strings, and growing
    // that vector could move them and leave the pointers dangling.
    std::vector<const char *> hosts;
    for (const std::string &a : addresses)
        hosts.push_back(a.c_str());

    Delivered delivered;
    char buffer[1024];
    const auto start = Clock::now();
    ASSERT_EQ(snmpQueryDeviceIdV4(
                  hosts.data(), int(hosts.size()), buffer, int(sizeof buffer), collect, &delivered),
        0);
    // All three answered well inside the 7 s budget; the query must not sit it out.
    EXPECT_LT(secondsSince(start), 3.5);
    EXPECT_EQ(delivered.calls, 3);
    for (const std::string &a : addresses)
        EXPECT_EQ(delivered.idBySender[a], "MFG:Qnzel;MDL:" + a + ";");
}

TEST(SnmpMultiHost, ThreeHostsOfWhichTwoAnswer)
{
    auto first = startPrinter("127.0.0.71", "MFG:Qnzel;MDL:71;");
    auto silent = startPrinter("127.0.0.72", "MFG:Qnzel;MDL:72;");
    auto third = startPrinter("127.0.0.73", "MFG:Qnzel;MDL:73;");
    ASSERT_TRUE(first && silent && third);
    silent->faults().setSnmpSilent();
    const char *hosts[] = { "127.0.0.71", "127.0.0.72", "127.0.0.73" };

    Delivered delivered;
    char buffer[1024];
    // The context is filled by hand here so the test can set a short time budget and look at the
    // running flag afterwards.
    SnmpQueryContext context;
    context.buffer = buffer;
    context.bufferSize = int(sizeof buffer);
    context.callback = collect;
    context.userData = &delivered;
    // The silent host never completes the set, so the query runs until its budget ends. It still
    // returns 0 because the other two answers were delivered.
    context.budgetMs = 800;
    const auto start = Clock::now();
    EXPECT_EQ(snmpQueryHosts(&context, hosts, 3), 0);
    EXPECT_LT(secondsSince(start), 3.0);
    EXPECT_EQ(delivered.calls, 2);
    EXPECT_EQ(delivered.idBySender["127.0.0.71"], "MFG:Qnzel;MDL:71;");
    EXPECT_EQ(delivered.idBySender["127.0.0.73"], "MFG:Qnzel;MDL:73;");
    EXPECT_FALSE(context.running);
}

TEST(SnmpMultiHost, ListEdges)
{
    auto printer = startPrinter("127.0.0.81", "MFG:Qnzel;MDL:81;");
    ASSERT_TRUE(printer);
    char buffer[1024];

    Delivered delivered;
    // Invalid entries are skipped, never sent to (inet_addr("") would be the broadcast address).
    const char *mixed[] = { "", "127.0.0.81", "bogus", "127.0.0.81" };
    // Four entries, but two are invalid and the other two are the same address, so exactly one
    // answer is delivered.
    EXPECT_EQ(snmpQueryDeviceIdV4(mixed, 4, buffer, int(sizeof buffer), collect, &delivered), 0);
    EXPECT_EQ(delivered.calls, 1);
    EXPECT_EQ(delivered.idBySender["127.0.0.81"], "MFG:Qnzel;MDL:81;");

    const char *invalid[] = { "", "256.0.0.1" };
    // A list with entries but no valid address is a failure, whereas a null list or a count of
    // zero is simply nothing to do and returns 0.
    EXPECT_EQ(snmpQueryDeviceIdV4(invalid, 2, buffer, int(sizeof buffer), collect, &delivered), -1);
    EXPECT_EQ(snmpQueryDeviceIdV4(nullptr, 3, buffer, int(sizeof buffer), collect, &delivered), 0);
    EXPECT_EQ(snmpQueryDeviceIdV4(mixed, 0, buffer, int(sizeof buffer), collect, &delivered), 0);
    EXPECT_EQ(snmpQueryDeviceIdV6(nullptr, 2, buffer, int(sizeof buffer), collect, &delivered), 0);
    EXPECT_EQ(snmpQueryDeviceIdV4(mixed, 4, nullptr, 0, collect, &delivered), -1);
    // The same Delivered went into every call since the first, so an unchanged count shows that
    // none of them reached the callback.
    EXPECT_EQ(delivered.calls, 1);

    // The reply is received whole; only the device id handed over is cut
    // to the caller's buffer, and nothing is written past it.
    char small[16];
    Delivered cut;
    const char *one[] = { "127.0.0.81" };
    SnmpQueryContext context;
    context.buffer = small;
    context.bufferSize = int(sizeof small);
    context.callback = collect;
    context.userData = &cut;
    context.budgetMs = 300;
    EXPECT_EQ(snmpQueryHosts(&context, one, 1), 0);
    EXPECT_EQ(cut.calls, 1);
    // The id has 17 characters. The 16-byte buffer takes 15 of them plus the terminator, which
    // drops the final "1;".
    EXPECT_EQ(cut.idBySender["127.0.0.81"], "MFG:Qnzel;MDL:8");

    auto six = startPrinter("::1", "MFG:Qnzel;MDL:six;");
    ASSERT_TRUE(six);
    const char *v6[] = { "::1" };
    Delivered sixDelivered;
    EXPECT_EQ(snmpQueryDeviceIdV6(v6, 1, buffer, int(sizeof buffer), collect, &sixDelivered), 0);
    EXPECT_EQ(sixDelivered.idBySender["::1"], "MFG:Qnzel;MDL:six;");
}

namespace {

// A printer that answers the request from a second address first (as a
// stranger on the LAN could), then from its own.
class SplitResponder
{
public:
    // The thread starts only when both sockets are bound, so a running thread is also the sign of
    // success that ready() reports.
    SplitResponder(const char *own, const char *stranger)
    {
        m_own = bound(own);
        m_stranger = bound(stranger);
        if (m_own >= 0 && m_stranger >= 0)
            m_thread = std::thread([this] { run(); });
    }
    // Order matters: raise the flag, join, then close. Closing first would leave run() using
    // descriptors that are gone or already reused for something else.
    ~SplitResponder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_own >= 0)
            close(m_own);
        if (m_stranger >= 0)
            close(m_stranger);
    }
    bool ready() const { return m_thread.joinable(); }

private:
    // Returns a UDP socket bound to the SNMP port of the given address, or -1 with nothing left
    // open. Binding a port this low usually needs extra rights on Linux; without them ready()
    // stays false.
    static int bound(const char *address)
    {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_port = htons(161);
        inet_pton(AF_INET, address, &local.sin_addr);
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }

    void run()
    {
        while (!m_stop) {
            pollfd entry { m_own, POLLIN, 0 };
            // The 50 ms timeout lets the loop look at m_stop regularly, so the destructor isn't
            // held up when no request arrives.
            if (::poll(&entry, 1, 50) <= 0)
                continue;
            // The request is read only to learn where it came from. Its content isn't examined;
            // both replies are prebuilt device-id answers.
            char request[512];
            sockaddr_in from {};
            socklen_t fromSize = sizeof from;
            if (recvfrom(m_own, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from),
                    &fromSize)
                < 0)
                continue;
            const std::string forged = snmptest::deviceIdReply("MFG:Stranger;");
            const std::string real = snmptest::deviceIdReply("MFG:Qnzel;MDL:Split;");
            sendto(m_stranger, forged.data(), forged.size(), 0, reinterpret_cast<sockaddr *>(&from),
                fromSize);
            // Gives the stranger's reply time to arrive first, so the client must discard it and
            // go on listening for the real one.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            sendto(
                m_own, real.data(), real.size(), 0, reinterpret_cast<sockaddr *>(&from), fromSize);
        }
    }

    int m_own = -1;
    int m_stranger = -1;
    // Written by the destructor's thread and read by run() in the other, hence atomic.
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

} // namespace

TEST(SnmpMultiHost, RepliesFromAddressesNotAskedAreIgnoredUnlessBroadcasting)
{
    SplitResponder responder("127.0.0.91", "127.0.0.92");
    ASSERT_TRUE(responder.ready());
    const char *hosts[] = { "127.0.0.91" };
    char buffer[1024];

    Delivered delivered;
    EXPECT_EQ(snmpQueryDeviceIdV4(hosts, 1, buffer, int(sizeof buffer), collect, &delivered), 0);
    EXPECT_EQ(delivered.calls, 1);
    // Uses count because [] would insert the address being tested for absence.
    EXPECT_EQ(delivered.idBySender.count("127.0.0.92"), 0u);
    EXPECT_EQ(delivered.idBySender["127.0.0.91"], "MFG:Qnzel;MDL:Split;");

    // Discovery asks a broadcast address and so must hear whoever answers.
    Delivered heard;
    SnmpQueryContext context;
    context.buffer = buffer;
    context.bufferSize = int(sizeof buffer);
    context.callback = collect;
    context.userData = &heard;
    // The responder and the host list are unchanged; this flag alone decides whether the stranger
    // is heard.
    context.acceptAnySender = true;
    context.budgetMs = 300;
    EXPECT_EQ(snmpQueryHosts(&context, hosts, 1), 0);
    // Two answers although one host was asked: with any sender accepted, the query must not stop
    // at the first reply. The 300 ms budget easily covers the 20 ms between the two.
    EXPECT_EQ(heard.calls, 2);
    EXPECT_EQ(heard.idBySender["127.0.0.92"], "MFG:Stranger;");
    EXPECT_EQ(heard.idBySender["127.0.0.91"], "MFG:Qnzel;MDL:Split;");
}

TEST(SnmpTiming, BusyWaitSleepsAtLeastTheTimeAsked)
{
    const auto start = Clock::now();
    // std::clock measures processor time for the whole process, not elapsed time, which is how
    // sleeping is told apart from spinning.
    const std::clock_t cpuStart = std::clock();
    busyWaitMs(30);
    EXPECT_GE(secondsSince(start), 0.030);
    // It sleeps: the processor time spent is a small part of the wait.
    EXPECT_LT(double(std::clock() - cpuStart) / CLOCKS_PER_SEC, 0.015);
    // Zero and negative waits must simply return. A negative value treated as unsigned would
    // become an enormous wait and hang the test here.
    busyWaitMs(0);
    busyWaitMs(-5);
}
