// The dispatcher against the simulated printer: the command table's frame
// (payloads, retries, the gate), the retry mode and the status poll.
#include "WorkerFixture.h"

#include "TonerPageState.h"
#include "net/NetIO.h"
#include "printer-sim/PrinterStates.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// The text key expected with a refused payload and with a set command that failed on every try.
const QString malfunction
    = QStringLiteral("ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction");

} // namespace

TEST_F(WorkerTest, RefusedPayloadsAndUnservedCommandsAnswer261AndReachNoPrinter)
{
    // Selecting the printer makes requests of its own, so the journal is cleared before the part
    // that must leave it without vendor requests.
    selectSimulatedPrinter();
    printer.journal().clear();

    using U = UIStruct;
    // Not served at all.
    for (int cmd : { -1, int(U::CMD_GetDefaultPrinter), int(U::CMD_ScanUpdate),
             int(U::CMD_SetScanpath), int(U::CMD_GetScanpath), int(U::CMD_deleteImages),
             int(U::CMD_PrintTestPage), int(U::CMD_UserCenter), int(U::CMD_GetTonerMsg2),
             int(U::CMD_IsMainView), int(U::CMD_IsNotMainView), 50 }) {
        SCOPED_TRACE(cmd);
        // The payload is a well-formed record, so the refusal can only come from the command
        // number.
        worker->cmdFromUi(cmd, QString(), QVariant::fromValue(UIStruct_wifi()));
        const std::vector<Answer> got = answers.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].cmd, cmd);
        EXPECT_EQ(got[0].result, UIStruct::Not_Support_CMD);
        // An unserved command is answered without any data, while a served one with a wrong
        // payload below carries the malfunction text.
        EXPECT_FALSE(got[0].data.isValid());
    }
    // Served, but the payload is not the command's record.
    const QVariant wrong = QVariant::fromValue(UIStruct_savetime());
    for (U::CmdType cmd : { U::CMD_COPY, U::CMD_SetCommonSettings, U::CMD_SetSoftap, U::CMD_SetWifi,
             U::CMD_SetIpv4, U::CMD_SetPassword, U::CMD_checkPassword, U::CMD_SetAdvancedSettings,
             U::CMD_SavePDF, U::CMD_SetNet }) {
        SCOPED_TRACE(cmd);
        worker->cmdFromUi(cmd, QString(), wrong);
        const std::vector<Answer> got = answers.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].result, UIStruct::Not_Support_CMD);
        EXPECT_EQ(got[0].data.toString(), malfunction);
    }
    for (U::CmdType cmd : { U::CMD_SetSavetime, U::CMD_SetJobAutoCancel }) {
        // The savetime record used as the wrong payload above would be the right one for
        // CMD_SetSavetime, so these two get an empty variant instead.
        worker->cmdFromUi(cmd, QString(), QVariant());
        const std::vector<Answer> got = answers.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].result, UIStruct::Not_Support_CMD) << cmd;
    }
    // This get command also needs a payload record, but its refusal carries no text, unlike the
    // set commands above.
    worker->cmdFromUi(UIStruct::CMD_GetNet, QString(), wrong);
    std::vector<Answer> got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, UIStruct::Not_Support_CMD);
    EXPECT_FALSE(got[0].data.isValid());

    // An address that is no IPv4 literal runs nothing, not even ping.
    for (const char *typed : { "", "127.0.0.9; touch /tmp/owned", "-c1 127.0.0.5", "::1",
             "127.0.0.1 127.0.0.2", "300.1.1.1" }) {
        // The inputs cover empty text, trailing shell text, a leading option, an IPv6 address, two
        // addresses in one string and an octet above 255.
        UIStruct_changeip change;
        change.ip = QString::fromUtf8(typed);
        worker->cmdFromUi(UIStruct::CMD_ChangIp, QString(), QVariant::fromValue(change));
        got = answers.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].result, UIStruct::Not_Support_CMD) << typed;
        EXPECT_EQ(got[0].data.value<UIStruct_changeip>().ischangeIPSuccess, 0);
    }
    // No vendor request and no recorded pause together show that the refusals come before the
    // retry loop, not after three failed tries.
    EXPECT_EQ(vendorRequests(), 0u);
    EXPECT_TRUE(pauses.empty());
}

