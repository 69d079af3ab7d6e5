// Pixel-to-line conversion: moves each line from the input side of a job
// (interleaved working line or converted line) to its output side (one plane
// per channel for halftoned jobs, an interleaved line for contone jobs), and
// splits cyan, magenta and yellow into dark and light inks on the way.

#include "ColourStages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The table has 256 rows of 8 bytes, one row per ink level, so row v starts at byte 8 * v.
// LightInkValues reads columns 0 and 1 for cyan, 2 and 3 for magenta, 4 and 5 for yellow.
constexpr size_t kLightInkBytes = 2048;

// Null until StartPixelToLine has attached a context and again after EndPixelToLine, so the stages
// test the result before they use it.
PixelToLineContext *Context(const SourceInfRecord *record)
{
    return static_cast<PixelToLineContext *>(record->pixelToLineContext);
}

// Pixels first to last of the job; nothing for an empty range.
int PixelCount(const SourceInfRecord *record)
{
    // Both ends are included: 0 to 99 is 100 pixels. Clamping a reversed range to 0 matters
    // because callers turn the count into a size_t, where a negative number would become a huge
    // copy.
    const int count = record->lastPixel - record->firstPixel + 1;
    return count > 0 ? count : 0;
}

// Table rows from "L_cm257.LUT" in the job's table directory; a short file
// leaves the rest of the rows 0. Without a table file every row v holds v / 2.
void LoadLightInkTable(const SourceInfRecord *record, unsigned char *table)
{
    // snprintf returns the length the whole directory needs, so a result of sizeof path or more
    // means it was cut. The name is then rejected and the built-in rows are used.
    char path[QNZEL_NAME_BYTES] = {};
    // A directory that does not fit the name is not cut to another one.
    const bool named
        = (!record->path
              || snprintf(path, sizeof path, "%s", record->path) < static_cast<int>(sizeof path))
        && GetOutputCMcmFile(path, 0) == 0;
    const int fd = named ? OpenRegularFile(path) : -1;
    if (fd >= 0) {
        size_t done = 0;
        // read may deliver less than was asked for, so the loop goes on until the table is full.
        // End of file and a read error both stop it, and the rows read so far are kept.
        while (done < kLightInkBytes) {
            const ssize_t got = read(fd, table + done, kLightInkBytes - done);
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        close(fd);
        // An opened file that yields no bytes also reports 0 here, but its rows stay 0 instead of
        // taking the v / 2 values below.
        readresult = static_cast<int>(done);
        return;
    }
    readresult = 0;
    // All eight columns get the same value, so dark and light ink share a level equally: cyan 200
    // gives 100 and 100, and 255 gives 127 and 127.
    for (int v = 0; v < 256; ++v)
        memset(table + 8 * v, v >> 1, 8);
}

// Planes from an interleaved source of `channels` samples per pixel.
void SplitToPlanes(
    unsigned char *const *planes, const unsigned char *source, int channels, int first, int count)
{
    if (channels == 1) {
        memcpy(planes[0] + first, source + first, static_cast<size_t>(count));
        return;
    }
    // One pass per channel, stepping over the other channels' samples. With three channels, pixel
    // 2 of channel 1 is source[7] and goes to planes[1][2]; a pixel keeps its position in the
    // line.
    for (int c = 0; c < channels; ++c) {
        unsigned char *plane = planes[c];
        const unsigned char *in = source + c;
        for (int x = first; x < first + count; ++x)
            plane[x] = in[x * channels];
    }
}

void SplitToPlanes16(
    unsigned char *const *planes, const unsigned char *source, int channels, int first, int count)
{
    for (int c = 0; c < channels; ++c) {
        unsigned char *plane = planes[c];
        for (int x = first; x < first + count; ++x) {
            // The two bytes of a sample are copied in the order they stand, so the byte order of
            // the samples does not matter here. With three channels, pixel 2 of channel 1 moves
            // from bytes 14 and 15 to plane bytes 4 and 5.
            plane[2 * x] = source[2 * (x * channels + c)];
            plane[2 * x + 1] = source[2 * (x * channels + c) + 1];
        }
    }
}

// Ink values of the light-ink kinds, in plane order, from a CMYK pixel.
int LightInkValues(
    int kind, const unsigned char *table, const unsigned char *cmyk, unsigned char *values)
{
    // Each ink level selects a row: cyan 200 starts at table byte 1600. At most seven values are
    // written, which the callers' arrays of eight hold. Kinds 5 and 6 pass yellow through unsplit,
    // and the kinds without K leave the black sample out.
    const unsigned char *cyan = table + 8 * cmyk[0];
    const unsigned char *magenta = table + 8 * cmyk[1];
    const unsigned char *yellow = table + 8 * cmyk[2];
    values[0] = cyan[0];
    values[1] = cyan[1];
    values[2] = magenta[2];
    values[3] = magenta[3];
    switch (kind) {
    case 5: // CMYcm
        values[4] = cmyk[2];
        return 5;
    case 6: // CMYKcm
        values[4] = cmyk[2];
        values[5] = cmyk[3];
        return 6;
    case 7: // CMYKcmy
        values[4] = yellow[4];
        values[5] = yellow[5];
        values[6] = cmyk[3];
        return 7;
    default: // CMYcmy
        values[4] = yellow[4];
        values[5] = yellow[5];
        return 6;
    }
}

void LightInkToPlanes(int job, int kind)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const PixelToLineContext *context = Context(record);
    // Without a table or a converted line the planes keep what they held.
    if (context && context->lightInkTable && record->convertedLine) {
        unsigned char values[8];
        for (int x = record->firstPixel; x <= record->lastPixel; ++x) {
            const int count = LightInkValues(
                kind, context->lightInkTable, record->convertedLine + 4 * x, values);
            // The second bound keeps a kind that yields more values than the job has output
            // channels from writing past the job's planes.
            for (int k = 0; k < count && k < context->outChannels; ++k)
                record->planes[k][x] = values[k];
        }
    }
    // A stage moves the job on by itself, even when it had nothing to convert; otherwise the job
    // would stay at this slot.
    record->stageIndex++;
}

