// The simulated printer's vendor command channel, spoken to over a real TCP
// connection the way the panel's channel speaks to a printer on port 9100.
#include "LoopbackClient.h"

#include "printer-sim/SimPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// Sends command packets to a simulated printer over TCP and compares its answers byte for byte.
// header(), request() and concat() build the packets; the tests set stored values and faults on
// the printer directly and read its journal the same way, because it runs in this process. TCP
// keeps no message borders, so a receive() names the number of bytes it expects. VendorSizes calls
// the engine without a socket, and SimPrinters starts several printers at once or on addresses
// that cannot serve.
const char printerAddress[] = "127.0.0.5";

// Header: magic, class LE16, length LE16 (= size - 8), 13 01, sub-command.
Bytes header(uint16_t commandClass, std::size_t size, uint8_t byte10)
{
    // size is the whole packet, at least 8, while the field holds size - 8, low byte first: 491
    // gives 483, which is E3 01. The returned header has 11 bytes whatever the size. Its last byte
    // is the sub-command in a request or a get's reply, and the result in the answer to a set.
    return { 0x4D, 0x3C, 0x2B, 0x1A, uint8_t(commandClass), uint8_t(commandClass >> 8),
        uint8_t(size - 8), uint8_t((size - 8) >> 8), 0x13, 0x01, byte10 };
}

Bytes request(
    uint16_t commandClass, uint8_t subCommand, std::size_t size, const Bytes &payload = {})
{
    Bytes bytes = header(commandClass, size, subCommand);
    // The packet gets its full length first, because the copy does not make room. The payload
    // starts after the 11 header bytes and may have up to size - 11 bytes; what it leaves stays
    // zero.
    bytes.resize(size, 0);
    std::copy(payload.begin(), payload.end(), bytes.begin() + 11);
    return bytes;
}

Bytes concat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The set 0x107/25 (toner reset) exactly as the panel sends it, and the
// printer's 11-byte answer with result 0.
const Bytes tonerReset = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x04, 0x00, 0x13, 0x01, 0x19, 0x00 };
const Bytes tonerResetDone = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x03, 0x00, 0x13, 0x01, 0x00 };
// The get 0x107/0 (sleep time): bare header, length 3, 12-byte reply.
const Bytes sleepTimeGet = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x03, 0x00, 0x13, 0x01, 0x00 };
const Bytes sleepTimeZero
    = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x04, 0x00, 0x13, 0x01, 0x00, 0x00 };

class VendorChannel : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(printer.start()); }

    // New for each test, so connection numbers start at 1 again and no fault or stored value is
    // left over.
    sim::SimPrinter printer { printerAddress };
};

TEST_F(VendorChannel, GetAndSetGoldenBytes)
{
    printer.vendorStore().setGetData(0x107, 0, { 0x2A });
    TcpClient client(printerAddress, 9100);
    ASSERT_TRUE(client.isConnected());

    ASSERT_TRUE(client.send(sleepTimeGet));
    EXPECT_EQ(client.receive(12).bytes,
        (Bytes { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x04, 0x00, 0x13, 0x01, 0x00, 0x2A }));

    ASSERT_TRUE(client.send(tonerReset));
    EXPECT_EQ(client.receive(tonerResetDone.size()).bytes, tonerResetDone);
    EXPECT_EQ(printer.vendorStore().lastSetPayload(0x107, 25), Bytes { 0x00 });

    // A copy start: 139 bytes, length field 131, the copy block at 11..22.
    const Bytes copyBlock
        = { 0x03, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00 };
    const Bytes copyStart = request(0x109, 1, 139, copyBlock);
    // 139 - 8 = 131 still fits in the low byte; this checks the builder before its packet is
    // relied on.
    ASSERT_EQ(copyStart[6], 131);
    ASSERT_TRUE(client.send(copyStart));
    EXPECT_EQ(client.receive(11).bytes, header(0x109, 11, 0));
    // The store keeps the whole area after the header, 139 - 11 = 128 bytes, not just the 12 that
    // were filled in.
    Bytes expectedArea(128, 0);
    std::copy(copyBlock.begin(), copyBlock.end(), expectedArea.begin());
    EXPECT_EQ(printer.vendorStore().lastSetPayload(0x109, 1), expectedArea);
}

