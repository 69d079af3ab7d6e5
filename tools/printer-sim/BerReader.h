#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// Walks BER elements of an untrusted datagram. Every length is checked
// against the bytes that are really there; anything odd (high tag numbers,
// indefinite or over-long lengths, contents running past the end) stops the
// walk with false.
class BerReader
{
public:
    struct Element
    {
        uint8_t tag = 0;
        const uint8_t *contents = nullptr;
        std::size_t length = 0;
    };

    BerReader(const uint8_t *data, std::size_t size);
    explicit BerReader(const Element &constructed);

    bool next(Element &element);
    // Reads the next element and insists on its tag.
    bool next(uint8_t tag, Element &element);
    bool atEnd() const { return m_position == m_size; }

    // A signed INTEGER of at most 4 content bytes.
    static bool integer(const Element &element, long &value);

private:
    const uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

} // namespace sim