TEST_F(WorkerTest, FailingSetIsCalledThreeTimesAndAnswersTheThirdCode)
{
    selectSimulatedPrinter();
    printer.journal().clear();
    // The first call gets 200, the pause after it sets 201 for the second, and the next pause sets
    // 202 for the third. The third pause sets 203, which no call sees, so an answer of 202
    // identifies the third call.
    printer.faults().setResult(0x107, 26, 200);
    // Each failure is followed by a pause; the printer answers differently
    // each time, so the answer shows which call it came from.
    onPause = [this](int n) { printer.faults().setResult(0x107, 26, uint8_t(200 + n)); };
    worker->cmdFromUi(UIStruct::CMD_ResetDrum);
    const std::vector<Answer> got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, 202);
    EXPECT_EQ(got[0].data.toString(), malfunction);
    EXPECT_EQ(vendorRequests(), 3u);
    EXPECT_EQ(pauses, (std::vector<int> { 100, 100, 100 }));

    // Success at the second call stops there.
    pauses.clear();
    printer.journal().clear();
    // The first call fails with 4 and its pause switches the result to 0, so two requests and a
    // single pause are expected. A pause after the successful call would show up as a second
    // entry.
    printer.faults().setResult(0x107, 25, 4);
    onPause = [this](int) { printer.faults().setResult(0x107, 25, 0); };
    worker->cmdFromUi(UIStruct::CMD_ResetToner);
    EXPECT_EQ(answers.take().at(0).result, 0);
    EXPECT_EQ(vendorRequests(), 2u);
    EXPECT_EQ(pauses, (std::vector<int> { 100 }));
}

TEST_F(WorkerTest, GetCommandsAnswerTheirRecords)
{
    selectSimulatedPrinter();
    // The stored reply is a single byte, which has to come back as sleeptime 30.
    printer.vendorStore().setGetData(0x107, 0, sim::Bytes { 30 });
    worker->cmdFromUi(UIStruct::CMD_GetSavetime);
    std::vector<Answer> got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, 0);
    EXPECT_EQ(got[0].data.value<UIStruct_savetime>().sleeptime, 30);

    UIStruct_savetime savetime;
    savetime.sleeptime = 5;
    worker->cmdFromUi(UIStruct::CMD_SetSavetime, QString(), QVariant::fromValue(savetime));
    got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, 0);
    EXPECT_EQ(got[0].data.toString(), QString());

    // The advanced settings are not asked for when the device information fails.
    printer.faults().setCloseConnection(0x107, 4);
    printer.journal().clear();
    worker->cmdFromUi(UIStruct::CMD_GetAdvancedSettings);
    got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].result, 0);
    const UIStruct_advanced_settings advanced = got[0].data.value<UIStruct_advanced_settings>();
    // The answer still holds a settings record on failure, with these fields left at zero.
    EXPECT_EQ(advanced.image_density + advanced.leading_edge + advanced.low_humidity_mode, 0);
    for (const sim::JournalEntry &entry : printer.journal().entries()) {
        if (entry.channel == "vendor") {
            // Byte 10 of a vendor request holds the command number, so a request for anything but
            // the failing command 4 would be caught here.
            EXPECT_EQ(entry.bytes.at(10), 4);
        }
    }
}

TEST_F(WorkerTest, RetryModeEndsAtFullToner)
{
    struct Case
    {
        uint8_t toner;
        std::vector<int> answers;
    };
    const int statusAnswer = UIStruct::CMD_GetStatus;
    const int retryEnded = UIStruct::CMD_IsRetry;
    // At toner 100 the status answer is followed by the end of retry mode; at 99, one below the
    // limit, only the status answer comes and the mode stays on.
    for (const Case &c :
        { Case { 100, { statusAnswer, retryEnded } }, Case { 99, { statusAnswer } } }) {
        SCOPED_TRACE(int(c.toner));
        printer.status().setTonerK(c.toner);
        selectSimulatedPrinter();
        worker->cmdFromUi(UIStruct::CMD_IsRetry);
        // Entering retry mode is silent. CMD_IsRetry appears as an answer only when the mode ends.
        EXPECT_TRUE(answers.take().empty());
        worker->cmdFromUi(UIStruct::CMD_GetStatus);
        const std::vector<Answer> got = answers.take();
        std::vector<int> cmds;
        for (const Answer &answer : got)
            cmds.push_back(answer.cmd);
        EXPECT_EQ(cmds, c.answers);
        if (got.size() == 2) {
            EXPECT_EQ(got[1].data.value<UIStruct_status>().toner, 100);
        }
        EXPECT_EQ(gbIsRetry, c.toner != 100);
        // In the 99 case the mode is still on at this point, and the flag is a global that
        // outlives the round.
        gbIsRetry = false;
    }
}

