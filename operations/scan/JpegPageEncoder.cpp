#include "scan/JpegPageEncoder.h"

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
    return 0;
}

int JpegPageEncoder::writeRow(const uint8_t *row)
{
    if (!m_created || m_failed || !row)
        return -1;
    if (setjmp(m_trap.jump)) {
        m_failed = true;
        return -1;
    }
    JSAMPROW rows[1] = { const_cast<JSAMPROW>(row) };
    return jpeg_write_scanlines(&m_cinfo, rows, 1) == 1 ? 0 : -1;
}

int JpegPageEncoder::finish()
{
    if (!m_created || m_failed) {
        destroy();
        return -1;
    }
    if (setjmp(m_trap.jump)) {
        destroy();
        return -1;
    }
    // Flushes the last bytes and checks that the file took them.
    jpeg_finish_compress(&m_cinfo);
    destroy();
    return 0;
}
