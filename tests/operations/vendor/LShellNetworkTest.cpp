// The vendor channel over TCP against a printer that answers late, adds
// packets nobody asked for, or trickles its bytes: no byte of one exchange
// ever answers another, and one exchange never waits longer than one read
// wait.
#include "DeviceManager.h"
#include "net/NetIO.h"
#include "printer-sim/SimPrinter.h"
#include "vendor/LShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int readWaitMs = 400;

NetIO::Timeouts shortWaits()
{
    NetIO::Timeouts timeouts;
    timeouts.connectMs = 1000;
    timeouts.writeMs = 1000;
    timeouts.readMs = readWaitMs;
    return timeouts;
}

class NetManager : public DeviceIOManager
{
public:
    NetManager()
        : net(shortWaits())
    { }
    DeviceIO *getDevice(Printer_struct *) override { return &net; }
    NetIO net;
};

// The reply of a set as a printer sends it (result in byte 10).
sim::Bytes setReplyOf(uint16_t commandClass, uint8_t result)
{
    return { 0x4D, 0x3C, 0x2B, 0x1A, uint8_t(commandClass & 0xff), uint8_t(commandClass >> 8), 3, 0,
        0x13, 0x01, result };
}

struct Channel
{
    Channel()
        : shell(&devices, [](int) {})
    {
        printer.vendorStore().setGetData(0x107, 0, { 5 }); // sleep time
        printer.vendorStore().setGetData(0x107, 57, { 9 }); // job auto-cancel
        EXPECT_TRUE(printer.start());
        Printer_struct record {};
        std::strcpy(record.deviceUri, "socket://127.0.0.5");
        EXPECT_EQ(shell.open(&record), 0);
    }
    ~Channel() { shell.close(); }

    int sleepTime(int *result)
    {
        char byte = 0x55;
        *result = shell.savetime_get(&byte);
        return byte;
    }
    int autoCancel(int *result)
    {
        char byte = 0x55;
        *result = shell.job_auto_cancel_get(&byte);
        return byte;
    }

    sim::SimPrinter printer { "127.0.0.5" };
    NetManager devices;
    LShell shell;
};

int msSince(Clock::time_point start)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

