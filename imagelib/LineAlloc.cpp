// Job entries, per-job line buffers, colour kinds, and bringing each input
// line (or white gap line) into a job.

#include "qnzel4qcl_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Entries the job array holds; NTDJOBCOUNTER drops to 0 before the last
// release frees the array, so the release needs its own bound.
int32_t gJobCapacity = 0;

void FreeJobBuffers(SourceInfRecord *record)
{
    free(record->stageNames);
    free(record->tagLine);
    free(record->workLine);
    free(record->outBuffer);
    free(record->planes);
    record->stageNames = nullptr;
    record->tagLine = nullptr;
    record->workLine = nullptr;
    record->outBuffer = nullptr;
    record->planes = nullptr;
}

void FreeTablesWhenIdle()
{
    for (int i = 0; i < gJobCapacity; ++i) {
        if (SOURCEINF[i].jobId >= 0)
            return;
    }
    NTDJOBCOUNTER = 0;
    free(LineInAlign);
    LineInAlign = nullptr;
    free(SOURCEINF);
    SOURCEINF = nullptr;
    gJobCapacity = 0;
}

// A failed set-up gives back what it took: its buffers and its entry.
int AbandonEntry(SourceInfRecord *record, int code)
{
    FreeJobBuffers(record);
    record->jobId = -1;
    FreeTablesWhenIdle();
    return code;
}

// Takes the lowest free entry from start on, or appends one. The index, or -1.
int TakeEntry(int start)
{
    if (!SOURCEINF) {
        SOURCEINF = static_cast<SourceInfRecord *>(calloc(1, sizeof(SourceInfRecord)));
        if (!SOURCEINF)
            return -1;
        SOURCEINF[0].jobId = -1;
        gJobCapacity = NTDJOBCOUNTER = 1;
        return 0;
    }
    for (int i = std::max(start, 0); i < NTDJOBCOUNTER; ++i) {
        if (SOURCEINF[i].jobId < 0)
            return i;
    }
    auto *grown = static_cast<SourceInfRecord *>(
        realloc(SOURCEINF, sizeof(SourceInfRecord) * (NTDJOBCOUNTER + 1)));
    if (!grown)
        return -1;
    SOURCEINF = grown;
    memset(&SOURCEINF[NTDJOBCOUNTER], 0, sizeof(SourceInfRecord));
    SOURCEINF[NTDJOBCOUNTER].jobId = -1;
    gJobCapacity = ++NTDJOBCOUNTER;
    return NTDJOBCOUNTER - 1;
}

// Untagged lines all carry the image tag; the fill is skipped while the tag
// line still holds it from the line before.
void FillImageTags(SourceInfRecord *record)
{
    if (record->tagLineIsImage)
        return;
    memset(record->tagLine, 1, static_cast<size_t>(record->width));
    record->tagLineIsImage = 1;
}

// The caller's tag line when it gives one (the tag pointer moves on by the
// stride), else the image tag.
void TakeTags(SourceInfRecord *record, unsigned char **tags, int job)
{
    if (tags && *tags) {
        memcpy(record->tagLine, *tags, static_cast<size_t>(record->width));
        *tags += LineInAlign[job].stridePixels;
        record->tagLineIsImage = 0;
    } else {
        FillImageTags(record);
    }
}

// The input line into the working line, unless the scaler drops it unread
// (a third of all lines at two thirds, two of three at one third) or reduces
// it straight from the caller's line.
void BringLineIn(SourceInfRecord *record, const unsigned char *line)
{
    switch (InputLineUse(record)) {
    case QNZEL_LINE_COPY:
        memcpy(record->workLine, line, static_cast<size_t>(record->workLineBytes));
        break;
    case QNZEL_LINE_READ_IN_PLACE:
        record->lineInPlace = line;
        break;
    case QNZEL_LINE_UNREAD:
        break;
    }
}

void *ZeroedBytes(int64_t bytes)
{
    return bytes > 0 ? calloc(1, static_cast<size_t>(bytes)) : nullptr;
}

} // namespace

