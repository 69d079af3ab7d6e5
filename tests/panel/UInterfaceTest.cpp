// The command relay: the copy-zoom table, the synchronous wait and the
// current printer, with the real dispatcher in its command thread.
#include "UInterface.h"
#include "PanelTestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>

TEST(UInterfaceScaling, CopyZoomTable)
{
    struct Case
    {
        const char *situation;
        int output, input, percent;
    } cases[] = {
        { "A4 onto A4", 1, 0, 100 },
        { "A5 onto Letter", 0, 1, 134 },
        { "Executive onto 16K", 7, 4, 97 },
        { "182 x 257 mm onto itself", 4, 2, 100 },
        { "Letter onto A6", 3, 3, 47 },
        { "output size before the table", -1, 0, 100 },
        { "output size after the table", 8, 0, 100 },
        { "source size after the table", 0, 5, 100 },
        { "source size far off", 2, INT_MIN, 100 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(UInterface::getScalingValue(c.output, c.input), c.percent) << c.situation;
}

namespace {

Worker::Options fastPoll()
{
    Worker::Options options;
    options.tickMs = 50;
    options.retryPause = [](int) {};
    options.devicePause = [](int) {};
    return options;
}

} // namespace

// A synchronous call ends at its time limit when its result never comes; the
// status results of every tick neither end it nor change its outcome, and a
// second call while one waits is refused at once.
TEST(UInterfaceSync, WaitEndsOnItsTimeLimit)
{
    UInterface relay(nullptr, fastPoll());
    relay.setSyncTimeoutMs(600);
    int statuses = 0;
    QObject::connect(&relay, &UInterface::signal_cmdResult,
        [&](int cmd, int, QVariant) { statuses += cmd == UIStruct::CMD_GetStatus; });
    int nested = 0;
    QTimer::singleShot(100, [&] {
        QVariant inner;
        nested = relay.sendCmdSync(UIStruct::CMD_GetPrinters, QString(), inner);
    });

    QVariant data = QVariant::fromValue(5);
    QElapsedTimer timer;
    timer.start();
    // The retry mode's command is never answered.
    const int rc = relay.sendCmdSync(UIStruct::CMD_IsRetry, QStringLiteral("office"), data);
    const qint64 waited = timer.elapsed();
    EXPECT_EQ(rc, -1);
    EXPECT_FALSE(data.isValid());
    EXPECT_GE(waited, 600);
    EXPECT_LT(waited, 5000);
    EXPECT_GE(statuses, 3) << "the GUI thread turned while it waited";
    EXPECT_EQ(nested, -1);
    gbIsRetry = false;
}

TEST(UInterfaceSync, NoCurrentPrinterNoCommand)
{
    LogCapture log;
    Worker::Options options = fastPoll();
    options.startPoll = false;
    UInterface relay(nullptr, std::move(options));
    int results = 0;
    QObject::connect(&relay, &UInterface::signal_cmdResult, [&](int, int, QVariant) { ++results; });
    relay.setCmd(UIStruct::CMD_GetSavetime);
    QVariant data;
    EXPECT_EQ(relay.setCmdSync(UIStruct::CMD_SaveImage, data), -1);
    EXPECT_EQ(log.count(QStringLiteral("set current printer first")), 2);
    settle(200);
    EXPECT_EQ(results, 0);

    // Choosing a printer asks for it each time, the same name too.
    relay.connectDevice(QStringLiteral("office"));
    relay.connectDevice(QStringLiteral("office"));
    EXPECT_TRUE(waitUntil([&] { return results == 2; }));
    EXPECT_EQ(relay.currentPrinter(), QStringLiteral("office"));
}
