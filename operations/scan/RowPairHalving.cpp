#include "scan/RowPairHalving.h"

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace {

// Pixels `from` to `width` in pixel and channel order; `sums` holds those
// pixels' sums from their first. The compiler vectorises these for grey
// (its pairs are even and odd bytes) but not for RGB, whose pairs lie three
// bytes apart: RGB has kernels of its own below.
template <int Channels> void sumPairs(const uint8_t *row, size_t from, size_t width, uint16_t *sums)
{
    for (size_t x = from; x < width; ++x)
        for (size_t c = 0; c < Channels; ++c) {
            const size_t i = x * 2 * Channels + c;
            sums[(x - from) * Channels + c] = uint16_t(row[i] + row[i + Channels]);
        }
}

template <int Channels>
void finishPairs(const uint8_t *row, const uint16_t *sums, size_t from, size_t width, uint8_t *out)
{
    for (size_t x = from; x < width; ++x)
        for (size_t c = 0; c < Channels; ++c) {
            const size_t i = x * 2 * Channels + c;
            const unsigned sum = sums[(x - from) * Channels + c] + row[i] + row[i + Channels];
            out[x * Channels + c] = uint8_t((sum + 2) >> 2);
        }
}

// The RGB kernels take eight output pixels (sixteen page pixels) a round
// and keep 32 sums for them.
constexpr size_t roundPixels = 8;
constexpr size_t roundSums = 32;

#if defined(__x86_64__)

// Each load takes twelve bytes (four page pixels) of a row; a shuffle sets
// the two samples of each channel of a pixel pair side by side, so a
// multiply-add against ones sums the pairs into 16-bit lanes (at most 510,
// no saturation): six sums in a vector's eight lanes. A round reads 52
// bytes (the last load's four spare), so it runs while a ninth output
// pixel's bytes follow.
__attribute__((target("ssse3"))) inline __m128i pairSumsSsse3(const uint8_t *twelveBytes)
{
    const __m128i pairUp = _mm_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1);
    return _mm_maddubs_epi16(
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(twelveBytes)), pairUp),
        _mm_set1_epi8(1));
}

size_t vectorRounds(size_t width)
{
    return width > 0 ? (width - 1) / roundPixels : 0;
}

__attribute__((target("ssse3"))) void sumRgb(const uint8_t *row, size_t rounds, uint16_t *sums)
{
    for (size_t r = 0; r < rounds; ++r) {
        auto *to = reinterpret_cast<__m128i *>(sums + r * roundSums);
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(to + k, pairSumsSsse3(row + r * 48 + 12 * k));
    }
}

__attribute__((target("ssse3"))) void finishRgb(
    const uint8_t *row, const uint16_t *sums, size_t rounds, uint8_t *out)
{
    const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
    const __m128i two = _mm_set1_epi16(2);
    for (size_t r = 0; r < rounds; ++r) {
        const auto *upper = reinterpret_cast<const __m128i *>(sums + r * roundSums);
        __m128i averages[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i sum
                = _mm_add_epi16(_mm_loadu_si128(upper + k), pairSumsSsse3(row + r * 48 + 12 * k));
            averages[k] = _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
        }
        // Twelve bytes of each pair of vectors, then 24 bytes in all.
        const __m128i first = _mm_shuffle_epi8(_mm_packus_epi16(averages[0], averages[1]), squeeze);
        const __m128i second
            = _mm_shuffle_epi8(_mm_packus_epi16(averages[2], averages[3]), squeeze);
        uint8_t *to = out + r * roundPixels * 3;
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(to), _mm_or_si128(first, _mm_slli_si128(second, 12)));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + 16), _mm_srli_si128(second, 4));
    }
}

bool vectorKernels()
{
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    return shuffles;
}

#elif defined(__aarch64__)

// Sixteen page pixels of a row, loaded as three planes; pairwise adds sum
// the pixel pairs and a rounding narrowing shift averages them.
size_t vectorRounds(size_t width)
{
    return width / roundPixels;
}

bool vectorKernels()
{
    return true;
}

void sumRgb(const uint8_t *row, size_t rounds, uint16_t *sums)
{
    for (size_t r = 0; r < rounds; ++r) {
        const uint8x16x3_t pixels = vld3q_u8(row + r * 48);
        for (int c = 0; c < 3; ++c)
            vst1q_u16(sums + r * roundSums + 8 * c, vpaddlq_u8(pixels.val[c]));
    }
}

void finishRgb(const uint8_t *row, const uint16_t *sums, size_t rounds, uint8_t *out)
{
    for (size_t r = 0; r < rounds; ++r) {
        const uint8x16x3_t pixels = vld3q_u8(row + r * 48);
        uint8x8x3_t averages;
        for (int c = 0; c < 3; ++c)
            averages.val[c] = vrshrn_n_u16(
                vpadalq_u8(vld1q_u16(sums + r * roundSums + 8 * c), pixels.val[c]), 2);
        vst3_u8(out + r * roundPixels * 3, averages);
    }
}

#else

size_t vectorRounds(size_t)
{
    return 0;
}

bool vectorKernels()
{
    return false;
}

void sumRgb(const uint8_t *, size_t, uint16_t *) { }

void finishRgb(const uint8_t *, const uint16_t *, size_t, uint8_t *) { }

#endif

} // namespace

void RowPairHalving::begin(int width, int channels)
{
    m_width = width > 0 ? width : 0;
    m_channels = channels;
    const size_t rounds = channels == 3 && vectorKernels() ? vectorRounds(size_t(m_width)) : 0;
    m_vectorPixels = int(rounds * roundPixels);
    m_upperSums.assign(
        rounds * roundSums + size_t(m_width - m_vectorPixels) * size_t(channels > 0 ? channels : 0),
        0);
}

void RowPairHalving::addUpper(const uint8_t *row)
{
    const size_t width = size_t(m_width), from = size_t(m_vectorPixels);
    const size_t rounds = from / roundPixels;
    uint16_t *rest = m_upperSums.data() + rounds * roundSums;
    if (m_channels == 1) {
        sumPairs<1>(row, 0, width, m_upperSums.data());
    } else if (m_channels == 3) {
        // No kernel call without rounds: on a processor without them, the
        // kernels' instructions must not run at all.
        if (rounds > 0)
            sumRgb(row, rounds, m_upperSums.data());
        sumPairs<3>(row, from, width, rest);
    }
}

void RowPairHalving::addLower(const uint8_t *row, uint8_t *out)
{
    const size_t width = size_t(m_width), from = size_t(m_vectorPixels);
    const size_t rounds = from / roundPixels;
    const uint16_t *rest = m_upperSums.data() + rounds * roundSums;
    if (m_channels == 1) {
        finishPairs<1>(row, m_upperSums.data(), 0, width, out);
    } else if (m_channels == 3) {
        if (rounds > 0)
            finishRgb(row, m_upperSums.data(), rounds, out);
        finishPairs<3>(row, rest, from, width, out);
    }
}
