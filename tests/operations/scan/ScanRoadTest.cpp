// A scan from the simulated printer's scanner to the page file: the
// commands on the wire, the page's size and picture, what the screens and
// the status poll are told, and every way a scan fails.
#include "ScanFixture.h"

#include "device/usb/UsbHolder.h"

#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>

#include <atomic>
#include <thread>

namespace {

uint32_t le32(const sim::Bytes &bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8
        | uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

QString completedPage(const std::vector<UIStruct_ScanPara> &updates)
{
    for (const UIStruct_ScanPara &para : updates)
        if (para.state == UIStruct::CMDState_scanPageComplete)
            return QString::fromUtf8(para.filename);
    return QString();
}

} // namespace

TEST_F(ScanAgainstSimulator, ColourA4At300DpiIsA2480By3507Jpeg)
{
    ASSERT_EQ(scan(scanSettings(2, 0, 0)), 0);
    EXPECT_EQ(letters(), "liu");

    // The start command, byte for byte (the date at 12 to 19 aside).
    const sim::Bytes start = startCommand();
    ASSERT_EQ(start.size(), 168u);
    EXPECT_EQ(std::string(start.begin(), start.begin() + 8), std::string("Si\0\0\0\0\0\0", 8));
    const sim::Bytes info(start.begin() + 8, start.end());
    // clang-format off
    const std::vector<std::pair<size_t, int32_t>> fields = {
        { 0, 0 }, { 4, 0 }, { 8, 0 }, { 20, 8500 }, { 24, 11700 }, { 28, -127 }, { 32, 127 },
        { 36, 1 }, { 40, -127 }, { 44, 127 }, { 48, 1 }, { 52, 1 }, { 56, 7 }, { 60, 5100 },
        { 64, -945 }, { 68, 1000 }, { 72, 4 }, { 76, 24 }, { 80, 0 }, { 84, 0 }, { 88, 300 },
        { 92, 300 }, { 96, 0 }, { 100, 0 }, { 104, 2496 }, { 108, 3507 }, { 136, 1 },
        { 140, 1 }, { 144, 0 }, { 148, 1 }, { 152, 0 }, { 156, 0 },
    };
    // clang-format on
    for (const auto &[offset, value] : fields)
        EXPECT_EQ(int32_t(le32(info, offset)), value) << "offset " << offset;
    for (size_t offset = 112; offset < 136; ++offset)
        EXPECT_EQ(info[offset], 0) << "offset " << offset;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(info[12] | info[13] << 8, now.date().year());
    EXPECT_EQ(info[14], now.date().month());

    // Locked, page start, progress, the complete page; the printer shows
    // "scanning" from the lock to the end.
    ASSERT_GE(updates.size(), 3u);
    EXPECT_EQ(updates.front().state, UIStruct::CMDState_scanPageStart);
    EXPECT_EQ(updates.back().state, UIStruct::CMDState_scanPageComplete);
    EXPECT_EQ(updates.back().width, 2480);
    EXPECT_EQ(updates.back().height, 3507);
    EXPECT_EQ(printerStatus, (std::vector<int> { 106, 0 }));
    int last = 0;
    for (const UIStruct_ScanPara &para : updates) {
        EXPECT_LE(para.progress, 100);
        if (para.state == UIStruct::CMDState_scanPageProgress) {
            EXPECT_GE(para.progress, last);
            last = para.progress;
        }
    }

    const QString page = completedPage(updates);
    QImageReader reader(page);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(2480, 3507));
    const QImage picture = reader.read();
    EXPECT_TRUE(picture.allGray() == false);
    // The data file is gone; the page file and its preview stay.
    const QString name = QFileInfo(page).fileName();
    EXPECT_EQ(filesLeft(), (QStringList { name, "prvw_" + name }));
    EXPECT_EQ(QImageReader(folder.path() + "/prvw_" + name).size(), QSize(620, 877));
}

