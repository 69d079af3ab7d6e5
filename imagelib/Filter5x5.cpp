// The five-by-five filter: a window of input lines slides down the page and
// each line comes out two lines late, moved towards its blurred
// neighbourhood (descreen) or away from it (sharpen). The luminance variant
// converts RGB lines to YUV in front of the filter, filters only Y and
// converts back behind it.
//
// The filter slot of the stage table holds one of three loops:
//   first  - the window fills; the line ends in the filter, nothing comes out
//   middle - the newest line goes in, the centre line comes out filtered
//   last   - the flush: the last line is repeated below the page until every
//            line taken in has come out (the slot resumes itself meanwhile)

#include "qnzel4qcl_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

enum FilterError {
    kFilterNoContext = -1400,
    kFilterNoJob = -1401,
    kFilterNoWindow = -1401,
    kFilterNoRows = -1402
};

// The kernel's weights are the outer product of these taps with themselves
// (sum 64), so it is computed as a vertical pass and a horizontal one:
//
//        -2c  -c   0  +c  +2c       (c = bytes per pixel)
//   r0    1    2   2   2   1
//   r1    2    4   4   4   2
//   r2    2    4   4   4   2        r2 is the centre line
//   r3    2    4   4   4   2
//   r4    1    2   2   2   1
constexpr int kTaps[QNZEL_FILTER_ROWS] = { 1, 2, 2, 2, 1 };
constexpr int kWeightSum = 64;
constexpr int kCentreRow = 2;

FilterContext *BuiltFilter(const SourceInfRecord *record)
{
    auto *filter = record ? static_cast<FilterContext *>(record->filterContext) : nullptr;
    return filter && filter->window && filter->rows && filter->scratch ? filter : nullptr;
}

void FreeFilterBuffers(FilterContext *filter)
{
    free(filter->window);
    free(filter->rows);
    free(filter->scratch);
    filter->window = nullptr;
    filter->rows = nullptr;
    filter->scratch = nullptr;
}

// The oldest row goes to the bottom, to be overwritten by the caller.
void SlideWindow(FilterContext *filter)
{
    unsigned char *oldest = filter->rows[0];
    memmove(filter->rows, filter->rows + 1, sizeof(unsigned char *) * size_t(filter->Y - 1));
    filter->rows[filter->Y - 1] = oldest;
}

void RunKernel(SourceInfRecord *record, FilterContext *filter)
{
    filter->kernel(
        record->width, filter->rows, record->workLineBytes, filter->window, record->jobId);
}

