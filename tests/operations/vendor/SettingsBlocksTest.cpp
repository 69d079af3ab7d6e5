// The settings payloads byte by byte, and the texts in fixed-width fields.
#include "vendor/SettingsBlocks.h"
#include "vendor/FixedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The casts to uint8_t matter where char is signed: without them a byte such as C0 would be
// negative and would index in front of digits.
std::string hex(const char *bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += digits[uint8_t(bytes[i]) >> 4];
        text += digits[uint8_t(bytes[i]) & 0x0f];
    }
    return text;
}

} // namespace

TEST(FixedTextRead, StopsAtTheZeroOrTheFieldsEnd)
{
    // A Wi-Fi block whose 32-byte name has no terminator: the password that
    // follows must not show in the name.
    char block[SettingsBlocks::wifiSize] = {};
    // The name fills bytes 8 to 39 and the password starts at byte 40, so a reader that only
    // looked for a zero would return 32 N's followed by "secret".
    memset(block + 8, 'N', 32);
    memcpy(block + 40, "secret", 6);
    UIStruct_wifi wifi;
    SettingsBlocks::decodeWifi(block, &wifi);
    EXPECT_EQ(wifi.ssid, QString(32, QLatin1Char('N')));
    EXPECT_EQ(wifi.password, QStringLiteral("secret"));

    // What stands behind the first zero is ignored even when it is not zero itself: c and d must
    // not show.
    const char field[8] = { 'a', 'b', 0, 'c', 'd', 0, 0, 0 };
    EXPECT_EQ(FixedText::read(field, 8, 8), QStringLiteral("ab"));
    // The last argument limits characters, not bytes: the five bytes decode to é, t, é, and the
    // limit of 2 keeps the first two.
    EXPECT_EQ(FixedText::read("\xC3\xA9t\xC3\xA9", 5, 2), QStringLiteral("ét"));
}

TEST(FixedTextWrite, CharacterSetsAndCuts)
{
    QByteArray out;
    EXPECT_TRUE(FixedText::latin1(QStringLiteral("Café"), 64, &out));
    EXPECT_EQ(out, QByteArray("Caf\xE9"));
    // No Latin-1 form: refused rather than sent as '?'.
    EXPECT_FALSE(FixedText::latin1(QStringLiteral("пароль"), 64, &out));
    // Past the cut it does not matter.
    EXPECT_TRUE(FixedText::latin1(QStringLiteral("ab") + QChar(0x43A), 2, &out));
    EXPECT_EQ(out, QByteArray("ab"));

    // 31 ASCII bytes and a two-byte character: cut before the character.
    const QString name = QString(31, QLatin1Char('x')) + QStringLiteral("é");
    EXPECT_EQ(FixedText::utf8(name, 32), QByteArray(31, 'x'));
    // Each of these characters takes three bytes in UTF-8. Four bytes hold the first and one byte
    // of the second, and that stray byte must go.
    EXPECT_EQ(FixedText::utf8(QStringLiteral("日本"), 4), QByteArray("\xE6\x97\xA5"));

    char field[4];
    memset(field, 'z', sizeof field);
    FixedText::write(field, 4, "abcdef");
    // A text as long as the field or longer leaves no room for a terminator, which is why reads
    // need the field's width.
    EXPECT_EQ(std::string(field, 4), "abcd");
    // The field still holds "abcd" here, so this shows that a short text clears the rest of the
    // field instead of leaving old bytes.
    FixedText::write(field, 4, "a");
    EXPECT_EQ(std::string(field, 4), std::string("a\0\0\0", 4));
}

