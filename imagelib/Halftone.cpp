// Halftoning: turns the 8-bit planes into a packed bit line, by a fixed
// threshold (the mono-threshold path of 1-bit scans) or by a tiled threshold
// matrix. The printers are monochrome: the screen stages use channel 0 only.

#include "qnzel4qcl_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#if QNZEL_X86_KERNELS
#include <tmmintrin.h>
#endif

namespace {

// Bit planes a channel of d levels needs (d of 0 and 1 read as 10).
constexpr uint8_t kBitsPerLevel[11] = { 0, 0, 1, 2, 2, 3, 3, 3, 3, 4, 4 };

HalftoneContext *Halftone(const SourceInfRecord *record)
{
    return static_cast<HalftoneContext *>(record->halftoneContext);
}

ScreenContext *Screen(const SourceInfRecord *record)
{
    return static_cast<ScreenContext *>(record->screenContext);
}

// Kinds 1 and 9 share one treatment: the last plane in formats 1 and 2, and slot 3 of the screen
// shapes.
bool IsMonoKind(int kind)
{
    return kind == 1 || kind == 9;
}

// The 1-bit scan path: a black-and-white output with a threshold and a
// scanner input media.
bool MonoThresholdApplies(const SourceInfRecord *record)
{
    // StartHalftone and StartScreen both ask this, the first to rewrite the method and the second
    // to pick the stage, so the two must keep using the same test.
    return IsMonoKind(record->colorO) && record->mediaO == 0 && record->qualityY != 0
        && (record->mediaI == 5 || record->mediaI == 6 || record->mediaI == 7);
}

int32_t ClampToInt(int64_t value)
{
    // Just the upper end is limited, which suits sizes. A value below INT_MIN would not be
    // clamped.
    return static_cast<int32_t>(std::min<int64_t>(value, INT_MAX));
}

unsigned char *FirstPlaneOfChannel0(const HalftoneContext *halftone)
{
    const int plane = halftone->firstPlanes[0];
    // Formats 1 and 2 set plane numbers by hand, so the number is checked against the plane count
    // before it becomes an address in the bit line.
    if (plane >= halftone->totalPlanes)
        return nullptr;
    return halftone->bitLine + int64_t(plane) * halftone->bytesPerPlane;
}

// Packs value >= threshold into bits, most significant first. Eight pixels
// per byte with no branch, so the compiler can vectorise the compares.
void PackThresholdBytes(
    const unsigned char *in, unsigned char *out, int from, int count, unsigned char threshold)
{
    // from and count are both pixel positions in the line, so count is the end and not the number
    // left, and from must be a multiple of 8. With from 16 and count 20, whole is 2, the loop does
    // not run, and pixels 16 to 19 land in bits 7 to 4 of out[2].
    const int whole = count / 8;
    for (int i = from / 8; i < whole; ++i) {
        const unsigned char *p = in + 8 * i;
        unsigned bits = 0;
        for (int k = 0; k < 8; ++k)
            bits |= static_cast<unsigned>(p[k] >= threshold) << (7 - k);
        out[i] = static_cast<unsigned char>(bits);
    }
    unsigned bits = 0;
    for (int k = 0; k < count - 8 * whole; ++k)
        bits |= static_cast<unsigned>(in[8 * whole + k] >= threshold) << (7 - k);
    // A count that is a multiple of 8 has no partial byte, and writing one would touch the byte
    // after the line. The unused low bits of a partial byte are zero.
    if (count % 8)
        out[whole] = static_cast<unsigned char>(bits);
}

#if QNZEL_X86_KERNELS
// The bits of each byte in reverse order: movemask yields pixel 0 in the
// least significant bit, the line wants it in the most significant.
constexpr auto kReversedBits = [] {
    struct Table
    {
        unsigned char value[256];
    } table {};
    // Bit b moves to bit 7 - b, so 0x01 becomes 0x80 and 0x06 becomes 0x60.
    for (int i = 0; i < 256; ++i) {
        int reversed = 0;
        for (int b = 0; b < 8; ++b)
            reversed |= ((i >> b) & 1) << (7 - b);
        table.value[i] = static_cast<unsigned char>(reversed);
    }
    return table;
}();

// Sixteen pixels at a time: an unsigned compare (max(v, t) == v) and one
// movemask give their sixteen bits.
void PackThresholdSse2(
    const unsigned char *in, unsigned char *out, int count, unsigned char threshold)
{
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    const int blocks = count / 16;
    for (int i = 0; i < blocks; ++i) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * i));
        // SSE2 has no unsigned "greater or equal" for bytes, and its signed compare would misorder
        // values above 127. The maximum equals the pixel exactly when the pixel is at or above the
        // limit, so equality sets the bit as in the scalar code.
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(pixels, limit), pixels)));
        out[2 * i] = kReversedBits.value[mask & 0xFF];
        out[2 * i + 1] = kReversedBits.value[mask >> 8];
    }
    // Up to 15 pixels remain. 16 * blocks is a multiple of 8, as the scalar routine needs for its
    // start.
    PackThresholdBytes(in, out, 16 * blocks, count, threshold);
}

