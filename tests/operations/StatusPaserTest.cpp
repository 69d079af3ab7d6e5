// Status interpretation: the code table over every code the printer can
// send (and some it cannot), the texts users read, and reading a real
// (simulated) printer.
#include "EnglishStatusTexts.h"
#include "support/FakeDeviceIO.h"
#include "support/FakeUsbDeviceManager.h"
#include "support/FakeUsbLibrary.h"

#include "DeviceManager.h"
#include "printer-sim/SimPrinter.h"
#include "StatusPaser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <map>

namespace {

enum State {
    Ready = 0,
    Sleep,
    Offline,
    WarmingUp,
    Busy,
    FWUpdating,
    Copying,
    Scanning,
    Error,
    Printing,
    Warning
};

struct Row
{
    int first, last;
    int state;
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

const char *const restartKey = "ResStr_Turn_off_the_printer_and_turn_it_on_again_Contact_customer_"
                               "support_if_this_failure_is_repeated_SCxxx";

struct Key
{
    const char *key;
    bool restart;
};

const std::map<int, Key> keys = {
    { 1, { "ResStr_Printing", false } },
    { 3, { "ResStr_WarmingUp", false } },
    { 4, { "ResStr_Print_Cancelling", false } },
    { 7, { "ResStr_Processing", false } },
    { 96, { "ResStr_Copying", false } },
    { 98, { "ResStr_Copying", false } },
    { 99, { "ResStr_Copy_Cancelling", false } },
    { 100, { "ResStr_ID_Card_Mode", false } },
    { 101, { "ResStr_Duplex_Copy_Mode", false } },
    { 106, { "ResStr_Scanning", false } },
    { 107, { "ResStr_Scanning", false } },
    { 108, { "ResStr_Scan_Cancelling", false } },
    { 109, { "ResStr_Scanner_Busy", false } },
    { 127, { "ResStr_Toner_End_ABC", false } },
    { 128, { "ResStr_Toner_End_ABC", false } },
    { 198, { "ResStr_Toner_End_ABC", false } },
    { 129, { "ResStr_Toner_Near_End", false } },
    { 133, { "ResStr_Waiting_2nd_pages_when_print_manual_duplex_job", false } },
    { 134, { "ResStr_OPC_Near_End", false } },
    { 186, { "ResStr_Paper_Not_Reach_Duplex_Entry_Sensor", false } },
    { 187, { "ResStr_Duplex_Tray_NoFeed_Jam", false } },
    { 188, { "ResStr_Paper_Jam_Paper_Remained", false } },
    { 191, { "ResStr_Paper_Jam_Paper_Remained", false } },
    { 189, { "ResStr_Paper_Jam_Nofeed", false } },
    { 190, { "ResStr_Paper_Jam_Regist", false } },
    { 192, { "ResStr_Paper_Jam_Exit", false } },
    { 193, { "ResStr_Cover_Open", false } },
    { 194, { "ResStr_PDL_Memory_Overflow", false } },
    { 195, { "ResStr_No_Paper", false } },
    { 197, { "ResStr_No_Toner_Cartridge", false } },
    { 199, { "ResStr_FW_Updating", false } },
    { 200, { "ResStr_OverHeat_error", false } },
    { 204, { "ResStr_OPC_End_ABC_Plus", false } },
    { 205, { "ResStr_Polygon_Motor_on_timeout_error", true } },
    { 206, { "ResStr_Polygon_Motor_off_timeout_error", true } },
    { 207, { "ResStr_Polygon_Motor_lock_signal_error", true } },
    { 209, { "ResStr_Beam_synchronize_error", true } },
    { 210, { "ResStr_Bias_leak", true } },
    { 211, { "ResStr_plate_action_error", true } },
    { 212, { "ResStr_Main_Motor_error", true } },
    { 213, { "ResStr_Fan_Motor_error", true } },
    { 214, { "ResStr_Fuser_thermistor_error", true } },
    { 215, { "ResStr_Fuser_reload_error", true } },
    { 216, { "ResStr_High_temperature_soft_check_error", true } },
    { 217, { "ResStr_High_temperature_hard_check_error", true } },
    { 218, { "ResStr_Fuser_full_heater_error", true } },
    { 219, { "ResStr_Fuser_3times_jam_error", true } },
    { 220, { "ResStr_Low_voltage_fuser_reload_error", true } },
    { 221, { "ResStr_Machine_thermistor_error", true } },
    { 222, { "ResStr_Printer_internal_error", true } },
    { 223, { "ResStr_Print_request_signal_doesnt_come", true } },
    { 225, { "ResStr_USB_write_failed_during_scan_job_cancelling", false } },
    { 228, { "ResStr_NET_write_failed_during_scan_job_cancelling", false } },
    { 229, { "ResStr_Scanner_not_found_home_position", true } },
    { 232, { "ResStr_Wireless_Dongle_Config_Fail", true } },
    { 233, { "ResStr_Scan_Calibration_Error", true } },
    { 234, { "ResStr_OCP_IIC_Comm_Error", true } },
    { 239, { "ResStr_DMA_Error", true } },
};

const char *const stateKeys[] = { "ResStr_Ready", "ResStr_Sleep", "ResStr_Offline",
    "ResStr_WarmingUp", "ResStr_Busy", "ResStr_Busy_FWUpdate", "ResStr_Copying", "ResStr_Scanning",
    "ResStr_Error", "ResStr_Printing", "ResStr_Ready" };

} // namespace

// Without a translator every text is its key: the table and the keys at once.
TEST(StatusPaserTable, EveryCode)
{
    int covered = 0;
    for (const Row &row : rows) {
        for (int code = row.first; code <= row.last; ++code) {
            SCOPED_TRACE(code);
            ++covered;
            EXPECT_EQ(StatusPaser::getSimpleStatus(code), row.state);
            EXPECT_EQ(StatusPaser::enableScan(code), row.scan);
            EXPECT_EQ(StatusPaser::enableCopy(code), row.copy);
            EXPECT_EQ(StatusPaser::enableSetting(code), row.setting);
            EXPECT_EQ(StatusPaser::getSimpleStatusStr(row.state),
                QString::fromLatin1(stateKeys[row.state]));
            if (code == 97)
                continue; // by the job value, below
            const auto key = keys.find(code);
            const QString expected
                = key == keys.end() ? QString() : QString::fromLatin1(key->second.key);
            EXPECT_EQ(StatusPaser::getErrorStr(code, 0), expected);
            const bool restart = key != keys.end() && key->second.restart;
            EXPECT_EQ(StatusPaser::getErrorDetail(code, 0),
                restart ? QString::fromLatin1(restartKey) : expected);
        }
    }
    EXPECT_EQ(covered, 243 + 3);
    EXPECT_EQ(StatusPaser::getSimpleStatusStr(11), QString());
    EXPECT_EQ(StatusPaser::getSimpleStatusStr(-1), QString());
}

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
    StatusPaser::applyCode(97, &status);
    EXPECT_EQ(status.error_detail, QString());
    EXPECT_TRUE(status.nextpage);
}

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
        int code, job;
        const char *shortText, *longText, *state;
    };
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
    void SetUp() override
    {
        EnglishTexts::SetUp();
        strcpy(printer.deviceUri, "socket://127.0.0.5:9100");
    }
    DeviceManager devices;
    Printer_struct printer {};
};