TEST_F(ScanAgainstSimulator, BlackAndWhiteLetterAt100DpiHasNoDarkRightEdge)
{
    ASSERT_EQ(scan(scanSettings(0, 1, 3)), 0);
    const QImage page(completedPage(updates));
    ASSERT_EQ(page.size(), QSize(864, 1100));
    ASSERT_TRUE(page.isGrayscale());
    // The library's lines hold 853 pixels; the 11 beyond, and the sheet's
    // white margin before them, must come out white.
    int darkInside = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 800; x < 864; ++x)
            ASSERT_GT(qGray(page.pixel(x, y)), 200) << x << "," << y;
        darkInside += qGray(page.pixel(432, y)) < 50;
    }
    EXPECT_GT(darkInside, 100) << "the picture itself came through";
}

TEST_F(ScanAgainstSimulator, GreyA4At100DpiKeepsThePanelsWidthAndLines)
{
    // The library makes 831-pixel lines and 1168 of them; the page is 828
    // pixels wide (cut) and 1169 lines high (the last one white).
    ASSERT_EQ(scan(scanSettings(0, 2, 0)), 0);
    const QImage page(completedPage(updates));
    ASSERT_EQ(page.size(), QSize(828, 1169));
    for (int x = 0; x < page.width(); x += 7)
        EXPECT_GT(qGray(page.pixel(x, 1168)), 200);
}

TEST_F(ScanAgainstSimulator, LockAnsweredBusySixTimesThenTaken)
{
    script([](sim::ScannerFault &f) { f.lockAnswers = { 3, 3, 3, 3, 3, 3 }; });
    ASSERT_EQ(scan(scanSettings(0, 2, 4)), 0);
    EXPECT_EQ(letters(), "llllllliu");
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 1000), 6);
}

TEST_F(ScanAgainstSimulator, LockBusyForTenTriesThreeTimesOverIs103)
{
    script([](sim::ScannerFault &f) { f.lockAnswers = std::deque<uint8_t>(30, 3); });
    EXPECT_EQ(scan(scanSettings(0, 2, 4)), 103);
    EXPECT_EQ(letters(), std::string(30, 'l'));
    // Nine waits of a second in each attempt, 100 ms between attempts.
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 1000), 27);
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 100), 2);
    EXPECT_TRUE(updates.empty());
    EXPECT_TRUE(printerStatus == std::vector<int> { 0 });
}

struct Failure
{
    const char *name;
    std::function<void(sim::ScannerFault &)> fault;
    int result;
    const char *letters; // the commands the printer sees, at least
    ScanFailure failure = ScanFailure::None; // what the screens are told beyond the code
};

class ScanFailures : public ScanAgainstSimulator, public ::testing::WithParamInterface<Failure>
{
};

TEST_P(ScanFailures, EndTheScanWithItsCodeAndNoPage)
{
    script(GetParam().fault);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(scan(scanSettings(2, 0, 0)), GetParam().result);
    // The end comes with the printer's answer, not after a read wait sat out.
    EXPECT_LT(clock.elapsed(), waits().readMs);
    const std::string expected = GetParam().letters;
    EXPECT_EQ(lettersSoon(expected).substr(0, expected.size()), expected);
    EXPECT_FALSE(completed());
    EXPECT_EQ(scanner->lastFailure(), GetParam().failure);
    // The scan's end still runs: the printer's status is reset, the data
    // file and any half page are gone.
    ASSERT_FALSE(printerStatus.empty());
    EXPECT_EQ(printerStatus.back(), 0);
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(' ').toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Scanner, ScanFailures, ::testing::Values(
    Failure { "LockRefusedBusy", [](sim::ScannerFault &f) { f.lockAnswers = { 2, 2, 2 }; }, 104, "lll" },
    Failure { "StartRefusedBusy", [](sim::ScannerFault &f) { f.startResult = 2; }, 104, "liu" },
    Failure { "PageEndsWith9", [](sim::ScannerFault &f) { f.endResult = 9; }, 101, "liu" },
    Failure { "PageEndsWith14", [](sim::ScannerFault &f) { f.endResult = 14; }, 106, "liu" },
    Failure { "PageEndsWith15", [](sim::ScannerFault &f) { f.endResult = 15; }, 107, "liu" },
    Failure { "GarbageReply", [](sim::ScannerFault &f) { f.garbageReply = true; }, 103, "liu", ScanFailure::BadPage },
    // The unlock goes out, but the panel then closes a connection full of
    // page data, and the reset may overtake it.
    Failure { "BlockLongerThanTheBuffer", [](sim::ScannerFault &f) { f.oversizedBlock = 70000; }, 102, "li", ScanFailure::BadPage },
    Failure { "LineDropsMidBlock", [](sim::ScannerFault &f) { f.closeAfterBytes = 100000; }, 103, "li", ScanFailure::Connection },
    Failure { "JpegWiderThanTheScanLine", [](sim::ScannerFault &f) { f.jpegExtraWidth = 64; }, 103, "liu", ScanFailure::BadPage },
    Failure { "JpegWithoutItsEnd", [](sim::ScannerFault &f) { f.dropTailBytes = 2; }, 103, "liu", ScanFailure::BadPage }),
    [](const ::testing::TestParamInfo<Failure> &row) { return std::string(row.param.name); });
