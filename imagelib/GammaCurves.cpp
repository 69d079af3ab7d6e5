// Gamma and colour-temperature tables with the per-pixel functions that read
// them, and the RGB level curves. Every double is stored through
// ClampedTrunc: a gamma of 0 or below, or a degenerate level range, gives a
// clamped table entry, never an undefined conversion.

#include "ColourStages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Code 12 takes the sRGB output curve in place of the gamma-driven power curve, but only for RGB.
// Grey kinds with this code still follow the gamma argument.
constexpr int kSrgbCode = 12; // the temperature code whose output curve is sRGB's
constexpr int kTableEntries8 = 256;
constexpr int kTableEntries16 = 65536;
constexpr int kLinear16Entries = 4096;
// The RGB output table is indexed by linear light, not by a sample, so it has 1024 entries
// although its values are bytes.
constexpr int kLinearTop = 1023; // linear light of the 8-bit RGB path, 10 bits

// The 3 x 3 matrices of the temperature codes, row-major.
const double kIdentityMatrix[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
// Each row is what one input channel gives to the three outputs, so a neutral input scales by the
// column sums. Here they are about 1.12, 0.98 and 0.73: red rises and blue falls.
const double kMatrixCode1[9] = { 1.062183247, -0.006515247, -0.008881413, 0.044403149, 0.977493,
    -0.009521772, 0.012195704, 0.004942476, 0.749821016 };
// The columns each sum to about 1, so equal channels stay equal and only coloured pixels shift.
const double kMatrixCode12[9] = { 1.398283138, 6.09219e-08, 2.17237e-08, -0.398283005, 0.999999981,
    -0.04293832, 9.64981e-08, 1.33231e-08, 1.04293828 };
const double kMatrixCode3[9] = { 0.943833959, 0.005190112, 0.010348857, -0.036009242, 1.012270416,
    0.011623048, -0.013744115, -0.006468636, 1.304853148 };

// A code without its own matrix still runs the whole linear-light path. It gets the gamma curve
// but no mixing of channels.
const double *MatrixOfCode(int code)
{
    switch (code) {
    case 1:
        return kMatrixCode1;
    case kSrgbCode:
        return kMatrixCode12;
    case 3:
        return kMatrixCode3;
    default:
        return kIdentityMatrix;
    }
}

// Rounds to nearest within 0 to high: 127.5 becomes 128.
int HalfUp(double value, int high)
{
    return ClampedTrunc(value + 0.5, 0, high);
}

// This relies on the order of the kind constants: both 8-bit kinds must stay below
// QNZEL_KIND_GRAY16 and both 16-bit kinds at or above it.
bool IsWideKind(int kind)
{
    return kind >= QNZEL_KIND_GRAY16;
}

// Applies one output entry per sample.
void Table8(unsigned char *samples, int count, const void *out)
{
    const auto *table = static_cast<const unsigned char *>(out);
    // The null tests sit in the loop condition, so a missing buffer or table leaves the samples
    // untouched. The count is in samples; RGB callers multiply by three first.
    for (int i = 0; samples && table && i < count; ++i)
        samples[i] = table[samples[i]];
}
void Table16(unsigned char *samples, int count, const void *out)
{
    const auto *table = static_cast<const uint16_t *>(out);
    for (int i = 0; samples && table && i < count; ++i)
        StoreSample16(samples + 2 * i, table[LoadSample16(samples + 2 * i)]);
}

// The three channels of one pixel through the matrix, in linear light of
// the given fixed point, limited to the output table's range.
void MatrixPixel(const int32_t *linear, const int32_t *matrix, const int *channels, int64_t round,
    int64_t top, int shift, int *indexes)
{
    for (int k = 0; k < 3; ++k) {
        // Coefficients k, 3 + k and 6 + k form a column of the row-major matrix. The products are
        // summed in 64 bits, and round is half of one output step.
        const int64_t y = int64_t(linear[channels[0]]) * matrix[k]
            + int64_t(linear[channels[1]]) * matrix[3 + k]
            + int64_t(linear[channels[2]]) * matrix[6 + k] + round;
        // The clamp comes before the shift, so top is in the unshifted scale. Full white through
        // the identity gives 1023 * 65536 + 32768, is cut to 1023 * 65536 and yields index 1023;
        // without the clamp, negative or large sums would index outside the table.
        indexes[k] = static_cast<int>(std::clamp<int64_t>(y, 0, top) >> shift);
    }
}

struct CurveLimits
{
    int top; // 255 or 65535
    // Sample values per unit of brightness: a brightness of 100 shifts the curve by the full
    // range.
    double brightnessScale;
    double pivot;
};

// One channel's level curve over `entries` values.
template <typename Sample>
void LevelCurve(int mode, int c, const int *gamma, int *brightness, int *contrast, int *minimum,
    int *maximum, Sample *curve, int entries, const CurveLimits &limits)
{
    // The limits are corrected in the caller's arrays, so the caller sees the adjusted values
    // afterwards. A maximum below the minimum is raised to it, which makes the curve flat.
    minimum[c] = std::max(minimum[c], 0);
    maximum[c] = std::min(maximum[c], limits.top);
    if (maximum[c] < minimum[c])
        maximum[c] = minimum[c];
    // The lower limit may lie above the sample range; a stored value never does.
    const int low = std::min(minimum[c], limits.top);
    const int high = std::min(maximum[c], limits.top);
    double slope = 1;
    // Contrast -100 gives slope 0, 0 gives 1, 50 gives 101 / 51 (about 1.98) and 100 gives 101.
    // The slope is taken here because the next block may change contrast.
    if (mode & 0x2)
        slope = contrast[c] <= 0 ? (contrast[c] + 100.0) / 100 : 101 / (101.0 - contrast[c]);
    // In this mode brightness and contrast are the black and white points in sample units, not
    // percentages. The white point is raised to the black point if it lies below.
    if (mode & 0x4) {
        contrast[c] = std::max(contrast[c], brightness[c]);
        // Only 16-bit curves pull the two points inside the output limits. That can put the white
        // point below the black point again, which the range test further down turns into a step.
        if (limits.top > 255) {
            brightness[c] = std::max(brightness[c], minimum[c]);
            contrast[c] = std::min(contrast[c], maximum[c]);
        }
    }
    // Gamma is in hundredths: 100 is linear and 200 gives exponent 0.5, which lightens the middle
    // tones.
    const double exponent = 100.0 / gamma[c];
    const double top = limits.top;
    // Gamma and brightness apply first, then contrast stretches the result around the pivot. With
    // gamma 200, brightness 0 and contrast 0, 64 becomes 255 * sqrt(64 / 255), about 127.7, and is
    // stored as 127.
    if (mode & 0x2) {
        for (int i = 0; i < entries; ++i) {
            const double x = curve[i];
            const double y = slope
                    * ((top * std::pow(x / top, exponent) + limits.brightnessScale * brightness[c])
                        - limits.pivot)
                + limits.pivot;
            curve[i] = static_cast<Sample>(ClampedTrunc(y, low, high));
        }
    }
    // With both mode bits set, this step reads the curve the previous one has just written, so the
    // two adjustments chain.
    if (mode & 0x4) {
        const double black = brightness[c];
        const double range = double(contrast[c]) - brightness[c];
        for (int i = 0; i < entries; ++i) {
            const double x = curve[i];
            double y;
            if (range > 0) {
                // Inputs below the black point count as zero. With points 50 and 200, gamma 100
                // and limits 0 and 255, 125 gives 75 / 150 * 255 = 127.5, stored as 127. Inputs
                // above 200 exceed 255 and are cut to high.
                const double d = x > black ? x - black : 0;
                y = std::pow(d / range, exponent) * (maximum[c] - minimum[c]) + minimum[c];
            } else {
                // Black and white point coincide: a step at the black point.
                y = x > black ? maximum[c] : minimum[c];
            }
            curve[i] = static_cast<Sample>(ClampedTrunc(y, low, high));
        }
    }
}

template <typename Sample>
void RgbCurves(const char *name, int mode, int *gamma, int *brightness, int *contrast, int *minimum,
    int *maximum, Sample *curves, int entries, const CurveLimits &limits)
{
    // A single missing array skips all the work, so the curves keep their old contents.
    if (!gamma || !brightness || !contrast || !minimum || !maximum || !curves)
        return;
    // The values are logged before LevelCurve adjusts them, so the log shows what the caller asked
    // for.
    WriteIntLogFile(name, mode);
    WriteIntLogFile4("RGB Gamma", gamma[0], gamma[1], gamma[2], 0);
    WriteIntLogFile4("RGB Brightness", brightness[0], brightness[1], brightness[2], 0);
    WriteIntLogFile4("RGB Contrast", contrast[0], contrast[1], contrast[2], 0);
    WriteIntLogFile4("RGB Minlevel", minimum[0], minimum[1], minimum[2], 0);
    WriteIntLogFile4("RGB Maxlevel", maximum[0], maximum[1], maximum[2], 0);
    for (int c = 0; c < 3; ++c) {
        // The three channels' curves lie one after another, so the buffer must hold 3 * entries
        // values.
        Sample *curve = curves + int64_t(c) * entries;
        // With bit 0x1 set the curve already in the buffer is the starting point, so the caller
        // must have filled it. Otherwise it starts as the identity.
        if (!(mode & 0x1)) {
            for (int i = 0; i < entries; ++i)
                curve[i] = static_cast<Sample>(i);
        }
        LevelCurve(mode, c, gamma, brightness, contrast, minimum, maximum, curve, entries, limits);
    }
}

} // namespace

