// Brightness, contrast and saturation per pixel. Each member scales a sample
// into its own fixed-point domain (600 units a level, 32 x 600 for 16-bit
// samples), spreads or narrows the three channels of a colour pixel there,
// and scales back. Arithmetic is 64-bit, so any terms a caller hands in stay
// defined; the results are clamped to the sample range.

#include "ColourStages.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kLastClass = QNZEL_ADJUST_CLASSES - 1;

// Saturating 64-bit arithmetic for the spread, whose products of terms and
// channel differences may leave 64 bits for terms no request makes.
int64_t Add(int64_t a, int64_t b)
{
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}
int64_t Sub(int64_t a, int64_t b)
{
    int64_t difference;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? INT64_MAX : INT64_MIN;
}
int64_t Mul(int64_t a, int64_t b)
{
    int64_t product;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    return (a < 0) == (b < 0) ? INT64_MAX : INT64_MIN;
}

// The saturation spread of one pixel's three scaled channels: the spread of
// the maximum over the minimum is scaled by s / 200 around their middle, and
// the third channel keeps its place between them. bits is the fixed-point
// width of the factor (10, or 7 for 16-bit samples).
void Spread(int64_t *x, int64_t s, int bits)
{
    const int64_t m = std::min({ x[0], x[1], x[2] });
    const int64_t big = std::max({ x[0], x[1], x[2] });
    const int64_t d = Sub(big, m);
    if (d == 0)
        return;
    const int64_t t = Mul(s, d) / 200;
    const int64_t h = Sub(t, d) / 2;
    const int64_t k = Mul(t, int64_t(1) << bits) / d;
    const int top = x[0] == big ? 0 : x[1] == big ? 1 : 2;
    const int next = (top + 1) % 3;
    const int bottom = x[next] == m ? next : (top + 2) % 3;
    const int third = 3 - top - bottom;
    const int64_t newMinimum = Sub(m, h);
    x[top] = Add(x[top], h);
    x[bottom] = newMinimum;
    x[third] = Add(newMinimum, Mul(Sub(x[third], m), k) >> bits);
}

unsigned char Byte(int64_t value)
{
    return static_cast<unsigned char>(std::clamp<int64_t>(value, 0, 255));
}

void StoreClamped16(unsigned char *sample, int64_t value)
{
    StoreSample16(sample, static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 65535)));
}

// A pixel's object class indexes the terms; tags above the last class use it.
int ObjectClass(const unsigned char *tags, int pixel)
{
    return tags ? std::min<int>(tags[pixel], kLastClass) : 0;
}

// Gray members map each sample through a table of its 256 results, built
// once a call: the same values as the formula per sample, at a lookup each.
template <typename Formula> void MapSamples(unsigned char *samples, int count, Formula formula)
{
    unsigned char table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = Byte(formula(v));
    for (int i = 0; i < count; ++i)
        samples[i] = table[samples[i]];
}

// Colour members: scale each channel, spread with s, then (X + 300) / 600.
template <typename Scale> void ColourPixels(unsigned char *samples, int count, Scale scale)
{
    for (int i = 0; i < count; ++i) {
        unsigned char *pixel = samples + 3 * i;
        int64_t s = 0;
        int64_t x[3];
        for (int c = 0; c < 3; ++c)
            x[c] = scale(i, pixel[c], &s);
        Spread(x, s, 10);
        for (int c = 0; c < 3; ++c)
            pixel[c] = Byte(Add(x[c], 300) / 600);
    }
}

} // namespace

