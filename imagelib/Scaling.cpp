// Nearest-neighbour scaling in fixed point (QNZEL_SCALE_UNIT is 1:1).
// Horizontal stages work inside one line, in place (a reducer reads the
// working line, or the caller's line, instead when the plain copy in front of
// it was left to it; see InputLineUse); vertical stages decide how often a
// line goes on by steering the stage table. The plane form serves halftoned
// jobs, the interleaved form contone jobs. The reducer's kernels live in
// LineReducer.

#include "LineReducer.h"
#include "qnzel4qcl_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kUnit = QNZEL_SCALE_UNIT;

ScaleContext *Context(const SourceInfRecord *record)
{
    return static_cast<ScaleContext *>(record->scaleContext);
}

// Backwards and in place: destination pixel d takes source d * kUnit / scale,
// which is never after d, so no source is overwritten before it is read and
// no pixel lands outside the scaled line whatever the factor. The source is
// carried along with its remainder, so there is no division per pixel.
void EnlargeLine(unsigned char *line, int scaledWidth, int scale, int pixelBytes)
{
    if (scaledWidth <= 0 || scale <= 0)
        return;
    int64_t d = int64_t(scaledWidth) - 1;
    int64_t source = d * kUnit / scale;
    int64_t remainder = d * kUnit - source * scale;
    for (;;) {
        if (pixelBytes == 1)
            line[d] = line[source];
        else
            memmove(
                line + d * pixelBytes, line + source * pixelBytes, static_cast<size_t>(pixelBytes));
        if (--d < 0)
            break;
        remainder -= kUnit;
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
    if (record->scaleY >= kUnit || next >= record->stageCount)
        return false;
    const StageFunction stage = record->stages[next];
    return (stage == DownScaleYQuickLoop || stage == DownScaleInYQuickLoop)
        && context->accumulator + record->scaleY < kUnit;
}

// A line to reduce: where it is read, and how many bytes may be read there.
struct SourceLine
{
    const unsigned char *pixels;
    int64_t readable;
};

// Where a line whose copy was deferred is read from: the caller's band holds
// exactly the line, the working line has a spare byte after it.
SourceLine DeferredSource(const SourceInfRecord *record)
{
    if (record->lineInPlace)
        return { record->lineInPlace, record->workLineBytes };
    return { record->workLine, int64_t(record->workLineBytes) + 1 };
}

const LineReducer *Reducer(const ScaleContext *context)
{
    return context ? context->reducer : nullptr;
}

// True when all that follows this stage is the byte output copying the
// reduced line as it is, perhaps after the vertical reducer: then the byte
// output reduces it straight into the caller's buffer (ReduceIntoOutput),
// one copy fewer. Not while the output dump is on: it reads the output
// buffer before the output stage.
bool OnlyCopiedAfter(const SourceInfRecord *record, const ScaleContext *context)
{
    int next = record->stageIndex + 1;
    if (next < record->stageCount && record->stages[next] == DownScaleInYQuickLoop)
        ++next;
    const auto *output = static_cast<const LineOutputContext *>(record->lineOutputContext);
    return next < record->stageCount && record->stages[next] == ByteToDevice && output
        && output->outputBytes == context->scaledLineBytes && WriteDebugOutput == WriteOutputEnpty;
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
        scaled = (int64_t(width / 2) * scaleX / kUnit) * 2;
    else
        scaled = int64_t(width) * scaleX / kUnit;
    return static_cast<int32_t>(std::min<int64_t>(scaled, INT_MAX));
}

LineUse InputLineUse(const SourceInfRecord *record)
{
    if (record->scaleX >= kUnit || record->stageCount < 2 || WriteDebugOutput != WriteOutputEnpty)
        return QNZEL_LINE_COPY;
    const ScaleContext *context = Context(record);
    if (!context)
        return QNZEL_LINE_COPY;
    // The converters defer their plain copy to these reducers (see DeferCopy),
    // and the horizontal reducer skips a line the vertical one drops.
    const StageFunction *stages = record->stages;
    const bool interleaved = stages[0] == Color2Color && stages[1] == DownScaleInXInt;
    const bool onePlane = stages[0] == Color2LineColor && ChannelNumber(record->colorO) == 1
        && stages[1] == DownScaleXInt;
    if (!interleaved && !onePlane)
        return QNZEL_LINE_COPY;
    const bool dropped = record->stageCount > 2
        && stages[2] == (interleaved ? DownScaleInYQuickLoop : DownScaleYQuickLoop)
        && context->accumulator + record->scaleY < kUnit;
    return dropped ? QNZEL_LINE_UNREAD : QNZEL_LINE_READ_IN_PLACE;
}

int StartScaleOutput(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    if (record->scaleX == kUnit && record->scaleY == kUnit)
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
    if (record->scaleX > kUnit) {
        built = planeForm ? AppendStage(job, UpScaleXInt, "UpScaleXInt")
                          : AppendStage(job, UpScaleInXInt, "UpScaleInXInt");
    } else if (record->scaleX < kUnit) {
        context->horizontalStep = QNZEL_SUBPIXELS_PER_PIXEL * kUnit / record->scaleX;
        const int pixelBytes = planeForm ? context->planeSampleBytes : context->pixelBytes;
        context->reducer
            = LineReducer::Create(context->horizontalStep, pixelBytes, record->lineCapacity);
        if (!context->reducer)
            return -1201;
        built = planeForm ? AppendStage(job, DownScaleXInt, "DownScaleXInt")
                          : AppendStage(job, DownScaleInXInt, "DownScaleInXInt");
    }
    if (built < 0)
        return built;

    if (record->scaleY < kUnit) {
        built = planeForm ? AppendStage(job, DownScaleYQuickLoop, "DownScaleYQuickLoop")
                          : AppendStage(job, DownScaleInYQuickLoop, "DownScaleInYQuickLp");
        const int quotient = kUnit / record->scaleY;
        record->heldBackLines += quotient * record->scaleY != kUnit ? quotient : quotient - 1;
    } else if (record->scaleY > kUnit) {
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
    if (record->scaleY != kUnit) {
        context->unit = kUnit;
        context->doubleUnit = 2 * kUnit;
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
    const int64_t converted = int64_t(lines) * record->scaleY / kUnit;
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
    delete context->reducer;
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
    const LineReducer *reducer = Reducer(context);
    if (reducer && !DroppedNext(record, context)) {
        for (int c = 0; c < context->outChannels; ++c) {
            const SourceLine source = c == 0 && fromWorkLine
                ? DeferredSource(record)
                : SourceLine { record->planes[c], PlaneCopyBytes(record) };
            reducer->Reduce(
                record->planes[c], source.pixels, context->scaledWidth, source.readable);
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
    const LineReducer *reducer = Reducer(context);
    record->reductionDeferred = 0;
    if (reducer && fromWorkLine && OnlyCopiedAfter(record, context)) {
        record->reductionDeferred = 1;
    } else if (reducer && !DroppedNext(record, context)) {
        const SourceLine source = fromWorkLine
            ? DeferredSource(record)
            : SourceLine { record->outBuffer, InterleavedCopyBytes(record, context) };
        reducer->Reduce(record->outBuffer, source.pixels, context->scaledWidth, source.readable);
    }
    record->stageIndex++;
}

int ReduceIntoOutput(SourceInfRecord *record, unsigned char *buffer)
{
    if (!record || !record->reductionDeferred)
        return 0;
    record->reductionDeferred = 0;
    const ScaleContext *context = Context(record);
    const LineReducer *reducer = Reducer(context);
    if (buffer && reducer) {
        const SourceLine source = DeferredSource(record);
        reducer->Reduce(buffer, source.pixels, context->scaledWidth, source.readable);
    }
    return 1;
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
    if (context->accumulator < kUnit) {
        record->stageIndex = record->resumeIndex; // dropped
        return;
    }
    context->accumulator -= kUnit;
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
    // by more than the double unit) with the line still in place: only the later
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