TEST_F(WorkerTest, RetryModeEndsWhenItsTimeIsUp)
{
    // The time limit is fixed when a worker is built, so this test needs a second worker beside
    // the fixture's own. Its pauses are still recorded in the fixture.
    Worker::Options quick = options();
    // With a limit of 0 ms the first status command already finds the time used up. The toner of
    // 40 rules out full toner as the reason for the end.
    quick.retryModeMs = 0;
    Worker timed(std::move(quick));
    AnswerLog timedAnswers;
    timedAnswers.attach(&timed);
    printer.status().setTonerK(40);
    timed.addDevice(device(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));
    timed.cmdFromUi(UIStruct::CMD_SetCurrentPrinter, QStringLiteral("office"));
    timedAnswers.take();
    timed.cmdFromUi(UIStruct::CMD_IsRetry);
    timed.cmdFromUi(UIStruct::CMD_GetStatus);
    EXPECT_EQ(timedAnswers.commands(),
        (std::vector<int> { UIStruct::CMD_GetStatus, UIStruct::CMD_IsRetry }));
    EXPECT_FALSE(gbIsRetry);
    // The end is announced once: a further status command brings the status answer alone.
    timed.cmdFromUi(UIStruct::CMD_GetStatus);
    EXPECT_EQ(timedAnswers.commands(), std::vector<int> { UIStruct::CMD_GetStatus });
}

// The real poll thread: a status answer every tick, and a prompt stop.
TEST_F(WorkerTest, PollThreadAnswersEveryTick)
{
    // The fixture's options keep the thread from starting in the constructor, which leaves room to
    // attach the log before the first tick.
    Worker::Options running = options();
    running.tickMs = 5;
    auto polling = std::make_unique<Worker>(std::move(running));
    AnswerLog pollAnswers;
    pollAnswers.attach(polling.get());
    polling->start(); // as the constructor would, once the answers are listened to
    std::vector<int> seen;
    // Twenty ticks of 5 ms need about 100 ms. The limit of 400 rounds gives a slow machine at
    // least two seconds before the test fails.
    for (int i = 0; i < 400 && seen.size() < 20; ++i) {
        QThread::msleep(5);
        for (int cmd : pollAnswers.commands())
            seen.push_back(cmd);
    }
    // Stops the thread before the checks. The log is declared after the worker and would be
    // destroyed first, so a failed assertion with the thread still running would let it write into
    // a dead log.
    polling.reset();
    ASSERT_GE(seen.size(), 20u);
    EXPECT_EQ(
        std::count(seen.begin(), seen.end(), int(UIStruct::CMD_GetStatus)), long(seen.size()));
}

TEST_F(WorkerTest, SetCurrentPrinter)
{
    worker->cmdFromUi(UIStruct::CMD_SetCurrentPrinter, QStringLiteral("nowhere"));
    std::vector<Answer> got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    // An unknown name gives this one answer with no status answer before it, and the cached status
    // stays at the idle default.
    EXPECT_EQ(got[0].result, -1);
    EXPECT_FALSE(got[0].data.isValid());
    EXPECT_EQ(cachedStatus().simple_status_str, QStringLiteral("空闲中"));

    // The state is set before the selection because selecting reads the status itself and sends it
    // ahead of its own answer.
    sim::show(printer.status(), sim::PrinterState::Sleeping);
    printer.status().setTonerK(64);
    worker->addDevice(device(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));
    worker->cmdFromUi(UIStruct::CMD_SetCurrentPrinter, QStringLiteral("office"));
    got = answers.take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].cmd, UIStruct::CMD_GetStatus);
    EXPECT_EQ(got[0].data.value<UIStruct_status>().status, UIStruct::PowerSaving);
    EXPECT_EQ(got[0].data.value<UIStruct_status>().toner, 64);
    EXPECT_EQ(got[1].cmd, UIStruct::CMD_SetCurrentPrinter);
    EXPECT_EQ(got[1].result, 0);
    EXPECT_EQ(got[1].data.value<UIStruct_device>().name, QStringLiteral("office"));
    EXPECT_EQ(printerModleName.get(), QStringLiteral("NORVEL Tessiro M3 Series"));
    EXPECT_TRUE(gbStatusFlag);
}

