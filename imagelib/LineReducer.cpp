// The kernels of the horizontal reducer. On x86 the periodic patterns run as
// byte shuffles; the portable kernels (which the product's 64-bit ARM runs)
// are fixed-stride and pair loops that the compiler turns into structure
// loads and stores, and, for colour pairs, a byte shuffle of the compilers'
// generic vectors. Any other step goes pixel by pixel. Every kernel gives
// the bytes of the pixel-by-pixel rule.

#include "LineReducer.h"

#include "qnzel4qcl_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if QNZEL_X86_KERNELS
#include <immintrin.h>
#endif

// Byte shuffles of the compilers' generic vectors (GCC 12 on, Clang);
// without them colour pairs go pixel by pixel.
#if defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector)
#define QNZEL_GENERIC_SHUFFLES 1
#endif
#endif
#ifndef QNZEL_GENERIC_SHUFFLES
#define QNZEL_GENERIC_SHUFFLES 0
#endif

namespace {

constexpr int kCacheLineBytes = 64;

void Prefetch(const unsigned char *src, int64_t bytes)
{
    for (int64_t at = 0; at < bytes; at += kCacheLineBytes)
        __builtin_prefetch(src + at);
}

inline int64_t SourcePixel(int64_t x, int step)
{
    return (x * step) >> QNZEL_SUBPIXEL_SHIFT;
}

// Pixels from..count-1, one at a time. Forwards, so it also works in place:
// a pixel's source is never before it (the step is at least one pixel).
void PickAny(unsigned char *dst, const unsigned char *src, int64_t from, int64_t count, int step,
    int pixelBytes)
{
    if (pixelBytes == 1) {
        for (int64_t x = from; x < count; ++x)
            dst[x] = src[SourcePixel(x, step)];
        return;
    }
    for (int64_t x = from; x < count; ++x) {
        const unsigned char *in = src + SourcePixel(x, step) * pixelBytes;
        unsigned char *out = dst + x * pixelBytes;
        for (int c = 0; c < pixelBytes; ++c)
            out[c] = in[c];
    }
}

// The fixed-stride and pair loops read and write separate lines, so the
// compiler vectorises them with structure loads and stores (ld2/ld3/ld4,
// st2 on the product).

// dst[x] = src[K x], a pixel of PB bytes.
template <int PB, int K>
void PickEvery(unsigned char *__restrict dst, const unsigned char *__restrict src, int count)
{
    for (int x = 0; x < count; ++x) {
        for (int c = 0; c < PB; ++c)
            dst[x * PB + c] = src[x * K * PB + c];
    }
}

template <int K>
void PickEvery(unsigned char *dst, const unsigned char *src, int count, int pixelBytes)
{
    if (pixelBytes == 1)
        PickEvery<1, K>(dst, src, count);
    else
        PickEvery<3, K>(dst, src, count);
}

// Two thirds of a grey line: output pixels 2j and 2j + 1 are source pixels
// 3j and 3j + 1.
void PickGreyPairs(unsigned char *__restrict dst, const unsigned char *__restrict src, int count)
{
    const int pairs = count / 2;
    for (int j = 0; j < pairs; ++j) {
        dst[2 * j] = src[3 * j];
        dst[2 * j + 1] = src[3 * j + 1];
    }
    if (count & 1)
        dst[2 * pairs] = src[3 * pairs];
}

// Two thirds of a colour line: a pair of neighbours is six bytes, and two
// pairs (eighteen source bytes) become twelve by one byte shuffle of sixteen
// (tbl on the product); the last four bytes stored are overwritten by the
// next two pairs. The shuffles stop where a store would pass the reduced
// line or a load the readable bytes; the pixels done are returned. Each
// sixteen bytes are loaded before any store reaches them, so this works in
// place too.
int64_t PickColourPairs(
    unsigned char *dst, const unsigned char *src, int64_t count, int64_t readable)
{
#if !QNZEL_GENERIC_SHUFFLES
    (void)dst;
    (void)src;
    (void)count;
    (void)readable;
    return 0;
#else
    typedef unsigned char Bytes16 __attribute__((vector_size(16)));
    constexpr int64_t kVector = sizeof(Bytes16);
    if (3 * count < kVector || readable < kVector)
        return 0;
    const int64_t twos = std::min((3 * count - kVector) / 12, (readable - kVector) / 18) + 1;
    const auto pick = [dst, src](int64_t k) {
        Bytes16 bytes;
        memcpy(&bytes, src + 18 * k, kVector);
        bytes = __builtin_shufflevector(
            bytes, bytes, 0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 15, 15, 15);
        memcpy(dst + 12 * k, &bytes, kVector);
    };
    // Four at a time, so the loop's own counting is a small part of it.
    int64_t k = 0;
    for (; k + 4 <= twos; k += 4) {
        pick(k);
        pick(k + 1);
        pick(k + 2);
        pick(k + 3);
    }
    for (; k < twos; ++k)
        pick(k);
    return 4 * twos;
#endif
}

} // namespace

