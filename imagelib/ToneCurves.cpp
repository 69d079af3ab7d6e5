// Tone curves of gray and K lines: the three-zone curve, curves through
// control points, the 33-point dynamic curve, and the tone functions built
// on them. Each works on the caller's buffers in place; the log words keep
// a parameter set from being logged again for every line.

#include "ColourStages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The smoothing width of the three-zone curve's joints.
constexpr int kSmoothing = 36;
// Ends of the low and middle zones.
constexpr int kLowEnd = 84;
// Both ends are inclusive, so the zones are 1 to 84, 85 to 169 and 170 to 255; entry 0 is set
// apart.
constexpr int kMiddleEnd = 169;
// The neutral index of a zone's seven control points, and the entries of a
// control-point table before its y values.
constexpr int kNeutralPoint = 3;
// 84 is 4 blocks of 3 zones with 7 points each. The x of a point is at k and its y at k + 84, so a
// table needs 168 bytes.
constexpr int kPointEntries = 84;
// The last point is at entry 164, so the dynamic data must hold at least 165 bytes.
constexpr int kDynamicPoints = 132; // where the 33 points start in the dynamic data

enum LogMode : uint8_t { kNoLog = 0, kBalanceLog = 1, kToneControlLog = 2 };

unsigned char ToByte(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

// ControlBalanceCMYK and DynamicCurve33To255 map the values already in the curve, so starting from
// the identity yields their curve unmixed.
void Identity(unsigned char *curve)
{
    for (int v = 0; v < 256; ++v)
        curve[v] = static_cast<unsigned char>(v);
}

// A straight joint from c[from] to c[from + 2 w] over its 2 w entries.
void Joint(unsigned char *c, int from)
{
    // Both ends are read before the loop, which overwrites c[from]. The entry at the far end is
    // read but not written. With c[48] = 24 and c[120] = 120, entry 84 becomes 24 + 36 * 96 / 72 =
    // 72.
    const int start = c[from];
    const int end = c[from + 2 * kSmoothing];
    for (int v = from; v < from + 2 * kSmoothing; ++v)
        c[v] = ToByte(start + (v - from) * (end - start) / (2 * kSmoothing));
}

// Offset of a tone level -3..3; other levels count as 0.
int LevelOffset(int level)
{
    static const int kOffsets[7] = { -24, -16, -8, 0, 6, 12, 18 };
    return (level >= -3 && level <= 3) ? kOffsets[level + 3] : 0;
}

// The masks keep a negative level inside its own byte: top 1, low -1, middle 0, high 2 give
// 0x01FF0002.
uint32_t ParameterWord(int top, int low, int middle, int high)
{
    return (static_cast<uint32_t>(top) << 24) + ((static_cast<uint32_t>(low) & 0xFF) << 16)
        + ((static_cast<uint32_t>(middle) & 0xFF) << 8) + (static_cast<uint32_t>(high) & 0xFF);
}

// Logs a TRC parameter set once: the word is kept until another comes.
bool LogTrcOnce(const char *name, int count, int top, int low, int middle, int high)
{
    const uint32_t word = ParameterWord(top, low, middle, high);
    // The word is shared by the gray, key and balance functions. Neither the name nor the count is
    // part of it, so the same parameters arriving through another of them are not logged again.
    if (static_cast<int32_t>(word) == GrayAdjustmentTRC_LOG)
        return false;
    snprintf(
        dbglog, sizeof dbglog, "%4d,%4d,%4d,%4d,%4d,0x%08x", count, top, low, middle, high, word);
    WriteStrLogFile(name, dbglog);
    GrayAdjustmentTRC_LOG = static_cast<int32_t>(word);
    return true;
}

// The nine samples 0, 32, ..., 128, 164, 192, 224, 255 of a 256-sample line.
void LogSamples(const char *name, const unsigned char *line)
{
    // Reads up to entry 255, so callers first check that the line has 256 samples.
    snprintf(dbglog, sizeof dbglog, "%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d", line[0], line[32],
        line[64], line[96], line[128], line[164], line[192], line[224], line[255]);
    WriteStrLogFile(name, dbglog);
}

void ThreeZoneTrc(
    unsigned char *line, int count, int tonerSave, int low, int middle, int high, bool key)
{
    if (!line || count <= 0)
        return;
    const int offsets[3] = { LevelOffset(low), LevelOffset(middle), LevelOffset(high) };
    // Three zero offsets would build the identity curve, so skipping the work leaves the same
    // result.
    if (offsets[0] || offsets[1] || offsets[2]) {
        unsigned char c[256];
        BuildThreeZoneCurve(offsets[0], offsets[1], offsets[2], c);
        for (int i = 0; i < count; ++i)
            line[i] = key ? c[line[i]] : static_cast<unsigned char>(255 - c[255 - line[i]]);
    }
    // Runs on the values the zone curve has already changed. Swapping the two steps would change
    // the result.
    if (tonerSave) {
        for (int i = 0; i < count; ++i)
            line[i] = key ? TONERSAVECURVE[line[i]]
                          : static_cast<unsigned char>(255 - TONERSAVECURVE[255 - line[i]]);
    }
}

// The three levels of a tone-control word: its top byte less 4.
int8_t ControlLevel(int word)
{
    // A top byte of 4 is the neutral level 0, and 6 gives level 2.
    return static_cast<int8_t>(((static_cast<uint32_t>(word) >> 24) & 0xFF) - 4);
}

// Prints NewCurve as well, so call it straight after DynamicCurve33To255, before another curve
// overwrites that buffer. Points 8, 16 and 24 land unchanged on entries 64, 128 and 192.
void LogDynamic(const char *name, const unsigned char *curve, const unsigned char *points)
{
    snprintf(dbglog, sizeof dbglog, "Color%d: L%3d,M%3d,H%3d,S%3d  (%3d,%3d,%3d)->(%3d,%3d,%3d)", 3,
        curve[64], curve[128], curve[192], curve[255], points[8], points[16], points[24],
        NewCurve[64], NewCurve[128], NewCurve[192]);
    WriteStrLogFile(name, dbglog);
}

// Gray lines are stored as brightness, the curves as ink: v = 255 - c[255 - v].
void ApplyInverted(
    const unsigned char *curve, unsigned char *out, const unsigned char *in, int count)
{
    // Each entry is read before the same index is written, so out and in may be the same buffer.
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(255 - curve[255 - in[i]]);
}

} // namespace