void LightInkInterleaved(int job, int kind)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const PixelToLineContext *context = Context(record);
    if (context && context->lightInkTable && record->convertedLine) {
        const int channels = context->outChannels;
        unsigned char values[8];
        for (int x = record->firstPixel; x <= record->lastPixel; ++x) {
            const int count = LightInkValues(
                kind, context->lightInkTable, record->convertedLine + 4 * x, values);
            // If the job has more channels than the kind has values, the remaining samples of the
            // pixel are left unchanged.
            for (int k = 0; k < count && k < channels; ++k)
                record->outBuffer[x * channels + k] = values[k];
        }
    }
    record->stageIndex++;
}

// CMYK channels 0..count-1 of the converted line into the first planes.
void CmykToPlanes(int job, const int *sources, int count)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    if (record->convertedLine) {
        // sources[k] is the byte offset inside the four-byte pixel, so { 3 } puts black into plane
        // 0 while { 0, 1, 2 } leaves black out.
        for (int k = 0; k < count; ++k) {
            unsigned char *plane = record->planes[k];
            const unsigned char *in = record->convertedLine + sources[k];
            for (int x = record->firstPixel; x <= record->lastPixel; ++x)
                plane[x] = in[4 * x];
        }
    }
    record->stageIndex++;
}

bool NextStageIs(const SourceInfRecord *record, StageFunction stage)
{
    // The index is checked against stageCount before the table is read, so the last stage simply
    // has no successor.
    const int next = record->stageIndex + 1;
    return next < record->stageCount && record->stages[next] == stage;
}

// A plain copy in front of a stage that can read the working line itself is
// left to that stage: the line it makes is the same, and a full-width copy
// per line (for lines a reducer drops, all the work) is saved. Not while the
// output dump is on: it reads the output buffer before the output stage.
void DeferCopy(SourceInfRecord *record)
{
    // The flag tells the next stage that the line is still on the input side. Nothing has been
    // written to the plane or the output buffer, so this may only be called when that stage takes
    // the flag, as the reducers do through TakeDeferredLine.
    record->lineInWorkLine = 1;
    record->stageIndex++;
}

struct ConverterChoice
{
    // needsConvertedLine marks the stages that read record->convertedLine instead of the working
    // line; StartPixelToLine refuses the job when such a stage is chosen and that line does not
    // exist.
    StageFunction stage;
    const char *name;
    bool needsConvertedLine;
};

