// The one reading of IPv4 address texts that the address change, the CUPS
// queue tools, the SNMP client and the settings blocks share.
#include "net/Ipv4Literal.h"

#include <gtest/gtest.h>

// Runs a table of texts through canonicalIpv4 and parseIpv4Literal and requires them to agree: a
// text is accepted by both or refused by both. The checks after the table fix which byte of the
// number each part fills and that ipv4Text turns such a number back into text.
TEST(Ipv4Literal, TextsAndWhatTheyMean)
{
    struct Case
    {
        const char *what;
        QString text;
        const char *canonical; // empty: refused
    } cases[] = {
        { "plain", QStringLiteral("192.168.1.20"), "192.168.1.20" },
        { "all zeros", QStringLiteral("0.0.0.0"), "0.0.0.0" },
        { "all ones", QStringLiteral("255.255.255.255"), "255.255.255.255" },
        { "leading zeros are decimal", QStringLiteral("010.001.000.020"), "10.1.0.20" },
        { "empty", QString(), "" },
        { "five parts", QStringLiteral("1.2.3.4.5"), "" },
        { "three parts", QStringLiteral("192.168.1"), "" },
        { "part over 255", QStringLiteral("256.1.1.1"), "" },
        { "four digits", QStringLiteral("1.2.3.0004"), "" },
        { "empty part", QStringLiteral("1..2.3"), "" },
        { "letters", QStringLiteral("a.b.c.d"), "" },
        { "hexadecimal", QStringLiteral("0x7f.0.0.1"), "" },
        { "shortened", QStringLiteral("127.1"), "" },
        { "blank before", QStringLiteral(" 1.2.3.4"), "" },
        { "blank after", QStringLiteral("1.2.3.4 "), "" },
        { "sign", QStringLiteral("1.2.3.-4"), "" },
        { "option", QStringLiteral("-c1 127.0.0.5"), "" },
        { "shell", QStringLiteral("127.0.0.9; touch /tmp/owned"), "" },
        { "zero byte after an address", QString::fromLatin1("127.0.0.9\0 -x", 13), "" },
        { "IPv6", QStringLiteral("::1"), "" },
        { "Arabic-Indic digits", QStringLiteral("\u0661.2.3.4"), "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(canonicalIpv4(c.text), QString::fromLatin1(c.canonical));
        quint32 address = 0xdeadbeef;
        const bool parsed = parseIpv4Literal(c.text, &address);
        EXPECT_EQ(parsed, *c.canonical != '\0');
        if (!parsed) {
            EXPECT_EQ(address, 0xdeadbeefu) << "a refused text leaves the number alone";
        }
    }
    quint32 address = 0;
    ASSERT_TRUE(parseIpv4Literal(QStringLiteral("192.168.1.20"), &address));
    // The first part is the highest byte: 192 is C0, 168 is A8, 1 is 01 and 20 is 14, so the
    // number does not depend on the machine's byte order.
    EXPECT_EQ(address, 0xC0A80114u);
    EXPECT_EQ(ipv4Text(0x7F000005u), QStringLiteral("127.0.0.5"));
}
