#pragma once

#include "Pause.h"
#include "PrinterRecords.h"
#include "scan/ScanJob.h"

#include <QString>

#include <cstdio>
#include <memory>

class DeviceIOManager;
struct ScanParameters;

// One scan from the printer's scanner to the page file: the page geometry,
// the scan job on the scanner channel, the data file the page arrives in
// (in the panel's private scan folder, removed when the scan ends) and the
// post-processing of the received page into the page file.
class Scanner : public ScanPageHandler
{
public:
    explicit Scanner(DeviceIOManager *devices, PauseFunction pause = realPause);
    ~Scanner() override;
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    void setPause(PauseFunction pause);
    void setWaits(const ScannerChannel::Waits &waits);
    void setCancel(bool cancel);
    // Why the last scan failed, where its result cannot tell.
    ScanFailure lastFailure() const { return m_job->lastFailure(); }
    // Nothing sets it: 0.
    int resolution() const { return m_resolution; }

    // Scans with the block's settings (its geometry is computed here); the
    // scan's result (see ScanJob). The block's progress callback hears
    // every step, the scan's end (ScanState::ScanEnd) included.
    int scan(Printer_struct *printer, ScanParameters &block);

    // Whether `folder` is a directory only this user can enter, so that the
    // scan's files can be neither read nor replaced by anyone else.
    static bool isPrivateFolder(const QString &folder);

private:
    int beginPage(ScanParameters &block) override;
    int pageData(ScanParameters &block, const char *data, int length) override;
    void endPage(ScanParameters &block) override;
    void closeDataFile();

    int m_resolution = 0;
    std::unique_ptr<ScanJob> m_job;
    std::FILE *m_dataFile = nullptr;
};