ConverterChoice ChooseConverter(const SourceInfRecord *record)
{
    const int in = record->colorI;
    const int out = record->colorO;
    // Any halftone bit selects the plane form, otherwise the interleaved form is used. In both,
    // equal input and output colours need no converted line, and output codes from 11 on have
    // two-byte samples.
    if (record->method & QNZEL_METHOD_HALFTONE_MASK) {
        if (in == out)
            return out < 11 ? ConverterChoice { Color2LineColor, "Color2LineColor", false }
                            : ConverterChoice { Color2LineColor16, "Color2LineColor16", false };
        switch (out) {
        case 9:
            return { Buffer2LineKey, "Buffer2LineKey", true };
        case 3:
            return { Buffer2LineCMY, "Buffer2LineCMY", true };
        case 4:
            return { Buffer2LineCMYK, "Buffer2LineCMYK", true };
        case 5:
            return { Buffer2LineCMYcm, "Buffer2LineCMYcm", true };
        case 6:
            return { Buffer2LineCMYKcm, "Buffer2LineCMYKcm", true };
        case 7:
            return { Buffer2LineCMYKcmy, "Buffer2LineCMYKcmy", true };
        default:
            return out < 11 ? ConverterChoice { Buffer2LineColor, "Buffer2LineColor", true }
                            : ConverterChoice { Buffer2LineColor16, "Buffer2LineColor16", true };
        }
    }
    // Codes 2 and 10 count as the same layout here, so either may be copied to the other without a
    // colour conversion.
    if (in == out || (in == 2 && out == 10) || (in == 10 && out == 2))
        return { Color2Color, "Color2Color", false };
    switch (out) {
    case 9:
        return { Buffer2Key, "Buffer2Key", true };
    case 5:
        return { Buffer2CMYcm, "Buffer2CMYcm", true };
    case 6:
        return { Buffer2CMYKcm, "Buffer2CMYKcm", true };
    case 7:
        return { Buffer2CMYKcmy, "Buffer2CMYKcmy", true };
    default:
        return out < 11 ? ConverterChoice { Buffer2Color, "Buffer2Color", true }
                        : ConverterChoice { Buffer2Color16, "Buffer2Color16", true };
    }
}

} // namespace

