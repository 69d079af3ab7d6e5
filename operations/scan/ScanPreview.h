#pragma once

#include "scan/RowPairHalving.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The small picture of a page that the screens show: the page halved (each
// side rounded) until it holds at most 1048576 pixels, every preview pixel
// the average of the page pixels it covers. It is made from the page's rows
// as they are written, so the page never has to be read back or held whole.
// A page that needs no halving and is itself a JPEG is its own preview: a
// copy of its bytes, so the picture is neither averaged nor encoded twice.
class ScanPreview
{
    // Bytes that a resize leaves as they come: every row of the picture is
    // written whole once (rows a page never reaches are whitened at the
    // end), so clearing its megabytes first would be a second pass over
    // them, a sixth of the averaging's time for a page halved once. The
    // preview's own: anyone else's vector is cleared as usual.
    template <class T> struct UninitialisedAllocator : std::allocator<T>
    {
        template <class U> struct rebind
        {
            using other = UninitialisedAllocator<U>;
        };
        template <class U> void construct(U *at) noexcept { ::new (static_cast<void *>(at)) U; }
        template <class U, class... Args> void construct(U *at, Args &&...args)
        {
            ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
        }
    };

public:
    static constexpr int64_t maxPixels = 1048576;

    using Picture = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

    static QSize sizeFor(const QSize &page);

    // A page of `width` × `height` pixels of 1 (grey) or 3 (RGB) bytes;
    // `jpegPage` names the page file when it is a JPEG of these pixels.
    void begin(int width, int height, int channels, const QString &jpegPage = QString());
    // The page's next row, width × channels bytes.
    void addRow(const uint8_t *row);
    // Writes the preview as a JPEG (quality 75), or copies the page file
    // once it is complete; 0, or -1.
    int save(const QString &path);

    bool copiesPage() const { return !m_jpegPage.isEmpty(); }
    QSize size() const { return m_size; }
    // The averaged picture save() encodes, row after row (empty when the
    // page is its own preview); rows the page never reached are white.
    const Picture &pixels();

private:
    void finishRow();
    void whitenRowsNotWritten();
    // Divisors of the sums (page columns × rows) as multipliers, for `rows`.
    const std::vector<uint64_t> &divisorsFor(int rows);
    int copyPage(const QString &path) const;

    int m_width = 0, m_height = 0, m_channels = 0;
    QSize m_size;
    int m_row = 0; // page rows taken
    int m_previewRow = 0; // the preview row being summed
    int m_rowsInSum = 0;
    // The page rows of this preview row, summed: at most 16 rows of 255 at
    // 1200 dots per inch, so 16 bits hold them.
    std::vector<uint16_t> m_sums;
    std::vector<int> m_columnStart; // the first page column of each preview column
    // Per count of rows summed, one multiplier per preview column; a page
    // has one or two counts.
    std::vector<std::vector<uint64_t>> m_divisors;
    Picture m_picture;
    int m_rowsWritten = 0; // preview rows averaged (they come in order)
    QString m_jpegPage; // set when the preview is a copy of the page file
    // A page of twice the preview's width and height (RGB or grey), the
    // common case: each pair of rows makes a preview row.
    bool m_halvesOnce = false;
    RowPairHalving m_halving;
};