TEST_F(WorkerTest, SwitchingPrintersNeverShowsTheOldPrintersStatus)
{
    // The first printer gets a state that is easy to recognise, so a leftover of it in the cache
    // could not pass for the second printer's status.
    sim::show(printer.status(), sim::PrinterState::CoverOpen);
    selectSimulatedPrinter();
    ASSERT_EQ(cachedStatus().status, UIStruct::CoverOpen);
    // Nothing answers on 127.0.0.6: a network printer that is not there.
    worker->addDevice(device(QStringLiteral("other"), QStringLiteral("socket://127.0.0.6:9100")));
    worker->cmdFromUi(UIStruct::CMD_SetCurrentPrinter, QStringLiteral("other"));
    // The failed read replaces the whole cached status: 241 instead of the open cover, and a toner
    // of 0 instead of the old level.
    EXPECT_EQ(cachedStatus().status, 241);
    EXPECT_EQ(cachedStatus().toner, 0);
}

// A poll transport that counts the device-id reads it is asked for, so the
// tick table does not depend on when the printer's journal has caught up
// with the repeated datagrams of a read.
class CountingNetIO : public NetIO
{
public:
    using NetIO::getDeviceId;
    // Overriding one overload hides the base class's others by C++ name lookup, which is why the
    // class brings them back with the using declaration. The read itself is still done by the base
    // class.
    int getDeviceId(char *buf, int len) override
    {
        ++reads;
        return NetIO::getDeviceId(buf, len);
    }
    std::atomic<int> reads { 0 };
};

class CountingStatusDevices : public DeviceIOManager
{
public:
    // Hands out the same transport for every printer, so one counter sees all reads. resolve() has
    // to run first to point the transport at the printer being asked for.
    DeviceIO *getDevice(Printer_struct *printer) override
    {
        net.resolve(printer);
        return &net;
    }
    CountingNetIO net;
};

class WorkerTickTest : public WorkerTest
{
protected:
    Worker::Options options() override
    {
        Worker::Options options = WorkerTest::options();
        auto devices = std::make_unique<CountingStatusDevices>();
        // The plain pointer is taken before ownership moves into the options and on to the worker.
        // It is valid only while that worker lives.
        statusDevices = devices.get();
        options.statusDevices = std::move(devices);
        return options;
    }
    int statusReads() const { return statusDevices->net.reads; }

    CountingStatusDevices *statusDevices = nullptr;
};

// Ticks 0 to 60 and then 0 again: the printer is read on multiples of 6 (so
// at 60 and at 0, one second apart) and a status answer goes out every tick.
TEST_F(WorkerTickTest, TickTable)
{
    // Before any printer: the idle status, then "unknown" from the first read tick.
    worker->cmdFromUi(UIStruct::CMD_GetStatus);
    UIStruct_status first = answers.take().at(0).data.value<UIStruct_status>();
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.toner, 50);
    EXPECT_TRUE(first.enableScan && first.enableCopy && first.enableSetting);
    EXPECT_EQ(first.simple_status_str, QStringLiteral("空闲中"));
    // This first poll is tick 0, a read tick. With no printer selected it replaces the idle
    // default of toner 50 with status 240, toner 0 and everything disabled.
    worker->pollOnce();
    first = answers.take().at(0).data.value<UIStruct_status>();
    EXPECT_EQ(first.status, 240);
    EXPECT_EQ(first.toner, 0);
    EXPECT_FALSE(first.enableScan || first.enableCopy || first.enableSetting || first.nextpage);

    selectSimulatedPrinter();
    // One tick has already been used above, so the counter is run round to 0 to make the table
    // start at a known place.
    while (worker->tick() != 0)
        worker->pollOnce();
    answers.take();
    std::vector<int> readTicks;
    // Ticks 0 to 60 take 61 polls and the 62nd is tick 0 again. That gives eleven multiples of 6
    // plus the repeated 0, twelve read ticks in all.
    for (int i = 0; i < 62; ++i) {
        const int tick = worker->tick();
        const int before = statusReads();
        worker->pollOnce();
        // Only a rise of the counter is tested, so a read that asks for the device id more than
        // once still counts as one read tick.
        if (statusReads() > before)
            readTicks.push_back(tick);
        const std::vector<int> cmds = answers.commands();
        EXPECT_EQ(cmds, std::vector<int> { UIStruct::CMD_GetStatus }) << "tick " << tick;
    }
    EXPECT_EQ(readTicks, (std::vector<int> { 0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 60, 0 }));
}

