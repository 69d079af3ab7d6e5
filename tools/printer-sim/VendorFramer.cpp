#include "VendorFramer.h"

#include "VendorProtocol.h"

#include <algorithm>

namespace sim {

void VendorFramer::feed(const uint8_t *data, std::size_t size)
{
    m_buffer.insert(m_buffer.end(), data, data + size);
}

VendorFramer::Result VendorFramer::next(Bytes &request)
{
    // Reject a wrong magic as soon as its first bytes are in, so garbage
    // shorter than a header does not keep the connection waiting.
    const std::size_t magicBytes = std::min<std::size_t>(m_buffer.size(), 4);
    if (!std::equal(m_buffer.begin(), m_buffer.begin() + magicBytes, VendorProtocol::magic))
        return Result::BadHeader;
    if (m_buffer.size() < 8)
        return Result::NeedMore;
    const std::size_t length = VendorProtocol::lengthField(m_buffer.data());
    if (length < VendorProtocol::headerSize - 8)
        return Result::BadHeader;
    const std::size_t total = length + 8;
    if (m_buffer.size() < total)
        return Result::NeedMore;
    request.assign(m_buffer.begin(), m_buffer.begin() + total);
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + total);
    return Result::Request;
}

} // namespace sim
