/*
 * Looks up the printer's queue in CUPS, picks the model's picture, writes it to a temporary JPEG
 * and hands that file to CUPS with the queue's options. The steps run in this order inside print,
 * and each failure leaves through the same closing step, which frees the destinations and reports
 * the reason.
 */
#include "TestPagePrinter.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QTemporaryFile>

#include <cups/cups.h>

namespace {

struct Family
{
    const char *model;
    TestPagePrinter::Picture picture;
};

// clang-format off
const Family families[] = {
    { "NORVEL Tessiro M3", { ":/images/test-page-m3-rtw.jpg", "testpage-m3" } },
    { "NORVEL Tessiro M7", { ":/images/test-page.jpg",        "testpage-m7" } },
    { "NORVEL RK40A-GVT",  { ":/images/test-page-GVT.jpg",    "testpage-GVT" } },
};
const TestPagePrinter::Picture standardPicture { ":/images/test-page.jpg", "testpage" };
// clang-format on

const char *const logPrefix = "[VXQmlInterface][printTestPage]";

// The queue of that name among the destinations; null when there is none.
cups_dest_t *queueNamed(const QByteArray &name, cups_dest_t *dests, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!dests[i].name) {
            qDebug() << logPrefix << "a destination without a name";
            continue;
        }
        // The pointer returned leads into `dests`, so it is valid just until cupsFreeDests.
        if (name == dests[i].name)
            return &dests[i];
    }
    return nullptr;
}

} // namespace

TestPagePrinter::Picture TestPagePrinter::pictureFor(const QString &model)
{
    for (const Family &family : families) {
        // A match anywhere in the model text is enough, in exact case, and the first row that
        // matches wins. A family whose name contains another's must therefore stand before it.
        if (model.contains(QLatin1String(family.model)))
            return family.picture;
    }
    return standardPicture;
}

TestPagePrinter::TestPagePrinter(QString folder)
    : m_folder(std::move(folder))
{ }

int TestPagePrinter::print(const QString &printer, const QString &model, QString *reason) const
{
    QString notSent;
    // Each way out of print goes through here. After it the queue found below is gone, and an
    // empty notSent tells the caller that CUPS took the job.
    const auto finish = [&](cups_dest_t *dests, int count) {
        cupsFreeDests(count, dests);
        if (reason)
            *reason = notSent;
        return 0;
    };
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests(&dests);
    // A count of 0 may simply mean that no queue is set up; the last status tells that from a
    // failed request.
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        qDebug() << logPrefix << "no destinations:" << cupsLastErrorString();
    const cups_dest_t *target = queueNamed(printer.toUtf8(), dests, count);
    if (!target) {
        qDebug() << logPrefix << "mydest or dest.name was nullpointer";
        notSent = count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING
            ? QString::fromUtf8(cupsLastErrorString())
            : QStringLiteral("no print queue \"%1\"").arg(printer);
    } else if (target->num_options <= 0 || !target->options) {
        qDebug() << logPrefix << "mydest.name was nullpointer";
        notSent = QStringLiteral("print queue \"%1\" without options").arg(printer);
        // From here on a queue without options is handled like a missing one.
        target = nullptr;
    }
    const Picture picture = pictureFor(model);
    if (!model.isEmpty())
        qDebug() << "printerModleName : " << model;
    if (!target)
        return finish(dests, count);

    // Only the picture this model prints is decoded (they are large).
    const QString folder = m_folder.isEmpty() ? QDir::tempPath() : m_folder;
    // Declared before the print call and destroyed on return, so the file exists while CUPS reads
    // it. The X's are replaced by a unique part.
    QTemporaryFile copy(
        folder + QLatin1Char('/') + QLatin1String(picture.name) + QStringLiteral("-XXXXXX.jpg"));
    const QImage image(QString::fromLatin1(picture.resource));
    // Flushing matters because CUPS opens the file by its path and would miss bytes still in Qt's
    // buffer. A picture that failed to load makes save return false.
    if (!copy.open() || !image.save(&copy, "JPG") || !copy.flush()) {
        // Nothing left to print: there is no older copy to fall back on.
        qDebug() << logPrefix << "cannot write the test page" << copy.fileName() << "in" << folder
                 << copy.errorString();
        notSent = copy.errorString();
        return finish(dests, count);
    }

    int optionCount = 0;
    cups_option_t *options = nullptr;
    // cupsAddOption copies name and value and returns the new count, so this list is separate from
    // the queue's and is freed on its own below.
    for (int i = 0; i < target->num_options; ++i)
        optionCount = cupsAddOption(
            target->options[i].name, target->options[i].value, optionCount, &options);
    const QByteArray path = QFile::encodeName(copy.fileName());
    // The result is the job's number; 0 means there is no job.
    if (cupsPrintFile(target->name, path.constData(), "", optionCount, options) == 0) {
        qDebug() << logPrefix << "CUPS refused the test page for" << target->name << ":"
                 << cupsLastErrorString();
        notSent = QString::fromUtf8(cupsLastErrorString());
    }
    cupsFreeOptions(optionCount, options);
    // CUPS has read the file by now (the job's data went with the request):
    // the copy goes with `copy`.
    return finish(dests, count);
}
