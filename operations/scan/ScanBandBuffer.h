#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The band of scan lines the road decodes and hands straight to the image
// library, placed so that no line starts on a 32-byte boundary.
//
// libjpeg-turbo's SIMD colour conversion writes a row that starts on such a
// boundary with non-temporal stores, which go around the caches to memory.
// The road reads every band right after decoding it, so those rows came back
// from memory: in colour the image library's time a page doubled in the
// processes whose heap happened to put the band on the boundary. A row off
// it is written through the cache like any other store.
class ScanBandBuffer
{
public:
    static constexpr size_t boundary = 32;

    ScanBandBuffer(int lines, size_t lineBytes);

    uint8_t *data() { return m_bytes.data() + m_offset; }
    size_t size() const { return m_size; }

    // How far past `address` a band of `lines` lines of `lineBytes` bytes
    // starts so that no line starts on the boundary (less than the
    // boundary).
    static size_t offsetFor(uintptr_t address, int lines, size_t lineBytes);

private:
    std::vector<uint8_t> m_bytes;
    size_t m_offset = 0;
    size_t m_size = 0;
};
