#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

// The small picture of a page that the screens show: the page halved (each
// side rounded) until it holds at most 1048576 pixels, every preview pixel
// the average of the page pixels it covers. It is made from the page's rows
// as they are written, so the page never has to be read back or held whole.
class ScanPreview
{
public:
    static constexpr int64_t maxPixels = 1048576;

    static QSize sizeFor(const QSize &page);

    // A page of `width` × `height` pixels of 1 (grey) or 3 (RGB) bytes.
    void begin(int width, int height, int channels);
    // The page's next row, width × channels bytes.
    void addRow(const uint8_t *row);
    // Writes the preview as a JPEG (quality 75); 0, or -1.
    int save(const QString &path);

private:
    void finishRow();

    int m_width = 0, m_height = 0, m_channels = 0;
    QSize m_size;
    int m_row = 0; // page rows taken
    int m_previewRow = 0; // the preview row being summed
    int m_rowsInSum = 0;
    // The page rows of this preview row, summed: at most 16 rows of 255 at
    // 1200 dots per inch, so 16 bits hold them.
    std::vector<uint16_t> m_sums;
    std::vector<int> m_columnStart; // the first page column of each preview column
    std::vector<float> m_columnScale; // 1 / the page columns of each preview column
    std::vector<uint8_t> m_picture;
};
