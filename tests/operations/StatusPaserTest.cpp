// Status interpretation: the code table over every code the printer can
// send (and some it cannot), the texts users read, and reading a real
// (simulated) printer.
#include "EnglishStatusTexts.h"
#include "support/FakeDeviceIO.h"
#include "support/FakeUsbDeviceManager.h"
#include "support/FakeUsbLibrary.h"

#include "DeviceManager.h"
#include "StatusPaser.h"
#include "printer-sim/PrinterStates.h"
#include "printer-sim/SimPrinter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaEnum>

#include <cstring>
#include <iterator>

namespace {

// The coarse states by their names in the vocabulary.
constexpr int Ready = UIStruct::Status_Ready;
constexpr int Sleep = UIStruct::Status_Sleep;
constexpr int Offline = UIStruct::Status_Offline;
constexpr int WarmingUp = UIStruct::Status_WarmingUp;
constexpr int Busy = UIStruct::Status_Busy;
constexpr int FWUpdating = UIStruct::Status_FWUpdating;
constexpr int Copying = UIStruct::Status_Copying;
constexpr int Scanning = UIStruct::Status_Scanning;
constexpr int Error = UIStruct::Status_Error;
constexpr int Printing = UIStruct::Status_Printing;
constexpr int Warning = UIStruct::Status_Warning;

// One expectation for a run of neighbouring codes that share a state and the same three offers.
struct Row
{
    // Both ends are included: { 5, 6 } stands for two codes, and a single code is written with the
    // same number twice.
    int first, last;
    int state;
    // The offers are listed one by one because the state does not decide them: 195 and 197 are
    // both Error, yet 195 still offers scanning.
    bool scan, copy, setting;
};

// Written from the printer's code list, not from the code under test.
const Row rows[] = {
    { 0, 0, Ready, true, true, true },
    { 1, 1, Printing, false, false, true },
    { 2, 2, Sleep, true, true, true },
    { 3, 3, WarmingUp, true, true, true },
    { 4, 4, Busy, false, false, true },
    { 5, 6, Offline, false, false, false },
    { 7, 7, Busy, false, false, true },
    { 8, 95, Offline, false, false, false },
    { 96, 101, Copying, false, false, true },
    { 102, 105, Offline, false, false, false },
    { 106, 109, Scanning, false, false, true },
    { 110, 126, Offline, false, false, false },
    { 127, 128, Error, false, false, true },
    { 129, 129, Warning, true, true, true },
    { 130, 132, Offline, false, false, false },
    { 133, 133, Busy, false, false, true },
    { 134, 134, Warning, true, true, true },
    { 135, 185, Offline, false, false, false },
    { 186, 194, Error, false, false, true },
    { 195, 195, Error, true, false, true }, // out of paper: scanning still works
    { 196, 196, Offline, false, false, false },
    { 197, 197, Error, false, false, true },
    { 198, 198, WarmingUp, true, false, true },
    { 199, 199, FWUpdating, false, false, true },
    { 200, 200, Warning, true, true, true },
    { 201, 203, Offline, false, false, false },
    { 204, 207, Error, false, false, true },
    { 208, 208, Offline, false, false, false },
    { 209, 225, Error, false, false, true },
    { 226, 226, Offline, false, false, false },
    { 227, 229, Error, false, false, true },
    { 230, 231, Offline, false, false, false },
    { 232, 233, Error, false, false, true },
    { 234, 234, Warning, true, true, true },
    { 235, 238, Offline, false, false, false },
    { 239, 239, Error, false, false, true },
    { 240, 242, Offline, false, false, false },
    { 243, 243, Offline, false, false, false },
    { 255, 255, Offline, false, false, false },
    { -1, -1, Offline, false, false, false },
};

// The untranslated key has no %1 in it, so without a translator the long text of an error equals
// this string exactly, whatever its short text is.
const char *const restartKey = "ResStr_Turn_off_the_printer_and_turn_it_on_again_Contact_customer_"
                               "support_if_this_failure_is_repeated_SCxxx";

// Indexed by the state's number, so the order must follow the Status_ values: Error is 8 and
// Warning is 10. The last entry repeats ResStr_Ready because a warning leaves the printer usable
// and reads like a ready one.
const char *const stateKeys[] = { "ResStr_Ready", "ResStr_Sleep", "ResStr_Offline",
    "ResStr_WarmingUp", "ResStr_Busy", "ResStr_Busy_FWUpdate", "ResStr_Copying", "ResStr_Scanning",
    "ResStr_Error", "ResStr_Printing", "ResStr_Ready" };

} // namespace