// The correction of one byte. Smoothing moves by D / 80, sharpening by
// D / 40; past the limit (a strong edge) only by half of that. Every value
// fits 16 bits (|D| is at most 64 x 255), which doubles the lanes of the
// vector loops; and the truncated quotient halved, truncating, is the
// quotient by twice the divisor, so one division serves both cases.
template <bool Smooth> inline unsigned char Corrected(int16_t centre, int16_t difference)
{
    constexpr int16_t divisor = Smooth ? -80 : 40;
    constexpr int16_t limit = Smooth ? 3200 : 16384;
    const int16_t magnitude = static_cast<int16_t>(difference < 0 ? -difference : difference);
    const int16_t quotient = static_cast<int16_t>(difference / divisor);
    const int16_t halved = static_cast<int16_t>((quotient + (quotient < 0)) >> 1);
    const int16_t value = static_cast<int16_t>(centre + (magnitude <= limit ? quotient : halved));
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Column sums of the five rows, weighted by kTaps: at most 8 x 255.
void VerticalSums(uint16_t *__restrict sums, unsigned char *const *rows, int bytes)
{
    const unsigned char *__restrict r0 = rows[0];
    const unsigned char *__restrict r1 = rows[1];
    const unsigned char *__restrict r2 = rows[2];
    const unsigned char *__restrict r3 = rows[3];
    const unsigned char *__restrict r4 = rows[4];
    for (int j = 0; j < bytes; ++j)
        sums[j] = static_cast<uint16_t>(r0[j] + r4[j] + 2 * (r1[j] + r2[j] + r3[j]));
}

// Horizontal pixel offsets of the five taps of pixel x. The first two and
// the last two pixels of a line fold their outer taps inwards; on lines of
// one to three pixels, where those rules meet, the end's rule wins and every
// tap is then kept on the line.
void EdgeTaps(int x, int pixels, int channels, int taps[QNZEL_FILTER_ROWS])
{
    int near[2] = { -1, 1 }; // taps 1 and 3
    int far[2] = { -2, 2 }; // taps 0 and 4
    if (x == 0)
        near[0] = far[0] = 0;
    else if (x == 1)
        near[0] = far[0] = channels == 1 ? -1 : 0;
    if (x == pixels - 2) {
        near[0] = far[0] = -1;
        near[1] = far[1] = 1;
    } else if (x == pixels - 1) {
        near[0] = far[0] = channels == 1 ? 0 : -1;
        near[1] = far[1] = 0;
    }
    const int offsets[QNZEL_FILTER_ROWS] = { far[0], near[0], 0, near[1], far[1] };
    for (int t = 0; t < QNZEL_FILTER_ROWS; ++t)
        taps[t] = std::clamp(x + offsets[t], 0, pixels - 1);
}

template <bool Smooth>
void FilterEdgePixel(unsigned char *out, const unsigned char *centre, const uint16_t *sums, int x,
    int pixels, int channels)
{
    int taps[QNZEL_FILTER_ROWS];
    EdgeTaps(x, pixels, channels, taps);
    for (int k = 0; k < channels; ++k) {
        int sum = 0;
        for (int t = 0; t < QNZEL_FILTER_ROWS; ++t)
            sum += kTaps[t] * sums[taps[t] * channels + k];
        const int j = x * channels + k;
        out[j] = Corrected<Smooth>(centre[j], static_cast<int16_t>(kWeightSum * centre[j] - sum));
    }
}

// The pixels whose five taps all lie on the line.
template <bool Smooth>
void FilterInnerPixels(unsigned char *__restrict out, const unsigned char *__restrict centre,
    const uint16_t *__restrict sums, int begin, int end, int c)
{
    for (int j = begin; j < end; ++j) {
        const auto sum = static_cast<int16_t>(
            sums[j - 2 * c] + sums[j + 2 * c] + 2 * (sums[j - c] + sums[j] + sums[j + c]));
        out[j] = Corrected<Smooth>(centre[j], static_cast<int16_t>(kWeightSum * centre[j] - sum));
    }
}

template <bool Smooth>
void FilterLine(
    unsigned char *out, const unsigned char *centre, const uint16_t *sums, int pixels, int channels)
{
    const int leftEdge = std::min(2, pixels);
    const int rightEdge = std::max(leftEdge, pixels - 2);
    for (int x = 0; x < leftEdge; ++x)
        FilterEdgePixel<Smooth>(out, centre, sums, x, pixels, channels);
    FilterInnerPixels<Smooth>(
        out, centre, sums, leftEdge * channels, rightEdge * channels, channels);
    for (int x = rightEdge; x < pixels; ++x)
        FilterEdgePixel<Smooth>(out, centre, sums, x, pixels, channels);
}

unsigned char UnitToByte(float value)
{
    return static_cast<unsigned char>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Converts the 3-byte pixels of the working line in place, as far as whole
// pixels fit in it.
void ConvertPixels(int job, void (*convert)(const unsigned char *, unsigned char *))
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const int fitting = record->workLineBytes / 3;
    const int last = std::min(record->lastPixel, fitting - 1);
    for (int x = std::max(record->firstPixel, 0); x <= last; ++x)
        convert(record->workLine + 3 * x, record->workLine + 3 * x);
    ++record->stageIndex;
}

} // namespace

