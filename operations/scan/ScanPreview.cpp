#include "scan/ScanPreview.h"

#include "scan/FileCopier.h"
#include "scan/JpegPageEncoder.h"
#include "scan/ScanFiles.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

QSize ScanPreview::sizeFor(const QSize &page)
{
    QSize size = page;
    while (int64_t(size.width()) * size.height() > maxPixels)
        size = QSize(int(std::lround(size.width() / 2.0)), int(std::lround(size.height() / 2.0)));
    return size;
}

void ScanPreview::begin(int width, int height, int channels, const QString &jpegPage)
{
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_size = sizeFor(QSize(width, height));
    m_row = m_previewRow = m_rowsInSum = m_rowsWritten = 0;
    m_divisors.clear();
    m_jpegPage = m_size == QSize(width, height) ? jpegPage : QString();
    m_halvesOnce = !copiesPage() && (channels == 1 || channels == 3)
        && m_size == QSize(width / 2, height / 2) && width % 2 == 0 && height % 2 == 0;
    m_sums.clear();
    m_columnStart.clear();
    m_picture.clear();
    if (copiesPage())
        return;
    const int previewWidth = m_size.width();
    m_picture.resize(size_t(previewWidth) * size_t(m_size.height()) * size_t(channels));
    if (m_halvesOnce) {
        m_halving.begin(previewWidth, channels);
        return;
    }
    // One spare sum past the last pixel's, read (and masked off) with it.
    m_sums.assign(size_t(width) * size_t(channels) + 1, 0);
    // Preview column x covers the page columns from m_columnStart[x] up to
    // the next one's start.
    m_columnStart.assign(size_t(previewWidth) + 1, width);
    for (int x = width - 1; x >= 0; --x)
        m_columnStart[size_t(int64_t(x) * previewWidth / width)] = x;
}

void ScanPreview::addRow(const uint8_t *row)
{
    if (m_row >= m_height || copiesPage())
        return;
    if (m_halvesOnce) {
        if (m_row % 2 == 0) {
            m_halving.addUpper(row);
        } else {
            const size_t previewRowBytes = size_t(m_size.width()) * size_t(m_channels);
            m_halving.addLower(row, m_picture.data() + size_t(m_row / 2) * previewRowBytes);
            m_rowsWritten = m_row / 2 + 1;
        }
        ++m_row;
        return;
    }
    const int target = int(int64_t(m_row) * m_size.height() / m_height);
    // 257 rows of 255 would not fit the 16-bit sums (only a picture a few
    // pixels wide and very tall gets near).
    if (target != m_previewRow || m_rowsInSum == 257)
        finishRow();
    m_previewRow = target;
    // Rows are summed whole first (a plain vector add; the first row of a
    // sum is taken as it is, so the sums are never cleared); the columns are
    // gathered once per preview row.
    const size_t samples = size_t(m_width) * size_t(m_channels);
    uint16_t *sums = m_sums.data();
    if (m_rowsInSum == 0) {
        for (size_t i = 0; i < samples; ++i)
            sums[i] = row[i];
    } else {
        for (size_t i = 0; i < samples; ++i)
            sums[i] = uint16_t(sums[i] + row[i]);
    }
    ++m_rowsInSum;
    ++m_row;
    if (m_row == m_height)
        finishRow();
}

namespace {

// An average is the sum over n samples rounded to the nearest whole number,
// halves up: (2 × sum + n) / 2n. Up to this n the division is exactly a
// multiplication by ceil(2^40 / 2n) and a shift: its error stays under
// (2 × sum + n) / 2^40 <= 511 n / 2^40, below the 1 / 2n that would change
// the quotient.
constexpr uint32_t maxMultiplied = 32767;
constexpr int divisorShift = 40;

uint64_t multiplierFor(uint32_t n)
{
    if (n == 0 || n > maxMultiplied)
        return 0;
    const uint64_t divisor = 2 * uint64_t(n);
    return ((uint64_t(1) << divisorShift) + divisor - 1) / divisor;
}

} // namespace

const std::vector<uint64_t> &ScanPreview::divisorsFor(int rows)
{
    if (m_divisors.size() <= size_t(rows))
        m_divisors.resize(size_t(rows) + 1);
    std::vector<uint64_t> &divisors = m_divisors[size_t(rows)];
    if (divisors.empty()) {
        const int previewWidth = m_size.width();
        divisors.resize(size_t(previewWidth));
        for (int x = 0; x < previewWidth; ++x) {
            const uint32_t columns
                = uint32_t(m_columnStart[size_t(x) + 1] - m_columnStart[size_t(x)]);
            divisors[size_t(x)] = multiplierFor(columns * uint32_t(rows));
        }
    }
    return divisors;
}