// The state and the offers of every code the printer can send (and some it
// cannot), from the table above.
TEST(StatusPaserTable, EveryCode)
{
    // Counts the codes visited, so that a hole or an overlap in the table does not go unnoticed.
    int covered = 0;
    for (const Row &row : rows) {
        for (int code = row.first; code <= row.last; ++code) {
            SCOPED_TRACE(code);
            ++covered;
            EXPECT_EQ(StatusPaser::getSimpleStatus(code), row.state);
            EXPECT_EQ(StatusPaser::enableScan(code), row.scan);
            EXPECT_EQ(StatusPaser::enableCopy(code), row.copy);
            EXPECT_EQ(StatusPaser::enableSetting(code), row.setting);
            // No translator is installed in this test, so the state text comes back as its key and
            // can be compared with the array directly.
            EXPECT_EQ(StatusPaser::getSimpleStatusStr(row.state),
                QString::fromLatin1(stateKeys[row.state]));
        }
    }
    // The rows run without a gap from 0 to 242, which is 243 codes, and three single ones follow:
    // 243, 255 and -1. A row that is dropped or entered twice changes the sum.
    EXPECT_EQ(covered, 243 + 3);
    // The states end at 10, so 11 and -1 lie just outside on either side and must give no text
    // instead of reading past a table. Comparing with QString() accepts a null string and an empty
    // one alike.
    EXPECT_EQ(StatusPaser::getSimpleStatusStr(11), QString());
    EXPECT_EQ(StatusPaser::getSimpleStatusStr(-1), QString());
}

// What must hold of every code's texts, without a translator (every text is
// its key): each code the vocabulary names has a state with a text; a code
// with a text of its own never falls to Offline, where it would not show;
// the long text is the short one, or the restart request for an error.
TEST(StatusPaserTable, EveryCodeHasAStateAndTextsFitIt)
{
    // Walks the names through the meta-object, so a status added to the enumeration is checked
    // here without a change to the test. Names that share a value, such as ScanScanning and
    // Usb_Scanning, check the same code twice, which does no harm.
    const QMetaEnum named = QMetaEnum::fromType<UIStruct::EnumStatus>();
    for (int i = 0; i < named.keyCount(); ++i) {
        const int code = named.value(i);
        if (code > 242)
            continue; // the panel's own codes, never in a printer's status
        SCOPED_TRACE(named.key(i));
        const int state = StatusPaser::getSimpleStatus(code);
        // The two bounds are the first and last state, the range for which a state text exists.
        EXPECT_GE(state, Ready);
        EXPECT_LE(state, Warning);
        EXPECT_FALSE(StatusPaser::getSimpleStatusStr(state).isEmpty());
    }
    // This loop goes by number and not by name, so codes without a name are held to the same
    // rules.
    for (int code = 0; code <= 255; ++code) {
        if (code == UIStruct::CopyScanNextPage)
            continue; // its text follows the job value (below)
        SCOPED_TRACE(code);
        const QString shortText = StatusPaser::getErrorStr(code, 0);
        const QString longText = StatusPaser::getErrorDetail(code, 0);
        const int state = StatusPaser::getSimpleStatus(code);
        if (!shortText.isEmpty()) {
            // The prefix shows that the text is still a key. A translator left installed by
            // another test would fail here.
            EXPECT_TRUE(shortText.startsWith(QLatin1String("ResStr_"))) << shortText.toStdString();
            EXPECT_NE(state, Offline);
        }
        if (longText == QLatin1String(restartKey)) {
            EXPECT_FALSE(shortText.isEmpty());
            // A restart request on a printer that is merely busy or ready would mislead the user,
            // so these two states are the ones that may carry it.
            EXPECT_TRUE(state == Error || state == Warning) << state;
        } else {
            // Covers the empty case too: a code without a short text must not have a long one.
            // Code 195 is an example with text, where both are "Out of paper".
            EXPECT_EQ(longText, shortText);
        }
    }
}

