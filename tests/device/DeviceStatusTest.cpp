// Decoding the status block a printer reports after "STS:" in its device id.
#include "DeviceStatus.h"
#include "support/FakeDeviceIO.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The record followed by bytes the decoder must never reach.
struct GuardedStatus
{
    DeviceStatus_struct block;
    // Lies right behind the block, so a write past its end shows up here.
    uint8_t canary[16];
};

GuardedStatus filled(uint8_t value)
{
    GuardedStatus status;
    // Fills block and canary alike; the value later marks the bytes the decoder left alone.
    memset(&status, value, sizeof status);
    return status;
}

std::string base64(const std::vector<uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()))
        .toBase64()
        .toStdString();
}

const uint8_t *raw(const GuardedStatus &status)
{
    return reinterpret_cast<const uint8_t *>(&status.block);
}

} // namespace

TEST(StatusDecode, FullBlockFillsExactly108Bytes)
{
    // 108 bytes make 36 groups of four characters without padding. The group added below decodes
    // to "ABC" and would land in the first three canary bytes.
    std::vector<uint8_t> block(108);
    // 7 shares no factor with 256, so the 108 values all differ and a misplaced group shows: byte
    // 36 is 253, byte 37 is 260 - 256 = 4.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7 + 1);
    // A 37th group follows: there is no room for it.
    const std::string id = "MFG:NORVEL;STS:" + base64(block) + "QUJD;";
    GuardedStatus decoded = filled(0xEE);
    EXPECT_EQ(parseDeviceStatus(id.c_str(), &decoded.block), 0);
    EXPECT_EQ(memcmp(raw(decoded), block.data(), 108), 0);
    for (uint8_t byte : decoded.canary)
        EXPECT_EQ(byte, 0xEE);
}