#if QNZEL_X86_KERNELS
// Reductions with a periodic pattern run as byte shuffles: each 16-byte
// block of output comes from a window of up to 48 source bytes through three
// pshufb masks; with AVX2 two blocks go at once; with AVX-512 VBMI a 64-byte
// block comes from a window of up to 128 bytes through one two-table byte
// permute. They run in place: a block's window starts at or after the block's
// own output position, and all of it is loaded before the block is stored.
constexpr int kMaxShuffleBlocks = 8;
constexpr int kMaxPermuteBlocks = 3;

struct ShuffleProgram
{
    int blocks; // 16-byte output blocks per period of the pattern
    int periodIn; // source bytes per period
    int vectors; // 16-byte source vectors a window needs (2 or 3)
    int windowEnd; // the furthest window end within a period
    int windowStart[kMaxShuffleBlocks];
    unsigned char masks[kMaxShuffleBlocks][3][16];
    // AVX2: pair k is blocks 2k and 2k + 1 of the double period, one per
    // 128-bit lane.
    bool wide;
    int pairLow[kMaxShuffleBlocks];
    int pairHigh[kMaxShuffleBlocks];
    int pairWindowEnd; // the furthest window end within a double period
    unsigned char pairMasks[kMaxShuffleBlocks][3][32];
    // AVX-512 VBMI: a period of 64-byte blocks (one, or three for colour).
    bool permutes;
    int permuteBlocks;
    int permutePeriodIn;
    int permuteWindowEnd;
    int permuteWindowStart[kMaxPermuteBlocks];
    unsigned char permuteIndex[kMaxPermuteBlocks][64];
};

