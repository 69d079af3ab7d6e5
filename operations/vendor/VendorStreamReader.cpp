#include "vendor/VendorStreamReader.h"

#include "DeviceIO.h"
#include "vendor/VendorPacket.h"

#include <QDebug>

VendorStreamReader::VendorStreamReader(DeviceIO *device, int replyLength)
    : m_device(device)
    , m_replyLength(replyLength)
{ }

bool VendorStreamReader::next(std::vector<uint8_t> *packet)
{
    for (;;) {
        // As many bytes as the awaited reply has, counted from what may be
        // its start: if it is there, they are all on their way.
        if (!fill(m_replyLength)) {
            if (m_unreportedNoise > 0)
                qDebug() << "[VendorStreamReader] dropped" << m_unreportedNoise
                         << "bytes before a packet that never came";
            return false;
        }
        const int start = VendorPacket::packetStart(m_pending.data(), int(m_pending.size()));
        if (start == 0)
            break;
        dropBefore(start);
        if (m_noise > noiseLimit) {
            qDebug() << "[VendorStreamReader] gave up after" << m_noise
                     << "bytes that start no packet";
            return false;
        }
    }
    if (m_unreportedNoise > 0) {
        qDebug() << "[VendorStreamReader] dropped" << m_unreportedNoise
                 << "bytes before a packet start";
        m_unreportedNoise = 0;
    }

    // Cut by the length field: the bytes after a shorter packet are the
    // start of the next; the rest of a longer one is read whole.
    const int frame = VendorPacket::frameSize(m_pending.data());
    if (frame < int(m_pending.size())) {
        packet->assign(m_pending.begin(), m_pending.begin() + frame);
        m_pending.erase(m_pending.begin(), m_pending.begin() + frame);
        return true;
    }
    if (!fill(frame))
        return false;
    packet->swap(m_pending);
    m_pending.clear();
    return true;
}

bool VendorStreamReader::fill(int size)
{
    while (int(m_pending.size()) < size) {
        const int have = int(m_pending.size());
        const int wanted = size - have;
        m_pending.resize(size_t(size));
        const int got = m_device->read(reinterpret_cast<char *>(m_pending.data()) + have, wanted);
        if (got < 1 || got > wanted) {
            m_pending.resize(size_t(have));
            return false;
        }
        m_pending.resize(size_t(have) + size_t(got));
    }
    return true;
}

void VendorStreamReader::dropBefore(int start)
{
    m_pending.erase(m_pending.begin(), m_pending.begin() + start);
    m_noise += start;
    m_unreportedNoise += start;
}