namespace {

uint8_t average(uint32_t total, uint32_t n, uint64_t multiplier)
{
    const uint64_t twice = 2 * uint64_t(total) + n;
    return uint8_t(multiplier ? (twice * multiplier) >> divisorShift : twice / (2 * uint64_t(n)));
}

// One preview row from the summed page rows. The channel count is a
// constant where it can be (1 and 3), so the sums of a pixel's channels
// stay in registers; `channels` serves any other count.
template <int Channels>
void averageRow(const uint16_t *sums, const int *columnStart, const uint64_t *multipliers,
    uint32_t rows, int previewWidth, int channels, uint8_t *out)
{
    constexpr int maxChannels = Channels > 0 ? Channels : 4;
    if (Channels > 0)
        channels = Channels;
    int from = columnStart[0];
    for (int x = 0; x < previewWidth; ++x, out += channels) {
        const int to = columnStart[x + 1];
        const uint32_t n = uint32_t(to - from) * rows;
        for (int first = 0; first < channels; first += maxChannels) {
            const int count = std::min(maxChannels, channels - first);
            uint32_t total[maxChannels] = {};
            for (int column = from; column < to; ++column) {
                const uint16_t *pixel = sums + size_t(column) * size_t(channels) + first;
                for (int c = 0; c < count; ++c)
                    total[c] += pixel[c];
            }
            for (int c = 0; c < count; ++c)
                out[first + c] = n ? average(total[c], n, multipliers[x]) : 255;
        }
        from = to;
    }
}

// The same where every preview column covers `Columns` page columns, as on
// every page whose width halves evenly: one divisor for the whole row, and
// loops of constant length that the compiler unrolls.
template <int Channels, int Columns>
void averageEvenRow(
    const uint16_t *sums, uint32_t rows, int previewWidth, uint64_t multiplier, uint8_t *out)
{
    const uint32_t n = Columns * rows;
    for (int x = 0; x < previewWidth; ++x) {
        const uint16_t *pixel = sums + size_t(x) * Columns * Channels;
        for (int c = 0; c < Channels; ++c) {
            uint32_t total = 0;
            for (int column = 0; column < Columns; ++column)
                total += pixel[column * Channels + c];
            out[size_t(x) * Channels + c]
                = uint8_t(((2 * uint64_t(total) + n) * multiplier) >> divisorShift);
        }
    }
}

// The same where the count of samples is a power of two, as on every row of
// a page whose sides halve evenly: the rounded average is (sum + n/2) >> s,
// which the compiler vectorises.
template <int Channels, int Columns>
void averagePowerOfTwoRow(const uint16_t *sums, int previewWidth, int shift, uint8_t *out)
{
    const uint32_t half = uint32_t(1) << (shift - 1);
    for (int x = 0; x < previewWidth; ++x) {
        const uint16_t *pixel = sums + size_t(x) * Columns * Channels;
        for (int c = 0; c < Channels; ++c) {
            uint32_t total = half;
            for (int column = 0; column < Columns; ++column)
                total += pixel[column * Channels + c];
            out[size_t(x) * Channels + c] = uint8_t(total >> shift);
        }
    }
}

// The same for RGB, a pixel at a time: its three 16-bit sums are the lanes
// of one 64-bit word (read with the next pixel's first sum, masked off; the
// sums keep a spare one at the end for the last pixel), so the columns add
// and shift as one word. No lane carries into the next: a sum of at most
// 256 samples with its half is below 65536, and a shift of at most 8 brings
// the next lane's bits no lower than bit 8 of a lane whose average fits
// bits 0 to 7.
template <int Columns>
void averagePowerOfTwoRgbRow(const uint16_t *sums, int previewWidth, int shift, uint8_t *out)
{
    constexpr uint64_t threeLanes = 0xFFFFFFFFFFFFu;
    const uint64_t half = (uint64_t(1) << (shift - 1)) * 0x000100010001u;
    for (int x = 0; x < previewWidth; ++x) {
        const uint16_t *pixel = sums + size_t(x) * Columns * 3;
        uint64_t total = half;
        for (int column = 0; column < Columns; ++column) {
            uint64_t word;
            std::memcpy(&word, pixel + column * 3, sizeof word);
            total += word & threeLanes;
        }
        total >>= shift;
        out[size_t(x) * 3] = uint8_t(total);
        out[size_t(x) * 3 + 1] = uint8_t(total >> 16);
        out[size_t(x) * 3 + 2] = uint8_t(total >> 32);
    }
}

constexpr bool littleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
// The most samples a lane of the RGB words may sum (see above).
constexpr uint32_t maxLaneSamples = 256;

using EvenRow = void (*)(const uint16_t *, uint32_t, int, uint64_t, uint8_t *);
using PowerOfTwoRow = void (*)(const uint16_t *, int, int, uint8_t *);

template <int Channels> PowerOfTwoRow powerOfTwoRowFor(int columns)
{
    switch (columns) {
    case 2:
        return averagePowerOfTwoRow<Channels, 2>;
    case 4:
        return averagePowerOfTwoRow<Channels, 4>;
    case 8:
        return averagePowerOfTwoRow<Channels, 8>;
    case 16:
        return averagePowerOfTwoRow<Channels, 16>;
    default:
        return nullptr;
    }
}

PowerOfTwoRow powerOfTwoRgbRowFor(int columns)
{
    switch (columns) {
    case 2:
        return averagePowerOfTwoRgbRow<2>;
    case 4:
        return averagePowerOfTwoRgbRow<4>;
    case 8:
        return averagePowerOfTwoRgbRow<8>;
    case 16:
        return averagePowerOfTwoRgbRow<16>;
    default:
        return nullptr;
    }
}

// log2(n) when n is a power of two, otherwise -1.
int powerOfTwoShift(uint32_t n)
{
    if (n == 0 || (n & (n - 1)) != 0)
        return -1;
    int shift = 0;
    while ((uint32_t(1) << shift) != n)
        ++shift;
    return shift;
}

template <int Channels> EvenRow evenRowFor(int columns)
{
    switch (columns) {
    case 2:
        return averageEvenRow<Channels, 2>;
    case 4:
        return averageEvenRow<Channels, 4>;
    case 8:
        return averageEvenRow<Channels, 8>;
    case 16:
        return averageEvenRow<Channels, 16>;
    default:
        return nullptr;
    }
}

} // namespace

