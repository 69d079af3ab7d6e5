#include "scan/ScanPreview.h"

#include "scan/JpegPageEncoder.h"
#include "scan/ScanFiles.h"

#include <QFile>

#include <cmath>
#include <cstdio>

QSize ScanPreview::sizeFor(const QSize &page)
{
    QSize size = page;
    while (int64_t(size.width()) * size.height() > maxPixels)
        size = QSize(int(std::lround(size.width() / 2.0)), int(std::lround(size.height() / 2.0)));
    return size;
}

void ScanPreview::begin(int width, int height, int channels)
{
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_size = sizeFor(QSize(width, height));
    m_row = m_previewRow = m_rowsInSum = 0;
    m_sums.assign(size_t(width) * size_t(channels), 0);
    // Preview column x covers the page columns from m_columnStart[x] up to
    // the next one's start.
    const int previewWidth = m_size.width();
    m_columnStart.assign(size_t(previewWidth) + 1, width);
    for (int x = width - 1; x >= 0; --x)
        m_columnStart[size_t(int64_t(x) * previewWidth / width)] = x;
    m_columnScale.resize(size_t(previewWidth));
    for (int x = 0; x < previewWidth; ++x) {
        const int columns = m_columnStart[size_t(x) + 1] - m_columnStart[size_t(x)];
        m_columnScale[size_t(x)] = columns > 0 ? 1.0f / float(columns) : 0.0f;
    }
    m_picture.assign(size_t(previewWidth) * size_t(m_size.height()) * size_t(channels), 255);
}

void ScanPreview::addRow(const uint8_t *row)
{
    if (m_row >= m_height)
        return;
    const int target = int(int64_t(m_row) * m_size.height() / m_height);
    // 257 rows of 255 would not fit the 16-bit sums (only a picture a few
    // pixels wide and very tall gets near).
    if (target != m_previewRow || m_rowsInSum == 257)
        finishRow();
    m_previewRow = target;
    // Rows are summed whole first (a plain vector add); the columns are
    // gathered once per preview row.
    const size_t samples = m_sums.size();
    uint16_t *sums = m_sums.data();
    for (size_t i = 0; i < samples; ++i)
        sums[i] = uint16_t(sums[i] + row[i]);
    ++m_rowsInSum;
    ++m_row;
    if (m_row == m_height)
        finishRow();
}

void ScanPreview::finishRow()
{
    if (m_rowsInSum == 0 || m_previewRow >= m_size.height())
        return;
    const int previewWidth = m_size.width();
    const int channels = m_channels;
    const float rowScale = 1.0f / float(m_rowsInSum);
    const uint16_t *sums = m_sums.data();
    uint8_t *out
        = m_picture.data() + size_t(m_previewRow) * size_t(previewWidth) * size_t(channels);
    for (int x = 0; x < previewWidth; ++x) {
        const int from = m_columnStart[size_t(x)];
        const int to = m_columnStart[size_t(x) + 1];
        const float scale = m_columnScale[size_t(x)] * rowScale;
        for (int c = 0; c < channels; ++c) {
            uint32_t total = 0;
            for (int column = from; column < to; ++column)
                total += sums[column * channels + c];
            out[x * channels + c] = to > from ? uint8_t(std::lround(float(total) * scale)) : 255;
        }
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_rowsInSum = 0;
}

int ScanPreview::save(const QString &path)
{
    if (m_size.isEmpty())
        return -1;
    // Beside its page in the private scan folder, as private as the page.
    std::FILE *file = createScanFile(path);
    if (!file)
        return -1;
    JpegPageEncoder encoder;
    int rc = encoder.start(file, m_size.width(), m_size.height(), m_channels, 75);
    const size_t stride = size_t(m_size.width()) * size_t(m_channels);
    for (int y = 0; rc == 0 && y < m_size.height(); ++y)
        rc = encoder.writeRow(m_picture.data() + size_t(y) * stride);
    if (rc == 0)
        rc = encoder.finish();
    if (std::fclose(file) != 0)
        rc = -1;
    if (rc != 0)
        QFile::remove(path);
    return rc;
}
