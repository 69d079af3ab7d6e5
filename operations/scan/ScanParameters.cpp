/*
 * Copies the screen's settings into a new scan block and names its data file; the geometry, page
 * file and receive buffer keep their defaults here.
 */
#include "scan/ScanParameters.h"

#include "UIStruct.h"

ScanParameters ScanParameters::fromSettings(const UIStruct_scanSettings &settings,
    const QString &scanFolder, std::function<void(ScanParameters &)> progress)
{
    ScanParameters block;
    block.progress = std::move(progress);
    block.documentType = settings.document_type;
    block.resolutionIndex = settings.dpi;
    // The cast checks no range; validScanSettings is the test for that.
    block.colour = ScanColour(settings.color);
    block.sizeIndex = settings.originalSize;
    block.raw = settings.quality != 0;
    block.contrast = settings.contrast;
    block.brightness = settings.brightness;
    block.scanFolder = scanFolder;
    if (!scanFolder.isEmpty())
        block.dataFile = scanFolder
            + (block.raw ? QStringLiteral("/tmpscan.raw") : QStringLiteral("/tmpscan.jpg"));
    return block;
}