TEST(StatusDecode, EdgeCases)
{
    struct Case
    {
        const char *name;
        const char *deviceId;
        std::vector<uint8_t> expectedPrefix; // bytes written from offset 0
    };
    // In the first row AAEC gives 00 01 02. MDLx has the values 12, 3, 11, 49 and gives 30 32 f1;
    // yzw is one character short of a group and still gives two bytes, cb 3c. In the row with the
    // inner pad, the lone A before it holds six bits, too few for a byte.
    const Case cases[] = {
        // Decoding runs on into the next field, skipping ';' and ':'.
        { "runs into following field", "STS:AAEC;MDL:xyzw",
            { 0x00, 0x01, 0x02, 0x30, 0x32, 0xf1, 0xcb, 0x3c } },
        { "two pads give one byte", "STS:AAECQQ==", { 0x00, 0x01, 0x02, 0x41 } },
        { "one pad gives two bytes", "STS:QUI=", { 0x41, 0x42 } },
        { "pad inside a group ends decoding", "STS:AAECA=AA", { 0x00, 0x01, 0x02 } },
        { "STS anywhere, not only at a field start", "XSTS:QUJD", { 0x41, 0x42, 0x43 } },
        { "empty block", "STS:", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuardedStatus decoded = filled(0xEE);
        // Finding the field is enough for success, even with nothing to decode after it.
        EXPECT_EQ(parseDeviceStatus(c.deviceId, &decoded.block), 0);
        const size_t n = c.expectedPrefix.size();
        EXPECT_EQ(std::vector<uint8_t>(raw(decoded), raw(decoded) + n), c.expectedPrefix);
        // The rest of the record keeps what it held.
        for (size_t i = n; i < 108; ++i)
            ASSERT_EQ(raw(decoded)[i], 0xEE) << "byte " << i;
    }
}

TEST(StatusDecode, RefusesMissingFieldOrArguments)
{
    DeviceStatus_struct decoded {};
    EXPECT_EQ(parseDeviceStatus("MFG:NORVEL;MDL:Tessiro M3;", &decoded), -1);
    EXPECT_EQ(parseDeviceStatus(nullptr, &decoded), -1);
    // The text is valid here, so the null target alone causes the refusal.
    EXPECT_EQ(parseDeviceStatus("STS:AAAA", nullptr), -1);
}

TEST(StatusDecode, Base64Alphabet)
{
    // Capitals take 0 to 25, small letters 26 to 51, digits 52 to 61. The pad and the URL-safe '-'
    // have no value.
    EXPECT_EQ(base64CharValue('A'), 0);
    EXPECT_EQ(base64CharValue('z'), 51);
    EXPECT_EQ(base64CharValue('0'), 52);
    EXPECT_EQ(base64CharValue('+'), 62);
    EXPECT_EQ(base64CharValue('/'), 63);
    EXPECT_EQ(base64CharValue('='), -1);
    EXPECT_EQ(base64CharValue('-'), -1);
}

TEST(StatusConvert, FieldRules)
{
    DeviceStatus_struct in {};
    // The conversion draws its line between 127, which passes, and 128, which becomes -1. The
    // limit of 100 applies to the remembered toner level instead.
    in.TonelStatusLevelK = 100;
    in.TonelStatusLevelC = 200;
    in.TonelStatusLevelM = 128;
    in.TonelStatusLevelY = 127;
    in.DrumStatusLifeRemain = 255;
    // 9, 3, 4, 5, 6, 42 and 7 all differ, so two of these fields swapped in the conversion would
    // show.
    in.PrinterStatus = 9;
    in.ErrorCodeGroup = 3;
    in.ErrorCodeID = 4;
    in.PaperSize = 5;
    in.PaperType = 6;
    in.NonVornTonerMode = 1;
    in.LowTonerAlert = 1;
    in.reserved2[0] = 42;
    in.bPhyPrinterStatus = 7;

    PrinterStatus_struct out {};
    // Only the tray byte changes between rounds: 254 and 255 have codes of their own, the other
    // two values give 0.
    for (auto [tray, expected] : { std::pair { 254, 2 }, { 255, 1 }, { 253, 0 }, { 0, 0 } }) {
        in.PaperTrayStatus = uint8_t(tray);
        ASSERT_EQ(convertDeviceStatus(&in, &out), 0);
        EXPECT_EQ(out.trayPaperTrayStatus, expected) << "tray byte " << tray;
    }
    EXPECT_EQ(out.TonelStatusLevelK, 100);
    EXPECT_EQ(out.TonelStatusLevelC, -1);
    EXPECT_EQ(out.TonelStatusLevelM, -1);
    EXPECT_EQ(out.TonelStatusLevelY, 127);
    EXPECT_EQ(out.drum, -1);
    EXPECT_EQ(out.PrinterStatus, 9);
    EXPECT_EQ(out.ErrorCodeGroup, 3);
    EXPECT_EQ(out.ErrorCodeID, 4);
    EXPECT_EQ(out.PaperSize, 5);
    EXPECT_EQ(out.PaperType, 6);
    EXPECT_EQ(out.NonVornTonerMode, 1);
    EXPECT_EQ(out.LowTonerAlert, 1);
    EXPECT_EQ(out.spare, 42);
    EXPECT_EQ(out.job, 7);
    EXPECT_EQ(convertDeviceStatus(nullptr, &out), -1);
    EXPECT_EQ(convertDeviceStatus(&in, nullptr), -1);
}

class StatusRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These variables outlive a test, unlike the fixture's members, so leftovers of one test
        // would change the next.
        gbToner = 100;
        gbLowTonerAlert = 0;
        gbprintTestPageStatus = false;
        gbOpenDevice = true;
        memset(&status, 0, sizeof status);
        strcpy(printer.deviceUri, "socket://127.0.0.5");
    }

    std::string idWith(uint8_t toner, uint8_t printerStatus, uint8_t lowToner)
    {
        std::vector<uint8_t> block(108, 0);
        // Byte 0 comes back as TonelStatusLevelK, byte 9 as PrinterStatus and byte 104 as the low
        // toner alert.
        block[0] = toner;
        block[9] = printerStatus;
        block[104] = lowToner;
        return "MFG:NORVEL;MDL:Tessiro M3;STS:" + base64(block) + ";";
    }

    FakeDeviceIO io;
    Printer_struct printer {};
    PrinterStatus_struct out {};
};

TEST_F(StatusRead, SuccessfulReadRemembersTonerAndClearsTestPage)
{
    io.deviceId = idWith(55, 3, 1);
    gbprintTestPageStatus = true;
    EXPECT_EQ(getPrinterStatusFromDevice(&io, &printer, &out), 0);
    EXPECT_EQ(out.TonelStatusLevelK, 55);
    EXPECT_EQ(out.PrinterStatus, 3);
    EXPECT_EQ(gbToner, 55);
    EXPECT_EQ(gbLowTonerAlert, 1);
    EXPECT_FALSE(gbprintTestPageStatus);
}