// Code 97 is the one whose short text depends on the second argument: 8 asks to turn the card
// over, 7 and 2 ask for the next page, and other values such as 0 and 3 give nothing.
TEST(StatusPaserTable, NextPageTextByJobValue)
{
    EXPECT_EQ(StatusPaser::getErrorStr(97, 8),
        QStringLiteral("ResStr_Turn_card_over_to_copy_the_reverse_cpath"));
    EXPECT_EQ(StatusPaser::getErrorStr(97, 7), QStringLiteral("ResStr_Place_Next_Page"));
    EXPECT_EQ(StatusPaser::getErrorStr(97, 2), QStringLiteral("ResStr_Place_Next_Page"));
    EXPECT_EQ(StatusPaser::getErrorStr(97, 0), QString());
    EXPECT_EQ(StatusPaser::getErrorStr(97, 3), QString());
    // The long text is always asked for with job value 0.
    UIStruct_status status;
    // applyCode() has no job parameter, so the detail stays empty here even for a job whose short
    // text asks for a page. The nextpage flag is what still tells that the printer is waiting.
    StatusPaser::applyCode(97, &status);
    EXPECT_EQ(status.error_detail, QString());
    EXPECT_TRUE(status.nextpage);
}

// Keeps the English texts installed for the length of one test. They have to go again afterwards,
// because the table tests above compare bare keys and run in the same program.
class EnglishTexts : public ::testing::Test
{
protected:
    void SetUp() override { QCoreApplication::installTranslator(&english); }
    void TearDown() override { QCoreApplication::removeTranslator(&english); }
    EnglishStatusTexts english;
};

