/*
 * Carries out the scanner's lock, page and abort exchanges over a device borrowed from the
 * manager. open picks that device, and until it has found one the other operations return -1.
 * Replies pass through layers: readStatus and readReply go through readReplyWithin to readExactly,
 * which gathers partial reads under one deadline. The kind of wait handed down decides the time
 * allowed and whether the cancel flag counts.
 */
#include "scan/ScannerChannel.h"

#include "DeviceIO.h"
#include "DeviceManager.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int netKind = 2;
constexpr int scannerPort = 53010;
constexpr int usbCommandInterface = 0;

constexpr int lockTries = 10;
constexpr int busyAnswer = 3;
constexpr int lockRetryMs = 1000;
constexpr int unlockWrites = 3;
constexpr int afterUnlockMs = 50;
constexpr int notAStatus = 100;
constexpr int otherFailure = 103;
constexpr int scratchSize = 65536;

int minutesWestOfUtc(std::time_t now)
{
    std::tm local {};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, hence the minus sign: 7200 (two hours east) gives
    // -120, and -18000 gives 300.
    return int(-local.tm_gmtoff / 60);
}

} // namespace

ScannerChannel::ScannerChannel(DeviceIOManager *devices, PauseFunction pause)
    : m_devices(devices)
    , m_pause(std::move(pause))
{ }

int ScannerChannel::open(Printer_struct *printer)
{
    if (!printer || !m_devices)
        return -1;
    m_device = m_devices->getDevice(printer);
    if (!m_device)
        return -1;
    // The second argument means a TCP port on the network but an interface number on USB, so the
    // device's kind has to be known first.
    return m_device->open(
        printer, m_device->getDeviceType() == netKind ? scannerPort : usbCommandInterface);
}

int ScannerChannel::close()
{
    return m_device ? m_device->close() : -1;
}

int ScannerChannel::writeCommand(ScannerPacket::Command command)
{
    if (!m_device)
        return -1;
    char bytes[ScannerPacket::commandSize];
    ScannerPacket::writeCommand(bytes, command);
    return m_device->write_bulk(bytes, sizeof bytes);
}

// Returns either the full length or a negative result, never a partial count; the callers rely on
// this.
int ScannerChannel::readExactly(char *buffer, int length, Wait wait)
{
    if (!m_device)
        return -1;
    using Clock = std::chrono::steady_clock;
    const int waitMs = wait == Wait::Page ? m_waits.pageReadMs
        : wait == Wait::Settle            ? m_waits.settleMs
                                          : m_waits.replyMs;
    // The deadline is fixed once, so a scanner that trickles bytes cannot extend it, and the
    // steady clock keeps a change of the system time from moving it.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    const bool cancellable = wait == Wait::Page && m_cancel;
    int total = 0;
    while (total < length) {
        if (cancellable && *m_cancel)
            return -1;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                  .count();
        if (left <= 0) {
            qDebug() << "[ScannerChannel] no" << length << "bytes in" << waitMs << "ms, only"
                     << total;
            return -1;
        }
        // A cancellable read is cut into short slices so that the flag is looked at between them:
        // with 30000 ms left and a check every 250 ms, the transport is asked to wait 250 ms.
        // Other reads wait for all that is left.
        const int slice
            = int(cancellable ? std::min<long long>(left, m_waits.cancelCheckMs) : left);
        const int got = m_device->read_bulk_some(buffer + total, length - total, slice);
        // Zero bytes is no failure here: the loop tries again until the deadline.
        if (got < 0)
            return got;
        total += std::min(got, length - total);
    }
    return total;
}

int ScannerChannel::readReply(ScannerPacket::Reply *reply)
{
    return readReplyWithin(reply, Wait::Page);
}

int ScannerChannel::readReplyWithin(ScannerPacket::Reply *reply, Wait wait)
{
    if (!m_device || !reply)
        return -1;
    uint8_t bytes[ScannerPacket::replySize] = {};
    const int rc = readExactly(reinterpret_cast<char *>(bytes), sizeof bytes, wait);
    if (rc < 0)
        return rc;
    *reply = rc == ScannerPacket::replySize ? ScannerPacket::parseReply(bytes)
                                            : ScannerPacket::Reply();
    // A full reply was read by now, so an unknown kind returns 8, which callers can tell from 0
    // and from a negative failure.
    if (reply->kind == ScannerPacket::Reply::Kind::Other)
        return std::max(rc, 1);
    return 0;
}

int ScannerChannel::readStatus(int *value)
{
    return readStatusWithin(value, Wait::Reply);
}

