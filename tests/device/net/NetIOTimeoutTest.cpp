// The network transport's real read wait, once: a printer that sends part of
// a reply and goes silent is given up after 30 s with 101.
#include "net/NetIO.h"
#include "printer-sim/SimPrinter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

TEST(NetIORealTime, PartialReplyThenSilence)
{
    sim::SimPrinter printer("127.0.0.5");
    ASSERT_TRUE(printer.start());
    printer.faults().setShortReply(0x105, 0, 6);

    NetIO io;
    ASSERT_EQ(io.resolve("socket://127.0.0.5:9100"), 0);
    ASSERT_EQ(io.open(9100), 0);
    const std::vector<char> get { 0x4D, 0x3C, 0x2B, 0x1A, 0x05, 0x01, 0x03, 0x00, 0x13, 0x01, 0x00 };
    ASSERT_EQ(io.write(get.data(), int(get.size())), int(get.size()));

    const auto start = std::chrono::steady_clock::now();
    std::vector<char> reply(139);
    EXPECT_EQ(io.read(reply.data(), int(reply.size())), -1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(io.getDeviceLinkStatus(), 101);
    EXPECT_GE(waited, std::chrono::seconds(29));
}