TEST_F(EnglishTexts, WhatUsersRead)
{
    struct Case
    {
        // The job value goes to getErrorStr() alone; the long text and the state come from
        // applyCode(), which takes just the code.
        int code, job;
        const char *shortText, *longText, *state;
    };
    // The picks cover the ways the three texts can combine. 213 wraps its short text in the
    // restart request, while 198 repeats it and shows "Preheating…" as its state. 129 is a warning
    // and reads "Standby". 97 with job 8 has no shipped text, so the key itself shows.
    const Case cases[] = {
        { 213, 0, "Fan error", "Error: Fan error. Restart the printer and try again.", "Error" },
        { 223, 0, "PRREQ signal error",
            "Error: PRREQ signal error. Restart the printer and try again.", "Error" },
        { 198, 0, "Toner empty", "Toner empty", "Preheating…" },
        { 195, 0, "Out of paper", "Out of paper", "Error" },
        { 129, 0, "Toner will be empty soon", "Toner will be empty soon", "Standby" },
        { 97, 8, "ResStr_Turn_card_over_to_copy_the_reverse_cpath", "", "Copying…" },
        { 97, 7, "Turn to the next page or change the document.", "", "Copying…" },
        { 243, 0, "", "", "Offline" },
        { 255, 0, "", "", "Offline" },
        { -1, 0, "", "", "Offline" },
        { 241, 0, "", "", "Offline" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(StatusPaser::getErrorStr(c.code, c.job), QString::fromUtf8(c.shortText));
        // A new record for each case, so a text left over from the case before cannot make this
        // one pass.
        UIStruct_status status;
        StatusPaser::applyCode(c.code, &status);
        EXPECT_EQ(status.error_detail, QString::fromUtf8(c.longText));
        EXPECT_EQ(status.simple_status_str, QString::fromUtf8(c.state));
    }
}

// Reading a printer: the simulated one on loopback over SNMP, and a USB
// transport that was found but does not answer.
class StatusRead : public EnglishTexts
{
protected:
    // The base call comes first because it installs the translator, without which the texts below
    // would be keys. Tests that need another transport overwrite the address or pass their own
    // device manager.
    void SetUp() override
    {
        EnglishTexts::SetUp();
        strcpy(printer.deviceUri, "socket://127.0.0.5:9100");
    }
    DeviceManager devices;
    // The braces zero the whole structure, so the fields that SetUp() does not fill are not
    // random.
    Printer_struct printer {};
};

// Both reads use the same record, so the second one has to overwrite what the first one left
// there.
TEST_F(StatusRead, NetworkPrinterAnswersThenGoesAway)
{
    sim::SimPrinter sim("127.0.0.5");
    sim.status().setPrinterStatus(129);
    sim.status().setTonerK(20);
    // The spare byte is what arrives in the record as aux_flag.
    sim.status().setByte(sim::StatusModel::Spare, 1);
    ASSERT_TRUE(sim.start());

    StatusPaser paser(&devices);
    UIStruct_status status;
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 129);
    EXPECT_EQ(status.toner, 20);
    EXPECT_TRUE(status.aux_flag);
    EXPECT_EQ(status.simple_status, Warning);
    EXPECT_EQ(status.error_str, QStringLiteral("Toner will be empty soon"));
    EXPECT_TRUE(status.enableScan && status.enableCopy && status.enableSetting);

    sim.stop();
    // The call still returns 0 with the printer gone: the result says that the record was filled,
    // not that the printer answered. Code 241 stands in for the missing answer, and toner, flag
    // and text are cleared so that no old "Toner will be empty soon" stays beside "Offline".
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 241);
    EXPECT_EQ(status.toner, 0);
    EXPECT_FALSE(status.aux_flag);
    EXPECT_EQ(status.simple_status_str, QStringLiteral("Offline"));
    EXPECT_EQ(status.error_str, QString());
    EXPECT_FALSE(status.enableScan || status.enableCopy || status.enableSetting);
}

// The simulator's named states, as the panel reads them: what the tests,
// the demo and the screen tests call "cover open" is what a user sees as a
// cover that is open.
TEST_F(StatusRead, NamedPrinterStatesReadAsWhatTheyAreCalled)
{
    using P = sim::PrinterState;
    struct Case
    {
        // The expected values are written out here, except for the toner level, which is taken
        // from the simulator's own entry for the state.
        P state;
        int shown;
        const char *text;
    } cases[] = {
        { P::Ready, Ready, "" },
        { P::Sleeping, Sleep, "" },
        { P::WarmingUp, WarmingUp, "Preheating…" },
        { P::Printing, Printing, "Printing…" },
        { P::Scanning, Scanning, "Scanning…" },
        { P::CoverOpen, Error, "Cover or rear access door open." },
        { P::PaperJam, Error, "Paper jam at feeder entry" },
        { P::NoPaper, Error, "Out of paper" },
        { P::TonerLow, Warning, "Toner will be empty soon" },
        { P::TonerEmpty, Error, "Toner empty" },
        { P::NoCartridge, Error, "No toner cartridge" },
        { P::DrumNearEnd, Warning, "Drum life ends soon" },
        { P::DrumEnd, Error,
            "Drum unit life over. Replace the Drum unit, then reset it in Settings > Advanced." },
        { P::Overheated, Warning, "Printer overheated" },
        { P::MachineError, Error, "Fan error" },
        { P::FirmwareUpdate, FWUpdating, "Firmware update in progress" },
    };
    // A state added to the simulator without a row here fails at once instead of going untested.
    ASSERT_EQ(std::size(cases), sim::namedStates().size());
    sim::SimPrinter simulated("127.0.0.5");
    ASSERT_TRUE(simulated.start());
    StatusPaser paser(&devices);
    for (const Case &c : cases) {
        SCOPED_TRACE(sim::stateOf(c.state).name);
        // The simulator keeps running while its state changes, so each read must fetch the status
        // anew and not reuse the previous answer.
        sim::show(simulated.status(), c.state);
        UIStruct_status shown;
        ASSERT_EQ(paser.getUIStatus(&printer, &shown), 0);
        EXPECT_EQ(shown.simple_status, c.shown);
        EXPECT_EQ(shown.error_str, QString::fromUtf8(c.text));
        EXPECT_EQ(shown.toner, sim::stateOf(c.state).tonerK);
    }
}

