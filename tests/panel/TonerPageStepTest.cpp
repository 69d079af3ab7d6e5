// The toner-page step that follows CMD_UserCenter: when a toner question is
// counted in serial.ini and when the screens are asked to offer a reset.
#include "TonerPageStep.h"
#include "TonerPageCounters.h"
#include "TonerPageState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

TEST(TonerPageCounters, ReadWriteAndForget)
{
    QTemporaryDir dir;
    TonerPageCounters counters(dir.filePath(QStringLiteral("serial.ini")));
    const QString serial = QStringLiteral("QZT0001");
    EXPECT_EQ(counters.times(serial), -1);
    counters.setTimes(serial, 3);
    counters.setPageNumber(serial, 1200);
    EXPECT_EQ(counters.times(serial), 3);
    EXPECT_EQ(counters.pageNumber(serial), 1200);
    // A second object on the same path sees the 3, so the value does not live only in the first
    // object's memory.
    EXPECT_EQ(TonerPageCounters(dir.filePath(QStringLiteral("serial.ini"))).times(serial), 3)
        << "kept in the file";
    counters.remove(serial);
    EXPECT_EQ(counters.times(serial), -1);
    EXPECT_EQ(counters.pageNumber(serial), -1);
}

TEST(TonerPageStep, WhenAQuestionIsCountedAndAResetOffered)
{
    // A known toner needs 30 pages since the last question: 130 - 100 offers and moves times from
    // 3 to 4, 129 - 100 changes nothing. A first read with many pages starts at 2, a new toner at
    // 1. In the limit row INT_MAX + 30 would overflow an int, while 100 - INT_MAX still fits.
    struct Case
    {
        const char *situation;
        const char *serial;
        int times, page; // in serial.ini before; -1 for none
        bool pageFlag;
        // Stands in for the file's page when pageFlag is set: 500 - 480 = 20 is too few, although
        // 500 - 100 = 400 would have been enough.
        int handedPage; // gbTonerPageNumber before
        int newPage;
        bool tonerNew;
        bool resetPending;
        bool offered;
        int timesAfter, pageAfter;
        int handedPageAfter;
    } cases[] = {
        { "no toner read yet", "", -1, -1, false, 0, 500, true, true, false, -1, -1, 0 },
        { "new toner, never read", "T", -1, -1, false, 0, 100, false, false, true, 1, 100, 0 },
        { "first read, few pages", "T", -1, -1, false, 0, 20, true, false, false, -1, -1, 0 },
        { "first read, many pages", "T", -1, -1, false, 0, 500, true, false, true, 2, 500, 500 },
        { "30 pages on", "T", 3, 100, false, 0, 130, true, false, true, 4, 130, 130 },
        { "29 pages on", "T", 3, 100, false, 0, 129, true, false, false, 3, 100, 0 },
        { "asked five times already", "T", 6, 100, false, 0, 500, true, false, false, 6, 100, 0 },
        { "handed page replaces the file's", "T", 3, 100, true, 480, 500, true, false, false, 3,
            100, 480 },
        { "page number at the int limit", "T", 2, INT_MAX, false, 0, 100, true, false, false, 2,
            INT_MAX, 0 },
        { "a reset still pending", "T", 3, 100, false, 0, 110, true, true, true, 3, 100, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        QTemporaryDir dir;
        TonerPageCounters counters(dir.filePath(QStringLiteral("serial.ini")));
        const QString serial = QString::fromLatin1(c.serial);
        // -1 is not written but leaves the entry out, as for a toner not counted before.
        if (c.times != -1)
            counters.setTimes(serial, c.times);
        if (c.page != -1)
            counters.setPageNumber(serial, c.page);
        // These globals are input and output of the step, so each row sets all five again.
        gbTonerPageNumberFlag = c.pageFlag;
        gbTonerPageNumber = c.handedPage;
        gbNewTonerPageNumber = c.newPage;
        tonerNewFlag = c.tonerNew;
        gbTonerResetFlag = c.resetPending;

        EXPECT_EQ(runTonerPageStep(serial, counters), c.offered);
        // An empty serial has no entry to look up, so that row's two -1 values are not compared.
        if (!serial.isEmpty()) {
            EXPECT_EQ(counters.times(serial), c.timesAfter);
            EXPECT_EQ(counters.pageNumber(serial), c.pageAfter);
        }
        EXPECT_EQ(gbTonerPageNumber, c.handedPageAfter);
        EXPECT_FALSE(gbTonerPageNumberFlag && c.page != -1) << "a handed page is used once";
        // Offering a reset uses up the pending flag; without an offer, as in the first row, it
        // stays up for a later step.
        EXPECT_EQ(gbTonerResetFlag, c.resetPending && !c.offered);
    }
    // Both flags outlive the test and would carry the last row's values into the next one.
    gbTonerResetFlag = false;
    tonerNewFlag = false;
}
