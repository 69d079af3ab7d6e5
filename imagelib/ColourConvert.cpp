// Colour conversion: the stage that the low four bits of HTMethod switch on.
// Gray is re-shaped through a built-in gamma curve or turned into black (K);
// RGB is mapped RGB to RGB through the built-in 17-point grid with trilinear
// interpolation. The result goes into the working line (gray and RGB) and
// into the converted line, whose 4 bytes a pixel the pixel-to-line
// converters read.

#include "ColourStages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Entries of the grid table (LutTableInfo): its head, the per-value records
// and where the grid starts.
enum : int {
    kTableCorner = 1, // 1 to 7: byte offsets of the other seven corners of a cell
    kTableStep = 9,
    kTableShift = 10,
    kTableGridOffset = 11,
    kTableRecords = 14, // six entries per input value: R, G and B strides first
    kTableRecordEntries = 6,
};

// Where the grid's media selectors point.
constexpr int kVividMedia = 6;
constexpr int kTextMedia = 7;
// Gray-to-gray curves by input media: the mid-tone lift, the S curve, else
// the identity.
constexpr int kLiftMedia = 6;
constexpr int kSShapeMedia = 7;

ColorConvertContext *Context(const SourceInfRecord *record)
{
    return static_cast<ColorConvertContext *>(record->colourContext);
}

int GrayCurveRow(int media)
{
    if (media == kLiftMedia)
        return 3;
    if (media == kSShapeMedia)
        return 4;
    return 1;
}

// Trilinear interpolation in a grid table: the cell of (r, g, b) and, per
// axis, the weight step - f of its lower and f of its upper index. The
// weights of the eight corners sum to step cubed.
void Interpolate(const uint32_t *table, int r, int g, int b, unsigned char *out)
{
    const uint32_t step = table[kTableStep];
    const int value[3] = { r, g, b };
    uint32_t base = table[kTableGridOffset];
    uint32_t up[3], down[3];
    for (int axis = 0; axis < 3; ++axis) {
        base += table[kTableRecords + kTableRecordEntries * value[axis] + axis];
        up[axis] = static_cast<uint32_t>(255 - value[axis]) & (step - 1);
        down[axis] = step - up[axis];
    }
    // Corner k: bit 0 one step along B, bit 1 along G, bit 2 along R, in the
    // order of the corner offsets of the table head.
    const uint32_t weight[8] = { down[0] * down[1] * down[2], down[0] * down[1] * up[2],
        down[0] * up[1] * down[2], down[0] * up[1] * up[2], up[0] * down[1] * down[2],
        up[0] * down[1] * up[2], up[0] * up[1] * down[2], up[0] * up[1] * up[2] };
    const auto *cell = reinterpret_cast<const unsigned char *>(table) + base;
    uint32_t sums[4]
        = { weight[0] * cell[0], weight[0] * cell[1], weight[0] * cell[2], weight[0] * cell[3] };
    for (int corner = 1; corner < 8; ++corner) {
        const unsigned char *point = cell + table[kTableCorner + corner - 1];
        for (int c = 0; c < 4; ++c)
            sums[c] += weight[corner] * point[c];
    }
    const uint32_t shift = 3 * table[kTableShift];
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<unsigned char>(sums[c] >> shift);
}

// The grid table of an RGB job, else null (the gray methods hold a curve).
const uint32_t *GridTable(const SourceInfRecord *record)
{
    const ColorConvertContext *context = Context(record);
    if (!context || context->curve)
        return nullptr;
    return static_cast<const uint32_t *>(context->table);
}

} // namespace