namespace {

// A USB printer that was found but does not answer its device id.
class FoundButSilent : public FakeDeviceIO
{
public:
    // This pair of values is the case under test: the device counts as found, while asking for its
    // id gives a nonzero result.
    FoundButSilent()
    {
        found = 1;
        deviceIdResult = 1;
    }
};

class OneDevice : public DeviceIOManager
{
public:
    // Hands out the same member for whichever printer is asked for, so the address set in SetUp()
    // plays no part. The pointer is good for as long as this manager exists.
    DeviceIO *getDevice(Printer_struct *) override { return &io; }
    FoundButSilent io;
};

} // namespace

TEST_F(StatusRead, FoundUsbPrinterThatDoesNotAnswerKeepsItsStatus)
{
    OneDevice silentUsb;
    StatusPaser paser(&silentUsb);
    UIStruct_status status;
    // The record is filled as if by an earlier read, with values the silent printer could not have
    // supplied, so finding them afterwards proves they were kept.
    status.status = 193;
    status.toner = 61;
    status.aux_flag = true;
    status.error_str = QStringLiteral("kept");
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 193);
    EXPECT_EQ(status.toner, 61);
    EXPECT_EQ(status.error_str, QStringLiteral("kept"));
    // Not everything is kept: the flag is cleared, and the state text, which this test never set,
    // is worked out again from the kept code 193.
    EXPECT_FALSE(status.aux_flag);
    EXPECT_EQ(status.simple_status_str, QStringLiteral("Error"));
}

// The USB transport's own flag decides: a printer that is there but cannot
// be claimed keeps what it showed, one that is gone shows offline.
TEST_F(StatusRead, UsbPrinterThatIsGoneShowsOffline)
{
    // The simulator is not started, because the fake bus reaches it through the pointer in the
    // device and not over the network.
    sim::SimPrinter sim;
    sim.status().setPrinterStatus(193);
    FakeUsbLibrary bus;
    FakeUsbDevice plugged;
    plugged.printer = &sim;
    // The later steps change the plugged device through this reference to bring about their
    // errors.
    FakeUsbDevice &device = bus.plug(plugged);
    FakeUsbDeviceManager usbDevices(bus);
    strcpy(printer.deviceUri, "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000001");
    StatusPaser paser(&usbDevices);
    UIStruct_status status;
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 193);

    // The device can be opened but not claimed, as when another program holds it. The call
    // succeeds and the last code stays.
    device.claimError = LIBUSB_ERROR_BUSY;
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 193);
    EXPECT_EQ(status.simple_status_str, QStringLiteral("Error"));

    // The claim error is taken back first, so that the failed open alone accounts for the change
    // to 241.
    device.claimError = 0;
    device.openError = LIBUSB_ERROR_NO_DEVICE;
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 241);
    EXPECT_EQ(status.simple_status_str, QStringLiteral("Offline"));
}

// Without a device manager, a printer or a record the call returns -1, unlike an unreachable
// printer, which gives 0 and the offline code. The preset 7 shows that a refused call does not
// write 241 either.
TEST_F(StatusRead, NothingToReadLeavesTheRecord)
{
    UIStruct_status status;
    status.status = 7;
    StatusPaser withoutDevices(nullptr);
    EXPECT_EQ(withoutDevices.getUIStatus(&printer, &status), -1);
    StatusPaser paser(&devices);
    EXPECT_EQ(paser.getUIStatus(nullptr, &status), -1);
    EXPECT_EQ(paser.getUIStatus(&printer, nullptr), -1);
    EXPECT_EQ(status.status, 7);
}
