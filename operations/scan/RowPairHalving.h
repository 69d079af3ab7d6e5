#pragma once

#include <cstdint>
#include <vector>

// Rows of a picture halved on both sides, made from its page's rows two at a
// time: every output pixel is the average of a 2 × 2 block, rounded to the
// nearest whole number, halves up. The first row of a pair is summed a pixel
// pair at a time as it arrives (the caller's row need not outlive the call);
// the second finishes the output row.
class RowPairHalving
{
public:
    // Output rows of `width` pixels of `channels` (1 or 3) bytes, from page
    // rows of 2 × `width` pixels.
    void begin(int width, int channels);
    void addUpper(const uint8_t *row);
    void addLower(const uint8_t *row, uint8_t *out);

private:
    int m_width = 0, m_channels = 0;
    // The pixels the vector kernels take (a multiple of their round), whose
    // sums are kept in the kernels' own order; the rest's follow in pixel
    // and channel order.
    int m_vectorPixels = 0;
    std::vector<uint16_t> m_upperSums;
};