extern "C" {

// Scratch curve shared by ControlBalanceCMYK and DynamicCurve33To255. Each call overwrites it, so
// these functions must not run concurrently.
QNZEL4QCL_EXPORT unsigned char NewCurve[256] = {};
QNZEL4QCL_EXPORT char dbglog[256] = {};
QNZEL4QCL_EXPORT int32_t GrayAdjustmentTRC_LOG = 0;
// Kept apart from GrayAdjustmentTRC_LOG because GrayToneControlTRC packs its word differently.
QNZEL4QCL_EXPORT int32_t GrayToneControlTRC_LOG = 0;

// Shifts each zone by its offset, then smooths the foot, the two joints and the shoulder in place.
// c must hold 256 entries.
void BuildThreeZoneCurve(int low, int middle, int high, unsigned char *c)
{
    c[0] = 0;
    for (int v = 1; v <= kLowEnd; ++v)
        c[v] = ToByte(std::max(0, v + low));
    // This zone wraps instead of clamping. With the offsets of LevelOffset the sums stay within 61
    // to 187, so no wrap occurs.
    for (int v = kLowEnd + 1; v <= kMiddleEnd; ++v)
        c[v] = static_cast<unsigned char>(((v + middle) % 256 + 256) % 256);
    for (int v = kMiddleEnd + 1; v < 256; ++v)
        c[v] = ToByte(std::min(255, v + high));

    // Foot: straight from 0 to where the curve has risen far enough.
    for (int e = 0; e < 2 * kSmoothing; ++e) {
        // Entry 0 is 0 and cannot pass this test, so e is at least 1 in the division. With low =
        // -24 the test first holds at e = 48, where c is 24, and the foot rises by one for every
        // two entries.
        if (c[e] + e >= 2 * kSmoothing) {
            const int s = c[e];
            for (int v = 0; v < e; ++v)
                c[v] = ToByte(s * v / e);
            break;
        }
    }
    // The joints rewrite 48 to 119 and 133 to 204. The ranges do not overlap, so neither joint
    // disturbs the other's ends.
    Joint(c, kLowEnd - kSmoothing);
    Joint(c, kMiddleEnd - kSmoothing);
    // Shoulder: straight from where the curve comes near the top to 255.
    for (int e = 255 - 2 * kSmoothing; e < 255; ++e) {
        // The limit is 438. With high = 18 it is met at e = 210, where c is 228 and s is 27; entry
        // 240 then becomes 255 - 15 * 27 / 45 = 246. The loop ends at 254, which keeps the divisor
        // above zero.
        if (c[e] + e >= 2 * (255 - kSmoothing)) {
            const int s = 255 - c[e];
            for (int v = e; v < 256; ++v)
                c[v] = ToByte(255 - (255 - v) * s / (255 - e));
            break;
        }
    }
}

void GrayAdjustmentTRC(unsigned char *line, int count, int tonerSave, int low, int middle, int high)
{
    LogTrcOnce("AdjGraytTRC", count, tonerSave, low, middle, high);
    ThreeZoneTrc(line, count, tonerSave, low, middle, high, false);
}

void KeyAdjustmentTRC(unsigned char *line, int count, int tonerSave, int low, int middle, int high)
{
    // Only the low byte counts, both in the log word and as the switch: 256 leaves toner saving
    // off.
    const int flag = tonerSave & 0xFF;
    LogTrcOnce("AdjKeyTRC", count, flag, low, middle, high);
    ThreeZoneTrc(line, count, flag, low, middle, high, true);
}

// Channels above 3 use the block of channel 3.
void ControlBalanceCMYK(unsigned char *curve, const unsigned char *table, uint8_t low,
    uint8_t middle, uint8_t high, uint8_t channel, uint8_t logMode)
{
    if (!curve || !table)
        return;
    // The first three channels take their blocks in reverse order: channel 0 reads block 2 and
    // channel 2 reads block 0.
    static const int kBlockOfChannel[4] = { 2, 1, 0, 3 };
    const int shownChannel = std::min<int>(channel, 3);
    const int block = kBlockOfChannel[shownChannel];
    const uint8_t levels[3] = { low, middle, high };
    // The outer points are fixed at (0, 0) and (255, 255); the table supplies the three between
    // them.
    int xs[5] = { 0, 0, 0, 0, 255 };
    int ys[5] = { 0, 0, 0, 0, 255 };
    for (int zone = 0; zone < 3; ++zone) {
        const int index = levels[zone] <= 3 ? levels[zone] + kNeutralPoint : kNeutralPoint;
        // Channel 3, middle zone, level 2 gives 63 + 7 + 5 = 75, so x is table[75] and y is
        // table[159].
        const int k = 21 * block + 7 * zone + index;
        xs[zone + 1] = table[k];
        ys[zone + 1] = table[k + kPointEntries];
    }
    for (int p = 0; p < 4; ++p) {
        const int xa = xs[p], ya = ys[p], xb = xs[p + 1], yb = ys[p + 1];
        // Skipping a segment of no width avoids a division by zero. The x values must not descend,
        // or entries of NewCurve would keep values from an earlier call.
        if (xa == xb)
            continue;
        for (int x = xa; x <= xb; ++x)
            NewCurve[x] = ToByte(ya + (x - xa) * (yb - ya) / (xb - xa));
    }
    // Composes the curves: the caller's existing mapping applies first, the new one second.
    for (int v = 0; v < 256; ++v)
        curve[v] = NewCurve[curve[v]];

    if (logMode == kBalanceLog || logMode == kToneControlLog) {
        snprintf(dbglog, sizeof dbglog,
            "Color%d: L%3d,M%3d,H%3d,S%3d  (%3d,%3d,%3d)->(%3d,%3d,%3d)(%3d,%3d,%3d)", shownChannel,
            curve[64], curve[128], curve[192], curve[255], xs[1], xs[2], xs[3], ys[1], ys[2], ys[3],
            low, middle, high);
        WriteStrLogFile(logMode == kBalanceLog ? "AdjBalance" : "AdjToneCtr", dbglog);
    }
}

void DynamicCurve33To255(unsigned char *curve, const unsigned char *points)
{
    if (!curve || !points)
        return;
    // Each pair of points spans eight entries, with weights that add up to 8. Points 10 and 18
    // give (5 * 10 + 3 * 18) >> 3 = 13 at j = 3.
    for (int k = 0; k < 32; ++k)
        for (int j = 0; j < 8; ++j)
            NewCurve[8 * k + j]
                = static_cast<unsigned char>(((8 - j) * points[k] + j * points[k + 1]) >> 3);
    // The loop stops an eighth short of the last point: 248 and 255 would leave 254 here. This
    // makes the curve end exactly on it.
    NewCurve[255] = points[32];
    for (int v = 0; v < 256; ++v)
        curve[v] = NewCurve[curve[v]];
}

void GrayToneBalanceTRC(
    unsigned char *line, int count, int tonerSave, int low, int middle, int high)
{
    if (!line || count <= 0)
        return;
    const bool logging = LogTrcOnce("GrayBalanceTRC", count, tonerSave, low, middle, high);
    if (logging && count == 256)
        LogSamples("Input", line);
    static const unsigned char *const kSaveCurves[3]
        = { GRAYSAVELIGHT, GRAYSAVELIGHTER, GRAYSAVELIGHTEST };
    // These tables are indexed by the line value itself, without the inversion used for the
    // balance curve below. Other values of tonerSave apply no table.
    if (tonerSave >= 1 && tonerSave <= 3) {
        const unsigned char *save = kSaveCurves[tonerSave - 1];
        for (int i = 0; i < count; ++i)
            line[i] = save[line[i]];
    }
    if (low || middle || high) {
        unsigned char curve[256];
        Identity(curve);
        ControlBalanceCMYK(curve, BalanceValue, static_cast<uint8_t>(low),
            static_cast<uint8_t>(middle), static_cast<uint8_t>(high), 3,
            logging ? kBalanceLog : kNoLog);
        ApplyInverted(curve, line, line, count);
    }
    if (logging && count == 256)
        LogSamples("output", line);
}

// Three paths: without data, image is mapped and copied to mix; with data and dynamic off, mix is
// mapped and copied to image; with dynamic on, both are made from mix through separate curves.
void GrayToneControlTRC(unsigned char *image, unsigned char *mix, int count, int lowWord,
    int middleWord, int highWord, int dynamic, unsigned char *data)
{
    if (!image || !mix || count <= 0)
        return;
    // Each word's top byte moves to its own place: dynamic 1 with top bytes 5, 4 and 6 and the
    // rest zero gives 0x01050406.
    const uint32_t word = ((static_cast<uint32_t>(dynamic) & 0xFF) << 24)
        + static_cast<uint32_t>(lowWord >> 8) + static_cast<uint32_t>(middleWord >> 16)
        + static_cast<uint32_t>(highWord >> 24);
    const bool logging = static_cast<int32_t>(word) != GrayToneControlTRC_LOG;
    if (logging) {
        snprintf(dbglog, sizeof dbglog, "%4d,%4d,0x%08x,0x%08x,0x%08x,0x%08x", count, dynamic,
            static_cast<uint32_t>(lowWord), static_cast<uint32_t>(middleWord),
            static_cast<uint32_t>(highWord), word);
        WriteStrLogFile("GrayControlTRC", dbglog);
        GrayToneControlTRC_LOG = static_cast<int32_t>(word);
        if (count == 256) {
            LogSamples("InTmp", image);
            LogSamples("InMix", mix);
        }
    }

    unsigned char a[256];
    Identity(a);
    const int8_t levels[3]
        = { ControlLevel(lowWord), ControlLevel(middleWord), ControlLevel(highWord) };
    if (levels[0] || levels[1] || levels[2])
        ControlBalanceCMYK(a, ControlValue, static_cast<uint8_t>(levels[0]),
            static_cast<uint8_t>(levels[1]), static_cast<uint8_t>(levels[2]), 3,
            logging ? kToneControlLog : kNoLog);

    const size_t bytes = static_cast<size_t>(count);
    if (data) {
        unsigned char *points = data + kDynamicPoints;
        if (dynamic) {
            unsigned char b[256];
            // Copied before the dynamic points are applied, because DynamicCurve33To255 changes a
            // in place and b must start from the control curve alone.
            memcpy(b, a, sizeof b);
            DynamicCurve33To255(a, points);
            LogDynamic("DynamImgON", a, points);
            // Only b is built with the raised end point, as a is already finished. The write goes
            // into the caller's data and remains there after the return.
            points[32] = 255;
            DynamicCurve33To255(b, points);
            LogDynamic("DynamMixON", b, points);
            for (int i = 0; i < count; ++i) {
                // Taken before mix[i] is overwritten, since both results depend on it. The
                // incoming image values are not used on this path.
                const int source = 255 - mix[i];
                image[i] = static_cast<unsigned char>(255 - a[source]);
                mix[i] = static_cast<unsigned char>(255 - b[source]);
            }
        } else {
            points[32] = 255;
            DynamicCurve33To255(a, points);
            LogDynamic("DynamicOFF", a, points);
            ApplyInverted(a, mix, mix, count);
            // image and mix must be separate buffers of count bytes, as memcpy does not allow
            // overlap.
            memcpy(image, mix, bytes);
        }
    } else {
        ApplyInverted(a, image, image, count);
        memcpy(mix, image, bytes);
    }
    if (logging && count == 256) {
        LogSamples("outImg", image);
        LogSamples("outMix", mix);
    }
}

} // extern "C"
