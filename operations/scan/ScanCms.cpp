#include "scan/ScanCms.h"

#include "scan/ScanGeometry.h"

namespace {

// The band region of the running job (see the class comment).
unsigned char *pImageBuffer = nullptr; // where the next output line goes
unsigned char *regionEnd = nullptr;
int target_line_buf_size = 0; // the job's bytes per output line
int realLines = 0; // lines delivered in the current band
int *real_lines = &realLines;
int deliveredPixels = 0;

// The library's settings for each depth of the page file.
struct DepthSettings
{
    int method;
    uint8_t colourKind;
    uint8_t qualityY;
};

DepthSettings settingsFor(int outputBitsPerPixel)
{
    switch (outputBitsPerPixel) {
    case 1:
        return { 0x220, QNZEL_KIND_GRAY, 127 };
    case 8:
        return { 0x200, QNZEL_KIND_GRAY, 1 };
    case 24:
        return { 0x100, QNZEL_KIND_RGB, 127 };
    default:
        return { 0, QNZEL_KIND_RGB, 127 };
    }
}

} // namespace

unsigned char *lock_buffer()
{
    // A line that would not fit is skipped by the library, never written
    // past the region.
    if (!pImageBuffer || pImageBuffer + target_line_buf_size > regionEnd)
        return nullptr;
    // Not cleared: the output stage writes the whole line (the job's output
    // line bytes) before it reports it, and a line never reported is
    // handed out again for the next.
    return pImageBuffer;
}

void unlock_buffer(int first, int end, int, int)
{
    pImageBuffer += target_line_buf_size;
    deliveredPixels = end - first;
    if (real_lines)
        ++*real_lines;
}

ScanCms::~ScanCms()
{
    end();
}

int ScanCms::init(const PageGeometry &g)
{
    end();
    const DepthSettings depth = settingsFor(g.outputBitsPerPixel);
    m_set = DEVICESET();
    m_set.GetLineBuffer = lock_buffer;
    m_set.LineDone = unlock_buffer;
    m_set.Skip = nullptr;
    m_set.HTMethod = depth.method & 0xFFF0;
    m_set.HTWidth = g.pixelsPerLine;
    m_set.HTScaleX = g.scaleX();
    m_set.HTScaleY = g.scaleY();
    m_set.HTMediaI = 7;
    m_set.HTMediaO = 0;
    m_set.HTResolute = g.scanHorizontalDpi / 50;
    m_set.HTDescreen = 0;
    m_set.HTColorI = depth.colourKind;
    m_set.HTColorO = depth.colourKind;
    m_set.HTQualityX = 1;
    m_set.HTQualityY = depth.qualityY;
    m_set.HTLevels = 2;
    m_set.HTFormat = 0;
    m_set.HTPath = nullptr;

    char entry[] = "Scan_Device";
    const int job = InitDeviceCMS(&m_set, entry);
    if (job < 0)
        return job;
    m_job = job;
    const int created = CreateNTDCMS(job);
    m_lineBytes = created < 0 ? created : GetOutputLineBytes(job);
    if (m_lineBytes <= 0) {
        end();
        return created < 0 ? created : QNZEL_ERR_GENERAL;
    }
    return 0;
}

int ScanCms::process(uint8_t *region, int regionBytes, uint8_t *band, int lines)
{
    if (m_job < 0)
        return -1;
    pImageBuffer = region;
    regionEnd = region + regionBytes;
    target_line_buf_size = m_lineBytes;
    realLines = 0;
    real_lines = &realLines;
    NTDCMS(m_job, band, nullptr, lines, 0);
    pImageBuffer = regionEnd = nullptr;
    return realLines;
}

int ScanCms::linePixels() const
{
    return deliveredPixels;
}

int ScanCms::end()
{
    if (m_job < 0)
        return -1;
    // What the library still holds back comes out at the end; there is no
    // region for it, so it is dropped rather than written anywhere.
    pImageBuffer = regionEnd = nullptr;
    EndNTDCMS(m_job);
    m_job = -1;
    return 0;
}