extern "C" {

int StartFilterJob(int job, int type, int G, int C, int X, int Y, const int *coefficients)
{
    WriteIntLogFile4("StartFilterJob", job, type, G, C);
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return kFilterNoJob;
    if ((type == 2 || type == 3 || type == 4) && (X == 0 || Y == 0 || !coefficients)) {
        WriteStrLogFile("StartFilterJob", "DisableE");
        return job;
    }
    if (type == 0 && C == 0 && !coefficients) {
        WriteStrLogFile("StartFilterJob", "Disable0");
        return job;
    }
    auto *filter = static_cast<FilterContext *>(calloc(1, sizeof(FilterContext)));
    if (!filter)
        return kFilterNoContext;
    filter->slot = -1;
    filter->type = type;
    filter->X = X;
    // The kernel reads five rows whatever height is asked: a smaller window
    // would have it read, and the loops write, outside the window.
    filter->Y = std::max(Y, QNZEL_FILTER_ROWS);
    filter->S = 0;
    filter->G = G;
    filter->C = C;
    filter->savedResume = -1;
    EndFilter(job); // a filter asked for again replaces the earlier one
    record->filterContext = filter;
    return job;
}

int StartFilterSetting(int type, int G, int C, int X, int Y, const int *coefficients)
{
    WriteIntLogFile("StartFilterSetting", type);
    return StartFilterJob(0, type, G, C, X, Y, coefficients);
}

int CheckFilter(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    auto *filter = static_cast<FilterContext *>(record->filterContext);
    if (!filter)
        return record->lineCounter;
    WriteIntLogFile4("CheckF_J,T,S,C", job, filter->type, filter->S, filter->C);
    WriteIntLogFile4("CheckF_X,Y,G,C", filter->X, filter->Y, filter->G, filter->C);

    FreeFilterBuffers(filter);
    filter->kernel = Filter24Adj5x5C;
    filter->taken = 0;
    const size_t lineBytes = static_cast<size_t>(record->workLineBytes);
    filter->window = static_cast<unsigned char *>(calloc(size_t(filter->Y), lineBytes));
    if (!filter->window)
        return kFilterNoWindow;
    filter->rows
        = static_cast<unsigned char **>(calloc(size_t(filter->Y), sizeof(unsigned char *)));
    filter->scratch = static_cast<uint16_t *>(calloc(lineBytes, sizeof(uint16_t)));
    if (!filter->rows || !filter->scratch) {
        FreeFilterBuffers(filter);
        return kFilterNoRows;
    }
    for (int r = 0; r < filter->Y; ++r)
        filter->rows[r] = filter->window + size_t(r) * lineBytes;

    if (filter->type == QNZEL_FILTER_LUMINANCE
        && AppendStage(job, Rgb2YccFilter, "Rgb2YccFilter") < 0)
        return QNZEL_ERR_GENERAL;
    const int count = AppendStage(job, FilterFirstLoop, "Filter24Adj5x5C");
    if (count < 0)
        return count;
    filter->slot = count - 1;
    record->heldBackLines += (filter->Y - 1) / 2;
    filter->savedResume = -1;
    if (filter->type == QNZEL_FILTER_LUMINANCE)
        return AppendStage(job, Ycc2RGBFilter, "Ycc2RGBFilter");
    return record->lineCounter;
}

int UpdataFilterStatus(int state, int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    FilterContext *filter = BuiltFilter(record);
    // Without a filter there is no slot to switch: the stage count, so a
    // flush runs nothing.
    if (!filter || state == 0 || filter->slot < 0 || filter->slot >= QNZEL_STAGE_SLOTS)
        return record->stageCount;
    record->stages[filter->slot] = state == -1 ? FilterFirstLoop
        : state == -2                          ? FilterMiddleLoop
                                               : FilterLastLoop;
    return filter->slot;
}

int EndFilter(int job)
{
    SourceInfRecord *record = JobRecord(job);
    auto *filter = record ? static_cast<FilterContext *>(record->filterContext) : nullptr;
    if (!filter)
        return 0;
    FreeFilterBuffers(filter);
    free(filter->coefficients);
    free(filter);
    record->filterContext = nullptr;
    return 1;
}

void FilterFirstLoop(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    FilterContext *filter = BuiltFilter(record);
    if (!filter) {
        ++record->stageIndex;
        return;
    }
    const size_t bytes = static_cast<size_t>(record->workLineBytes);
    if (filter->taken == 0) {
        for (int r = 1; r < filter->Y; ++r)
            memcpy(filter->rows[r], record->workLine, bytes);
    } else {
        SlideWindow(filter);
        memcpy(filter->rows[filter->Y - 1], record->workLine, bytes);
    }
    ++filter->taken;
    if (2 * filter->taken >= filter->Y - 1)
        record->stages[filter->slot] = FilterMiddleLoop;
    record->stageIndex = record->resumeIndex;
}

void FilterMiddleLoop(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    FilterContext *filter = BuiltFilter(record);
    if (filter) {
        SlideWindow(filter);
        memcpy(filter->rows[filter->Y - 1], record->workLine, size_t(record->workLineBytes));
        RunKernel(record, filter);
    }
    ++record->stageIndex;
}

void FilterLastLoop(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    FilterContext *filter = BuiltFilter(record);
    if (!filter) {
        record->stageIndex = record->resumeIndex;
        return;
    }
    if (filter->taken >= 1) {
        SlideWindow(filter);
        memcpy(filter->rows[filter->Y - 1], filter->rows[filter->Y - 2],
            size_t(record->workLineBytes));
        RunKernel(record, filter);
        // Come back here after the output stage; what the loop would have
        // gone back to is restored once the window is empty.
        if (record->resumeIndex != filter->slot)
            filter->savedResume
                = record->resumeIndex != record->stageCount ? record->resumeIndex : -1;
        record->resumeIndex = filter->slot;
        record->stageIndex = filter->slot + 1;
        --filter->taken;
    } else if (filter->savedResume >= 0) {
        record->stageIndex = record->resumeIndex = filter->savedResume;
        filter->savedResume = -1;
    } else {
        record->stageIndex = record->resumeIndex = record->stageCount;
    }
}

void Filter24Adj5x5C(int width, unsigned char **rows, int lineBytes, unsigned char *, int job)
{
    SourceInfRecord *record = JobRecord(job);
    const FilterContext *filter = BuiltFilter(record);
    if (!filter || !rows || width < 1 || lineBytes < 1)
        return;
    const int channels = std::max<int>(record->inChannels, 1);
    lineBytes = std::min(lineBytes, record->workLineBytes);
    const int pixels = std::min(width, lineBytes / channels);
    const int bytes = pixels * channels;
    unsigned char *out = record->workLine;
    const unsigned char *centre = rows[kCentreRow];

    VerticalSums(filter->scratch, rows, bytes);
    if (filter->C < 0)
        FilterLine<true>(out, centre, filter->scratch, pixels, channels);
    else
        FilterLine<false>(out, centre, filter->scratch, pixels, channels);
    if (filter->type == QNZEL_FILTER_LUMINANCE) {
        for (int x = 0; x < pixels; ++x)
            for (int k = 1; k < channels; ++k)
                out[x * channels + k] = centre[x * channels + k];
    }
    // The bytes past the filtered pixels (the high halves of 16-bit lines)
    // come from the same line as the rest.
    memcpy(out + bytes, centre + bytes, size_t(lineBytes - bytes));
}

void RGB2YUV(const unsigned char *source, unsigned char *destination)
{
    const float r = source[0] / 255.0f;
    const float g = source[1] / 255.0f;
    const float b = source[2] / 255.0f;
    const float y = 0.2989f * r + 0.5866f * g + 0.1145f * b;
    const float u = -0.1687f * r - 0.3312f * g + 0.5f * b + 0.5f;
    const float v = 0.5f * r - 0.4183f * g - 0.0816f * b + 0.5f;
    destination[0] = UnitToByte(y);
    destination[1] = UnitToByte(u);
    destination[2] = UnitToByte(v);
}

void YUV2RGB(const unsigned char *source, unsigned char *destination)
{
    const float y = source[0] / 255.0f;
    const float u = source[1] / 255.0f - 0.5f;
    const float v = source[2] / 255.0f - 0.5f;
    destination[0] = UnitToByte(y + 1.4022f * v);
    destination[1] = UnitToByte(y - 0.3456f * u - 0.7145f * v);
    destination[2] = UnitToByte(y + 1.771f * u);
}

void Rgb2YccFilter(int job)
{
    ConvertPixels(job, RGB2YUV);
}

void Ycc2RGBFilter(int job)
{
    ConvertPixels(job, YUV2RGB);
}

} // extern "C"