TEST_F(WorkerTest, PollKeepsTheLastRealTonerAndShowsAScanOnce)
{
    selectSimulatedPrinter();
    // Expects to start on a read tick. The first poll does the read, and the loop goes on until
    // the next read is due but not yet done. From tick 6 it polls 6 to 11; from tick 60 it polls
    // once, because 0 follows.
    const auto pollToNextRead = [this] {
        do
            worker->pollOnce();
        while (worker->tick() % 6 != 0);
        answers.take();
    };
    // Brings the counter to a read tick, which the lambda needs: started at tick 1, its first call
    // would stop at 6 without having read anything.
    while (worker->tick() % 6 != 0)
        worker->pollOnce();

    printer.status().setTonerK(37);
    pollToNextRead();
    EXPECT_EQ(cachedStatus().toner, 37);
    printer.status().setTonerK(255); // no level reported
    pollToNextRead();
    EXPECT_EQ(cachedStatus().toner, 37);

    // A scan on the device, reported by the USB transport: shown once.
    printer.status().setPrinterStatus(0);
    // The simulated printer is on the network, so the test sets the global flag itself. The next
    // read turns it into status 106 and clears it, and the read after that shows the ready state
    // again.
    gbBusytatus = true;
    pollToNextRead();
    EXPECT_EQ(cachedStatus().status, 106);
    EXPECT_EQ(cachedStatus().simple_status, UIStruct::Status_Scanning);
    EXPECT_EQ(cachedStatus().toner, 37);
    EXPECT_FALSE(gbBusytatus);
    pollToNextRead();
    EXPECT_EQ(cachedStatus().status, 0);
    EXPECT_EQ(cachedStatus().simple_status, UIStruct::Status_Ready);
}