TEST_F(VendorChannel, StreamIsFramedByTheLengthField)
{
    TcpClient client(printerAddress, 9100);
    // Two requests in one write are answered in order...
    ASSERT_TRUE(client.send(concat(tonerReset, sleepTimeGet)));
    const Bytes bothReplies = concat(tonerResetDone, sleepTimeZero);
    EXPECT_EQ(client.receive(bothReplies.size()).bytes, bothReplies);
    // ...and one request trickling in byte by byte is answered once whole.
    for (std::size_t i = 0; i < tonerReset.size(); ++i) {
        ASSERT_TRUE(client.send({ tonerReset[i] }));
        // After each byte but the last, 20 ms must pass without an answer. The pause also makes it
        // likely that the bytes arrive one at a time.
        if (i + 1 < tonerReset.size()) {
            EXPECT_TRUE(client.receiveWithin(20).bytes.empty());
        }
    }
    EXPECT_EQ(client.receive(tonerResetDone.size()).bytes, tonerResetDone);
}

TEST_F(VendorChannel, ClientThatEndsItsStreamStillGetsTheDelayedReply)
{
    printer.faults().setDelay(0x107, 25, 300);
    TcpClient client(printerAddress, 9100);
    ASSERT_TRUE(client.send(tonerReset));
    // From here on the printer's side of the socket reads as end of stream while the reply is
    // still up to 300 ms away.
    client.shutdownWrite();
    // CPU time, not clock time, for the whole process, which includes the server thread. A loop
    // that spun through the 300 ms would use about that much and fail the limit of 150.
    rusage before {}, after {};
    getrusage(RUSAGE_SELF, &before);
    const TcpClient::Received received = client.receive(tonerResetDone.size(), true);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(received.bytes, tonerResetDone);
    EXPECT_TRUE(received.closed);
    // The server thread sleeps in poll while it waits, it does not spin on
    // the readable end of stream.
    const auto cpuMs = [](const rusage &usage) {
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
    };
    EXPECT_LT(cpuMs(after) - cpuMs(before), 150);
}

TEST(VendorSizes, RepliesFollowTheSizeTable)
{
    struct Case
    {
        uint16_t commandClass;
        uint8_t subCommand;
        std::size_t requestSize;
        std::size_t replySize;
    };
    const Case cases[] = {
        { 0x105, 3, 371, 11 }, // wired network set, 360-byte area
        { 0x106, 7, 11, 351 }, // access point list
        { 0x106, 17, 191, 11 }, // soft AP set
        { 0x107, 4, 11, 491 }, // machine information
        { 0x107, 6, 43, 11 }, // password set
        { 0x107, 13, 11, 11 }, // a set without payload
        { 0x107, 69, 11, 155 },
        { 0x109, 0, 11, 139 },
    };
    sim::VendorStore store;
    sim::FaultScript faults;
    sim::VendorEngine engine(store, faults);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
            << std::hex << c.commandClass << "/" << std::dec << int(c.subCommand));
        const sim::VendorOutcome outcome
            = engine.handle(request(c.commandClass, c.subCommand, c.requestSize));
        ASSERT_EQ(outcome.action, sim::VendorOutcome::Action::Reply);
        ASSERT_EQ(outcome.reply.size(), c.replySize);
        // A reply of 11 bytes has a result in byte 10, here 0; a longer one repeats the
        // sub-command there. So 0x107/4 gives 491 bytes with a 4, and 0x107/6 gives 11 bytes with
        // a 0.
        EXPECT_EQ(Bytes(outcome.reply.begin(), outcome.reply.begin() + 11),
            header(c.commandClass, c.replySize, c.replySize == 11 ? 0 : c.subCommand));
    }
}

