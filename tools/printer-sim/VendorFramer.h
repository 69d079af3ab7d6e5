#pragma once

#include "Bytes.h"

#include <cstddef>

namespace sim {

// Cuts the byte stream of one TCP connection into vendor requests. Every
// request starts with the 11-byte header
//   4D 3C 2B 1A  class(LE16)  length(LE16)  13 01  sub-command
// and the length field counts from byte 8 to the end, so a request is
// length + 8 bytes long.
class VendorFramer
{
public:
    enum class Result {
        NeedMore, // no complete request buffered yet
        Request, // one request was taken out
        BadHeader, // the stream does not start with a header; it cannot be resynchronised
    };

    void feed(const uint8_t *data, std::size_t size);
    Result next(Bytes &request);

    // What is buffered and not yet framed (journaled when the header is bad).
    const Bytes &buffered() const { return m_buffer; }

private:
    Bytes m_buffer;
};

} // namespace sim
