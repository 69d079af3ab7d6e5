/*
 * Decides whether a toner question is due by comparing the page number from the printer side with
 * the one stored for the serial, then stores the new number as the next starting point.
 */
#include "TonerPageStep.h"

#include "TonerPageCounters.h"
#include "TonerPageState.h"

#include <QDebug>

bool gbTonerPageNumberFlag = false;
int gbTonerPageNumber = 0;
bool gbTonerResetFlag = false;

namespace {

// A new toner question once the counter has moved this many pages on.
constexpr qint64 pagesBetweenQuestions = 29;

} // namespace

bool runTonerPageStep(const QString &serial, TonerPageCounters &counters)
{
    if (serial.isEmpty())
        return false;
    const int times = counters.times(serial);
    int page = counters.pageNumber(serial);
    const int count = times == -1 ? 1 : times;
    const qint64 newPage = gbNewTonerPageNumber;

    // A handed-over page replaces the stored one for a single call.
    if (gbTonerPageNumberFlag && page != -1) {
        gbTonerPageNumberFlag = false;
        page = gbTonerPageNumber;
    }

    bool countQuestion = false;
    if (page != -1) {
        // The file is anybody's to edit: the sum is taken without overflow.
        countQuestion = qint64(page) + pagesBetweenQuestions < newPage && tonerNewFlag;
    } else if (!tonerNewFlag) {
        counters.setPageNumber(serial, int(newPage));
        counters.setTimes(serial, count);
        gbTonerResetFlag = true;
    } else {
        countQuestion = newPage >= pagesBetweenQuestions;
    }

    // The count starts at 1 and is stored one higher each time, so the fifth counted question
    // stores 6 and ends the series.
    if (countQuestion && count >= 1 && count <= 5) {
        counters.setPageNumber(serial, int(newPage));
        counters.setTimes(serial, count + 1);
        gbTonerPageNumber = int(newPage);
        gbTonerResetFlag = true;
    }

    if (!gbTonerResetFlag)
        return false;
    qDebug() << "cmdTonerReset";
    gbTonerResetFlag = false;
    return true;
}