extern "C" {

// Bytes read by the latest light-ink table load, 0 when the built-in rows were used. It is one
// variable for all jobs, so each load overwrites the result of the one before.
QNZEL4QCL_EXPORT int readresult = 0;

// The converted line must be in the record before this runs, because the check below decides by
// its presence whether a conversion precedes this stage.
int StartPixelToLine(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    auto *context = static_cast<PixelToLineContext *>(calloc(1, sizeof(PixelToLineContext)));
    if (!context)
        return -1500;
    // Attached before anything else can fail, so that EndPixelToLine can release the context and
    // table after an early return too.
    record->pixelToLineContext = context;
    context->outChannels = static_cast<uint8_t>(ChannelNumber(record->colorO));

    if (record->colorO >= 5 && record->colorO <= 8) {
        // The zeroed allocation is what makes the rows missing from a short file read as 0.
        context->lightInkTable = static_cast<unsigned char *>(calloc(1, kLightInkBytes));
        if (context->lightInkTable)
            LoadLightInkTable(record, context->lightInkTable);
    }

    const ConverterChoice choice = ChooseConverter(record);
    // Converters that read the converted line need a colour conversion in
    // front of them; without one there is nothing to read.
    if (choice.needsConvertedLine && !record->convertedLine) {
        WriteStrLogFile("PixelToLine", "No Color Convert");
        return QNZEL_ERR_NO_CONVERTED_LINE;
    }
    context->workLine = record->workLine;
    context->planes = record->planes;
    context->convertedLine = record->convertedLine;
    return AppendStage(job, choice.stage, choice.name);
}

// Also releases the converted line, even if no context was ever attached. Both pointers are
// cleared, so a second call frees nothing and still returns 1.
int EndPixelToLine(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    if (PixelToLineContext *context = Context(record)) {
        free(context->lightInkTable);
        free(context);
        record->pixelToLineContext = nullptr;
    }
    free(record->convertedLine);
    record->convertedLine = nullptr;
    return 1;
}

void Color2LineColor(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    // Only with one channel does the working line have the same layout as plane 0, so that the
    // next stage can read it directly; more channels must be split first.
    if (ChannelNumber(record->colorO) == 1
        && (NextStageIs(record, DownScaleXInt) || NextStageIs(record, Thresholding))) {
        DeferCopy(record);
        return;
    }
    SplitToPlanes(record->planes, record->workLine, ChannelNumber(record->colorO),
        record->firstPixel, PixelCount(record));
    record->stageIndex++;
}

void Color2LineColor16(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    SplitToPlanes16(record->planes, record->workLine, ChannelNumber(record->colorO),
        record->firstPixel, PixelCount(record));
    record->stageIndex++;
}

void Buffer2LineColor(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    // Without a converted line the planes stay as they were and the job still moves on.
    if (record->convertedLine)
        SplitToPlanes(record->planes, record->convertedLine, ChannelNumber(record->colorO),
            record->firstPixel, PixelCount(record));
    record->stageIndex++;
}

void Buffer2LineColor16(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    if (record->convertedLine)
        SplitToPlanes16(record->planes, record->convertedLine, ChannelNumber(record->colorO),
            record->firstPixel, PixelCount(record));
    record->stageIndex++;
}

void Buffer2LineKey(int job)
{
    static const int kSources[] = { 3 };
    CmykToPlanes(job, kSources, 1);
}

void Buffer2LineCMY(int job)
{
    static const int kSources[] = { 0, 1, 2 };
    CmykToPlanes(job, kSources, 3);
}

void Buffer2LineCMYK(int job)
{
    static const int kSources[] = { 0, 1, 2, 3 };
    CmykToPlanes(job, kSources, 4);
}

void Buffer2LineCMYcm(int job)
{
    LightInkToPlanes(job, 5);
}
void Buffer2LineCMYKcm(int job)
{
    LightInkToPlanes(job, 6);
}
void Buffer2LineCMYKcmy(int job)
{
    LightInkToPlanes(job, 7);
}
void Buffer2LineCMYcmy(int job)
{
    // Kind 0 matches no case in LightInkValues and so takes its default: six values, a dark and
    // light pair for each of cyan, magenta and yellow, without black.
    LightInkToPlanes(job, 0);
}

void Color2Color(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    // Only the byte output needs the dump test here: DownScaleInXInt writes its reduced line into
    // the output buffer, and checks for the dump itself before it puts that off.
    if (NextStageIs(record, DownScaleInXInt)
        || (NextStageIs(record, ByteToDevice) && WriteDebugOutput == WriteOutputEnpty)) {
        DeferCopy(record);
        return;
    }
    // Copies the working line by its size in bytes, whatever the sample width, and not just the
    // pixels from firstPixel to lastPixel.
    memcpy(record->outBuffer, record->workLine, static_cast<size_t>(record->workLineBytes));
    record->stageIndex++;
}

void Buffer2Color(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    // Takes the full width of the line. The product is formed in 64 bits so that a wide line
    // cannot overflow an int: 100 pixels of three channels are 300 bytes.
    if (record->convertedLine)
        memcpy(record->outBuffer, record->convertedLine,
            static_cast<size_t>(int64_t(record->width) * ChannelNumber(record->colorO)));
    record->stageIndex++;
}

void Buffer2Color16(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    // The same copy with two bytes per sample, so 100 pixels of three channels are 600 bytes.
    if (record->convertedLine)
        memcpy(record->outBuffer, record->convertedLine,
            static_cast<size_t>(int64_t(record->width) * ChannelNumber(record->colorO) * 2));
    record->stageIndex++;
}

void Buffer2Key(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    if (record->convertedLine) {
        // Black is the fourth byte of each converted pixel: pixel 2 comes from byte 11. Output
        // bytes outside firstPixel to lastPixel are not touched.
        for (int x = record->firstPixel; x <= record->lastPixel; ++x)
            record->outBuffer[x] = record->convertedLine[4 * x + 3];
    }
    record->stageIndex++;
}

void Buffer2CMYcm(int job)
{
    LightInkInterleaved(job, 5);
}
void Buffer2CMYKcm(int job)
{
    LightInkInterleaved(job, 6);
}
void Buffer2CMYKcmy(int job)
{
    LightInkInterleaved(job, 7);
}
void Buffer2CMYcmy(int job)
{
    LightInkInterleaved(job, 0);
}

} // extern "C"