// With byte shuffles the pixels of each group of eight are reversed before
// the compare, so the movemask bits already come most significant first.
__attribute__((target("ssse3"))) void PackThresholdSsse3(
    const unsigned char *in, unsigned char *out, int count, unsigned char threshold)
{
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    // _mm_set_epi8 lists byte 15 first, so result byte 0 takes pixel 7 and byte 7 takes pixel 0,
    // while bytes 8 to 15 take pixels 15 down to 8. Each half is reversed on its own, which keeps
    // the two output bytes in order.
    const __m128i reverse = _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    const int blocks = count / 16;
    for (int i = 0; i < blocks; ++i) {
        const __m128i pixels = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * i)), reverse);
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(pixels, limit), pixels));
        const uint16_t bits = static_cast<uint16_t>(mask);
        // x86 stores the low byte first, so pixels 0 to 7 go to the first output byte without a
        // swap. memcpy avoids any alignment demand on out.
        memcpy(out + 2 * i, &bits, 2);
    }
    PackThresholdBytes(in, out, 16 * blocks, count, threshold);
}

void PackThreshold(const unsigned char *in, unsigned char *out, int count, unsigned char threshold)
{
    // The processor is asked once, on the first call. The SSSE3 routine is compiled for that
    // instruction set whatever the build flags, so it must not be reached on a processor without
    // it.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
        PackThresholdSsse3(in, out, count, threshold);
    else
        PackThresholdSse2(in, out, count, threshold);
}
#else
void PackThreshold(const unsigned char *in, unsigned char *out, int count, unsigned char threshold)
{
    PackThresholdBytes(in, out, 0, count, threshold);
}
#endif

} // namespace

