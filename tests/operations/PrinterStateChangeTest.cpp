// The dispatcher against a printer whose state changes while the panel
// works it, as a test (or the printer-sim program's standard input) tells
// the simulated printer through its StateControl: switched off during a
// scan, back to its factory settings, and a stored sleep time that the
// panel's slider has no place for.
#include "WorkerFixture.h"

#include "printer-sim/StateControl.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

UIStruct_scanSettings scanInto(const QString &folder)
{
    UIStruct_scanSettings s;
    s.dpi = 2;
    s.brightness = s.contrast = 50;
    s.scanpath = folder;
    return s;
}

} // namespace

class PrinterStateChange : public WorkerTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scanFolder.isValid() && userFolder.isValid());
        WorkerTest::SetUp();
        selectSimulatedPrinter();
    }

    Worker::Options options() override
    {
        Worker::Options o = WorkerTest::options();
        o.temporaryScanFolder = scanFolder.path();
        return o;
    }

    // The status the poll reads next.
    UIStruct_status nextStatus()
    {
        while (worker->tick() % 6 != 0)
            worker->pollOnce();
        worker->pollOnce();
        answers.take();
        return cachedStatus();
    }

    Answer run(UIStruct::CmdType cmd, const QVariant &payload = QVariant())
    {
        worker->cmdFromUi(cmd, QString(), payload);
        std::vector<Answer> got = answers.take();
        EXPECT_EQ(got.size(), 1u) << cmd;
        return got.empty() ? Answer { cmd, -1000, QVariant() } : got.back();
    }

    sim::StateControl control { printer };
    QTemporaryDir scanFolder;
    QTemporaryDir userFolder;
};

// Switched off in the middle of a page: the scan ends with a reason to
// show, leaves no part of a page, the poll shows the printer offline with
// scanning not offered; switched on again, it is ready and scans.
TEST_F(PrinterStateChange, PrinterSwitchedOffDuringAScan)
{
    ASSERT_TRUE(nextStatus().enableScan);
    bool switchedOff = false;
    QObject::connect(
        worker.get(), &Worker::cmdUpdate, worker.get(),
        [&](int, int, int state, QVariant) {
            if (state == UIStruct::CMDState_scanPageProgress && !switchedOff) {
                switchedOff = true;
                EXPECT_EQ(control.apply("off"), "");
            }
        },
        Qt::DirectConnection);
    const Answer scan = run(UIStruct::CMD_Scan, QVariant::fromValue(scanInto(userFolder.path())));
    ASSERT_TRUE(switchedOff);
    EXPECT_NE(scan.result, 0);
    EXPECT_FALSE(scan.data.toString().isEmpty()) << "the main view tells nothing without a text";
    EXPECT_TRUE(QDir(userFolder.path()).entryList(QDir::Files).isEmpty());

    const UIStruct_status off = nextStatus();
    EXPECT_EQ(off.simple_status, UIStruct::Status_Offline);
    EXPECT_FALSE(off.enableScan);
    EXPECT_FALSE(off.enableCopy);
    EXPECT_FALSE(off.enableSetting);

    ASSERT_EQ(control.apply("on"), "");
    const UIStruct_status back = nextStatus();
    EXPECT_EQ(back.simple_status, UIStruct::Status_Ready);
    EXPECT_TRUE(back.enableScan);
    EXPECT_EQ(run(UIStruct::CMD_Scan, QVariant::fromValue(scanInto(userFolder.path()))).result, 0);
    EXPECT_EQ(QDir(userFolder.path()).entryList(QDir::Files).size(), 1);
}

// What a factory reset leaves is what the next read shows, at once and
// after the printer restarted: none of the earlier values comes back.
TEST_F(PrinterStateChange, SettingsReadAfterAFactoryResetAreTheFactorys)
{
    UIStruct_advanced_settings changed;
    changed.leading_edge = 2;
    changed.side_to_side = -6;
    changed.image_density = 2;
    ASSERT_EQ(run(UIStruct::CMD_SetAdvancedSettings, QVariant::fromValue(changed)).result, 0);
    const Answer before = run(UIStruct::CMD_GetAdvancedSettings1);
    EXPECT_EQ(before.data.value<UIStruct_advanced_settings>().side_to_side, -6);

    ASSERT_EQ(run(UIStruct::CMD_FactoryReset).result, 0);
    for (const bool restarted : { false, true }) {
        SCOPED_TRACE(restarted ? "after a restart" : "at once");
        if (restarted) {
            ASSERT_EQ(control.apply("off"), "");
            EXPECT_EQ(nextStatus().simple_status, UIStruct::Status_Offline);
            ASSERT_EQ(control.apply("on"), "");
            EXPECT_EQ(nextStatus().simple_status, UIStruct::Status_Ready);
        }
        const Answer read = run(UIStruct::CMD_GetAdvancedSettings1);
        ASSERT_EQ(read.result, 0);
        const auto after = read.data.value<UIStruct_advanced_settings>();
        EXPECT_EQ(after.leading_edge, 0);
        EXPECT_EQ(after.side_to_side, 0);
        EXPECT_EQ(after.image_density, 0);
        EXPECT_EQ(after.low_humidity_mode, 0);
    }
}

// The simulated printer leaves the factory with a sleep time of 0, outside
// the 1 to 30 minutes of the slider: the read reports 0, not the slider's
// 1, and the record written back as read keeps it.
TEST_F(PrinterStateChange, StoredSleepTimeOutsideTheSliderIsWrittenBackAsItWas)
{
    const Answer read = run(UIStruct::CMD_GetCommonSettings);
    ASSERT_EQ(read.result, 0);
    const UIStruct_commonSettings common = read.data.value<UIStruct_commonSettings>();
    EXPECT_EQ(common.sleeptime, 0);

    UIStruct_savetime save;
    save.sleeptime = common.sleeptime;
    EXPECT_EQ(run(UIStruct::CMD_SetSavetime, QVariant::fromValue(save)).result, 0);
    const auto written = printer.vendorStore().lastSetPayload(0x107, 1);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->at(0), 0);
    EXPECT_EQ(run(UIStruct::CMD_GetSavetime).data.value<UIStruct_savetime>().sleeptime, 0);
}