// Readings in turn and the level remembered after each: 0 to 100 are
// levels, both ends included; 101 and above say "no level". The fixture
// starts at 100, so a full cartridge is read only after lower ones.
TEST_F(StatusRead, NoLevelReadingKeepsTheRememberedLevel)
{
    // The rows build on each other, as the remembered level carries over. After 0, a reading of
    // 101 must leave 0: an empty cartridge is a level, not a missing one.
    const struct
    {
        uint8_t reading;
        unsigned char remembered;
    } readings[] = {
        // clang-format off
        { 37, 37 }, { 101, 37 }, { 200, 37 }, { 255, 37 }, { 0, 0 }, { 101, 0 },
        { 100, 100 }, { 101, 100 }, { 99, 99 }, { 100, 100 }, { 128, 100 },
        // clang-format on
    };
    int step = 0;
    for (const auto &r : readings) {
        io.deviceId = idWith(r.reading, 0, 0);
        ASSERT_EQ(getPrinterStatusFromDevice(&io, &printer, &out), 0);
        // The step tells apart rows with equal readings, such as the three of 101; the cast prints
        // a number instead of a character.
        EXPECT_EQ(gbToner, r.remembered) << "reading " << int(r.reading) << " at step " << step;
        ++step;
    }
}

TEST_F(StatusRead, FailedReadOfMissingDeviceShowsNoLevels)
{
    io.deviceIdResult = 106;
    // With the device marked as gone, a failed read blanks the record but still returns its own
    // code, 106. The tray value 1 is what a byte of 255 converts to.
    gbOpenDevice = false;
    EXPECT_EQ(getPrinterStatusFromDevice(&io, &printer, &out), 106);
    EXPECT_EQ(out.TonelStatusLevelK, -1);
    EXPECT_EQ(out.drum, -1);
    EXPECT_EQ(out.trayPaperTrayStatus, 1);
    EXPECT_EQ(out.PrinterStatus, 255);
    EXPECT_EQ(out.ErrorCodeGroup, 255);
}

TEST_F(StatusRead, FailedReadOfPresentDeviceKeepsLastValues)
{
    io.deviceId = idWith(40, 2, 0);
    ASSERT_EQ(getPrinterStatusFromDevice(&io, &printer, &out), 0);
    // gbOpenDevice is still true from SetUp, so the code 1 is returned while 40 and 2 from the
    // read before stay.
    io.deviceIdResult = 1;
    EXPECT_EQ(getPrinterStatusFromDevice(&io, &printer, &out), 1);
    EXPECT_EQ(out.TonelStatusLevelK, 40);
    EXPECT_EQ(out.PrinterStatus, 2);
}

TEST_F(StatusRead, FailedReadWhilePrintingTestPageShowsPrinting)
{
    gbToner = 33;
    gbLowTonerAlert = 1;
    gbprintTestPageStatus = true;
    gbOpenDevice = false;
    // The test page outweighs both the failed read and the missing device: the -1 becomes 0, and
    // the toner level comes from gbToner.
    io.deviceIdResult = -1;
    EXPECT_EQ(getPrinterStatusFromDevice(&io, &printer, &out), 0);
    EXPECT_EQ(out.PrinterStatus, 1);
    EXPECT_EQ(out.TonelStatusLevelK, 33);
    EXPECT_EQ(out.LowTonerAlert, 1);
}

TEST_F(StatusRead, NullArguments)
{
    PrinterInfo_struct info {};
    EXPECT_EQ(getPrinterStatusFromDevice(nullptr, &printer, &out), -1);
    EXPECT_EQ(readDeviceStatus(&io, nullptr, &status), -1);
    EXPECT_EQ(getPrinterInfoFromDevice(&io, nullptr), -1);
    EXPECT_EQ(readDeviceStatusByManager(nullptr, &printer, &status), -1);
    EXPECT_EQ(getPrinterStatusByManager(nullptr, &printer, &out), -1);
    // After the refusals, a good call shows that the record's own printer is read and its status
    // half filled.
    strcpy(info.printer.deviceUri, "socket://127.0.0.5");
    io.deviceId = idWith(12, 0, 0);
    EXPECT_EQ(getPrinterInfoFromDevice(&io, &info), 0);
    EXPECT_EQ(info.status.TonelStatusLevelK, 12);
}
