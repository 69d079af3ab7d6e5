// The simulated printer's scanner: its engine fed command bytes directly,
// and once over a real TCP connection to port 53010.
#include "LoopbackClient.h"

#include "printer-sim/ScannerEngine.h"
#include "printer-sim/SimPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

Bytes command(char letter)
{
    return { 'S', uint8_t(letter), 0, 0, 0, 0, 0, 0 };
}

Bytes status(uint8_t result, uint8_t value = 0)
{
    return { 's', result, value, 0, 0, 0, 0, 0 };
}

void put32(Bytes &bytes, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// "Si" with the scan information the panel sends for one page.
Bytes start(bool jpeg, int bits, int pixelsPerLine, int lines)
{
    Bytes bytes = command('i');
    bytes.resize(168, 0);
    put32(bytes, 8 + 52, jpeg);
    put32(bytes, 8 + 72, bits == 24 ? 4 : 2);
    put32(bytes, 8 + 76, bits);
    put32(bytes, 8 + 88, 300);
    put32(bytes, 8 + 92, 300);
    put32(bytes, 8 + 104, pixelsPerLine);
    put32(bytes, 8 + 108, lines);
    put32(bytes, 8 + 136, jpeg);
    return bytes;
}

// What the scanner sends, cut into its replies: 8-byte statuses and data
// blocks (the header with the data behind it).
struct Replies
{
    std::vector<Bytes> statuses;
    std::vector<size_t> blocks;
    Bytes data;
};

Replies split(const Bytes &stream)
{
    Replies out;
    for (size_t at = 0; at + 8 <= stream.size();) {
        if (stream[at] == 's') {
            out.statuses.emplace_back(stream.begin() + long(at), stream.begin() + long(at + 8));
            at += 8;
            continue;
        }
        EXPECT_EQ(stream[at], 'd');
        uint32_t length = 0;
        std::memcpy(&length, &stream[at + 4], 4);
        out.blocks.push_back(length);
        out.data.insert(out.data.end(), stream.begin() + long(at + 8),
            stream.begin() + long(std::min(stream.size(), at + 8 + length)));
        at += 8 + length;
    }
    return out;
}

Bytes drain(sim::ScannerEngine &scanner)
{
    Bytes all;
    while (scanner.hasOutput()) {
        const Bytes chunk = scanner.take(100000);
        all.insert(all.end(), chunk.begin(), chunk.end());
    }
    return all;
}

class Scanner : public ::testing::Test
{
protected:
    Bytes send(const Bytes &bytes)
    {
        for (sim::ScannerRequest &request : scanner.receive(bytes.data(), bytes.size()))
            notes.push_back(request.note);
        return drain(scanner);
    }

    sim::FaultScript faults;
    sim::ScannerEngine scanner { faults };
    std::vector<std::string> notes;
};

} // namespace

TEST_F(Scanner, ScriptedLockAnswersThenSuccess)
{
    sim::ScannerFault fault;
    fault.lockAnswers = { 3, 3 };
    faults.setScannerFault(fault);
    for (uint8_t expected : { 3, 3, 0, 0 })
        EXPECT_EQ(send(command('l')), status(expected));
    EXPECT_EQ(notes.front(), "scripted lock answer 3");
}

TEST_F(Scanner, RawPageInBlocksOfAtMost65536Bytes)
{
    send(command('l'));
    const Replies replies = split(send(start(false, 24, 1000, 50)));
    // The start's answer, the blocks, the page's end.
    ASSERT_EQ(replies.statuses.size(), 2u);
    EXPECT_EQ(replies.statuses.back(), status(0));
    EXPECT_EQ(replies.data.size(), 1000u * 3 * 50);
    EXPECT_EQ(replies.blocks.front(), 65536u);
    // The sheet's margins are white, with a grain.
    EXPECT_GE(replies.data[0], 240);
}

TEST_F(Scanner, JpegPageHasTheAskedGeometry)
{
    const Replies replies = split(send(start(true, 8, 640, 480)));
    const Bytes &jpeg = replies.data;
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    // The baseline frame header: FF C0, length, precision, height, width, components.
    const uint8_t frame[] = { 0xFF, 0xC0 };
    const auto sof = std::search(jpeg.begin(), jpeg.end(), std::begin(frame), std::end(frame));
    ASSERT_NE(sof, jpeg.end());
    EXPECT_EQ(sof[5] << 8 | sof[6], 480);
    EXPECT_EQ(sof[7] << 8 | sof[8], 640);
    EXPECT_EQ(sof[9], 1);
}

TEST_F(Scanner, AbortStopsThePageWithAStatus)
{
    const Bytes startCommand = start(false, 8, 2000, 2000);
    scanner.receive(startCommand.data(), startCommand.size());
    // The page is made as it is taken: the start's answer and one block,
    // then the abort, whose status comes next.
    const Replies first = split(scanner.take(8 + 8 + 65536));
    EXPECT_EQ(first.statuses, std::vector<Bytes> { status(0) });
    EXPECT_EQ(first.blocks, std::vector<size_t> { 65536 });
    scanner.receive(command('a').data(), 8);
    EXPECT_EQ(drain(scanner), status(0));
}

TEST_F(Scanner, WhatItCannotScanOrRead)
{
    EXPECT_EQ(send(start(false, 16, 100, 100)), status(3));
    EXPECT_EQ(send(start(true, 8, 70000, 100)), status(3));
    EXPECT_EQ(notes.back(), "bad scan information");
    EXPECT_EQ(send(command('z')), status(3));
    // A byte that starts no command: the scanner gives up the channel.
    EXPECT_TRUE(send({ 'x', 'l' }).empty());
    EXPECT_TRUE(scanner.wantsClose());
}

TEST(ScannerPort, AnswersOnTcp53010AndJournalsEveryCommand)
{
    sim::SimPrinter printer("127.0.0.5");
    ASSERT_TRUE(printer.start());
    EXPECT_EQ(printer.scannerPort(), 53010);
    TcpClient client("127.0.0.5", 53010);
    ASSERT_TRUE(client.isConnected());
    ASSERT_TRUE(client.send(command('l')));
    EXPECT_EQ(client.receive(status(0).size()).bytes, status(0));
    ASSERT_TRUE(client.send(command('u')));
    EXPECT_EQ(client.receive(status(0).size()).bytes, status(0));
    std::vector<Bytes> journaled;
    for (const sim::JournalEntry &entry : printer.journal().entries())
        if (entry.channel == "scanner")
            journaled.push_back(entry.bytes);
    EXPECT_EQ(journaled, (std::vector<Bytes> { command('l'), command('u') }));
}
