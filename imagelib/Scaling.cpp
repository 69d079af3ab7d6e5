// Nearest-neighbour scaling in fixed point (10000 is 1:1). Horizontal stages
// work inside one line and in place; vertical stages decide how often a line
// goes on by steering the stage table. The plane form serves halftoned jobs,
// the interleaved form contone jobs.

#include "qnzel4qcl_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

ScaleContext *Context(const SourceInfRecord *record) { return static_cast<ScaleContext *>(record->scaleContext); }

// Reduction with a whole-pixel source step: dst[x] = src[K x], a pixel of PB bytes.
template <int PB, int K> void PickEvery(unsigned char *dst, const unsigned char *src, int count)
{
    for (int x = 0; x < count; ++x) {
        for (int c = 0; c < PB; ++c)
            dst[x * PB + c] = src[x * K * PB + c];
    }
}

// Reduction whose source positions repeat every two pixels: 0, O, S, S + O, ...
template <int PB, int S, int O> void PickPairs(unsigned char *dst, const unsigned char *src, int count)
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

// Forward and in place: every source position is at or after its destination.
template <int PB> bool ReduceKnownStep(unsigned char *line, int count, int step)
{
    switch (step) {
    case 64:
        PickEvery<PB, 2>(line, line, count);
        return true;
    case 96:
        PickEvery<PB, 3>(line, line, count);
        return true;
    case 128:
        PickEvery<PB, 4>(line, line, count);
        return true;
    case 48:
        PickPairs<PB, 3, 1>(line, line, count);
        return true;
    default:
        return false;
    }
}

void ReduceLine(unsigned char *line, int count, int step, int pixelBytes)
{
    // The steps of the usual resolutions (1/2, 1/3, 1/4, 2/3) get loops with
    // fixed strides that the compiler turns into vector shuffles.
    if (pixelBytes == 1 && ReduceKnownStep<1>(line, count, step))
        return;
    if (pixelBytes == 3 && ReduceKnownStep<3>(line, count, step))
        return;
    int64_t position = 0;
    for (int x = 0; x < count; ++x) {
        const int64_t source = position >> 5;
        if (pixelBytes == 1)
            line[x] = line[source];
        else
            memmove(line + int64_t(x) * pixelBytes, line + source * pixelBytes, static_cast<size_t>(pixelBytes));
        position += step;
    }
}

// Backwards and in place: destination pixel d takes source d * 10000 / scale,
// which is never after d, so no source is overwritten before it is read and
// no pixel lands outside the scaled line whatever the factor.
void EnlargeLine(unsigned char *line, int scaledWidth, int scale, int pixelBytes)
{
    for (int64_t d = int64_t(scaledWidth) - 1; d >= 0; --d) {
        const int64_t source = d * 10000 / scale;
        if (pixelBytes == 1)
            line[d] = line[source];
        else
            memmove(line + d * pixelBytes, line + source * pixelBytes, static_cast<size_t>(pixelBytes));
    }
}

// Bytes of one line that a vertical enlarger keeps and restores.
int64_t PlaneCopyBytes(const SourceInfRecord *record) { return int64_t(record->lineCapacity) << record->wide; }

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
        built = planeForm ? AppendStage(job, UpScaleXInt, "UpScaleXInt") : AppendStage(job, UpScaleInXInt, "UpScaleInXInt");
    } else if (record->scaleX < 10000) {
        context->horizontalStep = 320000 / record->scaleX;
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
            context->planeCopies
                = static_cast<unsigned char **>(calloc(context->outChannels, sizeof(unsigned char *)));
            if (!context->planeCopies)
                return -1202;
            for (int c = 0; c < context->outChannels; ++c) {
                context->planeCopies[c] = static_cast<unsigned char *>(calloc(1, static_cast<size_t>(PlaneCopyBytes(record))));
                if (!context->planeCopies[c])
                    return -1203;
            }
            built = AppendStage(job, UpScaleYQuickLoop, "UpScaleYQuickLoop");
        } else {
            context->savedLine = static_cast<unsigned char *>(calloc(1, static_cast<size_t>(InterleavedCopyBytes(record, context))));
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
            EnlargeLine(record->planes[c], context->scaledWidth, record->scaleX, context->planeSampleBytes);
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
    if (const ScaleContext *context = Context(record); context && context->horizontalStep > 0) {
        for (int c = 0; c < context->outChannels; ++c)
            ReduceLine(record->planes[c], context->scaledWidth, context->horizontalStep, context->planeSampleBytes);
    }
    record->stageIndex++;
}

void DownScaleInXInt(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    if (const ScaleContext *context = Context(record); context && context->horizontalStep > 0)
        ReduceLine(record->outBuffer, context->scaledWidth, context->horizontalStep, context->pixelBytes);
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
    if (planeForm)
        memset(record->tagLine, 3, static_cast<size_t>(context->scaledWidth));
    record->stageIndex++;
}

void DownScaleYQuickLoop(int job) { DownScaleY(job, true); }
void DownScaleInYQuickLoop(int job) { DownScaleY(job, false); }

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
        for (int c = 0; c < context->outChannels; ++c)
            memcpy(context->planeCopies[c], record->planes[c], static_cast<size_t>(PlaneCopyBytes(record)));
        record->stages[slot] = UpScaleYQuickRepeatLoop;
    } else {
        memcpy(context->savedLine, record->outBuffer, static_cast<size_t>(InterleavedCopyBytes(record, context)));
        record->stages[slot] = UpScaleInYQuickRepeatLoop;
    }
    context->savedResumeIndex = record->resumeIndex != record->stageCount ? record->resumeIndex : -1;
    record->resumeIndex = slot;
    if (planeForm)
        UpScaleYQuickRepeatLoop(job);
    else
        UpScaleInYQuickRepeatLoop(job);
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
                memcpy(record->planes[c], context->planeCopies[c], static_cast<size_t>(PlaneCopyBytes(record)));
        } else {
            memcpy(record->outBuffer, context->savedLine, static_cast<size_t>(InterleavedCopyBytes(record, context)));
        }
        record->stageIndex++;
        return;
    }
    record->stages[slot] = planeForm ? UpScaleYQuickLoop : UpScaleInYQuickLoop;
    const int next = context->savedResumeIndex >= 0 ? context->savedResumeIndex : record->stageCount;
    record->resumeIndex = next;
    record->stageIndex = next;
}

void UpScaleYQuickLoop(int job) { UpScaleYFirst(job, true); }
void UpScaleInYQuickLoop(int job) { UpScaleYFirst(job, false); }
void UpScaleYQuickRepeatLoop(int job) { UpScaleYRepeat(job, true); }
void UpScaleInYQuickRepeatLoop(int job) { UpScaleYRepeat(job, false); }

} // extern "C"