extern "C" {

QNZEL4QCL_EXPORT const unsigned char *GrayTonerCurve = TONERGRAY;
QNZEL4QCL_EXPORT const unsigned char *ColorTonerCurve = TONERGRAY;

int StartColorConvert(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    const int method = record->method & QNZEL_METHOD_COLOUR_MASK;
    if (method == QNZEL_COLOUR_NONE)
        return record->lineCounter;

    auto *context = static_cast<ColorConvertContext *>(calloc(1, sizeof(ColorConvertContext)));
    if (!context)
        return QNZEL_ERR_COLOUR_CONTEXT;
    record->colourContext = context;
    // Pixel-to-line frees the converted line with its own context.
    record->convertedLine = static_cast<unsigned char *>(
        calloc(static_cast<size_t>(std::max(record->width, 256)), 8));
    if (!record->convertedLine)
        return QNZEL_ERR_CONVERTED_LINE;
    context->outputChannels = static_cast<uint8_t>(ChannelNumber(record->colorO));

    if (method == QNZEL_COLOUR_GRAY_CURVE) {
        context->table = calloc(1, QNZEL_GRAY_CURVE_BLOCK);
        if (!context->table)
            return QNZEL_ERR_GRAY_CURVE;
        context->curve = static_cast<uint16_t *>(context->table);
        if (record->colorI == QNZEL_KIND_GRAY && record->colorO == QNZEL_KIND_GRAY) {
            const unsigned char *row = SWGamma[GrayCurveRow(record->mediaI)];
            for (int i = 0; i < QNZEL_GRAY_CURVE_VALUES; ++i)
                context->curve[i] = row[i / 4];
            return AppendStage(job, SPCGray2Gray, "SPCGray2Gray");
        }
        for (int i = 0; i < QNZEL_GRAY_CURVE_VALUES; ++i)
            context->curve[i] = static_cast<uint16_t>(255 - i / 4);
        return AppendStage(job, SPCGray2Key, "SPCGray2Key");
    }
    if (record->colorI != QNZEL_KIND_RGB)
        return AppendStage(job, DEFGray2Key, "DEFGray2Key");

    uint32_t *table = LutTableInfo(QNZEL_GRID_POINTS, 0, 0, 0);
    if (!table)
        return QNZEL_ERR_RGB_GRID;
    context->table = table;
    ReadRGB3DLUT(
        reinterpret_cast<unsigned char *>(table) + table[kTableGridOffset], record->mediaI);
    return AppendStage(job, DEFRGB2RGBCC, "DEFRGB2RGBCC");
}

int EndColorConvert(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    if (ColorConvertContext *context = Context(record)) {
        free(context->table);
        free(context);
        record->colourContext = nullptr;
    }
    return 0;
}

void ReadRGB3DLUT(unsigned char *grid, int media)
{
    const unsigned char *source = media == kTextMedia ? Text3DTable
        : media == kVividMedia                        ? Vivid3DTable
                                                      : Nature3DTable;
    if (grid) {
        for (int i = 0; i < QNZEL_GRID_BYTES / 3; ++i) {
            memcpy(grid + 4 * i, source + 3 * i, 3);
            grid[4 * i + 3] = 0;
        }
    }
    WriteIntLogFile("RGB 3DLUT=", media);
}

// The job's one grid serves every pixel, whatever its tag: the table holds a
// single grid, and a second one further on would lie past its end.
void LUTCubicCMYK(int r, int g, int b, unsigned char *out, const unsigned char *, int job)
{
    const SourceInfRecord *record = JobRecord(job);
    const uint32_t *table = record ? GridTable(record) : nullptr;
    if (table && out)
        Interpolate(
            table, std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), out);
}

void SPCGray2Gray(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const ColorConvertContext *context = Context(record);
    if (context && context->curve) {
        unsigned char *line = record->workLine;
        for (int i = record->firstPixel; i <= record->lastPixel; ++i)
            line[i] = static_cast<unsigned char>(context->curve[4 * line[i]]);
    }
    record->stageIndex++;
}

void SPCGray2Key(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const ColorConvertContext *context = Context(record);
    if (context && context->curve && record->convertedLine) {
        const unsigned char *line = record->workLine;
        unsigned char *out = record->convertedLine;
        for (int i = record->firstPixel; i <= record->lastPixel; ++i) {
            out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = 0;
            out[4 * i + 3] = static_cast<unsigned char>(context->curve[4 * line[i]]);
        }
    }
    record->stageIndex++;
}

void DEFGray2Key(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    if (record->convertedLine) {
        const unsigned char *line = record->workLine;
        const unsigned char *toner = GrayTonerCurve;
        for (int i = record->firstPixel; i <= record->lastPixel; ++i)
            record->convertedLine[4 * i + 3] = static_cast<unsigned char>(255 - toner[line[i]]);
    }
    record->stageIndex++;
}

void DEFRGB2RGBCC(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const uint32_t *table = GridTable(record);
    if (table && record->convertedLine) {
        unsigned char *line = record->workLine;
        for (int i = record->firstPixel; i <= record->lastPixel; ++i) {
            unsigned char *pixel = line + 3 * i;
            unsigned char *converted = record->convertedLine + 4 * i;
            Interpolate(table, pixel[0], pixel[1], pixel[2], converted);
            memcpy(pixel, converted, 3);
        }
    }
    record->stageIndex++;
}

int Update3DTonerSave(int job, int level)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    if (level > 0) {
        record->tonerSaveLevel = level & 3;
        WriteIntLogFile("3DTonerSave_LV", level);
    }
    return job;
}

int UpdatePerryTonerSave(int job, int level)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    if (level <= 0)
        return job;
    record->tonerSaveLevel = level & 3;
    WriteIntLogFile("NewTonerSave", level);
    switch (level) {
    case 1:
        ColorTonerCurve = TONERSAVELIGHT;
        GrayTonerCurve = GRAYSAVELIGHT;
        break;
    case 2:
        ColorTonerCurve = TONERSAVELIGHTER;
        GrayTonerCurve = GRAYSAVELIGHTER;
        break;
    case 3:
        ColorTonerCurve = TONERSAVELIGHTEST;
        GrayTonerCurve = GRAYSAVELIGHTEST;
        break;
    default:
        ColorTonerCurve = GrayTonerCurve = TONERGRAY;
        break;
    }
    return job;
}

} // extern "C"
