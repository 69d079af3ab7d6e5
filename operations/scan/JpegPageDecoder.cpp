#include "scan/JpegPageDecoder.h"

JpegPageDecoder::~JpegPageDecoder()
{
    close();
}

int JpegPageDecoder::open(std::FILE *file)
{
    close();
    if (!file)
        return -1;
    m_cinfo.err = m_trap.install();
    m_failed = false;
    if (setjmp(m_trap.jump)) {
        m_failed = true;
        close();
        return -1;
    }
    jpeg_create_decompress(&m_cinfo);
    m_created = true;
    jpeg_stdio_src(&m_cinfo, file);
    jpeg_read_header(&m_cinfo, TRUE);
    jpeg_start_decompress(&m_cinfo);
    return m_trap.shortData ? -1 : 0;
}

int JpegPageDecoder::width() const
{
    return m_created ? int(m_cinfo.output_width) : 0;
}

int JpegPageDecoder::height() const
{
    return m_created ? int(m_cinfo.output_height) : 0;
}

int JpegPageDecoder::components() const
{
    return m_created ? m_cinfo.output_components : 0;
}

int JpegPageDecoder::readRows(uint8_t *out, int rows, int rowBytes)
{
    if (!m_created || m_failed || !out || rowBytes < width() * components())
        return -1;
    if (setjmp(m_trap.jump)) {
        m_failed = true;
        return -1;
    }
    int done = 0;
    while (done < rows && m_cinfo.output_scanline < m_cinfo.output_height) {
        JSAMPROW row = out + size_t(done) * size_t(rowBytes);
        if (jpeg_read_scanlines(&m_cinfo, &row, 1) != 1)
            break;
        ++done;
    }
    if (m_trap.shortData) {
        m_failed = true;
        return -1;
    }
    return done;
}

void JpegPageDecoder::close()
{
    if (!m_created)
        return;
    // Destroying also ends a decompression that did not read every row.
    m_created = false;
    jpeg_destroy_decompress(&m_cinfo);
}