// A screen command reaching the dispatcher while another is served (only
// possible from a second thread) is answered, never dropped; the status
// command passes and leaves the gate as it was.
TEST_F(WorkerTest, GateAnswersACommandThatArrivesWhileAnotherRuns)
{
    selectSimulatedPrinter();
    // The printer answers the slow command only once the others are done.
    printer.faults().setHeld(0x107, 0);
    // This thread stays inside cmdFromUi until the held reply is released. It must be joined on
    // every way out, since destroying a joinable std::thread ends the program.
    std::thread slow([this] { worker->cmdFromUi(UIStruct::CMD_GetSavetime); });
    // Wait until the slow command is at the printer.
    for (int i = 0; i < 3000 && vendorRequests() == 0; ++i)
        QThread::msleep(10);
    // After up to about 30 seconds without the request the test gives up. It releases the hold
    // before joining, because a thread still waiting for the printer could keep the join from
    // returning.
    if (vendorRequests() != 1u) {
        printer.faults().setHeld(0x107, 0, false);
        slow.join();
        FAIL() << "the slow command never reached the printer";
    }

    // Sent from the test's own thread while the slow command is held, so the four answers are
    // logged in this order before the hold is lifted.
    worker->cmdFromUi(UIStruct::CMD_GetStatus);
    worker->cmdFromUi(UIStruct::CMD_ResetDrum);
    worker->cmdFromUi(UIStruct::CMD_GetPrinters);
    worker->cmdFromUi(UIStruct::CMD_UserCenter);
    std::vector<Answer> got = answers.take();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].cmd, UIStruct::CMD_GetStatus);
    EXPECT_EQ(got[1].cmd, UIStruct::CMD_ResetDrum);
    // 4 is the answer of a command turned away because another is running.
    EXPECT_EQ(got[1].result, 4);
    EXPECT_EQ(got[2].cmd, UIStruct::CMD_GetPrinters);
    EXPECT_EQ(got[2].result, 4);
    // Even when turned away, the search answers with a value that reads as a printer list, so the
    // receiver can unpack it as usual.
    EXPECT_TRUE(got[2].data.canConvert<QList<UIStruct_device>>());
    EXPECT_EQ(got[3].cmd, UIStruct::CMD_UserCenter);
    // A command that is not served gets its usual refusal rather than 4, even while the gate is
    // closed.
    EXPECT_EQ(got[3].result, UIStruct::Not_Support_CMD);
    // Still only the held request: the reset was turned away without reaching the printer.
    EXPECT_EQ(vendorRequests(), 1u);

    printer.faults().setHeld(0x107, 0, false);
    slow.join();
    got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, UIStruct::CMD_GetSavetime);
    EXPECT_EQ(got[0].result, 0);
    // The gate has to open again once the slow command is finished, so the same reset now
    // succeeds.
    worker->cmdFromUi(UIStruct::CMD_ResetDrum);
    EXPECT_EQ(answers.take().at(0).result, 0);
}

// The toner information is read only for a low toner on a ready printer
// while the main view is shown; a read fills the toner-page state.
TEST_F(WorkerTest, TonerPageBookkeepingReadsOnlyAtTheRightMoment)
{
    // An expected value of 0 means the toner information was read, -1 that it was not. The cases
    // sit on both sides of the limit: 10 counts as low, 11 does not. Printer states 0 and 2 allow
    // the read, 1 prevents it.
    struct Case
    {
        const char *situation;
        bool mainView;
        int toner;
        int printerStatus;
        int expected;
    } cases[] = {
        { "another page on show", false, 5, 0, -1 },
        { "toner not low", true, 11, 0, -1 },
        { "printing", true, 5, 1, -1 },
        { "toner low, ready, main view", true, 10, 0, 0 },
        { "toner empty, asleep, main view", true, 0, 2, 0 },
    };
    printer.vendorStore().setCounter(sim::VendorStore::Counter::TonerPages, 4321);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        // The results are kept in globals, so each round clears them first; otherwise a value read
        // in one case could pass as the result of the next.
        gbIsMainView = c.mainView;
        gbNewTonerPageNumber = 0;
        tonerNewFlag = false;
        _2ndDeriaINO.set(QString());
        printer.status().setTonerK(uint8_t(c.toner));
        printer.status().setPrinterStatus(uint8_t(c.printerStatus));
        // Selecting makes the worker read the toner and state just set. The journal is cleared
        // afterwards, so the one vendor request counted below belongs to the bookkeeping.
        selectSimulatedPrinter();
        printer.journal().clear();
        EXPECT_EQ(worker->deviceManager()->tonerPageBookkeeping(), c.expected);
        EXPECT_EQ(vendorRequests(), c.expected == 0 ? 1u : 0u);
        EXPECT_EQ(tonerNewFlag, c.expected == 0);
        EXPECT_EQ(gbNewTonerPageNumber, c.expected == 0 ? 4321 : 0);
        EXPECT_EQ(_2ndDeriaINO.get(), c.expected == 0 ? QStringLiteral("SIMTONER") : QString());
    }
    // SetUp does not reset this flag, so it is put back here for the tests that follow.
    gbIsMainView = false;

    UIDeviceManager alone;
    EXPECT_EQ(alone.tonerPageBookkeeping(), -1) << "no worker, no bookkeeping";
}

namespace {

// Keeps the printer record every status read is asked for.
class RecordingDevices : public DeviceIOManager
{
public:
    DeviceIO *getDevice(Printer_struct *printer) override
    {
        // Copies the record so the test can look at it after the call. Returning null gives the
        // caller no transport, so no printer is contacted.
        seen = *printer;
        return nullptr;
    }
    Printer_struct seen {};
};

} // namespace