extern "C" {

int StartHalftone(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    // While the stage table is being built, lineCounter holds the number of stages appended so
    // far. Returning it unchanged means success with no halftone stage, and a negative result
    // stops CreateNTDCMS.
    if ((record->method & QNZEL_METHOD_HALFTONE_MASK) == 0)
        return record->lineCounter;

    auto *halftone = static_cast<HalftoneContext *>(calloc(1, sizeof(HalftoneContext)));
    if (!halftone)
        return -1300;
    // The context is attached before its arrays exist, so after a failure further down EndHalftone
    // can still find and free what was allocated. calloc leaves the missing pointers null, which
    // free accepts.
    record->halftoneContext = halftone;
    const int channels = ChannelNumber(record->colorO);
    // The product is formed in 64 bits, and the division drops any fraction of a pixel.
    halftone->halftoneWidth
        = ClampToInt(int64_t(record->width) * record->scaleX / QNZEL_SCALE_UNIT);
    halftone->outChannels = static_cast<uint8_t>(channels);
    halftone->planeCounts = static_cast<uint8_t *>(calloc(channels, 1));
    halftone->firstPlanes = static_cast<uint8_t *>(calloc(channels, 1));
    halftone->spareChannelBytes = static_cast<uint8_t *>(calloc(channels, 1));
    if (!halftone->planeCounts || !halftone->firstPlanes || !halftone->spareChannelBytes)
        return -1301;
    halftone->bitsPerCode = record->qualityX ? record->qualityX : 1;

    // HTLevels is read as decimal digits, the last digit for the last channel.
    uint32_t levels = static_cast<uint32_t>(record->levels);
    int total = 0;
    // With four channels and levels 2, the last channel reads digit 2 and gets 1 plane. The other
    // three read 0, taken as 10, and get 4 planes each, so the total is 13.
    for (int c = channels - 1; c >= 0; --c) {
        uint32_t digit = levels % 10;
        levels /= 10;
        if (digit < 2)
            digit = 10;
        halftone->planeCounts[c] = kBitsPerLevel[digit];
        total += kBitsPerLevel[digit];
    }
    halftone->totalPlanes = static_cast<uint8_t>(total);

    // Byte codes take one byte a pixel. Packed codes are rounded up to whole bytes: 1001 pixels of
    // 1 bit need (1001 + 7) / 8 = 126 bytes.
    const int64_t planeBytes = (record->method & QNZEL_METHOD_BYTE_CODES)
        ? int64_t(halftone->halftoneWidth)
        : (int64_t(halftone->halftoneWidth) * halftone->bitsPerCode + 7) / 8;
    halftone->bytesPerPlane = ClampToInt(planeBytes);

    // Formats 1 and 2 have fixed plane layouts: the total worked out from the levels is replaced,
    // and the threshold is 127 whatever qualityY says.
    if (record->format == 1) {
        halftone->threshold = 127;
        halftone->totalPlanes = 7;
        if (IsMonoKind(record->colorO)) {
            halftone->firstPlanes[0] = 6;
        } else {
            static const uint8_t kFirst[4] = { 0, 2, 4, 6 };
            for (int c = 0; c < channels && c < 3; ++c)
                halftone->firstPlanes[c] = kFirst[c];
            if (record->colorO == 4)
                halftone->firstPlanes[3] = 6;
        }
        WriteIntLogFile4(
            "HTFormat1", halftone->bitsPerCode, record->colorO, ClampToInt(7 * planeBytes), 7);
    } else if (record->format == 2) {
        halftone->threshold = 127;
        halftone->totalPlanes = 4;
        if (IsMonoKind(record->colorO)) {
            halftone->firstPlanes[0] = 3;
        } else {
            for (int c = 0; c < channels && c < 4; ++c)
                halftone->firstPlanes[c] = static_cast<uint8_t>(c);
        }
    } else {
        halftone->threshold = record->qualityY;
        int first = 0;
        // Channels lie one after another, each starting where the previous one's planes end. Plane
        // counts of 4, 4, 4 and 1 give first planes 0, 4, 8 and 12.
        for (int c = 0; c < channels; ++c) {
            halftone->firstPlanes[c] = static_cast<uint8_t>(first);
            first += halftone->planeCounts[c];
        }
    }
    halftone->bitLineBytes = ClampToInt(int64_t(halftone->totalPlanes) * planeBytes);

    // At least one byte is requested, because calloc may return null for a size of zero and that
    // would read as a failure.
    halftone->bitLine = static_cast<unsigned char *>(
        calloc(1, static_cast<size_t>(std::max(halftone->bitLineBytes, 1))));
    if (!halftone->bitLine)
        return -1302;
    // Room is made for twice the number of planes. The loop below fills the first half and the
    // second half stays null.
    halftone->planePointers = static_cast<unsigned char **>(
        calloc(2 * std::max<int>(halftone->totalPlanes, 1), sizeof(unsigned char *)));
    if (!halftone->planePointers)
        return -1303;
    for (int k = 0; k < halftone->totalPlanes; ++k)
        halftone->planePointers[k] = halftone->bitLine + int64_t(k) * planeBytes;

    // This must precede the test for screens below, which it makes succeed. The mask keeps the low
    // four bits: bit 7 is already zero here, and bits above the low byte are dropped. The plane
    // size above was taken from the method before this change.
    if (MonoThresholdApplies(record) && (record->method & 0xF0) == 0x20)
        record->method = (record->method & 0x8F) + QNZEL_METHOD_SCREENS;

    if (record->method & QNZEL_METHOD_SCREENS)
        return StartScreen(job);
    WriteStrLogFile("CONCISECODE", "BW Conflict");
    return record->lineCounter;
}

int EndHalftone(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    HalftoneContext *halftone = Halftone(record);
    if (!halftone)
        return 0;
    free(halftone->bitLine);
    free(halftone->planePointers);
    free(halftone->firstPlanes);
    free(halftone->spareChannelBytes);
    free(halftone->planeCounts);
    // The screen context is released from here, so it depends on the halftone context still being
    // attached. Clearing the pointer afterwards makes a second call return 0.
    if (record->screenContext)
        EndScreen(job);
    free(halftone);
    record->halftoneContext = nullptr;
    return 1;
}

int StartScreen(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    auto *screen = static_cast<ScreenContext *>(calloc(1, sizeof(ScreenContext)));
    if (!screen)
        return -1350;
    record->screenContext = screen;
    const int channels = ChannelNumber(record->colorO);
    screen->lineCounter = 0;
    screen->lineStep = 1;
    screen->tonerSave = 0;
    screen->matricesPerChannel = 1;
    // The first 2 * channels entries are width and height pairs, followed by one row offset for
    // each channel. With one channel these are entries 0, 1 and 2, as ScreenShiftKey reads them.
    screen->sizes = static_cast<int16_t *>(calloc(3 * channels, sizeof(int16_t)));
    if (!screen->sizes)
        return -1351;
    screen->matrices = static_cast<unsigned char **>(calloc(channels, sizeof(unsigned char *)));
    if (!screen->matrices)
        return -1352;

    // This comes before the check of qualityX because a fixed threshold needs no matrix. The
    // matrix pointers stay null on this path.
    if (MonoThresholdApplies(record)) {
        WriteIntLogFile4(
            "Screen Thres", record->method, record->mediaI, record->mediaO, record->qualityY);
        return AppendStage(job, Thresholding, "Thresholding");
    }
    if (record->qualityX != 1) {
        WriteStrLogFile("Screen Table4", "LV Not Support 2Bit");
        return -1354;
    }

    const unsigned char *matrix;
    const ScreenInfo *info;
    const char *name;
    // Values 6 and 4 load the same matrix and differ just in the logged name, as do 3 and the
    // default.
    switch (record->screenQ) {
    case 6:
        name = "ManualM1200";
        matrix = GradationScreenMono1200;
        info = GradationScreenInfoMono1200;
        break;
    case 5:
        name = "TextM1200";
        matrix = FinenessScreenMono1200;
        info = FinenessScreenInfoMono1200;
        break;
    case 4:
        name = "GraphicsM1200";
        matrix = GradationScreenMono1200;
        info = GradationScreenInfoMono1200;
        break;
    case 3:
        name = "ManualM600";
        matrix = GradationScreenMono600;
        info = GradationScreenInfoMono600;
        break;
    case 2:
        name = "TextM600";
        matrix = FinenessScreenMono600;
        info = FinenessScreenInfoMono600;
        break;
    default:
        name = "GraphicsM600";
        matrix = GradationScreenMono600;
        info = GradationScreenInfoMono600;
        break;
    }
    WriteStrLogFile("Screen Table4", name);

    for (int c = 0; c < channels; ++c) {
        // Channels from 4 up reuse the shapes from slot 0, so channel 5 takes slot 1.
        const int slot = IsMonoKind(record->colorO) ? 3 : (c < 4 ? c : c - 4);
        const ScreenInfo &shape = info[slot];
        const size_t bytes = static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height);
        screen->matrices[c] = static_cast<unsigned char *>(malloc(bytes));
        if (!screen->matrices[c])
            return -1355;
        // Each channel gets its own copy of the same matrix data, which EndScreen frees. The shape
        // decides how many bytes are read from it.
        memcpy(screen->matrices[c], matrix, bytes);
        screen->sizes[2 * c] = static_cast<int16_t>(shape.width);
        screen->sizes[2 * c + 1] = static_cast<int16_t>(shape.height);
        // Moving right by width - shift equals moving left by shift once wrapped. With width 16
        // and shift 4 the offset is 12, so successive repeats of the matrix start at columns 0, 12
        // and 8.
        screen->sizes[2 * channels + c] = static_cast<int16_t>(shape.width - shape.shift);
    }
    return AppendStage(job, ScreenShiftKey, "ScreenShiftKey");
}

