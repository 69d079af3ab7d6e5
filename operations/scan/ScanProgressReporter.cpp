/*
 * Turns the scan's state changes into screen records and a printer status. report() chooses what
 * each state means, and toScreen() fills one record on its own stack and passes its address to the
 * callback, so the record lives only as long as that call. An empty callback just drops its half
 * of the work. PageStart must come before PageEnd, since it sets the page file name that a
 * completed page's record carries.
 */
#include "scan/ScanProgressReporter.h"

#include "files/FileTimeStamp.h"
#include "files/UIConfig.h"
#include "scan/ScanParameters.h"
#include "vendor/FixedText.h"

#include <QDateTime>

#include <algorithm>

ScanProgressReporter::ScanProgressReporter(
    ScreenCallback screen, PrinterStatusSetter setPrinterStatus)
    : m_screen(std::move(screen))
    , m_setPrinterStatus(std::move(setPrinterStatus))
{ }

QString ScanProgressReporter::pageFileName(const QString &scanFolder)
{
    return scanFolder + QLatin1Char('/') + fileTimeStamp(QStringLiteral("yyyyMMddhhmmsszzz"))
        + QStringLiteral(".jpg");
}

void ScanProgressReporter::toScreen(int state, int progress, const ScanParameters *complete)
{
    if (!m_screen)
        return;
    UIStruct_ScanPara para;
    para.state = state;
    para.progress = progress;
    if (complete) {
        FixedText::write(para.filename, sizeof para.filename,
            FixedText::utf8(complete->pageFile, int(sizeof para.filename) - 1));
        para.width = complete->geometry.outputWidth;
        para.height = complete->geometry.outputLines;
    }
    m_screen(&para);
}

void ScanProgressReporter::report(ScanParameters &block)
{
    switch (block.state) {
    case ScanState::Locked:
        if (m_setPrinterStatus)
            m_setPrinterStatus(UIConfig::usb_error_scanning);
        toScreen(UIStruct::CMDState_scanPageStart, 0);
        break;
    case ScanState::Progress:
        // Raw pages can deliver more bytes than their geometry expects: 1100 of 1000 gives 110
        // percent, shown as 100.
        toScreen(UIStruct::CMDState_scanPageProgress, std::min(block.percent, 100));
        break;
    case ScanState::PageStart:
        // Stored in the block, not only shown, because the later steps of the page read the name
        // from there.
        block.pageFile = pageFileName(block.scanFolder);
        toScreen(UIStruct::CMDState_scanPageStart, block.percent);
        break;
    case ScanState::PageEnd:
        if (block.pageResult == 0)
            toScreen(UIStruct::CMDState_scanPageComplete, std::min(block.percent, 100), &block);
        break;
    case ScanState::ScanEnd:
        if (m_setPrinterStatus)
            m_setPrinterStatus(0);
        break;
    }
}