// clang-format on

TEST_F(ScanAgainstSimulator, CancelDuringTheDataAbortsThenUnlocks)
{
    onUpdate = [this](const UIStruct_ScanPara &para) {
        if (para.state == UIStruct::CMDState_scanPageProgress)
            scanner->setCancel(true);
    };
    EXPECT_EQ(scan(scanSettings(2, 0, 0)), 101);
    // The page may have been sent whole before "Sa" came: its own status
    // then ends the abort, and the abort's answers the unlock.
    EXPECT_EQ(lettersSoon("liau"), "liau");
    EXPECT_FALSE(completed());
    EXPECT_EQ(printerStatus.back(), 0);
}

TEST_F(ScanAgainstSimulator, AScannerThatNeverStopsAfterAnAbortIsLeftAfterAPage)
{
    script([](sim::ScannerFault &f) { f.afterAbort = sim::ScannerFault::AfterAbort::Endless; });
    onUpdate = [this](const UIStruct_ScanPara &para) {
        if (para.state == UIStruct::CMDState_scanPageProgress)
            scanner->setCancel(true);
    };
    // 4 × 6 inches of grey at 300 dpi: the discard stops after 1.2 MB.
    EXPECT_EQ(scan(scanSettings(2, 2, 4)), 101);
    EXPECT_EQ(lettersSoon("liau"), "liau");
}

TEST_F(ScanAgainstSimulator, PageDataBeyondThePageFailsItBeforeTheDiskFills)
{
    // 4 × 6 inches of grey at 300 dpi: 2.2 MB of lines, a JPEG of far less.
    script([](sim::ScannerFault &f) { f.extraBytes = 16 << 20; });
    EXPECT_EQ(scan(scanSettings(2, 2, 4)), 103);
    EXPECT_LE(block.bytesReceived, 2 * block.geometry.expectedBytes() + (1 << 20));
    EXPECT_EQ(scanner->lastFailure(), ScanFailure::BadPage);
    EXPECT_FALSE(completed());
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(' ').toStdString();
}

// When the cancel is pressed: never, once the scanner has gone silent and
// the panel has taken all it sent, or once the panel has taken the page's
// first data byte. Pressed any earlier, it would find the panel between two
// reads, and the panel then rightly sends an abort first.
enum class CancelWhen { Never, Silent, DataFlows };

struct HeldUp
{
    const char *name;
    std::function<void(sim::ScannerFault &)> fault;
    CancelWhen cancel; // pressed while the scanner holds the page
    bool usb = false; // the same scanner behind the USB bus
};

class ScannerThatHoldsThePage : public ScanAgainstSimulator,
                                public ::testing::WithParamInterface<HeldUp>
{
};

