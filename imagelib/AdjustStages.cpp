// The adjustment stages: tone and colour changes that a process-wide request
// (AdjustSet) puts into every job created after it. Before the filter, on the
// working line: colour temperature and gamma, brightness/contrast/saturation
// and curves. After pixel-to-line, on the output side: brightness/contrast/
// saturation again and the CMYK balance. The arithmetic lives with the curves.

#include "ColourStages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The HTMethod bits that put the output into per-channel planes.
constexpr int kPlaneOutput = QNZEL_METHOD_HALFTONE_MASK;
// Each curve has 256 entries, one for each value of an 8-bit sample.
constexpr int kCurveCount = 3;
constexpr int kBalanceCurves = 4;

// Null until StartAdjustCurveJob() gives the job a context, and again after EndAdjustInOut().
AdjustContext *Context(const SourceInfRecord *record)
{
    return static_cast<AdjustContext *>(record->adjustContext);
}

// Terms are kept in 32 bits whatever the request holds.
int32_t Saturated(int64_t value)
{
    // Callers compute in 64 bits, so the clamp sees the true value: a contrast of 200000000 gives
    // 15 * c + 450 = 3000000450, which is held at 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The kind the temperature tables are built for: gray and 16-bit gray, RGB
// and 16-bit RGB, and the 8-bit RGB rule for the other kinds that end in 2.
// 0 for a kind without temperature tables.
int TemperatureKind(int kind)
{
    // The 16-bit RGB kind also ends in 2, so it has to be caught here before the 8-bit rule below
    // takes it.
    if (kind == QNZEL_KIND_GRAY || kind == QNZEL_KIND_GRAY16 || kind == QNZEL_KIND_RGB16)
        return kind;
    return kind % 10 == 2 ? QNZEL_KIND_RGB : 0;
}

// Tables made before a failure stay with the context, and EndAdjustInOut() frees them.
int SetUpTemperature(const SourceInfRecord *record, AdjustContext *context, const int32_t *request)
{
    WriteIntLogFile("AdjTemperature", request[QNZEL_ADJUST_TEMPERATURE_CODE]);
    WriteIntLogFile("AdjGammaValue", request[QNZEL_ADJUST_GAMMA]);
    const int kind = TemperatureKind(record->colorI);
    if (kind == 0) {
        // No tables for this kind: the request is ignored, not the job refused.
        WriteIntLogFile("AdjTemperKind", record->colorI);
        // With the flag gone, CheckAdjustInput() does not append the temperature stage.
        context->flags &= ~QNZEL_ADJUST_TEMPERATURE;
        return 0;
    }
    const int code = request[QNZEL_ADJUST_TEMPERATURE_CODE] & 0xF;
    // The gray kinds get no linear table; the pointer stays null for them and is passed on as
    // such.
    if (kind % 10 == 2) {
        const size_t entries = kind == QNZEL_KIND_RGB16 ? 4096 : 256;
        context->linearTable = static_cast<int32_t *>(calloc(entries, sizeof(int32_t)));
        if (!context->linearTable)
            return QNZEL_ERR_ADJUST_LINEAR;
    }
    // The size depends on kind and code, so MatrixGammaSetting below must be given the same two
    // values.
    context->temperatureOut = calloc(1, TemperatureOutputBytes(kind, code));
    if (!context->temperatureOut)
        return QNZEL_ERR_ADJUST_TEMPERATURE;
    // Fills the tables and returns the function that AdjustTemper() calls for each line. If it is
    // null, that stage leaves the line alone.
    context->temperatureFunction = MatrixGammaSetting(kind, code, request[QNZEL_ADJUST_GAMMA],
        context->linearTable, context->matrix, context->temperatureOut);
    return 0;
}

// Both sides start with the same function. They are kept apart because Wide() may later change
// only one, when input and output differ in sample depth.
void ChooseHslFunction(AdjustContext *context, HslFunction function, const char *name)
{
    context->hslFunction = function;
    context->outputHslFunction = function;
    WriteStrLogFile("HSLFunction", name);
}

void SetUpBrightness(const SourceInfRecord *record, AdjustContext *context, const int32_t *request)
{
    const int32_t *b = request + QNZEL_ADJUST_BRIGHTNESS;
    const int32_t *c = request + QNZEL_ADJUST_CONTRAST;
    const int32_t *h = request + QNZEL_ADJUST_CHROMA;
    WriteIntLogFile("ADJOBJTYPE", 4);
    WriteIntLogFile4("AdjBrightness", b[0], b[1], b[2], b[3]);
    WriteIntLogFile4("AdjContrast", c[0], c[1], c[2], c[3]);
    WriteIntLogFile4("AdjChromat", h[0], h[1], h[2], h[3]);
    const bool gray = record->inChannels == 1;

    if (context->flags & QNZEL_ADJUST_STYLE) {
        // One set of terms per object class.
        for (int i = 0; i < QNZEL_ADJUST_CLASSES; ++i) {
            // Contrast 0 gives 300 by either formula, so the two branches meet: 100 gives 400 and
            // -100 gives 90000 / 400 = 225. Chroma works the same way around 200: 50 gives 300 and
            // -100 gives 40000 / 300 = 133. Negative requests shrink towards 0 and never change
            // the sign.
            const int64_t ci = c[i], bi = b[i], hi = h[i];
            context->contrast[i] = Saturated(ci < 0 ? 90000 / (300 - ci) : ci + 300);
            context->brightness[i] = Saturated(bi - 510);
            context->chroma[i] = Saturated(hi < 0 ? 40000 / (200 - hi) : (hi + 100) * 2);
        }
        if (gray)
            ChooseHslFunction(context, GrayAdjustmentStyle, "GrayAdjustmentStyle");
        else
            ChooseHslFunction(context, ColorAdjustmentStyle, "ColorAdjustmentStyle");
        return;
    }
    // The single set of class 1 serves every pixel.
    const int64_t b1 = b[1], c1 = c[1], h1 = h[1];
    // With no chroma change a colour job takes a function with its own contrast scale: 0 gives
    // 450, 10 gives 600 and -10 gives 202500 / 600 = 337. The chroma terms stay 0, as calloc left
    // them.
    if (h1 == 0 && !gray) {
        context->contrast[0] = Saturated(c1 < 0 ? 202500 / (450 - 15 * c1) : 15 * c1 + 450);
        context->brightness[0] = Saturated(b1);
        ChooseHslFunction(context, ColorAdjustmentWIA, "ColorAdjustmentWIA");
        return;
    }
    // Only slot 0 is filled for a single set. Contrast 0 gives 300, 50 gives 400 and -50 gives
    // 90000 / 400 = 225.
    context->contrast[0] = Saturated(c1 < 0 ? 90000 / ((150 - c1) * 2) : (c1 + 150) * 2);
    context->brightness[0] = Saturated(b1 * 600);
    context->chroma[0] = Saturated(h1 < 0 ? 40000 / (200 - h1) : (h1 + 100) * 2);
    if (gray)
        ChooseHslFunction(context, GrayAdjustmentScan, "GrayAdjustmentScan");
    else
        ChooseHslFunction(context, ColorAdjustmentScan, "ColorAdjustmentScan");
}

// Zone offsets of a balance word's nibbles (low, middle, high).
int ZoneOffset(uint32_t word, int zone)
{
    static const int kOffsets[7] = { 0, -24, -16, -8, 6, 12, 18 };
    // The word 0x041 gives -24 for the low zone (code 1), 6 for the middle (code 4) and 0 for the
    // high one. Codes 7 to 15 have no offset and also give 0.
    const uint32_t code = (word >> (4 * zone)) & 0xF;
    return code < 7 ? kOffsets[code] : 0;
}

// Each zone has a byte with 4 as its neutral value: 0x040605 gives 1, 2 and 0 for low, middle and
// high. A zero byte therefore means -4, not "no change".
int8_t PointLevel(uint32_t word, int zone)
{
    return static_cast<int8_t>(((word >> (8 * zone)) & 0xFF) - 4);
}

// The balance words are read in two ways: as nibble codes for three zones, or, with
// QNZEL_ADJUST_BALANCE_POINTS, as one byte per zone. Either way the result is one 256-byte curve
// for each ink, which the balance stages look samples up in.
int SetUpBalance(const SourceInfRecord *record, AdjustContext *context, const int32_t *request)
{
    // C, M, Y, K.
    uint32_t words[kBalanceCurves] = { static_cast<uint32_t>(request[QNZEL_ADJUST_BALANCE_C]),
        static_cast<uint32_t>(request[QNZEL_ADJUST_BALANCE_C + 1]),
        static_cast<uint32_t>(request[QNZEL_ADJUST_BALANCE_C + 2]),
        static_cast<uint32_t>(request[QNZEL_ADJUST_BALANCE_K]) };
    char text[64];
    snprintf(
        text, sizeof text, "0x%08x,0x%08x,0x%08x,0x%08x", words[0], words[1], words[2], words[3]);
    WriteStrLogFile("AdjBalanceCMYK", text);
    context->balanceChannels = static_cast<uint8_t>(ChannelNumber(record->colorO));
    context->balanceCurves = static_cast<unsigned char *>(calloc(kBalanceCurves, 256));
    if (!context->balanceCurves)
        return QNZEL_ERR_ADJUST_BALANCE;
    unsigned char *curves = context->balanceCurves;

    if (!(context->flags & QNZEL_ADJUST_BALANCE_POINTS)) {
        // Output with one channel is looked up in the first curve, so K's word has to be there
        // too.
        if (record->colorO == QNZEL_KIND_K || record->colorO == QNZEL_KIND_GRAY)
            std::fill(words, words + 3, words[3]);
        for (int i = 0; i < kBalanceCurves; ++i)
            BuildThreeZoneCurve(ZoneOffset(words[i], 0), ZoneOffset(words[i], 1),
                ZoneOffset(words[i], 2), curves + 256 * i);
        return 0;
    }
    // Point levels bend an existing curve, so the start is one that maps each value to itself.
    for (int v = 0; v < 256; ++v)
        curves[v] = static_cast<unsigned char>(v);
    // The single channel uses the first curve but is shaped by K's word, and is passed on as
    // channel 3, K's place in the order.
    if (context->balanceChannels < 2) {
        ControlBalanceCMYK(curves, BalanceValue, PointLevel(words[3], 0), PointLevel(words[3], 1),
            PointLevel(words[3], 2), 3, 1);
        return 0;
    }
    for (int i = 1; i < kBalanceCurves; ++i)
        memcpy(curves + 256 * i, curves, 256);
    for (int i = 0; i < kBalanceCurves; ++i) {
        const int8_t low = PointLevel(words[i], 0);
        const int8_t middle = PointLevel(words[i], 1);
        const int8_t high = PointLevel(words[i], 2);
        // Three neutral levels leave the curve as it is, mapping each value to itself.
        if (low || middle || high)
            ControlBalanceCMYK(
                curves + 256 * i, BalanceValue, low, middle, high, static_cast<uint8_t>(i), 1);
    }
    return 0;
}

// The curve stage's three curves, replacing any an earlier block made.
int32_t *NewCurveTable(AdjustContext *context)
{
    // User curves and gamma curves share this one table. When both are asked for, the gamma curves
    // are built last and win.
    free(context->curveTable);
    context->curveTable = static_cast<int32_t *>(calloc(kCurveCount * 256, sizeof(int32_t)));
    return context->curveTable;
}

// Reads the request words in its own way: b[0] is added to each entry, c[0] scales the curve, and
// b[1] to b[3] bend one channel each. The chroma words are only logged.
int SetUpGammaCurves(AdjustContext *context, const int32_t *request)
{
    const int32_t *b = request + QNZEL_ADJUST_BRIGHTNESS;
    const int32_t *c = request + QNZEL_ADJUST_CONTRAST;
    const int32_t *h = request + QNZEL_ADJUST_CHROMA;
    WriteIntLogFile4("GammaBrightness", b[0], b[1], b[2], 0);
    WriteIntLogFile4("GammaContrast", c[0], c[1], c[2], 0);
    WriteIntLogFile4("GammaChromat", h[0], h[1], h[2], 0);
    int32_t *table = NewCurveTable(context);
    if (!table)
        return QNZEL_ERR_ADJUST_GAMMA;
    const double gamma = request[QNZEL_ADJUST_GAMMA];
    const double scale = (c[0] / 40.0 + 1) * 255;
    for (int k = 0; k < kCurveCount; ++k) {
        // With all the words at 0 the exponent is 1 and the curve changes nothing. With gamma 10
        // alone it is 0.5, so 64 becomes 255 * sqrt(64 / 255) + 0.5, cut to 128.
        const double exponent = (1 - gamma / 20) * (1 - b[k + 1] / 40.0);
        for (int v = 0; v < 256; ++v)
            table[256 * k + v]
                = ClampedTrunc(b[0] + scale * std::pow(v / 255.0, exponent) + 0.5, 0, 255);
    }
    return 0;
}

// Builds the tables and picks the functions for each flag that is set; the flags can be combined.
// The first failure ends the set-up and is returned as a negative code.
int SetUp(SourceInfRecord *record, AdjustContext *context, const unsigned char *curves,
    const int32_t *request)
{
    if (context->flags & QNZEL_ADJUST_TEMPERATURE) {
        if (const int result = SetUpTemperature(record, context, request))
            return result;
    }
    if (context->flags & (QNZEL_ADJUST_STYLE | QNZEL_ADJUST_SINGLE_SET))
        SetUpBrightness(record, context, request);
    if (context->flags & QNZEL_ADJUST_BALANCE) {
        if (const int result = SetUpBalance(record, context, request))
            return result;
    }
    if (context->flags & QNZEL_ADJUST_USER_CURVES) {
        int32_t *table = NewCurveTable(context);
        if (!table)
            return QNZEL_ERR_ADJUST_CURVES;
        // The caller must supply 768 bytes, three curves one after the other. The pointer cannot
        // be null here, because StartAdjustCurveJob() clears the flag when no curves are given.
        for (int i = 0; i < kCurveCount * 256; ++i)
            table[i] = curves[i];
    }
    if (context->flags & QNZEL_ADJUST_GAMMA_CURVES)
        return SetUpGammaCurves(context, request);
    return 0;
}

// The 16-bit member of an HSL function, for lines of 16-bit samples.
HslFunction Wide(HslFunction function)
{
    if (function == GrayAdjustmentScan)
        return GrayAdjustmentScan16;
    if (function == ColorAdjustmentScan)
        return ColorAdjustmentScan48;
    // Anything else, including a function that is already the 16-bit one, comes back unchanged, so
    // a second call does no harm.
    return function;
}

int Append(int job, StageFunction stage, const char *name, const char *logName)
{
    WriteStrLogFile(logName, name);
    return AppendStage(job, stage, name);
}

// The answer of the two check functions when a job has nothing to adjust: its stage count as it
// stands, or an error for an unknown job.
int BuilderCount(int job)
{
    const SourceInfRecord *record = JobRecord(job);
    return record ? record->lineCounter : QNZEL_ERR_GENERAL;
}

} // namespace

