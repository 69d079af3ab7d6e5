#include "scan/ScanBandBuffer.h"

size_t ScanBandBuffer::offsetFor(uintptr_t address, int lines, size_t lineBytes)
{
    const auto clear = [&](size_t start) {
        for (int line = 0; line < lines; ++line)
            if ((start + size_t(line) * lineBytes) % boundary == 0)
                return false;
        return true;
    };
    // The band starts 16 bytes past a boundary, else 8 or 24, else 4, 12,
    // ...: its lines stay as well aligned for the library's loads as they
    // can.
    for (size_t step = boundary / 2; step >= 1; step /= 2)
        for (size_t start = step; start < boundary; start += 2 * step)
            if (clear(start))
                return (start + boundary - address % boundary) % boundary;
    return 0; // only a band of more lines than the boundary has bytes
}

ScanBandBuffer::ScanBandBuffer(int lines, size_t lineBytes)
    : m_size(size_t(lines > 0 ? lines : 0) * lineBytes)
{
    m_bytes.resize(m_size + boundary);
    m_offset = offsetFor(reinterpret_cast<uintptr_t>(m_bytes.data()), lines, lineBytes);
}
