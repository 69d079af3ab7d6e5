// An adjustment request and user curves from outside, and the curve
// functions fed with the request's words: a job of the kinds the input picks
// is set up from the request (process-wide, and for the job with the curves)
// and runs two lines; then every curve builder and tone function gets the
// same words as its parameters.
//
// Layout: 96 bytes of request (24 little-endian words), a byte choosing the
// input and output kinds, a byte choosing the method, 768 bytes of curves,
// then pixel bytes.

#include "ColourStages.h"
#include "ImageJob.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 16;
constexpr size_t kRequestBytes = QNZEL_ADJUST_WORDS * 4;
constexpr size_t kCurveBytes = 768;

const uint8_t kInputKinds[8] = { 1, 2, 4, 9, 11, 12, 22, 32 };
const uint8_t kOutputKinds[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 11, 12 };

void RunCurveFunctions(const int32_t *w, unsigned char *curves, unsigned char *line)
{
    unsigned char mix[256];
    memcpy(mix, line, sizeof mix);
    GrayAdjustmentTRC(line, 256, w[1], w[2], w[3], w[4]);
    KeyAdjustmentTRC(line, 256, w[2], w[3], w[4], w[5]);
    GrayToneBalanceTRC(line, 256, w[1] & 7, w[2], w[3], w[4]);
    // The dynamic data: 132 bytes, then the 33 points (in the curves).
    GrayToneControlTRC(line, mix, 256, w[8], w[9], w[10], w[11], (w[0] & 1) ? curves : nullptr);
    unsigned char curve[256];
    memcpy(curve, line, sizeof curve);
    ControlBalanceCMYK(curve, (w[0] & 2) ? BalanceValue : ControlValue, uint8_t(w[12]),
        uint8_t(w[13]), uint8_t(w[14]), uint8_t(w[15]), uint8_t(w[16] & 3));
    DynamicCurve33To255(curve, curves + 132);
    GrayAdjustmentN(line, 256, uint8_t(w[17]), uint8_t(w[18]), 0);
    KeyAdjustmentN(line, 256, uint8_t(w[17]), uint8_t(w[18]), 0);
    ColorAdjustmentN(line, 85, uint8_t(w[17]), uint8_t(w[18]), uint8_t(w[19]));
    ColorAdjustment(line, line + 1, line + 2, uint8_t(w[19]), uint8_t(w[18]), uint8_t(w[17]));

    int gamma[3] = { w[1], w[7], w[20] }, brightness[3] = { w[8], w[9], w[10] };
    int contrast[3] = { w[12], w[13], w[14] }, minimum[3] = { w[16], w[17], w[18] };
    int maximum[3] = { w[21], w[22], w[23] };
    CreateRGBCurve(w[6] & 7, gamma, brightness, contrast, minimum, maximum, curves);
    if ((w[0] & 0x300) == 0x300) {
        static std::vector<uint16_t> wide(3 * 65536);
        CreateRGBCurve16(w[6] & 7, gamma, brightness, contrast, minimum, maximum, wide.data());
    }

    static std::vector<int32_t> linear(4096);
    static std::vector<uint16_t> out(65536);
    int32_t matrix[9];
    const int kind = kInputKinds[w[5] & 7];
    if (TemperatureFunction function
        = MatrixGammaSetting(kind, w[6] & 0xF, w[7], linear.data(), matrix, out.data())) {
        // A line of 16-bit samples for the 16-bit kinds: 256 bytes hold 42 pixels.
        function(line, kind > 10 ? 42 : 85, linear.data(), matrix, out.data(), nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kRequestBytes + 2 + kCurveBytes || size > 65536)
        return 0;
    qnzelfuzz::KeepLibraryLogsSmall();
    std::array<int32_t, QNZEL_ADJUST_WORDS> request;
    memcpy(request.data(), data, kRequestBytes);
    const uint8_t kinds = data[kRequestBytes];
    const uint8_t method = data[kRequestBytes + 1];
    std::vector<unsigned char> curves(
        data + kRequestBytes + 2, data + kRequestBytes + 2 + kCurveBytes);
    const uint8_t *pixels = data + kRequestBytes + 2 + kCurveBytes;
    const size_t pixelBytes = size - (kRequestBytes + 2 + kCurveBytes);

    // Two lines of the widest kind (16-bit RGB or BGRA), any stride.
    std::vector<unsigned char> lines(2 * kWidth * 8), tags(2 * kWidth);
    for (size_t i = 0; i < lines.size() && i < pixelBytes; ++i)
        lines[i] = pixels[i];
    for (size_t i = 0; i < tags.size(); ++i)
        tags[i] = lines[i] & 7;

    DEVICESET set = {};
    // Colour method bits, and no halftone, planes without screens, or screens.
    static const int kHalftone[4] = { 0, 0x20, 0x40, 0x20 };
    set.HTMethod = (method & 0xF) | kHalftone[(method >> 4) & 3];
    set.HTWidth = kWidth;
    set.HTScaleX = set.HTScaleY = 10000;
    set.HTMediaI = method >> 6;
    set.HTColorI = kInputKinds[kinds & 7];
    set.HTColorO = kOutputKinds[kinds >> 4];
    set.HTQualityX = 1;
    set.HTLevels = 2;
    StartColorAdjust(request.data());
    qnzelfuzz::RunJob(
        set, lines.data(), tags.data(), 2,
        [&](int job) {
            return (kinds & 8) ? StartAdjustCurveJob(job, curves.data(), request.data()) : job;
        },
        qnzelfuzz::Untouched);
    const std::array<int32_t, QNZEL_ADJUST_WORDS> none = {};
    StartColorAdjust(none.data());

    RunCurveFunctions(request.data(), curves.data(), lines.data());
    return 0;
}
