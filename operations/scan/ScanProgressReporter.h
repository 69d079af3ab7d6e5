#pragma once

#include "UIStruct.h"

#include <functional>

struct ScanParameters;

// The scan's progress callback: turns each state change of the scan into
// what the screens and the status poll see. While the scanner is ours the
// current printer shows "scanning" (106), so the poll leaves it alone; page
// start, progress and a completed page go to the screens. A page that
// failed is not reported as complete.
class ScanProgressReporter
{
public:
    using ScreenCallback = std::function<void(UIStruct_ScanPara *)>;
    // Sets the current printer's status (under the device layer's lock).
    using PrinterStatusSetter = std::function<void(int status)>;

    ScanProgressReporter(ScreenCallback screen, PrinterStatusSetter setPrinterStatus);

    void report(ScanParameters &block);

    // "<scan folder>/yyyyMMddhhmmsszzz.jpg", in local time.
    static QString pageFileName(const QString &scanFolder);

private:
    void toScreen(int state, int progress, const ScanParameters *complete = nullptr);

    ScreenCallback m_screen;
    PrinterStatusSetter m_setPrinterStatus;
};
