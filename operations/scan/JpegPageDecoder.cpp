#include "scan/JpegPageDecoder.h"

#include <QDebug>

#include <jerror.h>

namespace {

// A progressive picture is refined by one scan after another, and every scan
// goes over the whole picture: a few hundred bytes of scans would keep the
// command thread busy for minutes. Pages come in about ten.
constexpr int maxScans = 200;

} // namespace

void JpegPageDecoder::watch(j_common_ptr cinfo)
{
    auto *self = static_cast<JpegPageDecoder *>(cinfo->client_data);
    if (self->m_cancel && *self->m_cancel) {
        self->m_cancelled = true;
        std::longjmp(self->m_trap.jump, 1);
    }
    auto *dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > maxScans) {
        qDebug() << "[JpegPageDecoder] a picture of more than" << maxScans << "scans";
        ERREXIT4(cinfo, JERR_BAD_PROGRESSION, dinfo->Ss, dinfo->Se, dinfo->Ah, dinfo->Al);
    }
}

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
    m_cancelled = false;
    if (setjmp(m_trap.jump)) {
        m_failed = true;
        close();
        return -1;
    }
    jpeg_create_decompress(&m_cinfo);
    m_created = true;
    // What libjpeg holds whole (a multi-scan picture's coefficients) beyond
    // this is refused: it has no backing store to put the rest in.
    m_cinfo.mem->max_memory_to_use = maxHeldBytes;
    m_cinfo.client_data = this;
    m_progress.progress_monitor = watch;
    m_cinfo.progress = &m_progress;
    jpeg_stdio_src(&m_cinfo, file);
    jpeg_read_header(&m_cinfo, TRUE);
    return m_trap.shortData ? -1 : 0;
}

int JpegPageDecoder::start()
{
    if (!m_created || m_failed || m_started)
        return -1;
    if (runStep([](j_decompress_ptr cinfo) { jpeg_start_decompress(cinfo); }) != 0)
        return -1;
    m_started = true;
    return 0;
}

int JpegPageDecoder::runStep(void (*step)(j_decompress_ptr))
{
    if (setjmp(m_trap.jump)) {
        m_failed = true;
        return -1;
    }
    step(&m_cinfo);
    return m_trap.shortData ? -1 : 0;
}

int JpegPageDecoder::width() const
{
    if (!m_created)
        return 0;
    return int(m_started ? m_cinfo.output_width : m_cinfo.image_width);
}

int JpegPageDecoder::height() const
{
    if (!m_created)
        return 0;
    return int(m_started ? m_cinfo.output_height : m_cinfo.image_height);
}

int JpegPageDecoder::components() const
{
    if (!m_created)
        return 0;
    return m_started ? m_cinfo.output_components : m_cinfo.num_components;
}

int JpegPageDecoder::readRows(uint8_t *out, int rows, int rowBytes)
{
    if (!m_started || m_failed || !out || rowBytes < width() * components())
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

int JpegPageDecoder::finish()
{
    if (!m_started || m_failed || m_cinfo.output_scanline < m_cinfo.output_height)
        return -1;
    const int rc = runStep([](j_decompress_ptr cinfo) { jpeg_finish_decompress(cinfo); });
    m_started = false;
    return rc;
}

void JpegPageDecoder::close()
{
    if (!m_created)
        return;
    // Destroying also ends a decompression that did not read every row.
    m_created = false;
    m_started = false;
    jpeg_destroy_decompress(&m_cinfo);
}