namespace {

// Byte `index` of the reduced line comes from this byte of the source line.
inline int64_t SourceByte(int64_t index, int step, int pixelBytes)
{
    return SourcePixel(index / pixelBytes, step) * pixelBytes + index % pixelBytes;
}

// Output bytes per period of the pattern: whole pixels in whole blocks.
int PeriodBytes(int blockBytes, int pixelBytes)
{
    int period = blockBytes;
    while (period % pixelBytes != 0)
        period += blockBytes;
    return period;
}

// The 64-byte permutes, when each block's window fits two 64-byte vectors.
void BuildPermutes(ShuffleProgram *program, int step, int pixelBytes)
{
    const int periodOut = PeriodBytes(64, pixelBytes);
    program->permuteBlocks = periodOut / 64;
    program->permutePeriodIn
        = static_cast<int>(SourcePixel(periodOut / pixelBytes, step) * pixelBytes);
    for (int b = 0; b < program->permuteBlocks; ++b) {
        const int64_t first = SourceByte(64 * b, step, pixelBytes);
        if (SourceByte(64 * b + 63, step, pixelBytes) - first >= 128)
            return;
        program->permuteWindowStart[b] = static_cast<int>(first);
        program->permuteWindowEnd = std::max(program->permuteWindowEnd, int(first) + 128);
        for (int i = 0; i < 64; ++i)
            program->permuteIndex[b][i]
                = static_cast<unsigned char>(SourceByte(64 * b + i, step, pixelBytes) - first);
    }
    program->permutes = true;
}

// A program for this step within the limit, or nullptr when the processor
// has no byte shuffle or the pattern does not fit.
ShuffleProgram *BuildShuffleProgram(int step, int pixelBytes, LineReducer::Kernels limit)
{
    using Kernels = LineReducer::Kernels;
    if (limit < Kernels::Ssse3 || !__builtin_cpu_supports("ssse3") || pixelBytes < 1
        || pixelBytes > 4)
        return nullptr;
    const int periodOut = PeriodBytes(16, pixelBytes);
    const int64_t periodPixels = periodOut / pixelBytes;
    if ((periodPixels * step) % QNZEL_SUBPIXELS_PER_PIXEL != 0
        || periodOut / 16 > kMaxShuffleBlocks)
        return nullptr;
    auto *program = static_cast<ShuffleProgram *>(calloc(1, sizeof(ShuffleProgram)));
    if (!program)
        return nullptr;
    program->blocks = periodOut / 16;
    program->periodIn = static_cast<int>(SourcePixel(periodPixels, step) * pixelBytes);
    program->vectors = 2;
    for (int b = 0; b < program->blocks; ++b) {
        const int64_t first = SourceByte(16 * b, step, pixelBytes);
        const int64_t last = SourceByte(16 * b + 15, step, pixelBytes);
        if (last - first >= 48) {
            free(program);
            return nullptr;
        }
        if (last - first >= 32)
            program->vectors = 3;
        program->windowStart[b] = static_cast<int>(first);
        for (int i = 0; i < 16; ++i) {
            const int64_t offset = SourceByte(16 * b + i, step, pixelBytes) - first;
            for (int k = 0; k < 3; ++k)
                program->masks[b][k][i]
                    = (offset >= 16 * k && offset < 16 * (k + 1)) ? offset - 16 * k : 0x80;
        }
    }
    for (int b = 0; b < program->blocks; ++b)
        program->windowEnd
            = std::max(program->windowEnd, program->windowStart[b] + 16 * program->vectors);

    program->wide = limit >= Kernels::Avx2 && __builtin_cpu_supports("avx2");
    const auto window = [program](int block) {
        return (block / program->blocks) * program->periodIn
            + program->windowStart[block % program->blocks];
    };
    for (int k = 0; k < program->blocks; ++k) {
        program->pairLow[k] = window(2 * k);
        program->pairHigh[k] = window(2 * k + 1);
        program->pairWindowEnd = std::max(program->pairWindowEnd,
            std::max(program->pairLow[k], program->pairHigh[k]) + 16 * program->vectors);
        for (int v = 0; v < 3; ++v) {
            memcpy(program->pairMasks[k][v], program->masks[(2 * k) % program->blocks][v], 16);
            memcpy(program->pairMasks[k][v] + 16, program->masks[(2 * k + 1) % program->blocks][v],
                16);
        }
    }

    if (limit >= Kernels::Avx512Vbmi && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi"))
        BuildPermutes(program, step, pixelBytes);
    return program;
}

template <int Blocks>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PermutePeriods(
    const ShuffleProgram *program, unsigned char *dst, const unsigned char *src, int64_t periods)
{
    __m512i index[Blocks];
    int start[Blocks];
    for (int b = 0; b < Blocks; ++b) {
        index[b] = _mm512_loadu_si512(program->permuteIndex[b]);
        start[b] = program->permuteWindowStart[b];
    }
    const int64_t span = program->permutePeriodIn;
    const unsigned char *in = src;
    unsigned char *out = dst;
    for (int64_t p = 0; p < periods; ++p, in += span) {
        for (int b = 0; b < Blocks; ++b, out += 64) {
            const __m512i low = _mm512_loadu_si512(in + start[b]);
            const __m512i high = _mm512_loadu_si512(in + start[b] + 64);
            _mm512_storeu_si512(out, _mm512_permutex2var_epi8(low, index[b], high));
        }
    }
}

// Sixteen bytes from each address, one per 128-bit lane.
__attribute__((target("avx2"), always_inline)) inline __m256i LoadLanes(
    const unsigned char *low, const unsigned char *high)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(high)), 1);
}

template <int V>
__attribute__((target("avx2"))) void PickDoublePeriods(
    const ShuffleProgram *program, unsigned char *dst, const unsigned char *src, int64_t count)
{
    const unsigned char *in = src;
    unsigned char *out = dst;
    if (program->blocks == 1) {
        // The single-block pattern of grey lines: masks and offsets in
        // registers, not reloaded after every store.
        const auto *pairMasks = reinterpret_cast<const __m256i *>(program->pairMasks[0]);
        const __m256i m0 = _mm256_loadu_si256(pairMasks);
        const __m256i m1 = _mm256_loadu_si256(pairMasks + 1);
        const __m256i m2 = _mm256_loadu_si256(pairMasks + 2);
        const int low = program->pairLow[0];
        const int high = program->pairHigh[0];
        const int64_t span = 2 * int64_t(program->periodIn);
        for (int64_t p = 0; p < count; ++p, in += span, out += 32) {
            __m256i picked
                = _mm256_or_si256(_mm256_shuffle_epi8(LoadLanes(in + low, in + high), m0),
                    _mm256_shuffle_epi8(LoadLanes(in + low + 16, in + high + 16), m1));
            if (V == 3)
                picked = _mm256_or_si256(
                    picked, _mm256_shuffle_epi8(LoadLanes(in + low + 32, in + high + 32), m2));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), picked);
        }
        return;
    }
    for (int64_t p = 0; p < count; ++p, in += 2 * program->periodIn) {
        for (int k = 0; k < program->blocks; ++k, out += 32) {
            const unsigned char *low = in + program->pairLow[k];
            const unsigned char *high = in + program->pairHigh[k];
            const auto *masks = reinterpret_cast<const __m256i *>(program->pairMasks[k]);
            __m256i picked = _mm256_or_si256(
                _mm256_shuffle_epi8(LoadLanes(low, high), _mm256_loadu_si256(masks)),
                _mm256_shuffle_epi8(LoadLanes(low + 16, high + 16), _mm256_loadu_si256(masks + 1)));
            if (V == 3)
                picked = _mm256_or_si256(picked,
                    _mm256_shuffle_epi8(
                        LoadLanes(low + 32, high + 32), _mm256_loadu_si256(masks + 2)));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), picked);
        }
    }
}