TEST_F(VendorChannel, RefusedRequestsCloseTheConnectionAndAreJournaled)
{
    struct Case
    {
        const char *name;
        Bytes bytes;
    };
    // The last case is a whole packet by its own count: a length field of 2 means 10 bytes, one
    // short of the header.
    const Case cases[] = {
        { "password get 0x107/7 is not a printer command", request(0x107, 7, 11) },
        { "class 0x108", request(0x108, 0, 11) },
        { "0x109 beyond sub-command 1", request(0x109, 2, 11) },
        { "get with a payload", request(0x107, 0, 12) },
        { "set without its payload", request(0x107, 25, 11) },
        { "fixed bytes wrong",
            { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x03, 0x00, 0x14, 0x01, 0x00 } },
        { "wrong magic", { 0x1A, 0x2B, 0x3C, 0x4D, 0x07, 0x01, 0x03, 0x00, 0x13, 0x01, 0x00 } },
        { "length field below the header",
            { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x02, 0x00, 0x13, 0x01 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        printer.journal().clear();
        TcpClient client(printerAddress, 9100);
        ASSERT_TRUE(client.send(c.bytes));
        const TcpClient::Received received = client.receive(0, true);
        EXPECT_TRUE(received.bytes.empty());
        EXPECT_TRUE(received.closed);
        // Read once without waiting: the test relies on the request being journaled before the
        // client sees the close.
        const auto entries = printer.journal().entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].bytes, c.bytes);
        EXPECT_FALSE(entries[0].note.empty());
    }
}

TEST_F(VendorChannel, ScriptedFaults)
{
    using Clock = std::chrono::steady_clock;
    Bytes wrongMagic = tonerResetDone;
    std::reverse(wrongMagic.begin(), wrongMagic.begin() + 4);
    struct Round
    {
        Bytes reply;
        bool closed;
    };
    struct Case
    {
        const char *name;
        std::function<void(sim::FaultScript &)> script;
        std::vector<Round> rounds; // one toner reset each
        // A lower bound for each round. The trickled reply has 11 bytes with ten gaps of 20 ms
        // between them, hence 200.
        int minDelayMs;
    };
    const Case cases[] = {
        { "result byte 200", [](sim::FaultScript &f) { f.setResult(0x107, 25, 200); },
            { { header(0x107, 11, 200), false } }, 0 },
        { "delay 200 ms", [](sim::FaultScript &f) { f.setDelay(0x107, 25, 200); },
            { { tonerResetDone, false } }, 200 },
        { "silence", [](sim::FaultScript &f) { f.setSilent(0x107, 25); }, { { {}, false } }, 0 },
        { "close", [](sim::FaultScript &f) { f.setCloseConnection(0x107, 25); }, { { {}, true } },
            0 },
        { "wrong magic for two replies", [](sim::FaultScript &f) { f.setWrongMagic(0x107, 25, 2); },
            { { wrongMagic, false }, { wrongMagic, false }, { tonerResetDone, false } }, 0 },
        { "short reply of 5 bytes", [](sim::FaultScript &f) { f.setShortReply(0x107, 25, 5); },
            { { Bytes(tonerResetDone.begin(), tonerResetDone.begin() + 5), false } }, 0 },
        { "trailing bytes",
            [](sim::FaultScript &f) {
                f.setTrailing(0x107, 25, { 0xEE, 0xFF });
            },
            { { concat(tonerResetDone, { 0xEE, 0xFF }), false } }, 0 },
        { "noise and a packet before the reply",
            [](sim::FaultScript &f) {
                // The noise ends in 4D, the first byte of the magic, so a client that searches for
                // it meets a false start. Then comes a well-formed packet of another class, then
                // the reply: 2 + 11 + 11 = 24 bytes.
                f.setNoise(0x107, 25, { 0xEE, 0x4D });
                f.setLeading(0x107, 25, header(0x105, 11, 0));
            },
            { { concat(concat({ 0xEE, 0x4D }, header(0x105, 11, 0)), tonerResetDone), false } },
            0 },
        { "trickled a byte every 20 ms", [](sim::FaultScript &f) { f.setTrickle(0x107, 25, 20); },
            { { tonerResetDone, false } }, 200 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        printer.faults().clear();
        c.script(printer.faults());
        TcpClient client(printerAddress, 9100);
        // The rounds share one connection. The wrong magic is set for two replies, so the third
        // round shows that the count runs out.
        for (const Round &round : c.rounds) {
            const Clock::time_point sent = Clock::now();
            ASSERT_TRUE(client.send(tonerReset));
            const TcpClient::Received received = client.receive(round.reply.size(), round.closed);
            EXPECT_EQ(received.bytes, round.reply);
            EXPECT_EQ(received.closed, round.closed);
            EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(c.minDelayMs));
        }
        // Faults are per command: another command on a still open connection is answered.
        if (!c.rounds.back().closed) {
            // After the silent case this also shows that no late answer to the toner reset comes:
            // its bytes would be read here in place of the sleep time.
            ASSERT_TRUE(client.send(sleepTimeGet));
            EXPECT_EQ(client.receive(sleepTimeZero.size()).bytes, sleepTimeZero);
        }
    }
}