extern "C" {

// The size must match what MatrixGammaSetting writes for the same kind and code: 131072 bytes for
// 16-bit kinds, 1024 for 8-bit RGB with a code, 256 otherwise.
size_t TemperatureOutputBytes(int kind, int code)
{
    if (IsWideKind(kind))
        return kTableEntries16 * sizeof(uint16_t);
    if (code != 0 && kind != QNZEL_KIND_GRAY)
        return kLinearTop + 1;
    return kTableEntries8;
}

// Fills the tables and returns the function that reads them, so the two must be used together.
// Null means out is missing, or an RGB kind with a nonzero code lacks linear or matrix.
TemperatureFunction MatrixGammaSetting(
    int kind, int code, int gamma, int32_t *linear, int32_t *matrix, void *out)
{
    if (!out)
        return nullptr;
    auto *out8 = static_cast<unsigned char *>(out);
    auto *out16 = static_cast<uint16_t *>(out);
    if (code == 0) {
        // Without a temperature code gamma is in hundredths: 220 gives exponent 1 / 2.2, and a
        // larger value lightens.
        const double inverse = 1 / (gamma / 100.0);
        if (!IsWideKind(kind)) {
            for (int v = 0; v < kTableEntries8; ++v)
                out8[v]
                    = static_cast<unsigned char>(HalfUp(255 * std::pow(v / 255.0, inverse), 255));
            return kind == QNZEL_KIND_GRAY ? MatrixGammaGray : RawGammaRGB;
        }
        for (int v = 0; v < kTableEntries16; ++v)
            out16[v] = static_cast<uint16_t>(HalfUp(65535 * std::pow(v / 65535.0, inverse), 65535));
        return kind == QNZEL_KIND_GRAY16 ? MatrixGammaGray16 : RawGammaRGB16;
    }

    // With a code, gamma is a step number instead: 3 gives g = 2.2 and e = 1 / 2.2, which exactly
    // undoes the 2.2 linearisation. Larger steps darken.
    const double g = 0.4 * gamma + 1;
    const double e = g / 2.2 * 0.45454545454545453;
    // Grey has no channels to mix, so linearising and the output curve fold into one table, and
    // linear and matrix may be null.
    if (kind == QNZEL_KIND_GRAY) {
        for (int v = 0; v < kTableEntries8; ++v)
            out8[v] = static_cast<unsigned char>(
                HalfUp(255 * std::pow(std::pow(v / 255.0, 2.2), e), 255));
        return MatrixGammaGray;
    }
    if (kind == QNZEL_KIND_GRAY16) {
        for (int v = 0; v < kTableEntries16; ++v)
            out16[v] = static_cast<uint16_t>(
                HalfUp(65535 * std::pow(std::pow(v / 65535.0, 2.2), e), 65535));
        return MatrixGammaGray16;
    }
    if (!linear || !matrix)
        return nullptr;
    const double *chosen = MatrixOfCode(code);
    if (kind == QNZEL_KIND_RGB16) {
        // linear needs 4096 entries here, one for each value of a sample's upper 12 bits, while
        // the light values keep the full 16-bit range.
        for (int v = 0; v < kLinear16Entries; ++v)
            linear[v] = HalfUp(65535 * std::pow(v / 4095.0, 2.2), 65535);
        // The scale of 4096 must agree with the shift of 12 in MatrixGammaRGB16.
        for (int i = 0; i < 9; ++i)
            matrix[i] = ClampedTrunc(chosen[i] * 4096 + 0.5, INT32_MIN, INT32_MAX);
        for (int v = 0; v < kTableEntries16; ++v) {
            double y;
            if (code != kSrgbCode)
                y = 65535 * std::pow(v / 65535.0, e);
            else if (v < 206)
                y = 12.92 * v;
            else
                y = 65535 * (1.055 * std::pow(v / 65535.0, 1 / 2.4) - 0.055);
            out16[v] = static_cast<uint16_t>(HalfUp(y, 65535));
        }
        return MatrixGammaRGB16;
    }
    for (int v = 0; v < kTableEntries8; ++v)
        linear[v] = HalfUp(kLinearTop * std::pow(v / 255.0, 2.2), kLinearTop);
    // The scale of 65536 pairs with the shift of 16 in MatrixGammaRGB: 1.0 becomes 65536 and
    // 0.749821016 becomes 49140.
    for (int i = 0; i < 9; ++i)
        matrix[i] = ClampedTrunc(chosen[i] * 65536 + 0.5, INT32_MIN, INT32_MAX);
    for (int v = 0; v <= kLinearTop; ++v) {
        double y;
        if (code != kSrgbCode)
            y = 255 * std::pow(v / double(kLinearTop), e);
        else if (v < 4)
            y = 3294.6 * v / kLinearTop;
        else
            y = 255 * (1.055 * std::pow(v / double(kLinearTop), 1 / 2.4) - 0.055);
        out8[v] = static_cast<unsigned char>(HalfUp(y, 255));
    }
    return MatrixGammaRGB;
}

// The unused parameters keep one signature for all these functions, so the caller can run
// whichever one MatrixGammaSetting returned.
void MatrixGammaGray(
    unsigned char *samples, int count, const int32_t *, const int32_t *, const void *out, void *)
{
    Table8(samples, count, out);
}

void MatrixGammaGray16(
    unsigned char *samples, int count, const int32_t *, const int32_t *, const void *out, void *)
{
    Table16(samples, count, out);
}

void RawGammaRGB(
    unsigned char *samples, int count, const int32_t *, const int32_t *, const void *out, void *)
{
    Table8(samples, 3 * count, out);
}

void RawGammaRGB16(
    unsigned char *samples, int count, const int32_t *, const int32_t *, const void *out, void *)
{
    Table16(samples, 3 * count, out);
}

// Pure white stays white whatever the matrix.
void MatrixGammaRGB(unsigned char *samples, int count, const int32_t *linear, const int32_t *matrix,
    const void *out, void *)
{
    const auto *table = static_cast<const unsigned char *>(out);
    if (!samples || !linear || !matrix || !table)
        return;
    for (int i = 0; i < count; ++i) {
        unsigned char *pixel = samples + 3 * i;
        // All three samples are copied before any is written, because each output depends on every
        // input.
        const int channels[3] = { pixel[0], pixel[1], pixel[2] };
        // The sum reaches 765 only when all three samples are 255; 254, 255, 255 still goes
        // through the matrix.
        if (channels[0] + channels[1] + channels[2] >= 3 * 255)
            continue;
        int indexes[3];
        MatrixPixel(linear, matrix, channels, 32768, int64_t(kLinearTop) << 16, 16, indexes);
        for (int k = 0; k < 3; ++k)
            pixel[k] = table[indexes[k]];
    }
}

void MatrixGammaRGB16(unsigned char *samples, int count, const int32_t *linear,
    const int32_t *matrix, const void *out, void *)
{
    const auto *table = static_cast<const uint16_t *>(out);
    if (!samples || !linear || !matrix || !table)
        return;
    for (int i = 0; i < count; ++i) {
        unsigned char *pixel = samples + 6 * i;
        // Dropping the low four bits makes each sample a valid index into the 4096-entry linear
        // table.
        const int channels[3]
            = { LoadSample16(pixel) >> 4, LoadSample16(pixel + 2) >> 4, LoadSample16(pixel + 4) >> 4 };
        // 12285 is 3 * 4095, so a pixel counts as white when every sample is 65520 or more, and it
        // keeps its low bits.
        if (channels[0] + channels[1] + channels[2] >= 12285)
            continue;
        int indexes[3];
        // 2048 is half of the matrix scale. The indexes span 0 to 65535, the whole output table.
        MatrixPixel(linear, matrix, channels, 2048, int64_t(65535) << 12, 12, indexes);
        for (int k = 0; k < 3; ++k)
            StoreSample16(pixel + 2 * k, table[indexes[k]]);
    }
}

void CreateRGBCurve(int mode, int *gamma, int *brightness, int *contrast, int *minimum,
    int *maximum, unsigned char *curves)
{
    RgbCurves("CreateRGBCurve", mode, gamma, brightness, contrast, minimum, maximum, curves,
        kTableEntries8, CurveLimits { 255, 2.55, 127.5 });
}

// Percent brightness scales by 655.35 here, but black and white points are given in 16-bit units,
// so 8-bit settings cannot be passed on unchanged in that mode.
void CreateRGBCurve16(int mode, int *gamma, int *brightness, int *contrast, int *minimum,
    int *maximum, uint16_t *curves)
{
    RgbCurves("CreateRGBCurve16", mode, gamma, brightness, contrast, minimum, maximum, curves,
        kTableEntries16, CurveLimits { 65535, 655.35, 32767.5 });
}

} // extern "C"