int EndScreen(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    ScreenContext *screen = Screen(record);
    if (!screen)
        return 1;
    if (screen->matrices) {
        const int channels = ChannelNumber(record->colorO);
        // The array has one entry for each channel, so the second condition keeps the index inside
        // it. colorO must still have the value it had in StartScreen.
        for (int c = 0; c < channels * screen->matricesPerChannel && c < channels; ++c)
            free(screen->matrices[c]);
        free(screen->matrices);
    }
    free(screen->sizes);
    free(screen);
    record->screenContext = nullptr;
    return 1;
}

void Thresholding(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const HalftoneContext *halftone = Halftone(record);
    const unsigned char *plane = TakeDeferredLine(record, record->planes[0]);
    if (halftone) {
        // The packing below writes one plane, so the others have to be cleared here to hold no
        // bits from the previous line.
        memset(halftone->bitLine, 0, static_cast<size_t>(halftone->bitLineBytes));
        if (unsigned char *out = FirstPlaneOfChannel0(halftone))
            PackThreshold(plane, out, halftone->halftoneWidth, halftone->threshold);
    }
    // RunStages calls whatever stage the index points at, so without this step the same stage
    // would run again without end.
    record->stageIndex++;
    if (ScreenContext *screen = Screen(record))
        screen->lineCounter++;
}