TEST_F(VendorChannel, JournalRecordsEveryRequestPerConnection)
{
    {
        TcpClient first(printerAddress, 9100);
        TcpClient second(printerAddress, 9100);
        // Each reply is awaited before the next request goes out, which fixes the order in the
        // journal across the two connections.
        ASSERT_TRUE(first.send(sleepTimeGet));
        ASSERT_EQ(first.receive(sleepTimeZero.size()).bytes, sleepTimeZero);
        ASSERT_TRUE(second.send(tonerReset));
        ASSERT_EQ(second.receive(tonerResetDone.size()).bytes, tonerResetDone);
        ASSERT_TRUE(first.send(tonerReset));
        ASSERT_EQ(first.receive(tonerResetDone.size()).bytes, tonerResetDone);
    }
    const auto entries = printer.journal().entries();
    ASSERT_EQ(entries.size(), 3u);
    const Bytes expectedBytes[] = { sleepTimeGet, tonerReset, tonerReset };
    // Connections are numbered from 1 in the order they were made, so the third request, on the
    // first connection again, has number 1.
    const unsigned expectedConnection[] = { 1, 2, 1 };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].channel, "vendor");
        EXPECT_EQ(entries[i].connection, expectedConnection[i]);
        EXPECT_EQ(entries[i].bytes, expectedBytes[i]);
        EXPECT_EQ(entries[i].peer.rfind("127.", 0), 0u) << entries[i].peer;
        EXPECT_TRUE(entries[i].note.empty());
        if (i) {
            EXPECT_LE(entries[i - 1].time, entries[i].time);
        }
    }
    printer.journal().clear();
    EXPECT_TRUE(printer.journal().entries().empty());
}

TEST(SimPrinters, TenPrintersServeSideBySide)
{
    // Held by pointer, so a growing vector moves the pointers and the running printers stay where
    // they are.
    std::vector<std::unique_ptr<sim::SimPrinter>> printers;
    for (int i = 10; i < 20; ++i) {
        printers.push_back(std::make_unique<sim::SimPrinter>("127.0.0." + std::to_string(i)));
        ASSERT_TRUE(printers.back()->start());
        // The last number of the printer's address becomes its stored value, so the answer tells
        // which of the ten printers gave it.
        printers.back()->vendorStore().setGetData(0x107, 0, { uint8_t(i) });
    }
    for (int i = 10; i < 20; ++i) {
        TcpClient client(("127.0.0." + std::to_string(i)).c_str(), 9100);
        ASSERT_TRUE(client.send(sleepTimeGet));
        const Bytes reply = client.receive(sleepTimeZero.size()).bytes;
        ASSERT_EQ(reply.size(), sleepTimeZero.size());
        EXPECT_EQ(reply.back(), i);
    }
    // One entry per printer: a request reaches the journal of the printer it was sent to and no
    // other.
    for (auto &printer : printers)
        EXPECT_EQ(printer->journal().entries().size(), 1u);
}

TEST(SimPrinters, StartFailsWhereItCannotServe)
{
    sim::SimPrinter first(printerAddress);
    ASSERT_TRUE(first.start());
    sim::SimPrinter sameAddress(printerAddress);
    EXPECT_FALSE(sameAddress.start());
    // Never bound, so nothing could answer on the LAN.
    sim::SimPrinter outside("192.0.2.1");
    EXPECT_FALSE(outside.start());
    sim::SimPrinter notAnAddress("printer.example");
    EXPECT_FALSE(notAnAddress.start());

    first.stop();
    // The object whose start failed can be started again once the address is free.
    EXPECT_TRUE(sameAddress.start());
}

} // namespace