// Queue names, URIs and models reach the device layer as UTF-8, cut to the
// record's 255 bytes without splitting a character.
TEST(CurrentPrinterRecord, Utf8CutAtCharacterBoundaries)
{
    auto recording = std::make_unique<RecordingDevices>();
    // The manager takes ownership on the next line; this pointer is how the test still reaches the
    // recorded copy.
    RecordingDevices *devices = recording.get();
    UIDeviceManager manager(nullptr, std::move(recording));
    UIStruct_device device;
    device.name = QStringLiteral("Büro Drucker");
    // The prefix has 19 characters and 201 letters follow, making 220 bytes, and each of the 40
    // accented characters adds two. The 35 bytes left up to 255 hold 17 whole characters, so 220 +
    // 34 = 254 bytes remain.
    device.url = QStringLiteral("socket://127.0.0.5/") + QString(201, QLatin1Char('a'))
        + QString(40, QChar(0x00e9)); // 220 + 80 bytes: the 255th is half an é
    device.model = QStringLiteral("NORVEL Tessiro M3 Series");
    // Setting the device makes the manager ask for a transport, and that request fills the
    // recorded copy.
    manager.setDevice(&device);
    EXPECT_EQ(QByteArray(devices->seen.name), QByteArray("B\xc3\xbcro Drucker"));
    const QByteArray uri(devices->seen.deviceUri);
    EXPECT_EQ(uri.size(), 254);
    // The length alone would not show where the cut fell. Decoding back to the first 237
    // characters proves that no half character is left at the end.
    EXPECT_EQ(QString::fromUtf8(uri), device.url.left(220 + 17));
    EXPECT_EQ(QByteArray(devices->seen.makeAndModel), QByteArray("NORVEL Tessiro M3 Series"));
}

TEST(CurrentPrinterRecord, AddressChangeWithoutQueueNameRunsNothing)
{
    UIDeviceManager manager;
    // The address and model are usable, so the 0, the value for a change not made, comes from the
    // empty queue name alone.
    EXPECT_EQ(manager.changIpByPrinterName("", "127.0.0.9", "NORVEL Tessiro M3"), 0);
}

// The screens are told why a name or password was refused, at once: a text
// the printer cannot carry is not worth a retry.
TEST_F(WorkerTest, TextThePrinterCannotTakeIsAnsweredWithItsReason)
{
    selectSimulatedPrinter();
    printer.journal().clear();
    UIStruct_wifi wifi;
    wifi.password = QStringLiteral("пароль");
    UIStruct_softap softap;
    softap.ssid = QStringLiteral("точка");
    UIStruct_password password;
    password.password = QStringLiteral("密码");
    UIStruct_net network;
    network.mode = 4;
    // Here the unsendable text sits one level down, in the Wi-Fi record inside the network record,
    // so the nested fields have to be checked as well.
    network.wifi.password = wifi.password;
    const std::pair<int, QVariant> commands[] = {
        { UIStruct::CMD_SetWifi, QVariant::fromValue(wifi) },
        { UIStruct::CMD_SetSoftap, QVariant::fromValue(softap) },
        { UIStruct::CMD_SetPassword, QVariant::fromValue(password) },
        { UIStruct::CMD_checkPassword, QVariant::fromValue(password) },
        { UIStruct::CMD_SetNet, QVariant::fromValue(network) },
    };
    for (const auto &[cmd, payload] : commands) {
        SCOPED_TRACE(cmd);
        worker->cmdFromUi(cmd, QString(), payload);
        const std::vector<Answer> got = answers.take();
        ASSERT_EQ(got.size(), 1u);
        // This result is distinct from the general refusal and comes with its own text key, so a
        // screen can tell unusable text from a malfunction.
        EXPECT_EQ(got[0].result, UIDeviceManager::TextNotSendable);
        EXPECT_EQ(got[0].data.toString(),
            QStringLiteral("ResStr_Text_has_characters_the_printer_cannot_take"));
    }
    // No pause means the retry loop never saw a failure, and no vendor request means the text was
    // judged before anything was sent.
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(vendorRequests(), 0u);
}