extern "C" {

QNZEL4QCL_EXPORT LineAlignRecord *LineInAlign = nullptr;
QNZEL4QCL_EXPORT LineCopyFunction LineAlloc = SelectLineAlloc;

int ChannelNumber(int kind)
{
    switch (kind) {
    case 1:
    case 9:
    case 11:
    case 31:
    case 39:
        return 1;
    case 4:
    case 8:
    case 22:
    case 34:
        return 4;
    case 5:
        return 5;
    case 6:
        return 6;
    case 7:
        return 7;
    default:
        return 3;
    }
}

int ChannelBytes(int kind)
{
    return (kind == 11 || kind == 12) ? 2 : 1;
}

int GetEngineTypeFromPrefix(const char *)
{
    return 4;
}

int StartLineAlloc(int start)
{
    const int job = TakeEntry(start);
    if (job < 0)
        return QNZEL_ERR_ALLOC_FIRST;
    SourceInfRecord *record = &SOURCEINF[job];
    memset(record, 0, sizeof *record);
    record->jobId = job;

    const struct IMAGESET &set = IMAGESET;
    record->width = set.HTWidth;
    record->maxHeight = set.HTMaxHeight;
    record->method = set.HTMethod;
    record->scaleX = set.HTScaleX;
    record->scaleY = set.HTScaleY;
    record->mediaI = set.HTMediaI;
    record->resolute = set.HTResolute;
    record->descreen = set.HTDescreen;
    record->process = set.HTProcess;
    record->levels = set.HTLevels;
    record->format = set.HTFormat;
    record->path = set.HTPath;
    record->colorI = set.HTColorI;
    record->colorO = set.HTColorO;
    record->qualityX = set.HTQualityX;
    record->qualityY = set.HTQualityY;
    record->GetLineBuffer = set.GetLineBuffer;
    record->LineDone = set.LineDone;
    record->Skip = set.Skip;
    record->Callback4 = set.Callback4;
    record->firstPixel = 0;
    record->lastPixel = set.HTWidth - 1;
    record->inChannels = static_cast<uint8_t>(ChannelNumber(set.HTColorI));
    record->mediaO = set.HTMediaO & 0xFF;
    record->screenQ = static_cast<uint8_t>((set.HTMediaO >> 8) & 0xFF);
    record->tonerSaveLevel = 0;

    record->grayGuarantee = (set.HTMethod & QNZEL_METHOD_GRAY_GUARANTEE) ? 1 : 0;
    if (record->grayGuarantee)
        WriteIntLogFile("GrayGuarantee", 1);
    record->engineType = 4;
    WriteIntLogFile("LV_Engine", 4);

    if (record->colorI == QNZEL_KIND_BGRA) {
        // BGRA is composited over white into RGB as it is read.
        record->colorI = QNZEL_KIND_RGB;
        record->inChannels = 3;
        LineAlloc = RGBA2RGBLineAlloc;
    } else {
        LineAlloc = SelectLineAlloc;
    }
    record->wide = ChannelBytes(record->colorI) == 2 ? 1 : 0;
    record->whiteValue = (record->colorI % 10 == 1 || record->colorI % 10 == 2) ? 255 : 0;
    record->workLineBytes = (record->width * record->inChannels) << record->wide;

    // Every per-line buffer holds the widest line any stage reads or writes:
    // the input width, the scaler's width and the halftone/output width.
    const int64_t scaled = int64_t(record->width) * record->scaleX / QNZEL_SCALE_UNIT;
    const int64_t capacity = std::max<int64_t>(
        { record->width, scaled, ScaledWidth(record->width, record->scaleX, record->method) });
    record->lineCapacity = static_cast<int32_t>(capacity);
    const int outChannels = ChannelNumber(record->colorO);
    // A plane holds two bytes a sample for 16-bit input and for the output
    // kinds above 10, which the converters write 16 bits wide from any input.
    const int planeWide = std::max<int>(record->wide, record->colorO > 10 ? 1 : 0);
    const int64_t planeBytes = capacity << planeWide;
    const int64_t outBytes
        = std::max<int64_t>(planeBytes * outChannels * 8, int64_t(record->workLineBytes) + 1);

    if (!(record->workLine
            = static_cast<unsigned char *>(ZeroedBytes(int64_t(record->workLineBytes) + 1))))
        return AbandonEntry(record, -1000);
    if (!(record->tagLine = static_cast<unsigned char *>(ZeroedBytes(capacity))))
        return AbandonEntry(record, -1001);
    if (!(record->outBuffer = static_cast<unsigned char *>(ZeroedBytes(outBytes))))
        return AbandonEntry(record, -1002);
    if (!(record->planes = static_cast<unsigned char **>(
              calloc(static_cast<size_t>(outChannels), sizeof(unsigned char *)))))
        return AbandonEntry(record, -1003);
    for (int c = 0; c < outChannels; ++c)
        record->planes[c] = record->outBuffer + c * planeBytes;
    if (!(record->stageNames
            = static_cast<char *>(ZeroedBytes(QNZEL_STAGE_SLOTS * QNZEL_STAGE_NAME_BYTES))))
        return AbandonEntry(record, -1004);
    auto *align = static_cast<LineAlignRecord *>(
        realloc(LineInAlign, sizeof(LineAlignRecord) * NTDJOBCOUNTER));
    if (!align)
        return AbandonEntry(record, -1005);
    LineInAlign = align;

    int32_t stride = record->width;
    if (record->method & QNZEL_METHOD_PADDED_INPUT)
        stride = (stride + 31) / 32 * 32;
    LineInAlign[job].stridePixels = stride;
    LineInAlign[job].lineBytes = (stride * record->inChannels) << record->wide;
    return job;
}

int EndLineAlloc(int job)
{
    // Called once the entry was marked free; a live job keeps its buffers.
    if (!SOURCEINF || job < 0 || job >= gJobCapacity || SOURCEINF[job].jobId >= 0)
        return QNZEL_ERR_GENERAL;
    FreeJobBuffers(&SOURCEINF[job]);
    if (NTDJOBCOUNTER == 0)
        FreeTablesWhenIdle();
    return 1;
}

void LineAllocFunction(unsigned char **lines, unsigned char **tags, int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record || !lines || !*lines)
        return;
    record->stageIndex = 0;
    record->resumeIndex = record->stageCount;
    record->lineInPlace = nullptr;
    record->reductionDeferred = 0;
    LineAlloc(lines, tags, job);
    *lines += LineInAlign[job].lineBytes;
}