void ScreenShiftKey(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const HalftoneContext *halftone = Halftone(record);
    ScreenContext *screen = Screen(record);
    if (halftone && screen && screen->matrices && screen->matrices[0]) {
        // The pixel loop just sets bits and does not clear them, so the previous line has to go
        // first.
        memset(halftone->bitLine, 0, static_cast<size_t>(halftone->bitLineBytes));
        const int w = screen->sizes[0];
        const int h = screen->sizes[1];
        unsigned char *out = FirstPlaneOfChannel0(halftone);
        if (w > 0 && h > 0 && out) {
            // The line counter may start anywhere (UpdateScreenThread); keep
            // row and column inside the matrix for any value.
            const int64_t line = screen->lineCounter;
            const int row = static_cast<int>(((line % h) + h) % h);
            // This rounds down for negative lines too, in step with the row. With a height of 4,
            // line -1 is row 3 of repeat -1, line -4 is row 0 of repeat -1, and line -5 is row 3
            // of repeat -2.
            const int64_t repeat = line >= 0 ? line / h : -((-line + h - 1) / h);
            int column = static_cast<int>(((repeat * screen->sizes[2] % w) + w) % w);
            unsigned char *plane = record->planes[0];
            const int width = halftone->halftoneWidth;
            // The curve is applied in place, so the plane itself holds the changed values
            // afterwards.
            if (screen->tonerSave) {
                for (int x = 0; x < width; ++x)
                    plane[x] = TONERSAVECURVE[plane[x]];
            }
            const unsigned char *thresholds = screen->matrices[0] + int64_t(row) * w;
            for (int x = 0; x < width; ++x) {
                // The starting column is already below w, so one comparison a pixel is enough to
                // tile the row across the line.
                if (column >= w)
                    column = 0;
                if (thresholds[column] <= plane[x])
                    out[x >> 3] |= HALFTONEBITMASK[x & 7];
                ++column;
            }
        }
        screen->lineCounter += screen->lineStep;
    }
    record->stageIndex++;
}

int UpdateScreenTonerTRC(int job, int mode, void *)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    // Any mode other than 1 switches toner saving off. A job without a screen context is accepted,
    // and its number is still returned.
    if (ScreenContext *screen = Screen(record))
        screen->tonerSave = mode == 1;
    if (mode == 1) {
        WriteStrLogFile("TonerSaveMode", "Enable");
        WriteTrcLogFile("TonerSaveMode", "Enable");
        if (IsMonoKind(record->colorO))
            WriteStrLogFile("UpdateScreenTRC", "Screen Mono");
    }
    return job;
}

int UpdateScreenTRC(int job, void *curve)
{
    // Mode 0 means this call switches toner saving off, and the curve has no effect.
    return UpdateScreenTonerTRC(job, 0, curve);
}

int UpdateScreenThread(int job, int step, int startLine)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    ScreenContext *screen = Screen(record);
    // A refused call leaves the counter and step as they were. Call this after CreateNTDCMS, since
    // StartScreen resets them to 0 and 1, and before the first line that should use the new
    // position.
    if (step < 1 || !screen) {
        WriteIntLogFile4("UpdateScreenFail", job, step, startLine, step);
        return -1;
    }
    screen->lineStep = step;
    screen->lineCounter = startLine;
    WriteIntLogFile4("UpdateScreenThread", job, step, startLine, step);
    return step;
}

} // extern "C"
