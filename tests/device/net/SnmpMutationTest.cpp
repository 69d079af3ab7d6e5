// Replies from the network are hostile until walked: feed the reader a
// seeded stream of well-formed replies with random device ids and of
// mutated ones, and check that it never reads or writes outside the bytes it
// was given (the sanitizer build watches every access) and never hands out
// an unterminated or changed-on-failure text.
#include "net/SnmpBer.h"

#include "SnmpReplies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace snmptest;

namespace {

constexpr unsigned kSeed = 20261216;
constexpr int kRounds = 120000;

class Mutator
{
public:
    explicit Mutator(unsigned seed)
        : m_random(seed)
    { }

    int below(int n) { return int(m_random() % unsigned(n)); }

    std::string randomText(int length, bool withZeros)
    {
        std::string text(size_t(length), '\0');
        for (char &c : text) {
            c = char(32 + below(95));
            if (withZeros && below(50) == 0)
                c = '\0';
        }
        return text;
    }

    // Mostly short device ids as printers send them, now and then one past
    // every limit we have.
    int deviceIdLength() { return below(10) == 0 ? below(2200) : below(300); }

    std::string wellFormed()
    {
        switch (below(4)) {
        case 0:
            return serialReply(randomText(below(90), false));
        case 1:
            return sysObjectIdReply(randomText(below(20), true));
        default: {
            Reply r;
            r.community = randomText(below(12), false);
            r.value = randomText(deviceIdLength(), below(4) == 0);
            r.bindings = 1 + (below(8) == 0 ? below(3) : 0);
            r.valueTag = below(10) == 0 ? 0x81 : 0x04;
            return r.build();
        }
        }
    }

    void mutate(std::string &m)
    {
        static const unsigned char interesting[]
            = { 0x00, 0x01, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0xFF, 0x30, 0xA2 };
        const int edits = 1 + below(4);
        for (int i = 0; i < edits; ++i) {
            const int at = m.empty() ? 0 : below(int(m.size()));
            switch (below(6)) {
            case 0:
                if (!m.empty())
                    m[at] = char(m[at] ^ (1 << below(8)));
                break;
            case 1:
                if (!m.empty())
                    m[at] = char(interesting[below(int(sizeof interesting))]);
                break;
            case 2:
                m.resize(size_t(at));
                break;
            case 3:
                m.insert(m.begin() + at, char(below(256)));
                break;
            case 4:
                if (!m.empty())
                    m.erase(m.begin() + at);
                break;
            case 5: {
                const int count = below(int(m.size()) - at + 1);
                m.insert(size_t(at), m.substr(size_t(at), size_t(count)));
                break;
            }
            }
        }
    }

private:
    std::mt19937 m_random;
};

struct Bounds
{
    const char *begin;
    const char *end;
    bool inside = true;
};

void checkInside(
    const char *oid, int oidLength, int, const char *value, int valueLength, void *context)
{
    auto *b = static_cast<Bounds *>(context);
    b->inside = b->inside && oid >= b->begin && oidLength >= 0 && oid + oidLength <= b->end
        && value >= b->begin && valueLength >= 0 && value + valueLength <= b->end;
}

// Runs every reader over `message`; returns false after the first broken rule.
bool readEverything(Mutator &random, const std::string &text)
{
    // Exactly sized heap copies: the sanitizer flags any access outside them.
    const std::vector<char> message(text.begin(), text.end());
    const char *data = message.empty() ? nullptr : message.data();
    const int size = int(message.size());

    const int outSize = 1 + random.below(300);
    std::vector<char> out(size_t(outSize), 'z');
    out.back() = '\0';
    const std::vector<char> before = out;
    if (snmpParseDeviceId(data, size, out.data(), outSize)) {
        if (memchr(out.data(), '\0', out.size()) == nullptr)
            return ADD_FAILURE() << "unterminated device id", false;
    } else if (out != before) {
        return ADD_FAILURE() << "refused device id changed the buffer", false;
    }

    out = before;
    if (snmpParseSerial(data, size, out.data(), outSize)) {
        if (memchr(out.data(), '\0', out.size()) == nullptr)
            return ADD_FAILURE() << "unterminated serial", false;
    } else if (out != before) {
        return ADD_FAILURE() << "refused serial changed the buffer", false;
    }

    std::vector<char> value(size_t(random.below(64)) + 1);
    int valueLength = -1;
    if (snmpParseValue(data, size, value.data(), int(value.size()), &valueLength)
        && (valueLength < 0 || valueLength > int(value.size())))
        return ADD_FAILURE() << "value length " << valueLength, false;
    snmpMatchValue(data, size, value.data(), int(value.size()));

    std::vector<char> community(size_t(random.below(16)) + 1);
    Bounds bounds { data, data + size };
    int version = 0;
    char requestId, errorStatus, errorIndex;
    if (snmpParseResponse(data, size, &version, community.data(), int(community.size()), &requestId,
            &errorStatus, &errorIndex, checkInside, &bounds)
        && memchr(community.data(), '\0', community.size()) == nullptr)
        return ADD_FAILURE() << "unterminated community", false;
    if (!bounds.inside)
        return ADD_FAILURE() << "a binding pointed outside the message", false;

    if (size > 0) {
        const int at = random.below(size);
        int length = -1;
        const char *after = berReadLength(data + at, data + size, &length);
        if (after && (length < 0 || after + length > data + size))
            return ADD_FAILURE() << "length past the end", false;
    }
    return true;
}

} // namespace

TEST(SnmpMutation, WellFormedDeviceIdsComeOutWhole)
{
    Mutator random(kSeed);
    for (int round = 0; round < 20000; ++round) {
        const std::string id = random.randomText(random.deviceIdLength(), random.below(4) == 0);
        const std::string message = deviceIdReply(id);
        const int outSize = 1 + random.below(3000);
        std::vector<char> out(static_cast<size_t>(outSize));
        ASSERT_TRUE(snmpParseDeviceId(message.data(), int(message.size()), out.data(), outSize))
            << "round " << round;
        // The text up to its first zero byte, cut to 2048 and to the buffer.
        size_t expected = strnlen(id.c_str(), id.size());
        expected = std::min(expected, size_t(kSnmpMaxDeviceId));
        expected = std::min(expected, size_t(outSize - 1));
        ASSERT_EQ(std::string(out.data()), id.substr(0, expected)) << "round " << round;
    }
}

TEST(SnmpMutation, MutatedRepliesNeverEscapeTheirBytes)
{
    Mutator random(kSeed + 1);
    int accepted = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::string message = random.wellFormed();
        random.mutate(message);
        ASSERT_TRUE(readEverything(random, message)) << "round " << round;
        char out[64];
        accepted += snmpParseDeviceId(message.data(), int(message.size()), out, int(sizeof out));
    }
    // Some mutations keep a reply valid (a flipped text byte); if none does,
    // the mutator is broken and the run proves little.
    EXPECT_GT(accepted, kRounds / 100);
}
