#pragma once

#include "Bytes.h"
#include "ScannerProtocol.h"

#include <cstddef>
#include <memory>

namespace sim {

// The page a scan produces, made on demand for the geometry the host asked
// for: raw lines (one or three bytes a pixel) or a baseline JPEG encoded a
// few lines at a time as the host reads, so a page of any size costs a few
// lines of memory and the scanner works while the host does.
//
// The picture is a white sheet with a patch of 16-pixel checks inside
// margins of an eighth of the width and a tenth of the height, so the
// margins of every page are white (240 to 255: the sheet has a grain).
class ScanPageSource
{
public:
    // `extraWidth` makes a JPEG page that many pixels wider than asked.
    ScanPageSource(const ScanRequest &request, int extraWidth = 0);
    ~ScanPageSource();
    ScanPageSource(const ScanPageSource &) = delete;
    ScanPageSource &operator=(const ScanPageSource &) = delete;

    // Appends at least `want` bytes of page data to `out`, fewer only at the
    // end of the page.
    void produce(Bytes &out, std::size_t want);
    bool done() const;

    // One line of the picture, as the raw page sends it.
    static void pictureLine(const ScanRequest &request, int width, int line, uint8_t *out);

private:
    struct Jpeg;

    ScanRequest m_request;
    int m_width;
    int m_nextLine = 0;
    Bytes m_line;
    std::unique_ptr<Jpeg> m_jpeg;
    bool m_jpegFinished = false;
};

} // namespace sim