template <int V>
__attribute__((target("ssse3"), always_inline)) inline __m128i PickBlock(
    const unsigned char *window, const __m128i *masks)
{
    __m128i picked = _mm_or_si128(
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(window)), masks[0]),
        _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(window + 16)), masks[1]));
    if (V == 3)
        picked = _mm_or_si128(picked,
            _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(window + 32)), masks[2]));
    return picked;
}

template <int V>
__attribute__((target("ssse3"))) void PickPeriods(
    const ShuffleProgram *program, unsigned char *dst, const unsigned char *src, int64_t periods)
{
    const unsigned char *in = src;
    unsigned char *out = dst;
    if (program->blocks == 1) {
        // The common single-block pattern keeps its masks in registers.
        const __m128i masks[3]
            = { _mm_loadu_si128(reinterpret_cast<const __m128i *>(program->masks[0][0])),
                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(program->masks[0][1])),
                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(program->masks[0][2])) };
        const int start = program->windowStart[0];
        for (int64_t p = 0; p < periods; ++p, in += program->periodIn, out += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), PickBlock<V>(in + start, masks));
        return;
    }
    for (int64_t p = 0; p < periods; ++p, in += program->periodIn) {
        for (int b = 0; b < program->blocks; ++b, out += 16) {
            const auto *masks = reinterpret_cast<const __m128i *>(program->masks[b]);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                PickBlock<V>(in + program->windowStart[b], masks));
        }
    }
}

// How many periods of `span` source bytes, each reading up to `end` bytes
// past its start, fit within `readable` bytes.
int64_t FittingPeriods(int64_t wanted, int64_t span, int64_t end, int64_t readable)
{
    if (wanted > 0 && (wanted - 1) * span + end > readable)
        wanted = readable >= end ? (readable - end) / span + 1 : 0;
    return wanted;
}

// Reduces whole periods (in place, or from src into dst) while their windows
// lie within `readable` bytes of src, the widest kernels first; returns the
// output bytes done. A wide period is a whole number of narrow ones, so the
// narrow kernels go on where the wide ones stop.
int64_t PickShuffled(const ShuffleProgram *program, unsigned char *dst, const unsigned char *src,
    int64_t bytes, int64_t readable)
{
    int64_t doneOut = 0;
    int64_t doneIn = 0;
    if (program->permutes) {
        const int64_t periodOut = 64 * program->permuteBlocks;
        const int64_t periods = FittingPeriods(
            bytes / periodOut, program->permutePeriodIn, program->permuteWindowEnd, readable);
        if (program->permuteBlocks == 1)
            PermutePeriods<1>(program, dst, src, periods);
        else
            PermutePeriods<kMaxPermuteBlocks>(program, dst, src, periods);
        doneOut = periods * periodOut;
        doneIn = periods * program->permutePeriodIn;
    }

    const int64_t periodOut = 16 * program->blocks;
    const int64_t periods = FittingPeriods(
        (bytes - doneOut) / periodOut, program->periodIn, program->windowEnd, readable - doneIn);
    int64_t done = 0;
    if (program->wide) {
        done = 2
            * FittingPeriods(periods / 2, 2 * int64_t(program->periodIn), program->pairWindowEnd,
                readable - doneIn);
        if (program->vectors == 2)
            PickDoublePeriods<2>(program, dst + doneOut, src + doneIn, done / 2);
        else
            PickDoublePeriods<3>(program, dst + doneOut, src + doneIn, done / 2);
    }
    unsigned char *out = dst + doneOut + done * periodOut;
    const unsigned char *in = src + doneIn + done * program->periodIn;
    if (program->vectors == 2)
        PickPeriods<2>(program, out, in, periods - done);
    else
        PickPeriods<3>(program, out, in, periods - done);
    return doneOut + periods * periodOut;
}

} // namespace
#endif