void WhiteAllocFunction(unsigned char **, unsigned char **, int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    record->stageIndex = 0;
    record->resumeIndex = record->stageCount;
    record->lineInPlace = nullptr;
    record->reductionDeferred = 0;
    memset(record->tagLine, 0, static_cast<size_t>(record->width));
    record->tagLineIsImage = 0;
    memset(record->workLine, record->whiteValue, static_cast<size_t>(record->workLineBytes));
}

void SelectLineAlloc(unsigned char **lines, unsigned char **tags, int job)
{
    if (tags && *tags) {
        WriteIntLogFile("ObjectLineAlloc", **tags);
        LineAlloc = ObjectLineAlloc;
    } else {
        WriteStrLogFile("ImageLineAlloc", "Null");
        LineAlloc = ImageLineAlloc;
    }
    LineAlloc(lines, tags, job);
}

void ObjectLineAlloc(unsigned char **lines, unsigned char **tags, int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record || !lines || !*lines)
        return;
    TakeTags(record, tags, job);
    BringLineIn(record, *lines);
}

void ImageLineAlloc(unsigned char **lines, unsigned char **, int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record || !lines || !*lines)
        return;
    FillImageTags(record);
    BringLineIn(record, *lines);
}

void GraphicLineAlloc(unsigned char **lines, unsigned char **, int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record || !lines || !*lines)
        return;
    memset(record->tagLine, 2, static_cast<size_t>(record->width));
    record->tagLineIsImage = 0;
    BringLineIn(record, *lines);
}

void RGBA2RGBLineAlloc(unsigned char **lines, unsigned char **tags, int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record || !lines || !*lines)
        return;
    // Without tags the line is an image, as for the other kinds.
    TakeTags(record, tags, job);
    const unsigned char *in = *lines;
    unsigned char *out = record->workLine;
    for (int i = 0; i < record->width; ++i) {
        const unsigned alpha = in[4 * i + 3];
        const unsigned white = 255u * (255u - alpha);
        out[3 * i] = static_cast<unsigned char>((in[4 * i + 2] * alpha + white) / 255u);
        out[3 * i + 1] = static_cast<unsigned char>((in[4 * i + 1] * alpha + white) / 255u);
        out[3 * i + 2] = static_cast<unsigned char>((in[4 * i] * alpha + white) / 255u);
    }
    *lines += record->width;
}

} // extern "C"