extern "C" {

void GrayAdjustmentN(unsigned char *line, int count, uint8_t brightness, uint8_t contrast, int)
{
    if (line)
        MapSamples(line, count,
            [=](int v) { return ((brightness - 510 + 2 * v) * (contrast + 300) + 153300) / 600; });
}

void KeyAdjustmentN(unsigned char *line, int count, uint8_t brightness, uint8_t contrast, int)
{
    if (line)
        MapSamples(line, count, [=](int v) {
            return 255
                - Byte(((brightness - 510 + 2 * (255 - v)) * (contrast + 300) + 153300) / 600);
        });
}

void ColorAdjustmentN(
    unsigned char *line, int count, uint8_t brightness, uint8_t contrast, uint8_t saturation)
{
    if (!line)
        return;
    ColourPixels(line, count, [=](int, int v, int64_t *s) {
        *s = (saturation + 100) * 2;
        return int64_t(2 * v + brightness - 510) * (contrast + 300) + 153000;
    });
}

void ColorAdjustment(unsigned char *r, unsigned char *g, unsigned char *b, uint8_t brightness,
    uint8_t contrast, uint8_t saturation)
{
    if (!r || !g || !b)
        return;
    unsigned char pixel[3] = { *r, *g, *b };
    ColorAdjustmentN(pixel, 1, brightness, contrast, saturation);
    *r = pixel[0];
    *g = pixel[1];
    *b = pixel[2];
}

int ColorAdjustmentStyle(unsigned char *samples, const unsigned char *tags, int count,
    const int32_t *brightness, const int32_t *contrast, const int32_t *chroma)
{
    if (!samples || !brightness || !contrast || !chroma)
        return 0;
    ColourPixels(samples, count, [=](int i, int v, int64_t *s) {
        const int t = ObjectClass(tags, i);
        *s = chroma[t];
        return (int64_t(brightness[t]) + 2 * v) * contrast[t] + 153000;
    });
    return 0;
}

int GrayAdjustmentStyle(unsigned char *samples, const unsigned char *tags, int count,
    const int32_t *brightness, const int32_t *contrast, const int32_t *)
{
    if (!samples || !brightness || !contrast)
        return 0;
    unsigned char table[QNZEL_ADJUST_CLASSES][256];
    for (int t = 0; t < QNZEL_ADJUST_CLASSES; ++t)
        for (int v = 0; v < 256; ++v)
            table[t][v] = Byte(((int64_t(brightness[t]) + 2 * v) * contrast[t] + 153300) / 600);
    for (int i = 0; i < count; ++i)
        samples[i] = table[ObjectClass(tags, i)][samples[i]];
    return 0;
}

int ColorAdjustmentWIA(unsigned char *samples, const unsigned char *, int count,
    const int32_t *brightness, const int32_t *contrast, const int32_t *)
{
    if (!samples || !brightness || !contrast)
        return 0;
    const int64_t b = brightness[0];
    const int64_t c = contrast[0];
    MapSamples(samples, 3 * count, [=](int64_t v) { return (v + b - 200) * c / 450 + 200; });
    return 0;
}

int ColorAdjustmentScan(unsigned char *samples, const unsigned char *, int count,
    const int32_t *brightness, const int32_t *contrast, const int32_t *chroma)
{
    if (!samples || !brightness || !contrast || !chroma)
        return 0;
    const int64_t b = brightness[0];
    const int64_t c = contrast[0];
    const int64_t s = chroma[0];
    ColourPixels(samples, count, [=](int, int v, int64_t *saturation) {
        *saturation = s;
        return (2 * v - 255) * c + 76500 + b;
    });
    return 0;
}

int GrayAdjustmentScan(unsigned char *samples, const unsigned char *, int count,
    const int32_t *brightness, const int32_t *contrast, const int32_t *)
{
    if (!samples || !brightness || !contrast)
        return 0;
    const int64_t b = brightness[0];
    const int64_t c = contrast[0];
    MapSamples(
        samples, count, [=](int64_t v) { return ((2 * v - 255) * c + 76500 + b + 300) / 600; });
    return 0;
}

int ColorAdjustmentScan48(unsigned char *samples, const unsigned char *, int count,
    const int32_t *brightness, const int32_t *contrast, const int32_t *chroma)
{
    if (!samples || !brightness || !contrast || !chroma)
        return 0;
    const int64_t b = brightness[0];
    const int64_t c = contrast[0];
    for (int i = 0; i < count; ++i) {
        unsigned char *pixel = samples + 6 * i;
        int64_t x[3];
        for (int k = 0; k < 3; ++k)
            x[k] = ((LoadSample16(pixel + 2 * k) >> 4) - 2040) * c + 612000 + 8 * b;
        Spread(x, chroma[0], 7);
        for (int k = 0; k < 3; ++k)
            StoreClamped16(pixel + 2 * k, Add(Mul(32, x[k]), 300) / 600);
    }
    return 0;
}

int GrayAdjustmentScan16(unsigned char *samples, const unsigned char *, int count,
    const int32_t *brightness, const int32_t *contrast, const int32_t *)
{
    if (!samples || !brightness || !contrast)
        return 0;
    const int64_t b = brightness[0];
    const int64_t c = contrast[0];
    for (int i = 0; i < count; ++i) {
        unsigned char *sample = samples + 2 * i;
        const int64_t x = ((LoadSample16(sample) >> 4) - 2040) * c + 612000 + 8 * b;
        StoreClamped16(sample, (x * 32 + 300) / 600);
    }
    return 0;
}

} // extern "C"