// The two directions use opposite byte orders, so feeding an encoded block to the decoder would
// not give the address back.
TEST(SettingsBlocksIpv4, NumbersInCallerOrderTextsThatDoNotParseGiveZero)
{
    UIStruct_ipv4 ipv4;
    ipv4.mode = 0x102;
    ipv4.dnsMode = true;
    ipv4.address = QStringLiteral("192.168.1.20");
    ipv4.subnetMask = QStringLiteral("fe80::1");
    ipv4.gatewayAddress = QStringLiteral("192.168.1");
    ipv4.dns = QStringLiteral("8.8.4.4");
    char block[SettingsBlocks::ipv4Size];
    SettingsBlocks::encodeIpv4(ipv4, block);
    // Only the low byte of mode 0x102 is kept, as 02 in byte 1. The address follows with its last
    // number first (20 is 14), then zeros for the mask and the gateway, 01 for dnsMode in byte 14,
    // and the DNS address.
    EXPECT_EQ(hex(block, 19), "00 02 14 01 A8 C0 00 00 00 00 00 00 00 00 01 04 04 08 08");

    // Here the first number of each address comes first: bytes 2 to 5 read 192, 168, 1, 20.
    const char wire[19] = { 0, 0, char(192), char(168), 1, 20, char(255), char(255), char(255), 0,
        10, 0, 0, 1, 1, 8, 8, 8, 8 };
    UIStruct_ipv4 read;
    SettingsBlocks::decodeIpv4(wire, &read);
    EXPECT_EQ(read.mode, 0);
    EXPECT_FALSE(read.dnsMode);
    EXPECT_EQ(read.address, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(read.subnetMask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(read.gatewayAddress, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(read.dns, QStringLiteral("8.8.8.8"));
}

// Byte 0 follows a different rule in each block. For softap a plain test for non-zero would be
// wrong, since 1 must read as off and 7 as on.
TEST(SettingsBlocksEnableBytes, WifiAndSoftap)
{
    char block[SettingsBlocks::wifiSize] = {};
    block[0] = 6;
    UIStruct_wifi wifi;
    SettingsBlocks::decodeWifi(block, &wifi);
    EXPECT_TRUE(wifi.enable);

    UIStruct_softap softap;
    block[0] = 1;
    SettingsBlocks::decodeSoftap(block, &softap);
    EXPECT_FALSE(softap.enable);
    block[0] = 7;
    SettingsBlocks::decodeSoftap(block, &softap);
    EXPECT_TRUE(softap.enable);
}

// An entry takes 34 bytes: 33 for the name and the last for the encryption. Entry 2 stays all zero
// and is left out of both lists, so index 2 then holds entry 3, with the name letter 'A' + 3 = 'D'
// and the encryption 100 + 3 = 103.
TEST(SettingsBlocksApList, EmptyEntriesAreSkippedListsStayAligned)
{
    char block[SettingsBlocks::apListSize] = {};
    for (int entry = 0; entry < 10; ++entry) {
        if (entry == 2)
            continue;
        char *at = block + entry * 34;
        memset(at, 'A' + entry, 33); // no terminator in the name
        at[33] = char(entry + 100);
    }
    UIStruct_wifi wifi;
    SettingsBlocks::decodeApList(block, &wifi);
    ASSERT_EQ(wifi.aplist.size(), 9);
    ASSERT_EQ(wifi.aplist_encryption.size(), 9);
    EXPECT_EQ(wifi.aplist[2], QString(33, QLatin1Char('D')));
    EXPECT_EQ(wifi.aplist_encryption[2], 103);
}

// Copies are held to 1 at the low end and 99 (63) at the high end, the percentage to 25 (19) and
// 400. The percentage takes two bytes, low byte first, so 400 = 0x190 goes out as 90 01. Darkness
// picks byte 0: 100 gives 05, 139 gives 06 and 140 gives 00.
TEST(SettingsBlocksCopy, Clamps)
{
    struct Case
    {
        int copies, percent, darkness;
        const char *bytes;
    } cases[] = {
        { 0, 10, 100, "05 01 00 00 00 00 00 00 19 00 00 00" },
        { 150, 500, 139, "06 63 00 00 00 00 00 00 90 01 00 00" },
        { 5, 100, 140, "00 05 00 00 00 00 00 00 64 00 00 00" },
    };
    for (const Case &c : cases) {
        UIStruct_copySettings copy;
        copy.copies = c.copies;
        copy.percent = c.percent;
        copy.darkness = c.darkness;
        char block[SettingsBlocks::copySize];
        SettingsBlocks::encodeCopy(copy, block);
        EXPECT_EQ(hex(block, 12), c.bytes);
    }
    // Fixes the place of the remaining fields: original size, paper size and pagies in bytes 3 to
    // 5, quality in 6, paper type in 7, duplex in 10. A quality of 9 goes out as 01.
    UIStruct_copySettings every;
    every.originalSize = 2;
    every.paperSize = 3;
    every.pagies = 4;
    every.quality = 9;
    every.paperType = 5;
    every.duplex = 1;
    every.copies = 2;
    every.percent = 100;
    char block[SettingsBlocks::copySize];
    SettingsBlocks::encodeCopy(every, block);
    EXPECT_EQ(hex(block, 12), "00 02 00 02 03 04 01 05 64 00 01 00");
}

// Negative values travel in two's complement: -3 is FD and -128 is 80. Decoding must keep the
// sign, or they would come back as 253 and 128.
TEST(SettingsBlocksAdvanced, SignedBytes)
{
    UIStruct_advanced_settings settings;
    settings.leading_edge = -3;
    settings.side_to_side = 4;
    settings.image_density = -128;
    settings.low_humidity_mode = 1;
    char block[SettingsBlocks::advancedSize];
    SettingsBlocks::encodeAdvanced(settings, block);
    EXPECT_EQ(hex(block, 6), "FD 04 80 01 00 00");
    UIStruct_advanced_settings back;
    SettingsBlocks::decodeAdvanced(block, &back);
    EXPECT_EQ(back.leading_edge, -3);
    EXPECT_EQ(back.image_density, -128);
    EXPECT_EQ(back.low_humidity_mode, 1);
}

// The fields may come in any order and the last may lack its semicolon. The space between maker
// and model stays even when one or both are missing, so an empty id gives a single space.
TEST(SettingsBlocksDeviceId, MakerAndModel)
{
    struct Case
    {
        const char *id;
        const char *name;
    } cases[] = {
        { "MFG:Acme;CMD:PCL;MDL:P100;CLS:PRINTER;", "Acme P100" },
        { "MDL:P100", " P100" },
        { "CMD:PCL;MFG:Acme", "Acme " },
        { "", " " },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsBlocks::modelName(c.id), QString::fromUtf8(c.name)) << c.id;
}
