/*
 * Drives one page from the data file to the page file: ScanLineReader fills a band, ScanCms turns
 * it into output lines, and ScanPageWriter takes those one by one. The buffers can be sized only
 * after the library job exists, since the job sets the output line length. Failures return at once
 * and leave the clean-up to the destructors of the locals.
 */
#include "scan/ScanBandLoop.h"

#include "scan/EditedImageSaver.h"
#include "scan/ScanBandBuffer.h"
#include "scan/ScanCms.h"
#include "scan/ScanLineReader.h"
#include "scan/ScanPageWriter.h"
#include "scan/ScanParameters.h"
#include "scan/ScanProgressRules.h"
#include "scan/ScanResult.h"

#include <QDebug>

#include <algorithm>
#include <vector>

namespace {

// The most lines one band can give: three scan lines, each repeated by the
// vertical scale, and one for the scaler's rounding.
int linesPerBand(int scaleY)
{
    // The scale counts in ten-thousandths, rounded up: 5000 gives (15000 + 9999) / 10000 + 1 = 3
    // lines, 10000 gives 4.
    return (ScanBandLoop::bandLines * scaleY + 9999) / 10000 + 1;
}

} // namespace

int ScanBandLoop::run(ScanParameters &block, const std::atomic<bool> *cancel)
{
    const PageGeometry &g = block.geometry;
    ScanLineReader reader;
    int rc = reader.open(block.dataFile, g, cancel);
    if (rc != 0)
        return rc;

    ScanPageWriter writer;
    rc = writer.begin(block.pageFile, g, EditedImageSaver::previewOf(block.pageFile));
    if (rc != 0)
        return rc;
    ScanCms cms;
    const int job = cms.init(g);
    if (job != 0) {
        qDebug() << "[ScanBandLoop] the image library refused the page:" << job;
        return ScanResult::OtherFailure;
    }

    const int stride = cms.lineBytes();
    // A successful init guarantees a positive line length, so the division is sound.
    const int capacity = std::min(outputBufferBytes / stride, linesPerBand(g.scaleY()));
    std::vector<uint8_t> output(size_t(capacity) * size_t(stride));
    ScanBandBuffer band(bandLines, size_t(g.scanLineBytes()));

    const int step = ScanProgressRules::bandStep(g.lines / bandLines, block.percent);
    int bands = 0;
    for (int done = 0; done < g.lines; done += bandLines) {
        // A page the user cancelled is no page, even half made.
        if (cancel && *cancel)
            return ScanResult::Cancelled;
        // The last band may be short: 10 lines run as 3, 3, 3 and 1.
        const int lines = std::min(bandLines, g.lines - done);
        ++bands;
        // The last band never moves the percent, and the limit of 98 lets it reach 99 at most.
        if (g.lines - done > bandLines && bands % step == 0 && block.percent <= 98) {
            ++block.percent;
            block.report(ScanState::Progress);
        }
        rc = reader.readBand(band.data(), lines);
        if (rc != 0)
            return rc;
        const int delivered = cms.process(output.data(), int(output.size()), band.data(), lines);
        // The next band overwrites the output buffer from its start, so each delivered line is
        // written out before then.
        for (int i = 0; i < delivered; ++i) {
            rc = writer.writeLine(output.data() + size_t(i) * size_t(stride), cms.linePixels());
            if (rc != 0)
                return rc;
        }
    }
    cms.end();
    // The reader's verdict comes first: if it fails, the page file is not finished.
    rc = reader.finish();
    if (rc != 0)
        return rc;
    return writer.finish();
}