extern "C" {

// A flags word of 0, as at start-up, means that new jobs are not adjusted from here.
QNZEL4QCL_EXPORT int32_t AdjustSet[QNZEL_ADJUST_WORDS] = {};

// The request must hold QNZEL_ADJUST_WORDS values. Null changes nothing and just reports the flags
// in force.
int StartColorAdjust(const int32_t *request)
{
    if (request)
        memcpy(AdjustSet, request, sizeof AdjustSet);
    WriteIntLogFile("StartColorAdjust", AdjustSet[QNZEL_ADJUST_FLAGS]);
    return AdjustSet[QNZEL_ADJUST_FLAGS];
}

int StartThermalAdjust(int a0, int a1, int a2, int a3, int a4, int a5)
{
    // The flags are replaced, not merged, so stages that an earlier request turned on are off
    // again.
    AdjustSet[QNZEL_ADJUST_FLAGS] = QNZEL_ADJUST_SINGLE_SET;
    AdjustSet[QNZEL_ADJUST_GAMMA] = a3;
    AdjustSet[QNZEL_ADJUST_BRIGHTNESS] = a4;
    AdjustSet[QNZEL_ADJUST_BRIGHTNESS + 1] = a0;
    AdjustSet[QNZEL_ADJUST_BRIGHTNESS + 2] = a1;
    AdjustSet[QNZEL_ADJUST_BRIGHTNESS + 3] = a2;
    AdjustSet[QNZEL_ADJUST_CONTRAST] = a5;
    WriteIntLogFile("StartThermalAdjust", QNZEL_ADJUST_SINGLE_SET);
    return QNZEL_ADJUST_SINGLE_SET;
}

int StartAdjustJob(int job, const int32_t *request)
{
    WriteIntLogFile("StartAdjustJob", job);
    return StartAdjustCurveJob(job, nullptr, request);
}

// Returns the job number when all went well or there was nothing to do, and a negative code
// otherwise.
int StartAdjustCurveJob(int job, const unsigned char *curves, const int32_t *request)
{
    // With nothing asked for, an adjustment the job already has stays in place.
    if (!curves && (!request || request[QNZEL_ADJUST_FLAGS] == 0))
        return job;
    WriteIntLogFile("AdjustCurveJob", job);
    SourceInfRecord *record = JobRecord(job);
    if (!SOURCEINF || !record)
        return QNZEL_ERR_ADJUST_NO_JOBS;
    // A later set-up replaces an earlier one of the same job.
    EndAdjustInOut(job);
    auto *context = static_cast<AdjustContext *>(calloc(1, sizeof(AdjustContext)));
    if (!context)
        return QNZEL_ERR_ADJUST_CONTEXT;
    // Attached before the set-up runs, so that EndAdjustInOut() can find and free what a failed
    // set-up leaves.
    record->adjustContext = context;

    // A local copy that stays all zero when curves come without a request.
    int32_t words[QNZEL_ADJUST_WORDS] = {};
    if (request)
        memcpy(words, request, sizeof words);
    uint32_t flags = static_cast<uint32_t>(words[QNZEL_ADJUST_FLAGS]);
    // Given curves, only bits 1 to 3 of the request's flags are kept beside the user-curve flag;
    // the rest are dropped.
    if (curves)
        flags = (flags & 0xE) + QNZEL_ADJUST_USER_CURVES;
    else
        flags &= ~static_cast<uint32_t>(QNZEL_ADJUST_USER_CURVES); // nothing to copy
    context->flags = flags;
    WriteIntLogFile("AdjustFlag", static_cast<int>(flags));

    const int result = SetUp(record, context, curves, words);
    return result < 0 ? result : job;
}

// Appends the stages that run before the filter, in the order temperature, HSL, curves. A
// process-wide request replaces an adjustment set up for this job alone; without one, the job's
// own is used.
int CheckAdjustInput(int job)
{
    if (AdjustSet[QNZEL_ADJUST_FLAGS] != 0) {
        const int result = StartAdjustJob(job, AdjustSet);
        if (result < 0)
            return result;
    }
    SourceInfRecord *record = JobRecord(job);
    AdjustContext *context = record ? Context(record) : nullptr;
    if (!context)
        return BuilderCount(job);
    // From here on count is the result of the last append. A negative one keeps the later stages
    // from being added and is returned.
    int count = record->lineCounter;
    if (context->flags & QNZEL_ADJUST_TEMPERATURE)
        count = Append(job, AdjustTemper, "AdjustTemper", "CheckAdjInput");
    if (count >= 0 && (context->flags & (QNZEL_ADJUST_STYLE | QNZEL_ADJUST_SINGLE_SET))) {
        // The working line holds the input kind's samples.
        if (record->wide) {
            // Only the input side changes here; CheckAdjustOutput() decides for the output side by
            // the output kind.
            context->hslFunction = Wide(context->hslFunction);
            count = Append(job, AdjustRGB2HSL, "AdjustRGB2HSL48", "CheckAdjInput");
        } else {
            count = Append(job, AdjustRGB2HSL, "AdjustRGB2HSL", "CheckAdjInput");
        }
    }
    if (count >= 0 && (context->flags & (QNZEL_ADJUST_USER_CURVES | QNZEL_ADJUST_GAMMA_CURVES)))
        count = Append(job, AdjustGamma, "AdjustGamma", "CheckAdjInput");
    return count;
}

int CheckAdjustOutput(int job)
{
    SourceInfRecord *record = JobRecord(job);
    AdjustContext *context = record ? Context(record) : nullptr;
    if (!context)
        return BuilderCount(job);
    int count = record->lineCounter;
    // The per-class style adjustment is not repeated on the output side; only the single set is.
    if (context->flags & QNZEL_ADJUST_SINGLE_SET) {
        // The output side holds 16-bit samples for the kinds above 10.
        if (record->colorO > 10)
            context->outputHslFunction = Wide(context->outputHslFunction);
        count = Append(job, AdjustOutHSL, "AdjustOutHSL", "CheckAdjustOutput");
    }
    if (count >= 0 && (context->flags & QNZEL_ADJUST_BALANCE)) {
        // Plane output keeps each channel in a buffer of its own; otherwise the channels of a
        // pixel lie side by side in outBuffer. Each layout needs its own stage.
        count = (record->method & kPlaneOutput)
            ? AppendStage(job, AdjustBalancePrnt, "AdjustBalancePrnt")
            : AppendStage(job, AdjustBalanceMntr, "AdjustBalanceMntr");
    }
    return count;
}

// Returns 1 when a context was freed and 0 when the job had none.
int EndAdjustInOut(int job)
{
    SourceInfRecord *record = JobRecord(job);
    AdjustContext *context = record ? Context(record) : nullptr;
    if (!context)
        return 0;
    // Tables that were never made are null, which free() accepts.
    free(context->temperatureOut);
    free(context->balanceCurves);
    free(context->linearTable);
    free(context->curveTable);
    if (context->profileForm)
        ReleaseICMForm(context->profileForm);
    free(context);
    // Lets a second call return 0, and makes stages already in the job's list pass their line
    // through unchanged.
    record->adjustContext = nullptr;
    return 1;
}

} // extern "C"

