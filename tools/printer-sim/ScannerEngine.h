#pragma once

#include "Bytes.h"
#include "FaultScript.h"
#include "ScannerProtocol.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class ScanPageSource;

// One command as the scanner took it, for the journal.
struct ScannerRequest
{
    Bytes bytes; // 8 bytes, 168 for "Si"
    std::string note; // why it was refused or which fault was played
};

// The scanner side of one scanner channel (a TCP connection to port 53010,
// or the bulk endpoints of one USB claim). It knows nothing of sockets: the
// host's bytes go in through receive, and what the scanner sends comes out
// through take, page data being made as it is taken.
class ScannerEngine
{
public:
    explicit ScannerEngine(FaultScript &faults);
    ~ScannerEngine();
    ScannerEngine(const ScannerEngine &) = delete;
    ScannerEngine &operator=(const ScannerEngine &) = delete;

    // Takes the host's bytes and answers every complete command in them.
    std::vector<ScannerRequest> receive(const uint8_t *data, std::size_t size);
    // Up to `max` bytes of what the scanner sends next.
    Bytes take(std::size_t max);
    // Whether take has anything to give.
    bool hasOutput() const;
    // The scanner drops the line once everything before the drop was taken.
    bool wantsClose() const { return m_closing && !hasOutput(); }
    // While a page runs on a trickling scanner: the gap between its bytes.
    int trickleMs() const { return m_page ? m_pageFault.trickleMs : 0; }

    // Bytes take has handed out since the channel opened.
    std::size_t takenTotal() const { return m_taken; }
    // Just past the current page's first data byte, counted as takenTotal
    // counts; 0 before it.
    std::size_t firstDataEnd() const { return m_firstDataEnd; }
    // Stalled, and all sent before the stall taken: nothing more will come.
    bool silent() const { return m_stalled && m_outputStart == m_output.size(); }

private:
    ScannerRequest handle(const Bytes &command);
    void startPage(const ScanRequest &request);
    void abortPage(ScannerRequest &request);
    void endPage(uint8_t result);
    // Adds the next block, the page's last status or a scripted fault to
    // the output.
    void continuePage();
    void status(uint8_t result, uint8_t value = 0);

    FaultScript &m_faults;
    Bytes m_input;
    Bytes m_output;
    std::size_t m_outputStart = 0; // bytes of m_output already taken
    std::size_t m_taken = 0;
    bool m_closing = false;

    // The page being sent, if any.
    std::unique_ptr<ScanPageSource> m_page;
    ScannerFault m_pageFault;
    Bytes m_pageData; // made, not yet framed into a block
    std::size_t m_pageBytesSent = 0;
    std::size_t m_firstDataEnd = 0;
    bool m_firstBlock = true;
    bool m_aborted = false;
    bool m_stalled = false; // silent from now on
    std::size_t m_extraLeft = 0;
    bool m_tailDropped = false;
};

} // namespace sim
