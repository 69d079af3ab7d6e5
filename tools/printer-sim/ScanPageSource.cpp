/*
 * Draws a synthetic page line by line and gives it out in pieces, raw or as JPEG. produce() calls
 * pictureLine() until enough bytes are there or the page ends; for JPEG each line passes through
 * libjpeg, whose callbacks gather the output in Jpeg until moveTo() hands it on. m_nextLine
 * carries the progress from one call to the next.
 */
#include "ScanPageSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace sim {

// The compressor writes into a scratch buffer whose bytes move on to
// `pending` whenever it fills or a produce call ends, so the encoded page
// never sits in memory as a whole.
struct ScanPageSource::Jpeg
{
    static constexpr std::size_t scratchSize = 16384;

    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    jpeg_destination_mgr destination {};
    uint8_t scratch[scratchSize];
    Bytes pending;

    static Jpeg *of(j_compress_ptr cinfo) { return static_cast<Jpeg *>(cinfo->client_data); }

    static void init(j_compress_ptr cinfo) { of(cinfo)->rewind(); }
    static boolean empty(j_compress_ptr cinfo)
    {
        Jpeg *self = of(cinfo);
        // libjpeg calls this with the buffer full and wants all of it taken, so the whole size is
        // copied without a look at free_in_buffer.
        self->pending.insert(self->pending.end(), self->scratch, self->scratch + scratchSize);
        self->rewind();
        return TRUE;
    }
    static void term(j_compress_ptr cinfo) { of(cinfo)->drain(); }

    void rewind()
    {
        destination.next_output_byte = scratch;
        destination.free_in_buffer = scratchSize;
    }
    void drain()
    {
        // Between libjpeg calls the destination fields are up to date, so a partly filled buffer
        // can be emptied early and started afresh.
        const std::size_t used = scratchSize - destination.free_in_buffer;
        pending.insert(pending.end(), scratch, scratch + used);
        rewind();
    }
    void moveTo(Bytes &out)
    {
        drain();
        out.insert(out.end(), pending.begin(), pending.end());
        pending.clear();
    }
};

// Only a JPEG page gets the extra width, and a negative one counts as 0. The line buffer is sized
// from m_width, which therefore has to be declared before it.
ScanPageSource::ScanPageSource(const ScanRequest &request, int extraWidth)
    : m_request(request)
    , m_width(request.pixelsPerLine + (request.jpeg ? std::max(0, extraWidth) : 0))
    , m_line(std::size_t(m_width) * std::size_t(request.channels()))
{
    if (!request.jpeg)
        return;
    m_jpeg = std::make_unique<Jpeg>();
    jpeg_compress_struct &cinfo = m_jpeg->cinfo;
    // The geometry was checked when the request was parsed; a libjpeg error
    // here would be a fault of this program, and ends it.
    cinfo.err = jpeg_std_error(&m_jpeg->errors);
    // The error manager must be in place first, since creation already reports failures through
    // it.
    jpeg_create_compress(&cinfo);
    cinfo.client_data = m_jpeg.get();
    m_jpeg->destination.init_destination = Jpeg::init;
    m_jpeg->destination.empty_output_buffer = Jpeg::empty;
    m_jpeg->destination.term_destination = Jpeg::term;
    cinfo.dest = &m_jpeg->destination;
    cinfo.image_width = JDIMENSION(m_width);
    cinfo.image_height = JDIMENSION(request.lines);
    cinfo.input_components = request.channels();
    cinfo.in_color_space = request.channels() == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on the colour space set above and would overwrite a quality chosen
    // earlier.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
}

ScanPageSource::~ScanPageSource()
{
    // Also releases libjpeg's memory for a page given up half-way.
    if (m_jpeg)
        jpeg_destroy_compress(&m_jpeg->cinfo);
}

bool ScanPageSource::done() const
{
    return m_nextLine >= m_request.lines && (!m_jpeg || m_jpegFinished);
}

void ScanPageSource::pictureLine(const ScanRequest &request, int width, int line, uint8_t *out)
{
    const int channels = request.channels();
    const int samples = width * channels;
    // Paper and toner are never flat: every sample gets a grain of 0 to 15,
    // so the JPEG coder has the work a real page gives it.
    uint32_t grain = 0x9E3779B9u * uint32_t(line + 1);
    // The seed depends on the line alone, so a line comes out the same each time. It must not be
    // 0, where these shifts would stay for ever; line + 1 sees to that.
    const auto next = [&grain] {
        grain ^= grain << 13;
        grain ^= grain >> 17;
        grain ^= grain << 5;
        return int(grain >> 28);
    };
    for (int i = 0; i < samples; ++i)
        out[i] = uint8_t(255 - next());
    const int top = request.lines / 10;
    if (line < top || line >= request.lines - top)
        return;
    const int left = width / 8;
    const int right = width - width / 8;
    const bool oddRow = (line / 16) & 1;
    for (int x = left; x < right; ++x) {
        const bool dark = (((x / 16) & 1) != 0) != oddRow;
        // Dark samples lie between 30 and 125, light ones between 175 and 230, so no channel wraps
        // around.
        for (int c = 0; c < channels; ++c)
            out[x * channels + c] = uint8_t(dark ? 30 + 40 * c + next() : 230 - 20 * c - next());
    }
}

void ScanPageSource::produce(Bytes &out, std::size_t want)
{
    const std::size_t target = out.size() + want;
    if (!m_jpeg) {
        // Adds whole lines only, so the output can exceed the wanted size by part of a line.
        while (out.size() < target && m_nextLine < m_request.lines) {
            pictureLine(m_request, m_width, m_nextLine++, m_line.data());
            out.insert(out.end(), m_line.begin(), m_line.end());
        }
        return;
    }
    // libjpeg holds rows back and the scratch buffer is not counted here, so more lines than
    // strictly needed may be drawn.
    while (out.size() + m_jpeg->pending.size() < target && m_nextLine < m_request.lines) {
        pictureLine(m_request, m_width, m_nextLine++, m_line.data());
        JSAMPROW row = m_line.data();
        jpeg_write_scanlines(&m_jpeg->cinfo, &row, 1);
    }
    // Finishing in the call that draws the last line puts the end of the stream into this output.
    // The flag prevents a second finish if produce() is called again.
    if (m_nextLine >= m_request.lines && !m_jpegFinished) {
        jpeg_finish_compress(&m_jpeg->cinfo);
        m_jpegFinished = true;
    }
    m_jpeg->moveTo(out);
}

} // namespace sim
