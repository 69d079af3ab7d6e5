/*
 * Steps through BER elements in a borrowed buffer, which must outlive the reader and its elements,
 * since contents are pointers into it and not copies. A constructed element is opened by building
 * a second reader from it.
 */
#include "BerReader.h"

namespace sim {

BerReader::BerReader(const uint8_t *data, std::size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
{ }

BerReader::BerReader(const Element &constructed)
    : BerReader(constructed.contents, constructed.length)
{ }

bool BerReader::next(Element &element)
{
    // The position never passes the size, so this subtraction cannot wrap.
    if (m_size - m_position < 2)
        return false;
    const uint8_t tag = m_data[m_position];
    if ((tag & 0x1f) == 0x1f)
        return false;
    std::size_t position = m_position + 1;
    std::size_t length = m_data[position++];
    if (length & 0x80) {
        const std::size_t digits = length & 0x7f;
        if (digits == 0 || digits > 3 || m_size - position < digits)
            return false;
        length = 0;
        // The length bytes 82 01 2c give two digits and 0x012c, 300.
        for (std::size_t i = 0; i < digits; ++i)
            length = length << 8 | m_data[position++];
    }
    if (m_size - position < length)
        return false;
    element.tag = tag;
    element.contents = m_data + position;
    element.length = length;
    m_position = position + length;
    return true;
}

bool BerReader::next(uint8_t tag, Element &element)
{
    // An element with the wrong tag is still consumed, so the caller cannot try another tag on it.
    return next(element) && element.tag == tag;
}

bool BerReader::integer(const Element &element, long &value)
{
    if (element.tag != 0x02 || element.length == 0 || element.length > 4)
        return false;
    // Starting from the sign carries it into short values: ff becomes -1, while 00 80 becomes 128.
    long result = (element.contents[0] & 0x80) ? -1 : 0;
    for (std::size_t i = 0; i < element.length; ++i)
        result = long(uint64_t(result) << 8 | element.contents[i]);
    value = result;
    return true;
}

} // namespace sim
