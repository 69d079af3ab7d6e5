/*
 * Paints a list of images through one QPainter on a QPrinter into the temporary file of a
 * FileReplacement, which is committed only after the painter, the printer and the file's tail have
 * been checked. savePdfFile creates the printer and painter for one run and clears both pointers
 * before it returns; saveMultiPagePdfImage draws on that shared pair and returns 0 without it.
 */
#include "scan/PdfWriter.h"

#include "scan/FileReplacement.h"

#include <QDebug>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

std::atomic<int> gImgResolution { 300 };

namespace {

// QPrinter finishes a PDF with this line; a file without it was cut short
// (a full disk), since the PDF engine does not report its failed writes.
bool endsLikeAPdf(const QString &path)
{
    QFile file(path);
    // Anything under 16 bytes is refused here, so the seek below never gets a negative offset.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    file.seek(file.size() - 16);
    return file.read(16).contains("%%EOF");
}

// Why a PDF came out short: the PDF engine does not say, but a full file
// system is the one cause a user can mend.
QString shortFileReason(const QString &path)
{
    struct statvfs space
    {
    };
    // When statvfs itself fails, the reason falls back to EIO.
    const bool full
        = ::statvfs(QFile::encodeName(path).constData(), &space) == 0 && space.f_bavail == 0;
    return QString::fromLocal8Bit(std::strerror(full ? ENOSPC : EIO));
}

// x / 2 rounded toward minus infinity.
int halfDown(int x)
{
    // Plain division rounds toward zero: -3 / 2 is -1, while this gives -((3 + 1) / 2) = -2.
    return x >= 0 ? x / 2 : -((-x + 1) / 2);
}

} // namespace

int setImgResolution(int dpi)
{
    // Read once per PDF, when savePdfFile sets up its printer, so a change takes effect from the
    // next PDF.
    gImgResolution = dpi;
    return 0;
}

PdfWriter::~PdfWriter()
{
    delete m_painter;
    delete m_printer;
}

int PdfWriter::savePdfFile(const QString &fileName, const QStringList &images)
{
    m_error.clear();
    if (fileName.isEmpty() || images.isEmpty()) {
        m_error = QString::fromLocal8Bit(std::strerror(EINVAL));
        return -1;
    }
    FileReplacement replacement(fileName, FileReplacement::Access::User);
    if (!replacement.isValid()) {
        m_error = replacement.errorString();
        qDebug() << "[savePdfFile] cannot write beside" << fileName << m_error;
        return -1;
    }
    m_printer = new QPrinter(QPrinter::ScreenResolution);
    m_printer->setResolution(gImgResolution);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(replacement.temporaryPath());
    m_painter = new QPainter;
    bool ok = m_painter->begin(m_printer);
    if (ok) {
        for (int i = 0; i < images.size(); ++i)
            saveMultiPagePdfImage(images.at(i), i == 0);
        // Ending the painter completes the document, so this must come before the tail is checked.
        ok = m_painter->end();
    }
    // The painter goes before the printer it paints on, and the printer's state is read before the
    // printer goes too.
    delete m_painter;
    m_painter = nullptr;
    ok = ok && m_printer->printerState() != QPrinter::Error;
    delete m_printer;
    m_printer = nullptr;
    if (!ok || !endsLikeAPdf(replacement.temporaryPath()))
        m_error = shortFileReason(replacement.temporaryPath());
    else if (!replacement.commit())
        m_error = replacement.errorString();
    // From here an empty m_error is what stands for success.
    if (!m_error.isEmpty()) {
        qDebug() << "[savePdfFile] cannot write" << fileName << m_error;
        return -1;
    }
    return 0;
}

int PdfWriter::saveMultiPagePdfImage(const QString &path, bool firstPage)
{
    if (!m_painter) {
        qDebug() << "[saveMultiPagePdfImage] painter was nullpointer";
        return 0;
    }
    if (!m_printer) {
        qDebug() << "[saveMultiPagePdfImage] printer was nullpointer";
        return 0;
    }
    const QRect area = m_painter->viewport();
    if (!area.isValid())
        return 0;
    const QImage image
        = QImage(path).scaled(area.size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    // An image that failed to load is null with sides of 0, so it passes this check and still
    // takes up its page.
    if (image.width() < 0 || image.height() < 0)
        return 0;
    if (!firstPage)
        m_printer->newPage();
    // In an area of 1000 × 1400, an image scaled to 1000 × 750 starts at the left edge and (1400 -
    // 750) / 2 = 325 below the top.
    m_painter->drawImage(area.left() + halfDown(area.width() - image.width()),
        area.top() + halfDown(area.height() - image.height()), image);
    return 1;
}
