/*
 * Plays a scanner on one channel: it cuts the host's bytes into commands, queues the answers and
 * streams a page in framed blocks. Commands go from receive through handle, which appends status
 * replies to m_output. Page data is pulled instead: take calls continuePage until enough bytes are
 * queued, so replies and blocks leave in the order they were queued. A page copies its fault
 * settings when it starts, and those decide where it is cut, padded, stalled or ended.
 */
#include "ScannerEngine.h"

#include "ScanPageSource.h"

#include <algorithm>

namespace sim {

namespace {

    using P = ScannerProtocol;

    // Start carries the scan information behind it, 8 + 160 = 168 bytes. Any other letter counts
    // as 8 bytes, unknown ones too, so handle can answer them.
    std::size_t commandLength(uint8_t letter)
    {
        return letter == P::Start ? P::commandSize + P::infoSize : P::commandSize;
    }

} // namespace

ScannerEngine::ScannerEngine(FaultScript &faults)
    : m_faults(faults)
{ }

// Defined here because the header only forward-declares ScanPageSource, and unique_ptr needs the
// complete type to delete it.
ScannerEngine::~ScannerEngine() = default;

std::vector<ScannerRequest> ScannerEngine::receive(const uint8_t *data, std::size_t size)
{
    std::vector<ScannerRequest> taken;
    if (m_closing)
        return taken;
    m_input.insert(m_input.end(), data, data + size);
    std::size_t at = 0;
    // An incomplete command stays in m_input for the next call: of 20 bytes holding two 8-byte
    // commands, 4 are kept.
    while (at < m_input.size()) {
        if (m_input[at] != P::commandMark) {
            // Out of step with the host: a real scanner gives up the channel.
            taken.push_back({ Bytes(m_input.begin() + long(at), m_input.end()), "bad command" });
            at = m_input.size();
            m_closing = true;
            break;
        }
        // The letter in the second byte decides the length, so it must have arrived first.
        if (m_input.size() - at < 2)
            break;
        const std::size_t length = commandLength(m_input[at + 1]);
        if (m_input.size() - at < length)
            break;
        taken.push_back(
            handle(Bytes(m_input.begin() + long(at), m_input.begin() + long(at + length))));
        at += length;
    }
    m_input.erase(m_input.begin(), m_input.begin() + long(at));
    return taken;
}

void ScannerEngine::status(uint8_t result, uint8_t value)
{
    // The reply goes behind whatever is still queued. The pointer is taken after the resize, which
    // may move the buffer.
    const std::size_t at = m_output.size();
    m_output.resize(at + P::replySize);
    P::writeStatus(m_output.data() + at, result, value);
}

ScannerRequest ScannerEngine::handle(const Bytes &command)
{
    ScannerRequest request { command, std::string() };
    // A stalled scanner still returns its commands for the journal but leaves the state and the
    // output alone.
    if (m_stalled) {
        request.note = "stalled: no answer";
        return request;
    }
    switch (command[1]) {
    case P::Lock: {
        const uint8_t answer = m_faults.takeLockAnswer();
        if (answer != 0)
            request.note = "scripted lock answer " + std::to_string(answer);
        status(answer);
        break;
    }
    case P::Unlock:
        // Blocks already framed in m_output still go out ahead of the status; what was not framed
        // is lost.
        if (m_page) {
            request.note = "page dropped";
            m_page.reset();
        }
        status(0);
        break;
    case P::Start: {
        const uint8_t scripted = m_faults.scannerFault().startResult;
        ScanRequest page;
        if (m_page) {
            request.note = "busy with a page";
            status(2);
        } else if (scripted != 0) {
            request.note = "scripted start answer " + std::to_string(scripted);
            status(scripted);
        } else if (!ScanRequest::parse(command.data() + P::commandSize, page)) {
            request.note = "bad scan information";
            status(3);
        } else {
            // The status is queued before the page starts, as startPage may itself append a reply
            // that has to come after it.
            status(0);
            startPage(page);
            if (m_pageFault.garbageReply)
                request.note = "scripted garbage reply";
        }
        break;
    }
    case P::Abort:
        abortPage(request);
        break;
    case P::Finish: {
        const auto answer = m_faults.takeFinishAnswer();
        status(answer.first, answer.second);
        break;
    }
    default:
        request.note = "unknown command";
        status(3);
        break;
    }
    return request;
}

void ScannerEngine::startPage(const ScanRequest &request)
{
    // Copied, so that a change to the script does not alter a page already running.
    m_pageFault = m_faults.scannerFault();
    m_pageData.clear();
    m_pageBytesSent = 0;
    m_firstDataEnd = 0;
    m_firstBlock = true;
    m_aborted = false;
    m_extraLeft = m_pageFault.extraBytes;
    m_tailDropped = false;
    // No page is made here, so these 8 bytes, which start with neither reply mark, are all that
    // follows the start status.
    if (m_pageFault.garbageReply) {
        static const uint8_t garbage[P::replySize] = { 'x', 'y', 'z', 'z', 'y', 0, 0, 0 };
        m_output.insert(m_output.end(), garbage, garbage + P::replySize);
        return;
    }
    m_page = std::make_unique<ScanPageSource>(request, m_pageFault.jpegExtraWidth);
}

void ScannerEngine::abortPage(ScannerRequest &request)
{
    if (!m_page) {
        status(0);
        return;
    }
    // Without an immediate status the page stays alive, and continuePage goes on sending it; for
    // the rest of the page, endPage then gives the closing status.
    m_aborted = true;
    switch (m_pageFault.afterAbort) {
    case ScannerFault::AfterAbort::Status:
        m_page.reset();
        status(0);
        break;
    case ScannerFault::AfterAbort::RestOfPage:
        request.note = "scripted: the rest of the page before the status";
        break;
    case ScannerFault::AfterAbort::Endless:
        request.note = "scripted: data without end";
        break;
    }
}

void ScannerEngine::endPage(uint8_t result)
{
    m_page.reset();
    status(result);
}

// Needs a live page, which take checks before each call. Each call queues a block or the last
// status, or stalls the scanner.
void ScannerEngine::continuePage()
{
    const std::size_t sentSoFar = m_pageBytesSent;
    // A limit that falls on a block boundary stalls before another header is sent: with blocks of
    // 500 and a limit of 1000, the third call sends nothing.
    if (m_pageFault.stallAfterBytes && sentSoFar >= *m_pageFault.stallAfterBytes) {
        m_stalled = true;
        return;
    }
    const bool first = m_firstBlock;
    m_firstBlock = false;
    // A size of 0 would produce no data and end the page at once, hence at least 1.
    std::size_t size = std::max<uint32_t>(1, m_pageFault.blockBytes);
    if (first && m_pageFault.oversizedBlock)
        size = *m_pageFault.oversizedBlock;
    if (m_pageData.size() < size && !m_page->done())
        m_page->produce(m_pageData, size - m_pageData.size());
    // Waits until the whole page is made, so that the bytes cut are its last ones, and cuts once.
    if (m_pageFault.dropTailBytes > 0 && m_page->done() && !m_tailDropped) {
        m_pageData.resize(
            m_pageData.size() - std::min(m_pageData.size(), m_pageFault.dropTailBytes));
        m_tailDropped = true;
    }
    // Extra zeros follow the page's own data in blocks: 1000 extra bytes at a block size of 400 go
    // as 400, 400 and 200.
    if (m_pageData.empty() && m_page->done() && m_extraLeft > 0) {
        m_pageData.assign(std::min<std::size_t>(size, m_extraLeft), 0);
        m_extraLeft -= m_pageData.size();
    }
    const bool endless = m_aborted && m_pageFault.afterAbort == ScannerFault::AfterAbort::Endless;
    if (m_pageData.empty() && !endless) {
        endPage(m_pageFault.endResult);
        return;
    }
    // An announced block is always sent in full: padded when the page ran
    // short, made of zeros when the scanner just goes on.
    if (m_pageData.size() < size && (endless || (first && m_pageFault.oversizedBlock)))
        m_pageData.resize(size, 0);
    const std::size_t length = std::min(size, m_pageData.size());
    std::size_t sent = length;
    // The header still announces the full length. With a limit of 1000, 600 sent and a block of
    // 500, the header says 500 and 400 bytes follow.
    if (m_pageFault.closeAfterBytes && m_pageBytesSent + length > *m_pageFault.closeAfterBytes) {
        sent = *m_pageFault.closeAfterBytes - m_pageBytesSent;
        m_closing = true;
    }
    if (m_pageFault.stallAfterBytes && m_pageBytesSent + length > *m_pageFault.stallAfterBytes) {
        sent = *m_pageFault.stallAfterBytes - m_pageBytesSent;
        m_stalled = true;
    }
    const std::size_t at = m_output.size();
    m_output.resize(at + P::replySize);
    P::writeDataHeader(m_output.data() + at, uint32_t(length));
    // Must run between adding the header and adding the data: with 8 bytes taken and just this
    // header waiting, the first data byte ends at 8 + 8 + 1 = 17.
    if (m_firstDataEnd == 0 && sent > 0)
        m_firstDataEnd = m_taken + (m_output.size() - m_outputStart) + 1;
    m_output.insert(m_output.end(), m_pageData.begin(), m_pageData.begin() + long(sent));
    m_pageData.erase(m_pageData.begin(), m_pageData.begin() + long(length));
    m_pageBytesSent += sent;
    if (m_closing)
        m_page.reset();
}

bool ScannerEngine::hasOutput() const
{
    // A running page counts as output even with nothing queued, since its blocks are made in take;
    // a stall can still leave take empty-handed.
    return m_output.size() > m_outputStart || (m_page && !m_closing && !m_stalled);
}

Bytes ScannerEngine::take(std::size_t max)
{
    while (m_output.size() - m_outputStart < max && m_page && !m_closing && !m_stalled)
        continuePage();
    const std::size_t count = std::min(max, m_output.size() - m_outputStart);
    Bytes out(
        m_output.begin() + long(m_outputStart), m_output.begin() + long(m_outputStart + count));
    m_outputStart += count;
    m_taken += count;
    // Taken bytes are skipped by moving m_outputStart, and the buffer is cleared once it is used
    // up or trimmed after more than 1 MiB, which spares a move of the rest on every small take.
    if (m_outputStart == m_output.size()) {
        m_output.clear();
        m_outputStart = 0;
    } else if (m_outputStart > (1u << 20)) {
        m_output.erase(m_output.begin(), m_output.begin() + long(m_outputStart));
        m_outputStart = 0;
    }
    return out;
}

} // namespace sim