void ScanPreview::finishRow()
{
    if (m_rowsInSum == 0 || m_previewRow >= m_size.height())
        return;
    const int previewWidth = m_size.width();
    const uint64_t *multipliers = divisorsFor(m_rowsInSum).data();
    uint8_t *out
        = m_picture.data() + size_t(m_previewRow) * size_t(previewWidth) * size_t(m_channels);
    const int columns = m_width / previewWidth;
    const bool even = columns * previewWidth == m_width;
    const uint32_t samples = uint32_t(columns) * uint32_t(m_rowsInSum);
    const int shift = even ? powerOfTwoShift(samples) : -1;
    const PowerOfTwoRow powerOfTwoRow = shift <= 0  ? nullptr
        : m_channels == 1                           ? powerOfTwoRowFor<1>(columns)
        : m_channels != 3                           ? nullptr
        : littleEndian && samples <= maxLaneSamples ? powerOfTwoRgbRowFor(columns)
                                                    : powerOfTwoRowFor<3>(columns);
    const EvenRow evenRow = !even ? nullptr
        : m_channels == 1         ? evenRowFor<1>(columns)
        : m_channels == 3         ? evenRowFor<3>(columns)
                                  : nullptr;
    if (powerOfTwoRow) {
        powerOfTwoRow(m_sums.data(), previewWidth, shift, out);
    } else if (evenRow && multipliers[0] != 0) {
        evenRow(m_sums.data(), uint32_t(m_rowsInSum), previewWidth, multipliers[0], out);
    } else {
        const auto run = m_channels == 1 ? averageRow<1>
            : m_channels == 3            ? averageRow<3>
                                         : averageRow<0>;
        run(m_sums.data(), m_columnStart.data(), multipliers, uint32_t(m_rowsInSum), previewWidth,
            m_channels, out);
    }
    m_rowsInSum = 0;
    m_rowsWritten = m_previewRow + 1;
}

void ScanPreview::whitenRowsNotWritten()
{
    const size_t rowBytes = size_t(m_size.width()) * size_t(m_channels);
    const size_t from = size_t(m_rowsWritten) * rowBytes;
    if (from < m_picture.size())
        std::memset(m_picture.data() + from, 255, m_picture.size() - from);
    m_rowsWritten = m_size.height();
}

const ScanPreview::Picture &ScanPreview::pixels()
{
    whitenRowsNotWritten();
    return m_picture;
}

int ScanPreview::save(const QString &path)
{
    if (m_size.isEmpty())
        return -1;
    if (copiesPage())
        return copyPage(path);
    whitenRowsNotWritten();
    // Beside its page in the private scan folder, as private as the page.
    std::FILE *file = createScanFile(path);
    if (!file)
        return -1;
    JpegPageEncoder encoder;
    int rc = encoder.start(file, m_size.width(), m_size.height(), m_channels, 75);
    const size_t stride = size_t(m_size.width()) * size_t(m_channels);
    if (rc == 0)
        rc = encoder.writeRows(m_picture.data(), m_size.height(), stride);
    if (rc == 0)
        rc = encoder.finish();
    if (std::fclose(file) != 0)
        rc = -1;
    if (rc != 0)
        QFile::remove(path);
    return rc;
}

int ScanPreview::copyPage(const QString &path) const
{
    std::FILE *page = openScanFile(m_jpegPage);
    if (!page)
        return -1;
    std::FILE *file = createScanFile(path);
    if (!file) {
        std::fclose(page);
        return -1;
    }
    // Neither stream has buffered anything yet, so their descriptors may be
    // used directly.
    int rc = FileCopier::copy(::fileno(page), ::fileno(file)) == 0 ? 0 : -1;
    std::fclose(page);
    if (std::fclose(file) != 0)
        rc = -1;
    if (rc != 0)
        QFile::remove(path);
    return rc;
}