int ScannerChannel::readStatusWithin(int *value, Wait wait)
{
    // Set before the read, so a failure never leaves the caller with an old value.
    if (value)
        *value = -1;
    ScannerPacket::Reply reply;
    const int rc = readReplyWithin(&reply, wait);
    if (rc < 0)
        return rc;
    if (reply.kind != ScannerPacket::Reply::Kind::Status)
        return notAStatus;
    if (value)
        *value = reply.value;
    return reply.result;
}

int ScannerChannel::lock()
{
    int answer = busyAnswer;
    for (int attempt = 0; attempt < lockTries; ++attempt) {
        if (attempt > 0)
            m_pause(lockRetryMs);
        const int written = writeCommand(ScannerPacket::Lock);
        if (written < 0)
            return written;
        answer = readStatus();
        // Only the busy answer is retried; success, another error or a failed read ends the loop
        // at once. Ten busy answers mean nine pauses, as none follows the last try.
        if (answer != busyAnswer)
            return answer;
    }
    return answer;
}

int ScannerChannel::unlock(bool afterFailure)
{
    int written = -1;
    for (int attempt = 0; attempt < unlockWrites; ++attempt) {
        written = writeCommand(ScannerPacket::Unlock);
        // The command is repeated only until one write takes all 8 bytes, since each complete
        // unlock would bring an answer of its own.
        if (written == ScannerPacket::commandSize)
            break;
    }
    if (written < 0)
        return written;
    const int answer = readStatusWithin(nullptr, afterFailure ? Wait::Settle : Wait::Reply);
    if (answer < 0)
        return answer;
    // The pause follows any status the scanner gave, but is skipped when no answer could be read.
    m_pause(afterUnlockMs);
    return answer;
}

int ScannerChannel::start(const ScannerPacket::PageRequest &page)
{
    if (!m_device)
        return -1;
    // Command and scan information share one buffer because they must leave in a single write of
    // 168 bytes.
    uint8_t command[ScannerPacket::commandSize + ScannerPacket::infoSize];
    ScannerPacket::writeCommand(reinterpret_cast<char *>(command), ScannerPacket::Start);
    // One reading of the clock serves both the UTC fields and the zone offset, so the two describe
    // the same moment.
    const std::time_t now = std::time(nullptr);
    ScannerPacket::writeScanInfo(
        command + ScannerPacket::commandSize, page, now, minutesWestOfUtc(now));
    const int written
        = m_device->write_bulk(reinterpret_cast<const char *>(command), sizeof command);
    if (written < 0)
        return written;
    return readStatus();
}

int ScannerChannel::readData(char *buffer, int length)
{
    if (!m_device)
        return -1;
    if (length == 0)
        return 0;
    return readExactly(buffer, length, Wait::Page);
}

int ScannerChannel::abort(int64_t discardLimit)
{
    const int written = writeCommand(ScannerPacket::Abort);
    if (written < 0)
        return written;
    std::vector<char> scratch(scratchSize);
    int64_t discarded = 0;
    for (;;) {
        ScannerPacket::Reply reply;
        // Settle rather than Page: after a cancel the flag may still be set, and a page read would
        // then return -1 before draining anything.
        const int rc = readReplyWithin(&reply, Wait::Settle);
        if (rc < 0)
            return rc;
        if (reply.kind == ScannerPacket::Reply::Kind::Status)
            return 0;
        // A scanner that goes on sending must not hold the panel for ever.
        discarded += reply.kind == ScannerPacket::Reply::Kind::Data ? int64_t(reply.length)
                                                                    : ScannerPacket::replySize;
        // A block's announced length counts before its data is read. With a limit of 1000000, a
        // first block of 600000 is drained, while a second brings the sum to 1200000 and ends the
        // abort unread.
        if (discarded > discardLimit) {
            qDebug() << "[ScannerChannel][abort] scanner still sending after" << discarded
                     << "bytes";
            return otherFailure;
        }
        if (reply.kind != ScannerPacket::Reply::Kind::Data)
            continue;
        // The whole block has to be consumed, or the next reply would be parsed from page data. A
        // block of 150000 bytes goes in pieces of 65536, 65536 and 18928, each with its own settle
        // wait.
        for (uint32_t left = reply.length; left > 0;) {
            const int piece = int(std::min<uint32_t>(left, scratchSize));
            const int got = readExactly(scratch.data(), piece, Wait::Settle);
            if (got < 0)
                return got;
            left -= uint32_t(piece);
        }
    }
}

int ScannerChannel::finish(int *value)
{
    // Needed here as well as in readStatusWithin, because a failed write returns before that is
    // reached.
    if (value)
        *value = -1;
    const int written = writeCommand(ScannerPacket::Finish);
    if (written < 0)
        return written;
    return readStatus(value);
}
