// Nearest-neighbour scaling in fixed point (10000 is 1:1). Horizontal stages
// work inside one line, in place (a reducer reads the working line, or the
// caller's line, instead when the plain copy in front of it was left to it;
// see InputLineUse); vertical stages decide
// how often a line goes on by steering the stage table. The plane form serves halftoned jobs,
// the interleaved form contone jobs.

#include "qnzel4qcl_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#if QNZEL_X86_KERNELS
#include <immintrin.h>
#endif

namespace {

ScaleContext *Context(const SourceInfRecord *record)
{
    return static_cast<ScaleContext *>(record->scaleContext);
}

// Reduction with a whole-pixel source step: dst[x] = src[K x], a pixel of PB
// bytes. Source and destination are separate lines, so the compiler
// vectorises these with structure loads (ld2/ld3/ld4 on the product).
template <int PB, int K>
void PickEvery(unsigned char *__restrict dst, const unsigned char *__restrict src, int count)
{
    for (int x = 0; x < count; ++x) {
        for (int c = 0; c < PB; ++c)
            dst[x * PB + c] = src[x * K * PB + c];
    }
}

// Reduction whose source positions repeat every two pixels: 0, O, S, S + O, ...
template <int PB, int S, int O>
void PickPairs(unsigned char *__restrict dst, const unsigned char *__restrict src, int count)
{
    const int pairs = count / 2;
    for (int j = 0; j < pairs; ++j) {
        for (int c = 0; c < PB; ++c) {
            dst[2 * j * PB + c] = src[j * S * PB + c];
            dst[(2 * j + 1) * PB + c] = src[(j * S + O) * PB + c];
        }
    }
    if (count & 1) {
        for (int c = 0; c < PB; ++c)
            dst[2 * pairs * PB + c] = src[pairs * S * PB + c];
    }
}

template <int PB>
bool PickKnownStep(
    unsigned char *__restrict dst, const unsigned char *__restrict src, int count, int step)
{
    switch (step) {
    case 64:
        PickEvery<PB, 2>(dst, src, count);
        return true;
    case 96:
        PickEvery<PB, 3>(dst, src, count);
        return true;
    case 128:
        PickEvery<PB, 4>(dst, src, count);
        return true;
    case 48:
        PickPairs<PB, 3, 1>(dst, src, count);
        return true;
    default:
        return false;
    }
}

// Byte `index` of the reduced line comes from this byte of the source line.
inline int64_t SourceByte(int64_t index, int step, int pixelBytes)
{
    return ((index / pixelBytes * step) >> 5) * pixelBytes + index % pixelBytes;
}

#if QNZEL_X86_KERNELS
// On x86 the structure loads above become slow scalar code, so reductions
// with a periodic pattern run as byte shuffles: each 16-byte block of output
// comes from a window of up to 48 source bytes through three pshufb masks.
// They run in place: a block's window starts at or after the block's own
// output position, and all of it is loaded before the block is stored.
constexpr int kMaxShuffleBlocks = 8;

struct ShuffleProgram
{
    int blocks; // 16-byte output blocks per period of the pattern
    int periodIn; // source bytes per period
    int vectors; // 16-byte source vectors a window needs (2 or 3)
    int windowEnd; // the furthest window end within a period
    int windowStart[kMaxShuffleBlocks];
    unsigned char masks[kMaxShuffleBlocks][3][16];
    // With AVX2 two blocks go at once, one per 128-bit lane, over two
    // periods: pair k is blocks 2k and 2k + 1 of the double period.
    bool wide;
    int pairLow[kMaxShuffleBlocks];
    int pairHigh[kMaxShuffleBlocks];
    int pairWindowEnd; // the furthest window end within a double period
    unsigned char pairMasks[kMaxShuffleBlocks][3][32];
};

// A program for this step, or nullptr when the pattern does not fit.
ShuffleProgram *BuildShuffleProgram(int step, int pixelBytes)
{
    if (!__builtin_cpu_supports("ssse3") || pixelBytes < 1 || pixelBytes > 4)
        return nullptr;
    // Output bytes per period: whole pixels and whole 16-byte blocks.
    int periodOut = 16;
    while (periodOut % pixelBytes != 0)
        periodOut += 16;
    const int64_t periodPixels = periodOut / pixelBytes;
    if ((periodPixels * step) % 32 != 0 || periodOut / 16 > kMaxShuffleBlocks)
        return nullptr;
    auto *program = static_cast<ShuffleProgram *>(calloc(1, sizeof(ShuffleProgram)));
    if (!program)
        return nullptr;
    program->blocks = periodOut / 16;
    program->periodIn = static_cast<int>((periodPixels * step >> 5) * pixelBytes);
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

    program->wide = __builtin_cpu_supports("avx2");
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
    return program;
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
// lie within `readable` bytes of src; returns the output bytes done.
int64_t PickShuffled(const ShuffleProgram *program, unsigned char *dst, const unsigned char *src,
    int64_t bytes, int64_t readable)
{
    const int64_t periodOut = 16 * program->blocks;
    const int64_t periods
        = FittingPeriods(bytes / periodOut, program->periodIn, program->windowEnd, readable);
    int64_t done = 0;
    if (program->wide) {
        done = 2
            * FittingPeriods(
                periods / 2, 2 * int64_t(program->periodIn), program->pairWindowEnd, readable);
        if (program->vectors == 2)
            PickDoublePeriods<2>(program, dst, src, done / 2);
        else
            PickDoublePeriods<3>(program, dst, src, done / 2);
    }
    unsigned char *out = dst + done * periodOut;
    const unsigned char *in = src + done * program->periodIn;
    if (program->vectors == 2)
        PickPeriods<2>(program, out, in, periods - done);
    else
        PickPeriods<3>(program, out, in, periods - done);
    return periods * periodOut;
}
#endif

// Forwards, so it also works in place: a byte's source is never before it.
void PickAny(unsigned char *dst, const unsigned char *src, int64_t from, int64_t bytes, int step,
    int pixelBytes)
{
    for (int64_t i = from; i < bytes; ++i)
        dst[i] = src[SourceByte(i, step, pixelBytes)];
}

// Reduces a line to count pixels of pixelBytes, in place or from src into
// dst; readable is how many bytes from src on may be read.
void ReduceLine(const ScaleContext *context, unsigned char *dst, const unsigned char *src,
    int count, int pixelBytes, int64_t readable)
{
    const int step = context->horizontalStep;
    const int64_t bytes = int64_t(count) * pixelBytes;
#if QNZEL_X86_KERNELS
    if (const auto *program = static_cast<const ShuffleProgram *>(context->shuffleProgram)) {
        PickAny(
            dst, src, PickShuffled(program, dst, src, bytes, readable), bytes, step, pixelBytes);
        return;
    }
#else
    (void)readable;
#endif
    // The fixed-stride loops need separate lines to vectorise: in place, the
    // reduced line is built aside and copied back.
    unsigned char *out = dst == src ? context->scratchLine : dst;
    bool done = false;
    if (pixelBytes == 1)
        done = PickKnownStep<1>(out, src, count, step);
    else if (pixelBytes == 3)
        done = PickKnownStep<3>(out, src, count, step);
    if (!done)
        PickAny(dst, src, 0, bytes, step, pixelBytes);
    else if (out != dst)
        memcpy(dst, out, static_cast<size_t>(bytes));
}

// Backwards and in place: destination pixel d takes source d * 10000 / scale,
// which is never after d, so no source is overwritten before it is read and
// no pixel lands outside the scaled line whatever the factor. The source is
// carried along with its remainder, so there is no division per pixel.
void EnlargeLine(unsigned char *line, int scaledWidth, int scale, int pixelBytes)
{
    if (scaledWidth <= 0 || scale <= 0)
        return;
    int64_t d = int64_t(scaledWidth) - 1;
    int64_t source = d * 10000 / scale;
    int64_t remainder = d * 10000 - source * scale;
    for (;;) {
        if (pixelBytes == 1)
            line[d] = line[source];
        else
            memmove(
                line + d * pixelBytes, line + source * pixelBytes, static_cast<size_t>(pixelBytes));
        if (--d < 0)
            break;
        remainder -= 10000;
        while (remainder < 0) {
            remainder += scale;
            --source;
        }
    }
}

// True when the next stage is a vertical reducer that will drop this line:
// its horizontal reduction would be thrown away unread.
bool DroppedNext(const SourceInfRecord *record, const ScaleContext *context)
{
    const int next = record->stageIndex + 1;
    if (record->scaleY >= 10000 || next >= record->stageCount)
        return false;
    const StageFunction stage = record->stages[next];
    return (stage == DownScaleYQuickLoop || stage == DownScaleInYQuickLoop)
        && context->accumulator + record->scaleY < 10000;
}

// Where a line whose copy was deferred is read from, and how many bytes may
// be read there: the caller's band holds exactly the line, the working line
// has a spare byte after it.
const unsigned char *DeferredSource(const SourceInfRecord *record, int64_t *readable)
{
    if (record->lineInPlace) {
        *readable = record->workLineBytes;
        return record->lineInPlace;
    }
    *readable = int64_t(record->workLineBytes) + 1;
    return record->workLine;
}

// Bytes of one line that a vertical enlarger keeps and restores.
int64_t PlaneCopyBytes(const SourceInfRecord *record)
{
    return int64_t(record->lineCapacity) << record->wide;
}

int64_t InterleavedCopyBytes(const SourceInfRecord *record, const ScaleContext *context)
{
    return int64_t(record->lineCapacity) * context->pixelBytes;
}

} // namespace

extern "C" {

int32_t ScaledWidth(int32_t width, int32_t scaleX, int32_t method)
{
    int64_t scaled;
    if (method & QNZEL_METHOD_HALVE_WIDTH)
        scaled = (int64_t(width / 2) * scaleX / 10000) * 2;
    else
        scaled = int64_t(width) * scaleX / 10000;
    return static_cast<int32_t>(std::min<int64_t>(scaled, INT_MAX));
}

int InputLineUse(const SourceInfRecord *record)
{
    if (record->scaleX >= 10000 || record->stageCount < 2 || WriteDebugOutput != WriteOutputEnpty)
        return 0;
    const ScaleContext *context = Context(record);
    if (!context)
        return 0;
    // The converters defer their plain copy to these reducers (see DeferCopy),
    // and the horizontal reducer skips a line the vertical one drops.
    const StageFunction *stages = record->stages;
    const bool interleaved = stages[0] == Color2Color && stages[1] == DownScaleInXInt;
    const bool onePlane = stages[0] == Color2LineColor && ChannelNumber(record->colorO) == 1
        && stages[1] == DownScaleXInt;
    if (!interleaved && !onePlane)
        return 0;
    const bool dropped = record->stageCount > 2
        && stages[2] == (interleaved ? DownScaleInYQuickLoop : DownScaleYQuickLoop)
        && context->accumulator + record->scaleY < 10000;
    return dropped ? 1 : 2;
}

int StartScaleOutput(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    if (record->scaleX == 10000 && record->scaleY == 10000)
        return record->lineCounter;
    // InitIMGCMS refuses these; a job built another way must not divide by them.
    if (record->scaleX < 1 || record->scaleY < 1)
        return QNZEL_ERR_SCALE;

    auto *context = static_cast<ScaleContext *>(calloc(1, sizeof(ScaleContext)));
    if (!context)
        return -1200;
    record->scaleContext = context;
    const bool planeForm = (record->method & QNZEL_METHOD_HALFTONE_MASK) != 0;
    const int outWide = record->colorO > 10 ? 1 : 0;
    context->scaledWidth = ScaledWidth(record->width, record->scaleX, record->method);
    context->outChannels = static_cast<uint8_t>(ChannelNumber(record->colorO));
    context->scaledLineBytes = (context->scaledWidth * context->outChannels) << outWide;
    context->planeSampleBytes = 1 << record->wide;
    context->pixelBytes = context->outChannels << outWide;
    context->savedResumeIndex = -1;

    // The job's tag line and planes were sized at set-up for the widest line
    // of the job, the scaled line included, so no buffer grows here.
    int built = record->lineCounter;
    if (record->scaleX > 10000) {
        built = planeForm ? AppendStage(job, UpScaleXInt, "UpScaleXInt")
                          : AppendStage(job, UpScaleInXInt, "UpScaleInXInt");
    } else if (record->scaleX < 10000) {
        context->horizontalStep = 320000 / record->scaleX;
        const int pixelBytes = planeForm ? context->planeSampleBytes : context->pixelBytes;
        context->scratchLine = static_cast<unsigned char *>(
            calloc(1, static_cast<size_t>(int64_t(record->lineCapacity) * pixelBytes)));
        if (!context->scratchLine)
            return -1201;
#if QNZEL_X86_KERNELS
        context->shuffleProgram = BuildShuffleProgram(context->horizontalStep, pixelBytes);
#endif
        built = planeForm ? AppendStage(job, DownScaleXInt, "DownScaleXInt")
                          : AppendStage(job, DownScaleInXInt, "DownScaleInXInt");
    }
    if (built < 0)
        return built;

    if (record->scaleY < 10000) {
        built = planeForm ? AppendStage(job, DownScaleYQuickLoop, "DownScaleYQuickLoop")
                          : AppendStage(job, DownScaleInYQuickLoop, "DownScaleInYQuickLp");
        const int quotient = 10000 / record->scaleY;
        record->heldBackLines += quotient * record->scaleY != 10000 ? quotient : quotient - 1;
    } else if (record->scaleY > 10000) {
        if (planeForm) {
            context->planeCopies = static_cast<unsigned char **>(
                calloc(context->outChannels, sizeof(unsigned char *)));
            if (!context->planeCopies)
                return -1202;
            for (int c = 0; c < context->outChannels; ++c) {
                context->planeCopies[c] = static_cast<unsigned char *>(
                    calloc(1, static_cast<size_t>(PlaneCopyBytes(record))));
                if (!context->planeCopies[c])
                    return -1203;
            }
            built = AppendStage(job, UpScaleYQuickLoop, "UpScaleYQuickLoop");
        } else {
            context->savedLine = static_cast<unsigned char *>(
                calloc(1, static_cast<size_t>(InterleavedCopyBytes(record, context))));
            if (!context->savedLine)
                return -1206;
            built = AppendStage(job, UpScaleInYQuickLoop, "UpScaleInYQuickLoop");
        }
    }
    if (built < 0)
        return built;
    if (record->scaleY != 10000) {
        context->unit = 10000;
        context->doubleUnit = 20000;
        context->verticalScale = record->scaleY;
        context->doubleVerticalScale = 2 * record->scaleY;
    }
    return record->lineCounter;
}

int UpdataScaleOutputStatus(int lines, int job)
{
    const SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    if (lines < 1)
        return record->stageCount;
    const int64_t converted = int64_t(lines) * record->scaleY / 10000;
    return static_cast<int>(std::min<int64_t>(converted, INT_MAX));
}

int EndScaleOutput(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    ScaleContext *context = Context(record);
    if (!context)
        return 0;
    if (context->planeCopies) {
        for (int c = 0; c < context->outChannels; ++c)
            free(context->planeCopies[c]);
        free(context->planeCopies);
    }
    free(context->savedLine);
    free(context->scratchLine);
    free(context->shuffleProgram);
    free(context);
    record->scaleContext = nullptr;
    return 1;
}

void UpScaleXInt(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    if (const ScaleContext *context = Context(record)) {
        for (int c = 0; c < context->outChannels; ++c)
            EnlargeLine(
                record->planes[c], context->scaledWidth, record->scaleX, context->planeSampleBytes);
    }
    record->stageIndex++;
}

void UpScaleInXInt(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    if (const ScaleContext *context = Context(record))
        EnlargeLine(record->outBuffer, context->scaledWidth, record->scaleX, context->pixelBytes);
    record->stageIndex++;
}

void DownScaleXInt(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    // With a deferred copy plane 0 is still the working line (one channel),
    // or the caller's line.
    const bool fromWorkLine = TakeDeferredLine(record, nullptr) != nullptr;
    const ScaleContext *context = Context(record);
    if (context && !DroppedNext(record, context)) {
        for (int c = 0; c < context->outChannels; ++c) {
            int64_t readable = 0;
            if (c == 0 && fromWorkLine)
                ReduceLine(context, record->planes[0], DeferredSource(record, &readable),
                    context->scaledWidth, context->planeSampleBytes, readable);
            else
                ReduceLine(context, record->planes[c], record->planes[c], context->scaledWidth,
                    context->planeSampleBytes, PlaneCopyBytes(record));
        }
    }
    record->stageIndex++;
}

void DownScaleInXInt(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const bool fromWorkLine = TakeDeferredLine(record, nullptr) != nullptr;
    const ScaleContext *context = Context(record);
    if (context && !DroppedNext(record, context)) {
        int64_t readable = 0;
        if (fromWorkLine)
            ReduceLine(context, record->outBuffer, DeferredSource(record, &readable),
                context->scaledWidth, context->pixelBytes, readable);
        else
            ReduceLine(context, record->outBuffer, record->outBuffer, context->scaledWidth,
                context->pixelBytes, InterleavedCopyBytes(record, context));
    }
    record->stageIndex++;
}

static void DownScaleY(int job, bool planeForm)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    ScaleContext *context = Context(record);
    if (!context) {
        record->stageIndex++;
        return;
    }
    context->accumulator += record->scaleY;
    if (context->accumulator < 10000) {
        record->stageIndex = record->resumeIndex; // dropped
        return;
    }
    context->accumulator -= 10000;
    if (planeForm) {
        memset(record->tagLine, 3, static_cast<size_t>(context->scaledWidth));
        record->tagLineIsImage = 0;
    }
    record->stageIndex++;
}

void DownScaleYQuickLoop(int job)
{
    DownScaleY(job, true);
}
void DownScaleInYQuickLoop(int job)
{
    DownScaleY(job, false);
}

// First pass of a vertically enlarged line: keep the line, and make the loop
// come back to this slot after the output stage until the line is repeated
// often enough.
static void UpScaleYFirst(int job, bool planeForm)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    ScaleContext *context = Context(record);
    if (!context) {
        record->stageIndex++;
        return;
    }
    const int slot = record->stageIndex;
    context->accumulator += context->doubleVerticalScale;
    if (planeForm) {
        memset(record->tagLine, 3, static_cast<size_t>(context->scaledWidth));
        record->tagLineIsImage = 0;
        for (int c = 0; c < context->outChannels; ++c)
            memcpy(context->planeCopies[c], record->planes[c],
                static_cast<size_t>(PlaneCopyBytes(record)));
        record->stages[slot] = UpScaleYQuickRepeatLoop;
    } else {
        memcpy(context->savedLine, record->outBuffer,
            static_cast<size_t>(InterleavedCopyBytes(record, context)));
        record->stages[slot] = UpScaleInYQuickRepeatLoop;
    }
    context->savedResumeIndex
        = record->resumeIndex != record->stageCount ? record->resumeIndex : -1;
    record->resumeIndex = slot;
    // The first pass always goes on (the accumulator was at least 0 and grew
    // by more than 20000) with the line still in place: only the later
    // passes, run by the repeat form, restore it from the copy.
    context->accumulator -= context->doubleUnit;
    record->stageIndex++;
}