LineReducer::LineReducer(int step, int pixelBytes)
    : m_step(step)
    , m_pixelBytes(pixelBytes)
{
    if (pixelBytes != 1 && pixelBytes != 3)
        return;
    switch (step) {
    case 2 * QNZEL_SUBPIXELS_PER_PIXEL:
        m_pattern = Pattern::EveryOther;
        break;
    case 3 * QNZEL_SUBPIXELS_PER_PIXEL:
        m_pattern = Pattern::EveryThird;
        break;
    case 4 * QNZEL_SUBPIXELS_PER_PIXEL:
        m_pattern = Pattern::EveryFourth;
        break;
    case 3 * QNZEL_SUBPIXELS_PER_PIXEL / 2:
        m_pattern = Pattern::TwoOfThree;
        break;
    default:
        break;
    }
}

LineReducer *LineReducer::Create(int step, int pixelBytes, int64_t capacity, Kernels limit)
{
    if (step < QNZEL_SUBPIXELS_PER_PIXEL || pixelBytes < 1)
        return nullptr;
    auto *reducer = new (std::nothrow) LineReducer(step, pixelBytes);
    if (!reducer)
        return nullptr;
#if QNZEL_X86_KERNELS
    if ((reducer->m_shuffles = BuildShuffleProgram(step, pixelBytes, limit))) {
        reducer->m_kernels = reducer->m_shuffles->permutes ? Kernels::Avx512Vbmi
            : reducer->m_shuffles->wide                    ? Kernels::Avx2
                                                           : Kernels::Ssse3;
        return reducer;
    }
#else
    (void)limit;
#endif
    // Colour pairs are shuffled in place too; the other patterns need
    // separate lines.
    const bool scratch = reducer->m_pattern != Pattern::Any
        && !(reducer->m_pattern == Pattern::TwoOfThree && pixelBytes == 3);
    if (scratch) {
        reducer->m_scratch = static_cast<unsigned char *>(
            calloc(1, static_cast<size_t>(std::max<int64_t>(capacity, 1) * pixelBytes)));
        if (!reducer->m_scratch) {
            delete reducer;
            return nullptr;
        }
    }
    return reducer;
}

LineReducer::~LineReducer()
{
    free(m_scratch);
    free(m_shuffles);
}

void LineReducer::Reduce(
    unsigned char *dst, const unsigned char *src, int count, int64_t readable) const
{
    if (count <= 0)
        return;
    // A kept line is mostly the caller's, in no cache yet: asking for all
    // of it first lets its cache lines arrive side by side instead of one
    // after another as the kernel reaches them.
    Prefetch(src, std::min(readable, (SourcePixel(count - 1, m_step) + 1) * m_pixelBytes));
#if QNZEL_X86_KERNELS
    if (m_shuffles) {
        const int64_t done
            = PickShuffled(m_shuffles, dst, src, int64_t(count) * m_pixelBytes, readable);
        PickAny(dst, src, done / m_pixelBytes, count, m_step, m_pixelBytes);
        return;
    }
#endif
    ReducePortable(dst, src, count, readable);
}

void LineReducer::ReducePortable(
    unsigned char *dst, const unsigned char *src, int count, int64_t readable) const
{
    if (m_pattern == Pattern::Any) {
        PickAny(dst, src, 0, count, m_step, m_pixelBytes);
        return;
    }
    if (m_pattern == Pattern::TwoOfThree && m_pixelBytes == 3) {
        PickAny(dst, src, PickColourPairs(dst, src, count, readable), count, m_step, m_pixelBytes);
        return;
    }
    unsigned char *out = dst == src ? m_scratch : dst;
    switch (m_pattern) {
    case Pattern::EveryOther:
        PickEvery<2>(out, src, count, m_pixelBytes);
        break;
    case Pattern::EveryThird:
        PickEvery<3>(out, src, count, m_pixelBytes);
        break;
    case Pattern::EveryFourth:
        PickEvery<4>(out, src, count, m_pixelBytes);
        break;
    default:
        PickGreyPairs(out, src, count);
        break;
    }
    if (out != dst)
        memcpy(dst, out, static_cast<size_t>(count) * static_cast<size_t>(m_pixelBytes));
}