void AdjustTemper(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const AdjustContext *context = Context(record);
    if (context && context->temperatureFunction)
        context->temperatureFunction(record->workLine, record->width, context->linearTable,
            context->matrix, context->temperatureOut, context->profileForm);
    // Stepped even when there was no table to apply, so the index keeps pace with the stage list.
    // The other stages do the same.
    record->stageIndex++;
}

// Passes the full line width to the chosen function, unlike AdjustGamma(), which keeps to the
// pixels from firstPixel to lastPixel.
void AdjustRGB2HSL(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const AdjustContext *context = Context(record);
    if (context && context->hslFunction)
        context->hslFunction(record->workLine, record->tagLine, record->width, context->brightness,
            context->contrast, context->chroma);
    record->stageIndex++;
}

// Channels past the third use the third curve.
void AdjustGamma(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const AdjustContext *context = Context(record);
    if (context && context->curveTable) {
        const int channels = record->inChannels;
        // Samples are interleaved, so pixel 10 of a three-channel line starts at byte 30. The
        // product is taken in 64 bits so that it cannot overflow an int.
        unsigned char *sample = record->workLine + int64_t(record->firstPixel) * channels;
        // lastPixel is included, and a range that ends before it starts does nothing.
        for (int x = record->firstPixel; x <= record->lastPixel; ++x) {
            for (int c = 0; c < channels; ++c, ++sample) {
                // Both builders of the table keep its entries within 0 to 255, so the cast back to
                // a byte loses nothing.
                const int32_t *curve = context->curveTable + 256 * std::min(c, kCurveCount - 1);
                *sample = static_cast<unsigned char>(curve[*sample]);
            }
        }
    }
    record->stageIndex++;
}

