#pragma once

#include "PrinterRecords.h"
#include "scan/ScanGeometry.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct UIStruct_scanSettings;

// Where a scan is; each change is reported through the block's progress
// callback.
enum class ScanState {
    Locked = 0, // the scanner is ours
    Progress = 1, // data arrived or post-processing moved on
    PageStart = 2,
    PageEnd = 3,
    ScanEnd = 4,
};

// Everything one scan carries from the screen's settings to the page file.
// Built by the device operations, filled in by the Scanner, and handed to
// every step of the scan on the command thread.
struct ScanParameters
{
    // Called at every state change (the device layer's progress callback).
    std::function<void(ScanParameters &)> progress;

    ScanState state = ScanState::Locked;
    int percent = 0; // 0 to 100
    int blockCounter = 0; // data blocks, 0 to 59 and round again
    QString pageFile; // named at page start
    QString dataFile; // what the scanner sent, while the scan runs
    QString scanFolder; // the panel's private folder of page files

    bool feeder = false; // never set by the panel's screens
    int documentType = 0;
    int resolutionIndex = 0;
    ScanColour colour = ScanColour::Colour;
    int sizeIndex = 0;
    bool raw = false;
    int contrast = 0;
    int brightness = 0;

    PageGeometry geometry;
    std::vector<char> receiveBuffer; // one data block
    int64_t bytesReceived = 0;
    Printer_struct *printer = nullptr;
    int pageResult = 0;

    // The block for the screen's settings: the data file is "tmpscan.jpg"
    // ("tmpscan.raw" for raw lines) in `scanFolder`, or none without a folder.
    static ScanParameters fromSettings(const UIStruct_scanSettings &settings,
        const QString &scanFolder, std::function<void(ScanParameters &)> progress);

    void report(ScanState newState)
    {
        state = newState;
        if (progress)
            progress(*this);
    }
};