// A scanner that stops mid-page, or sends its page a byte at a time, holds
// the scan for one page-read deadline and a short wait for the unlock; a
// cancel ends it within a second, whatever the deadline.
TEST_P(ScannerThatHoldsThePage, UntilTheDeadlineOrTheCancel)
{
    script(GetParam().fault);
    if (GetParam().usb)
        overUsb();
    const bool cancel = GetParam().cancel != CancelWhen::Never;
    if (!cancel) {
        channelWaits.pageReadMs = 1000;
        channelWaits.settleMs = 300;
    }
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> cancelledAt { -1 };
    std::atomic<bool> held { false };
    std::thread canceller;
    if (cancel) {
        canceller = std::thread([&] {
            const std::chrono::seconds within(30);
            const sim::ScannerWatch &watch = printer.scannerWatch();
            held = GetParam().cancel == CancelWhen::Silent ? watch.waitForSilence(within)
                                                           : watch.waitForPageData(within);
            cancelledAt = clock.elapsed();
            scanner->setCancel(true);
        });
    }
    const int rc = scan(scanSettings(2, 0, 0));
    const qint64 took = clock.elapsed();
    if (canceller.joinable())
        canceller.join();
    EXPECT_EQ(lettersSoon("liu").substr(0, 3), "liu");
    EXPECT_FALSE(completed());
    EXPECT_EQ(printerStatus.back(), 0);
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(' ').toStdString();
    if (cancel) {
        EXPECT_TRUE(held) << "the scanner never held the page";
        EXPECT_EQ(rc, 101);
        ASSERT_GE(cancelledAt.load(), 0);
        // Within a second; the margin is for sanitizers and emulators, far
        // below the read waits the scan once sat out.
        EXPECT_LT(took - cancelledAt, 3000);
    } else {
        EXPECT_EQ(rc, 103);
        EXPECT_EQ(scanner->lastFailure(), ScanFailure::Connection);
        // One page-read deadline and the unlock's short wait.
        EXPECT_LT(took, 5000);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Scanner, ScannerThatHoldsThePage, ::testing::Values(
    HeldUp { "StallsMidBlock", [](sim::ScannerFault &f) { f.stallAfterBytes = 100000; }, CancelWhen::Never },
    HeldUp { "StallsMidBlockAndIsCancelled", [](sim::ScannerFault &f) { f.stallAfterBytes = 100000; }, CancelWhen::Silent },
    HeldUp { "StallsOverUsb", [](sim::ScannerFault &f) { f.stallAfterBytes = 100000; }, CancelWhen::Never, true },
    HeldUp { "StallsOverUsbAndIsCancelled", [](sim::ScannerFault &f) { f.stallAfterBytes = 100000; }, CancelWhen::Silent, true },
    HeldUp { "Trickles", [](sim::ScannerFault &f) { f.trickleMs = 20; }, CancelWhen::Never },
    HeldUp { "TricklesAndIsCancelled", [](sim::ScannerFault &f) { f.trickleMs = 20; }, CancelWhen::DataFlows }),
    [](const ::testing::TestParamInfo<HeldUp> &row) { return std::string(row.param.name); });
// clang-format on

TEST_F(ScanAgainstSimulator, OverUsbTheSameScannerAnswersOnTheBulkEndpoints)
{
    overUsb();
    ASSERT_EQ(scan(scanSettings(1, 2, 4)), 0);
    EXPECT_EQ(letters(), "liu");
    EXPECT_EQ(QImageReader(completedPage(updates)).size(), QSize(800, 1200));
}

TEST_F(ScanAgainstSimulator, UsbDeviceHeldByAnotherScanIsBusyAfterThreeTries)
{
    overUsb();
    UsbHolder holder({ QStringLiteral("scan"), QStringLiteral("1"), QStringLiteral("2"),
        QString::fromLatin1(usbUri) });
    ASSERT_TRUE(holder.ready());
    EXPECT_EQ(scan(scanSettings(2, 0, 0)), 104);
    EXPECT_EQ(pauses, (std::vector<int> { 100, 100 }));
    EXPECT_EQ(letters(), "");
}

TEST_F(ScanAgainstSimulator, AFolderOthersCanEnterIsRefused)
{
    ASSERT_TRUE(QFile::setPermissions(folder.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::ExeOther));
    EXPECT_EQ(scan(scanSettings(2, 0, 0)), 102);
    // The scanner was locked and is let go again.
    EXPECT_EQ(letters(), "lu");
    EXPECT_TRUE(filesLeft().isEmpty());
}