// Works on outBuffer with the same terms as the input side, but with the function chosen for the
// output's sample depth.
void AdjustOutHSL(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const AdjustContext *context = Context(record);
    if (context && context->outputHslFunction)
        context->outputHslFunction(record->outBuffer, record->tagLine, record->width,
            context->brightness, context->contrast, context->chroma);
    record->stageIndex++;
}

// Channels past the fourth (the light inks) use the K curve.
void AdjustBalanceMntr(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const AdjustContext *context = Context(record);
    if (context && context->balanceCurves) {
        // Counted from the output kind at set-up; the input's channel count does not apply to this
        // buffer.
        const int channels = context->balanceChannels;
        unsigned char *sample = record->outBuffer + int64_t(record->firstPixel) * channels;
        for (int x = record->firstPixel; x <= record->lastPixel; ++x) {
            // Channel 5 with a sample of 40 reads entry 256 * 3 + 40 = 808, in the K curve.
            for (int c = 0; c < channels; ++c, ++sample)
                *sample = context->balanceCurves[256 * std::min(c, kBalanceCurves - 1) + *sample];
        }
    }
    record->stageIndex++;
}

// The same lookup as AdjustBalanceMntr(), for output with one plane per channel.
void AdjustBalancePrnt(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const AdjustContext *context = Context(record);
    if (context && context->balanceCurves) {
        for (int c = 0; c < context->balanceChannels; ++c) {
            const unsigned char *curve
                = context->balanceCurves + 256 * std::min(c, kBalanceCurves - 1);
            // A plane holds one sample per pixel, so x indexes it directly without the channel
            // count.
            unsigned char *plane = record->planes[c];
            for (int x = record->firstPixel; x <= record->lastPixel; ++x)
                plane[x] = curve[plane[x]];
        }
    }
    record->stageIndex++;
}

// Takes the arguments of an HSL function and leaves the line untouched, so it can be used where
// such a function is expected.
int AdjustSkip(
    unsigned char *, const unsigned char *, int, const int32_t *, const int32_t *, const int32_t *)
{
    return 0;
}
