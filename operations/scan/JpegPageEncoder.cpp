/*
 * Compresses a page of grey or RGB rows into an open file, from start through the row calls to
 * finish. Single rows gather in m_kept until they fill a group, while blocks of rows go straight
 * to encode, which hands them to libjpeg. A libjpeg error sets m_failed or destroys the
 * compressor, and either makes later row calls fail until the next start.
 */
#include "scan/JpegPageEncoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows given to libjpeg per call: a row of blocks at most.
constexpr int rowsPerCall = 16;

} // namespace

JpegPageEncoder::~JpegPageEncoder()
{
    destroy();
}

void JpegPageEncoder::destroy()
{
    if (!m_created)
        return;
    m_created = false;
    jpeg_destroy_compress(&m_cinfo);
}

int JpegPageEncoder::start(std::FILE *file, int width, int height, int components, int quality)
{
    destroy();
    m_failed = false;
    if (!file || width <= 0 || height <= 0 || (components != 1 && components != 3))
        return -1;
    m_cinfo.err = m_trap.install();
    if (setjmp(m_trap.jump)) {
        m_failed = true;
        destroy();
        return -1;
    }
    jpeg_create_compress(&m_cinfo);
    m_created = true;
    jpeg_stdio_dest(&m_cinfo, file);
    m_cinfo.image_width = JDIMENSION(width);
    m_cinfo.image_height = JDIMENSION(height);
    m_cinfo.input_components = components;
    m_cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&m_cinfo);
    jpeg_set_quality(&m_cinfo, quality, TRUE);
    jpeg_start_compress(&m_cinfo, TRUE);
    m_rowBytes = size_t(width) * size_t(components);
    // libjpeg works out the sampling factor in jpeg_start_compress, so it is read only after that
    // call. With the default settings a colour page gets 2 × 8 = 16 rows and a grey one 8.
    m_groupRows = m_cinfo.max_v_samp_factor * DCTSIZE;
    m_keptRows = 0;
    m_kept.resize(size_t(m_groupRows) * m_rowBytes);
    return 0;
}

int JpegPageEncoder::writeRow(const uint8_t *row)
{
    if (!m_created || m_failed || !row)
        return -1;
    // The row is copied, so the caller may reuse its buffer at once.
    std::memcpy(m_kept.data() + size_t(m_keptRows) * m_rowBytes, row, m_rowBytes);
    ++m_keptRows;
    return m_keptRows < m_groupRows ? 0 : writeKept();
}

int JpegPageEncoder::writeRows(const uint8_t *first, int count, size_t stride)
{
    // Rows kept from writeRow come earlier in the picture and must be encoded before this block.
    if (!m_created || m_failed || !first || count < 0 || writeKept() != 0)
        return -1;
    return encode(first, count, stride);
}

int JpegPageEncoder::writeKept()
{
    const int count = m_keptRows;
    m_keptRows = 0;
    return count == 0 ? 0 : encode(m_kept.data(), count, m_rowBytes);
}

int JpegPageEncoder::encode(const uint8_t *first, int count, size_t stride)
{
    if (m_failed)
        return -1;
    // Set again in each call, because a jump to the place start had set would enter a function
    // that has already returned.
    if (setjmp(m_trap.jump)) {
        m_failed = true;
        return -1;
    }
    JSAMPROW rows[rowsPerCall];
    // 40 rows go out as 16, 16 and 8. Rows beyond the height given to start are not taken by
    // libjpeg, and the short count fails the page.
    for (int done = 0; done < count;) {
        const int group = std::min(count - done, rowsPerCall);
        for (int i = 0; i < group; ++i)
            rows[i] = const_cast<JSAMPROW>(first + size_t(done + i) * stride);
        const JDIMENSION written = jpeg_write_scanlines(&m_cinfo, rows, JDIMENSION(group));
        if (written != JDIMENSION(group)) {
            m_failed = true;
            return -1;
        }
        done += group;
    }
    return 0;
}

int JpegPageEncoder::finish()
{
    // The last group is often partly filled, so its rows are written here.
    if (!m_created || m_failed || writeKept() != 0) {
        destroy();
        return -1;
    }
    // libjpeg raises an error when fewer rows than the declared height were written, which also
    // ends up here.
    if (setjmp(m_trap.jump)) {
        destroy();
        return -1;
    }
    // Flushes the last bytes and checks that the file took them.
    jpeg_finish_compress(&m_cinfo);
    destroy();
    return 0;
}
