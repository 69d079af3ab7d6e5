// The SNMP community is a setting: read from an INI file, changed at run
// time, and what every request then carries.
#include "files/DeviceSettings.h"

#include "printer-sim/SimPrinter.h"
#include "net/SnmpBer.h"
#include "net/SnmpClient.h"

#include <gtest/gtest.h>

#include <QString>

#include <fstream>
#include <string>

namespace {

// Opening the file truncates it, so a later case can reuse a name and replace the earlier text.
QString writeIni(const std::string &name, const std::string &text)
{
    // /tmp is private to this test.
    const std::string path = "/tmp/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // caller loads it.
    std::ofstream(path) << text;
    return QString::fromStdString(path);
}

} // namespace

// The settings are shared by the whole process. The tests below that change the community put
// tamrex back at their end, which keeps this check independent of the test order.
TEST(SnmpSettings, CommunityDefaultsToTamrex)
{
    EXPECT_EQ(DeviceSettings::snmpCommunity(), "tamrex");
    EXPECT_STREQ(DeviceSettings::systemFile(), "/etc/xdg/qnzel/device.ini");
}

TEST(SnmpSettings, CommunityFromIniFile)
{
    struct Case
    {
        const char *name;
        std::string ini;
        std::string expected;
    };
    // The order matters: the second case leaves "a,b" in force, and the three after it expect that
    // value because their files give no usable community.
    const Case cases[] = {
        { "plain value", "[snmp]\ncommunity=fromfile\n", "fromfile" },
        { "value with a comma", "[snmp]\ncommunity=a,b\n", "a,b" },
        { "empty value keeps the last one", "[snmp]\ncommunity=\n", "a,b" },
        { "too long keeps the last one", "[snmp]\ncommunity=" + std::string(256, 'x') + "\n",
            "a,b" },
        { "other keys only", "[other]\ncommunity=nope\n", "a,b" },
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(DeviceSettings::load(writeIni("device.ini", c.ini))) << c.name;
        EXPECT_EQ(DeviceSettings::snmpCommunity(), c.expected) << c.name;
    }
    // A refused value still lets load() return true, but a missing file makes it return false. The
    // community in force stays in both cases.
    EXPECT_FALSE(DeviceSettings::load(QStringLiteral("/tmp/missing.ini")));
    EXPECT_EQ(DeviceSettings::snmpCommunity(), "a,b");
    ASSERT_TRUE(DeviceSettings::setSnmpCommunity("tamrex"));
}

TEST(SnmpSettings, EveryRequestCarriesTheConfiguredCommunity)
{
    sim::SimPrinter printer("127.0.0.31");
    printer.status().setDeviceId("MFG:Qnzel;MDL:Community;");
    printer.status().setSerial("SERIAL31");
    printer.snmpAgent().setCommunity("site-secret");
    ASSERT_TRUE(printer.start());

    ASSERT_TRUE(DeviceSettings::setSnmpCommunity("site-secret"));
    char request[kSnmpMaxRequest];
    // 55 is 2 bytes of outer header, 3 of version, 2 of community header, 11 of community and 37
    // for the rest. The community text therefore starts at offset 2 + 3 + 2 = 7.
    EXPECT_EQ(snmpBuildDeviceIdRequest(nullptr, request, int(sizeof request)), 55);
    EXPECT_EQ(std::string(request + 7, 11), "site-secret");

    char id[256] = {};
    EXPECT_EQ(snmpGetDeviceIdV4("127.0.0.31", id, int(sizeof id)), 0);
    EXPECT_STREQ(id, "MFG:Qnzel;MDL:Community;");
    char serial[65] = {};
    // Success is 1 here, but 0 for the device id call above.
    EXPECT_EQ(snmp_get_deviceSN("127.0.0.31", serial, int(sizeof serial)), 1);
    EXPECT_STREQ(serial, "SERIAL31");

    EXPECT_FALSE(DeviceSettings::setSnmpCommunity(std::string(256, 'x')));
    EXPECT_EQ(DeviceSettings::snmpCommunity(), "site-secret");
    ASSERT_TRUE(DeviceSettings::setSnmpCommunity("tamrex"));
}

TEST(SnmpSettings, AddressHashKeyFromIniFile)
{
    EXPECT_EQ(DeviceSettings::addressHashKey(), "qnz");
    EXPECT_TRUE(DeviceSettings::load(writeIni("keys.ini", "[address]\nhashKey=site\n")));
    EXPECT_EQ(DeviceSettings::addressHashKey(), "site");
    // The key file has no [snmp] group, and loading it must leave the community alone.
    EXPECT_EQ(DeviceSettings::snmpCommunity(), "tamrex");
    // An empty key would hash with no secret at all: the last one stays.
    EXPECT_TRUE(DeviceSettings::load(writeIni("keys.ini", "[address]\nhashKey=\n")));
    EXPECT_EQ(DeviceSettings::addressHashKey(), "site");
    ASSERT_TRUE(DeviceSettings::setAddressHashKey("qnz"));
}