TEST(LShellOverTcp, LateOrExtraBytesNeverAnswerAnotherRequest)
{
    struct Case
    {
        const char *what;
        std::function<void(Channel &)> script;
        int tonerReset; // what the set after the two gets must give
    };
    const Case cases[] = {
        { "sleep-time reply comes after the read wait, while the next get waits",
            [](Channel &c) { c.printer.faults().setDelay(0x107, 0, readWaitMs * 3 / 2); }, 0 },
        { "sleep-time reply comes late and waits in the socket; the set goes unanswered",
            [](Channel &c) {
                c.printer.faults().setDelay(0x107, 0, readWaitMs * 3 / 2);
                c.printer.faults().setSilent(0x107, 25);
            },
            -1 },
        { "a packet of another class follows the sleep-time reply; the set goes unanswered",
            [](Channel &c) {
                c.printer.faults().setTrailing(0x107, 0, setReplyOf(0x105, 0));
                c.printer.faults().setSilent(0x107, 25);
            },
            -1 },
        { "a set reply of another class arrives while the set waits; the set goes unanswered",
            [](Channel &c) {
                c.printer.faults().setLatePacket(0x107, 57, setReplyOf(0x105, 0), 50);
                c.printer.faults().setSilent(0x107, 25);
            },
            -1 },
        { "the first bytes of a packet, cut short, follow the sleep-time reply",
            [](Channel &c) {
                c.printer.faults().setTrailing(0x107, 0, { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01 });
            },
            0 },
        { "a sleep-time reply arrives again while the auto-cancel get waits for its own",
            [](Channel &c) {
                const sim::Bytes sleepTimeReply
                    = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 4, 0, 0x13, 0x01, 0, 7 };
                c.printer.faults().setLatePacket(0x107, 0, sleepTimeReply, readWaitMs / 2 + 50);
                c.printer.faults().setDelay(0x107, 57, 150);
            },
            0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Channel channel;
        c.script(channel);
        int result = 0;
        const int sleepTime = channel.sleepTime(&result);
        const bool late = result != 0;
        if (!late) {
            EXPECT_EQ(sleepTime, 5);
        }
        // Let a late reply arrive before the next request goes out.
        std::this_thread::sleep_for(std::chrono::milliseconds(readWaitMs / 2));

        // The next get has its own answer; a set the printer leaves
        // unanswered fails, it never takes the leftovers for "done".
        const int autoCancel = channel.autoCancel(&result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(autoCancel, 9);
        EXPECT_EQ(channel.shell.toner_reset(), c.tonerReset);
    }
}

// A printer that sends its reply a byte at a time, or sends packet after
// wrong packet slowly, gets one read wait for the whole exchange; the
// channel then works again for the next command.
TEST(LShellOverTcp, OneReadWaitForTheWholeReply)
{
    struct Case
    {
        const char *what;
        std::function<void(Channel &)> script;
    };
    const Case cases[] = {
        { "eleven bytes, 100 ms apart",
            [](Channel &c) { c.printer.faults().setTrickle(0x107, 25, 100); } },
        { "four packets with a wrong magic, each a little inside the read wait",
            [](Channel &c) {
                sim::Bytes wrong = setReplyOf(0x107, 0);
                wrong[0] = 0;
                sim::Bytes more;
                for (int i = 0; i < 3; ++i)
                    more.insert(more.end(), wrong.begin(), wrong.end());
                c.printer.faults().setWrongMagic(0x107, 25, 1);
                c.printer.faults().setTrailing(0x107, 25, more);
                c.printer.faults().setTrickle(0x107, 25, readWaitMs * 6 / 10 / 11);
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Channel channel;
        c.script(channel);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(channel.shell.toner_reset(), -1);
        const int took = msSince(start);
        EXPECT_GE(took, readWaitMs - 50);
        EXPECT_LT(took, readWaitMs * 2) << "one read wait, not one per byte or per packet";

        int result = -1;
        EXPECT_EQ(channel.sleepTime(&result), 5);
        EXPECT_EQ(result, 0);
    }
}

// A packet nobody asked for may have any length. Each packet is cut out of
// the stream by its length field: one of another length never shifts the
// reply behind it, and a set is answered only by a packet of a set reply's
// length.
TEST(LShellOverTcp, UnaskedPacketsAreCutOutByTheirLength)
{
    // A packet of class 0x107 with `dataBytes` bytes after the header, each 77.
    const auto unasked = [](uint8_t subCommand, int dataBytes) {
        sim::Bytes packet = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, uint8_t((dataBytes + 3) & 0xff),
            uint8_t((dataBytes + 3) >> 8), 0x13, 0x01, subCommand };
        packet.insert(packet.end(), size_t(dataBytes), 77);
        return packet;
    };
    struct Case
    {
        const char *what;
        std::function<void(Channel &)> script;
        int sleepTime; // -1: the get fails
        int tonerReset;
    };
    const Case cases[] = {
        { "a longer packet of the same get's class and sub-command comes first",
            [&](Channel &c) { c.printer.faults().setLeading(0x107, 0, unasked(0, 2)); }, 5, 0 },
        { "a shorter packet comes first",
            [&](Channel &c) { c.printer.faults().setLeading(0x107, 0, unasked(0, 0)); }, 5, 0 },
        { "a packet of 300 bytes comes first",
            [&](Channel &c) { c.printer.faults().setLeading(0x107, 0, unasked(0x30, 300)); }, 5,
            0 },
        { "a get reply's packet of the set's class comes while the set's answer never does",
            [&](Channel &c) {
                c.printer.faults().setLeading(0x107, 25, unasked(0, 1));
                c.printer.faults().setSilent(0x107, 25);
            },
            5, -1 },
        { "a get reply's packet of the set's class comes before the set's answer",
            [&](Channel &c) {
                c.printer.faults().setLeading(0x107, 25, unasked(0, 1));
                c.printer.faults().setResult(0x107, 25, 7);
            },
            5, 7 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Channel channel;
        c.script(channel);
        int result = -1;
        EXPECT_EQ(channel.sleepTime(&result), c.sleepTime);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(channel.shell.toner_reset(), c.tonerReset);
        // The channel still frames the next exchange right.
        EXPECT_EQ(channel.autoCancel(&result), 9);
        EXPECT_EQ(result, 0);
    }
}

// A printer may put a few bytes of noise before a packet. They are dropped
// and the reply read from its magic on, within the one read wait of the
// exchange: a reply behind noise is not a time-out.
TEST(LShellOverTcp, NoiseBeforeAPacketIsSkipped)
{
    const sim::Bytes threeBytes = { 0xEE, 0x00, 0x13 };
    struct Case
    {
        const char *what;
        std::function<void(Channel &)> script;
        int tonerReset;
    };
    const Case cases[] = {
        { "three bytes before every reply",
            [&](Channel &c) {
                for (uint8_t sub : { 0, 57, 25 })
                    c.printer.faults().setNoise(0x107, sub, threeBytes);
            },
            0 },
        { "300 bytes, many times the reply",
            [](Channel &c) { c.printer.faults().setNoise(0x107, 0, sim::Bytes(300, 0xA5)); }, 0 },
        { "ten bytes: the first read of the reply ends inside its magic",
            [](Channel &c) { c.printer.faults().setNoise(0x107, 0, sim::Bytes(10, 0xEE)); }, 0 },
        { "noise that ends in the magic's first bytes",
            [](Channel &c) {
                c.printer.faults().setNoise(0x107, 0, { 0xEE, 0x4D, 0x3C, 0x2B });
            },
            0 },
        { "noise, then a packet of another class, then the reply",
            [&](Channel &c) {
                c.printer.faults().setNoise(0x107, 0, threeBytes);
                c.printer.faults().setLeading(0x107, 0, setReplyOf(0x105, 0));
            },
            0 },
        { "noise and then silence: the set fails after one read wait",
            [&](Channel &c) {
                c.printer.faults().setNoise(0x107, 25, threeBytes);
                c.printer.faults().setSilent(0x107, 25);
            },
            -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Channel channel;
        c.script(channel);
        int result = -1;
        EXPECT_EQ(channel.sleepTime(&result), 5);
        EXPECT_EQ(result, 0);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(channel.shell.toner_reset(), c.tonerReset);
        EXPECT_LT(msSince(start), readWaitMs * 2) << "one read wait at most";
        EXPECT_EQ(channel.autoCancel(&result), 9);
        EXPECT_EQ(result, 0);
    }
}