TEST_F(StatusRead, NetworkPrinterAnswersThenGoesAway)
{
    sim::SimPrinter sim("127.0.0.5");
    sim.status().setPrinterStatus(129);
    sim.status().setTonerK(20);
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
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 241);
    EXPECT_EQ(status.toner, 0);
    EXPECT_FALSE(status.aux_flag);
    EXPECT_EQ(status.simple_status_str, QStringLiteral("Offline"));
    EXPECT_EQ(status.error_str, QString());
    EXPECT_FALSE(status.enableScan || status.enableCopy || status.enableSetting);
}

namespace {

// A USB printer that was found but does not answer its device id.
class FoundButSilent : public FakeDeviceIO
{
public:
    FoundButSilent()
    {
        found = 1;
        deviceIdResult = 1;
    }
};

class OneDevice : public DeviceIOManager
{
public:
    DeviceIO *getDevice(Printer_struct *) override { return &io; }
    FoundButSilent io;
};

} // namespace

TEST_F(StatusRead, FoundUsbPrinterThatDoesNotAnswerKeepsItsStatus)
{
    OneDevice devices;
    StatusPaser paser(&devices);
    UIStruct_status status;
    status.status = 193;
    status.toner = 61;
    status.aux_flag = true;
    status.error_str = QStringLiteral("kept");
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 193);
    EXPECT_EQ(status.toner, 61);
    EXPECT_EQ(status.error_str, QStringLiteral("kept"));
    EXPECT_FALSE(status.aux_flag);
    EXPECT_EQ(status.simple_status_str, QStringLiteral("Error"));
}

// The USB transport's own flag decides: a printer that is there but cannot
// be claimed keeps what it showed, one that is gone shows offline.
TEST_F(StatusRead, UsbPrinterThatIsGoneShowsOffline)
{
    sim::SimPrinter sim;
    sim.status().setPrinterStatus(193);
    FakeUsbLibrary bus;
    FakeUsbDevice plugged;
    plugged.printer = &sim;
    FakeUsbDevice &device = bus.plug(plugged);
    FakeUsbDeviceManager devices(bus);
    strcpy(printer.deviceUri, "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000001");
    StatusPaser paser(&devices);
    UIStruct_status status;
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 193);

    device.claimError = LIBUSB_ERROR_BUSY;
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 193);
    EXPECT_EQ(status.simple_status_str, QStringLiteral("Error"));

    device.claimError = 0;
    device.openError = LIBUSB_ERROR_NO_DEVICE;
    ASSERT_EQ(paser.getUIStatus(&printer, &status), 0);
    EXPECT_EQ(status.status, 241);
    EXPECT_EQ(status.simple_status_str, QStringLiteral("Offline"));
}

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
