#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

class QPainter;
class QPrinter;

// Gathers page images into one PDF, one image per A4 page, each centred and
// as large as the printable area allows without distortion. The resolution
// is the process-wide gImgResolution (300 for every CMD_SavePDF).
//
// The file is written beside its target and moved over it once complete,
// so a failure never leaves a broken PDF or loses an earlier one. Works on
// QImage only, so it may run on any thread.
class PdfWriter
{
public:
    PdfWriter() = default;
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    // 0; -1 for an empty name or list (nothing is created) or when the file
    // cannot be written. An image that does not load leaves its page empty.
    int savePdfFile(const QString &fileName, const QStringList &images);
    // Draws one image on a page of its own (the first page is the one the
    // printer starts with); 1 when it was drawn, 0 otherwise.
    int saveMultiPagePdfImage(const QString &path, bool firstPage);
    // Why the last savePdfFile failed, in the system's words ("No space
    // left on device"); empty after a success.
    const QString &errorString() const { return m_error; }

private:
    QPrinter *m_printer = nullptr; // only while savePdfFile runs
    QPainter *m_painter = nullptr;
    QString m_error;
};

// Resolution of the PDF output in dots per inch; 300 at start.
extern std::atomic<int> gImgResolution;

// Sets gImgResolution; 0.
int setImgResolution(int dpi);
