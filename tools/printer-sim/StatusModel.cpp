/*
 * Holds what the simulated printer reports about itself: a block of status bytes, a serial number,
 * an encoded sysObjectID and an optional fixed device ID. One mutex guards them all, and getters
 * return copies, so one thread can change the state while another answers requests. Unless a fixed
 * device ID is set, the text is built from the current block on every call, which is how a changed
 * byte reaches the host.
 */
#include "StatusModel.h"

#include "BerWriter.h"

#include <algorithm>

namespace sim {

namespace {

    // The network model row of the Tessiro M3, so discovery takes the
    // simulated printer for one of the family.
    const char defaultSysObjectId[] = "1.3.6.1.4.1.2021.1.2.1.1.52.2";

} // namespace

StatusModel::StatusModel()
    : m_serial("QZSIM0000001")
{
    m_block[TonerK] = 100;
    m_block[TonerC] = 255;
    m_block[TonerM] = 255;
    m_block[TonerY] = 255;
    m_block[DrumLife] = 100;
    // Stored as content bytes only; whoever sends it adds the OID tag and length.
    BerWriter::oid(defaultSysObjectId, m_sysObjectId);
}

bool StatusModel::setByte(std::size_t offset, uint8_t value)
{
    if (offset >= blockSize)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_block[offset] = value;
    return true;
}

// An offset outside the block reads as 0, which a caller cannot tell from a stored 0.
uint8_t StatusModel::byte(std::size_t offset) const
{
    if (offset >= blockSize)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_block[offset];
}

void StatusModel::setBlock(const Block &block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_block = block;
}

StatusModel::Block StatusModel::block() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_block;
}

// Both bytes change under one lock, so a reader that takes the block or the device ID never sees a
// new group with an old code.
void StatusModel::setError(uint8_t group, uint8_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_block[ErrorGroup] = group;
    m_block[ErrorCode] = code;
}

std::string StatusModel::deviceId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty text still counts as set; only clearDeviceId brings back the generated one.
    if (m_deviceId)
        return *m_deviceId;
    return "MFG:NORVEL;CMD:RASTER;MDL:Tessiro M3;CLS:PRINTER;DES:NORVEL Tessiro M3;STS:"
        + base64(m_block.data(), m_block.size()) + ";";
}

void StatusModel::setDeviceId(std::string text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceId = std::move(text);
}

void StatusModel::clearDeviceId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceId.reset();
}

std::string StatusModel::serial() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serial;
}

void StatusModel::setSerial(std::string serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serial = std::move(serial);
}

Bytes StatusModel::sysObjectId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sysObjectId;
}

bool StatusModel::setSysObjectId(const std::string &dotted)
{
    // Encoded into a local first, so a text that cannot be encoded leaves the old value in place.
    Bytes encoded;
    if (!BerWriter::oid(dotted, encoded))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sysObjectId = std::move(encoded);
    return true;
}

std::string StatusModel::base64(const uint8_t *data, std::size_t size)
{
    static const char alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Every started group of three bytes gives four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    text.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t count = std::min<std::size_t>(3, size - i);
        // Up to three bytes are packed from the top of 24 bits, with missing ones left 0, then cut
        // into four 6-bit indexes. A single byte 100 gives 0x640000, hence indexes 25 and 0 and
        // the text "ZA==".
        uint32_t group = uint32_t(data[i]) << 16;
        if (count > 1)
            group |= uint32_t(data[i + 1]) << 8;
        if (count > 2)
            group |= data[i + 2];
        text.push_back(alphabet[group >> 18 & 63]);
        text.push_back(alphabet[group >> 12 & 63]);
        text.push_back(count > 1 ? alphabet[group >> 6 & 63] : '=');
        text.push_back(count > 2 ? alphabet[group & 63] : '=');
    }
    return text;
}

} // namespace sim