static void UpScaleYRepeat(int job, bool planeForm)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    ScaleContext *context = Context(record);
    if (!context) {
        record->stageIndex++;
        return;
    }
    const int slot = record->stageIndex;
    if (context->accumulator >= context->doubleUnit) {
        context->accumulator -= context->doubleUnit;
        if (planeForm) {
            for (int c = 0; c < context->outChannels; ++c)
                memcpy(record->planes[c], context->planeCopies[c],
                    static_cast<size_t>(PlaneCopyBytes(record)));
        } else {
            memcpy(record->outBuffer, context->savedLine,
                static_cast<size_t>(InterleavedCopyBytes(record, context)));
        }
        record->stageIndex++;
        return;
    }
    record->stages[slot] = planeForm ? UpScaleYQuickLoop : UpScaleInYQuickLoop;
    const int next
        = context->savedResumeIndex >= 0 ? context->savedResumeIndex : record->stageCount;
    record->resumeIndex = next;
    record->stageIndex = next;
}

void UpScaleYQuickLoop(int job)
{
    UpScaleYFirst(job, true);
}
void UpScaleInYQuickLoop(int job)
{
    UpScaleYFirst(job, false);
}
void UpScaleYQuickRepeatLoop(int job)
{
    UpScaleYRepeat(job, true);
}
void UpScaleInYQuickRepeatLoop(int job)
{
    UpScaleYRepeat(job, false);
}

} // extern "C"
