// Line output, the last slot of every stage table: hands each finished line
// to the caller through GetLineBuffer and LineDone.

#include "qnzel4qcl_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Attaches the final stage to a job and then runs it once per line. BuildOutput allocates the
// job's line output context, picks one stage by whether a halftone context exists and whether the
// monitor method is set, and appends it to the stage table; EndLineOutput frees the context. The
// current stages ask the caller for a buffer, fill it and report the line, while the _A stages
// write to the destination held in the context. Once they have a job record, both kinds end by
// setting stageIndex to resumeIndex, which passes control back to the stage loop.
constexpr const char *kMonitorFile = "print.raw";

LineOutputContext *Output(const SourceInfRecord *record)
{
    return static_cast<LineOutputContext *>(record->lineOutputContext);
}

HalftoneContext *Halftone(const SourceInfRecord *record)
{
    return static_cast<HalftoneContext *>(record->halftoneContext);
}

// Multiplies in 64 bits before dividing, so a large position cannot overflow on the way. The
// fraction is dropped, and results above INT_MAX are capped there.
int32_t ScaledPixel(int64_t pixel, int32_t scale)
{
    return static_cast<int32_t>(std::min<int64_t>(pixel * scale / QNZEL_SCALE_UNIT, INT_MAX));
}

// Bits per code the expansions read: 8 with byte codes.
int CodeBits(const SourceInfRecord *record, const HalftoneContext *halftone)
{
    return (record->method & QNZEL_METHOD_BYTE_CODES) ? 8 : halftone->bitsPerCode;
}

// The code of `bits` bits at bit offset `offset` of a plane, most significant bit first.
uint32_t ReadCode(const unsigned char *plane, int64_t offset, int bits)
{
    uint32_t code = 0;
    for (int i = 0; i < bits; ++i) {
        const int64_t bit = offset + i;
        // A code may straddle bytes, since each bit finds its own byte. With 2-bit codes, pixel 5
        // starts at offset 10, so its bits come from byte 1 at shifts 5 and 4.
        code = (code << 1) | ((plane[bit >> 3] >> (7 - (bit & 7))) & 1u);
    }
    return code;
}

// The same range is passed twice. Its end is exclusive, and a job without the callback simply goes
// unreported.
void ReportLine(const SourceInfRecord *record, const LineOutputContext *output)
{
    if (record->LineDone)
        record->LineDone(output->first, output->end, output->first, output->end);
}

// Expects the halftone context, method and output colour to be settled already, because the stage
// choice and line size are fixed here. Returns the new stage count, or a negative value from the
// allocation, the monitor file or AppendStage.
int BuildOutput(int job, bool older)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    auto *output = static_cast<LineOutputContext *>(calloc(1, sizeof(LineOutputContext)));
    if (!output)
        return -2000;
    // Attached before the later steps that can fail, so EndLineOutput can still release it after
    // an error return.
    record->lineOutputContext = output;
    output->outputWidth = ScaledPixel(record->width, record->scaleX);
    output->first = ScaledPixel(record->firstPixel, record->scaleX);
    // One is added before scaling, which makes the end exclusive in output pixels. At double scale
    // a last pixel of 99 gives 200, whereas scaling first and adding one afterwards would give
    // 199.
    output->end = ScaledPixel(int64_t(record->lastPixel) + 1, record->scaleX);
    output->outChannels = static_cast<uint8_t>(ChannelNumber(record->colorO));

    int built;
    if (record->halftoneContext) {
        if (record->method & QNZEL_METHOD_MONITOR) {
            if (!older && record->mediaO != 0) {
                // Opening the file once at the start turns an unusable file into a start error,
                // before any line has been processed.
                const int fd = OpenPrivateFile(kMonitorFile, 1);
                if (fd < 0)
                    return -2002;
                close(fd);
            }
            built = older ? AppendStage(job, BitToMonitor_A, "BitToMonitor_A")
                          : AppendStage(job, BitToMonitor, "BitToMonitor");
        } else {
            built = older ? AppendStage(job, BitToDevice_A, "BitToDevice_A")
                          : AppendStage(job, BitToDevice, "BitToDevice");
        }
    } else {
        built = older ? AppendStage(job, ByteToDevice_A, "ByteToDevice_A")
                      : AppendStage(job, ByteToDevice, "ByteToDevice");
        // Bytes in one finished line, computed in 64 bits: 1000 pixels in 3 channels take 3000
        // bytes, or 6000 when colorO is above 10. Only the byte stages use this size; the halftone
        // stages copy bitLineBytes.
        const int64_t bytes
            = (int64_t(output->outputWidth) << (record->colorO > 10 ? 1 : 0)) * output->outChannels;
        output->outputBytes = static_cast<int32_t>(std::min<int64_t>(bytes, INT_MAX));
        if (!older)
            WriteIntLogFile("LineOutByte", output->outputBytes);
    }
    if (built < 0)
        return built;
    record->stageCount = built;
    record->lineCounter = 0;
    return record->stageCount;
}

} // namespace

extern "C" {

int StartLineOutput(int job)
{
    return BuildOutput(job, false);
}

int StartLineOutput_A(int job)
{
    return BuildOutput(job, true);
}

// Returns 1 when a context was freed and 0 when there was none. Clearing the pointer makes a
// repeated call harmless.
int EndLineOutput(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return QNZEL_ERR_GENERAL;
    LineOutputContext *output = Output(record);
    if (!output)
        return 0;
    free(output);
    record->lineOutputContext = nullptr;
    return 1;
}

void BitToDevice(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const LineOutputContext *output = Output(record);
    const HalftoneContext *halftone = Halftone(record);
    unsigned char *buffer = record->GetLineBuffer ? record->GetLineBuffer() : nullptr;
    // No buffer from the caller: the line is skipped, and not reported.
    if (buffer && output && halftone) {
        memcpy(buffer, halftone->bitLine, static_cast<size_t>(halftone->bitLineBytes));
        ReportLine(record, output);
    }
    // Set even when the line was skipped, since the stage loop would otherwise stay on this slot.
    record->stageIndex = record->resumeIndex;
}

void ByteToDevice(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const LineOutputContext *output = Output(record);
    unsigned char *buffer = record->GetLineBuffer ? record->GetLineBuffer() : nullptr;
    // This call and the next run even without a caller's buffer; ReduceIntoOutput then receives
    // null. A nonzero result from it means the buffer needs no further copy.
    const unsigned char *line = TakeDeferredLine(record, record->outBuffer);
    const bool reduced = ReduceIntoOutput(record, output ? buffer : nullptr) != 0;
    if (buffer && output) {
        if (!reduced)
            memcpy(buffer, line, static_cast<size_t>(output->outputBytes));
        ReportLine(record, output);
    }
    record->stageIndex = record->resumeIndex;
}

void BitToMonitor(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const LineOutputContext *output = Output(record);
    const HalftoneContext *halftone = Halftone(record);
    unsigned char *buffer = record->GetLineBuffer ? record->GetLineBuffer() : nullptr;
    if (buffer && output && halftone) {
        if (record->mediaO != 0) {
            // The caller's buffer is used twice: first for the packed codes that go to the file,
            // then for the expanded bytes that overwrite them. It must therefore have room for the
            // larger of the two.
            memcpy(buffer, halftone->bitLine, static_cast<size_t>(halftone->bitLineBytes));
            AppendPrivateFile(kMonitorFile, buffer, static_cast<size_t>(halftone->bitLineBytes));
        }
        BitToLineByte(buffer, job);
        ReportLine(record, output);
    }
    record->stageIndex = record->resumeIndex;
}

// Expands packed codes into interleaved bytes, adding up the weighted planes of each channel.
// Channels that the halftone context lacks are left untouched in the destination.
void BitToLineByte(unsigned char *destination, int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record || !destination)
        return;
    const LineOutputContext *output = Output(record);
    const HalftoneContext *halftone = Halftone(record);
    if (!output || !halftone)
        return;
    const int bits = CodeBits(record, halftone);
    // Codes wider than 16 bits are not a level any screen makes.
    if (bits < 1 || bits > 16)
        return;
    const int64_t maxCode = (int64_t(1) << bits) - 1;
    const int channels = output->outChannels;
    for (int c = 0; c < channels && c < halftone->outChannels; ++c) {
        const int planes = halftone->planeCounts[c];
        const int first = halftone->firstPlanes[c];
        for (int x = 0; x < output->outputWidth; ++x) {
            int64_t sum = 0;
            for (int k = 0; k < planes; ++k) {
                if (first + k >= halftone->totalPlanes)
                    break;
                const unsigned char *plane
                    = halftone->bitLine + int64_t(first + k) * halftone->bytesPerPlane;
                // Weights add up to at most 255, so the sum fits a byte: two planes give 191 + 64,
                // three give 85 each, four give 63 each and peak at 252. A channel with no planes
                // never reaches this division and is written as 0.
                const int64_t weight = planes == 1 ? 255
                    : planes == 2                  ? (k == 0 ? 191 : 64)
                                                   : 255 / planes;
                // Each plane is rounded down separately. With 2-bit codes in two planes, codes 2
                // and 1 give 2 * 191 / 3 = 127 and 64 / 3 = 21, so the byte is 148.
                sum += int64_t(ReadCode(plane, int64_t(x) * bits, bits)) * weight / maxCode;
            }
            destination[int64_t(channels) * x + c] = static_cast<unsigned char>(sum & 0xFF);
        }
    }
}

void BitToDevice_A(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const LineOutputContext *output = Output(record);
    const HalftoneContext *halftone = Halftone(record);
    // The context is allocated zeroed, so destination is null until it is set, and lines are
    // passed over until then.
    if (output && output->destination && halftone)
        memcpy(output->destination, halftone->bitLine, static_cast<size_t>(halftone->bitLineBytes));
    record->stageIndex = record->resumeIndex;
}

void ByteToDevice_A(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const LineOutputContext *output = Output(record);
    if (output && output->destination)
        memcpy(output->destination, record->outBuffer, static_cast<size_t>(output->outputBytes));
    record->stageIndex = record->resumeIndex;
}

void BitToMonitor_A(int job)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record)
        return;
    const LineOutputContext *output = Output(record);
    const HalftoneContext *halftone = Halftone(record);
    // Packed codes go to the file whatever mediaO holds and even without a destination, unlike in
    // BitToMonitor.
    if (halftone)
        AppendPrivateFile(
            kMonitorFile, halftone->bitLine, static_cast<size_t>(halftone->bitLineBytes));
    if (output && output->destination)
        BitToLineByte(output->destination, job);
    // The line ends whether or not the file opened; otherwise the stage loop
    // would run this slot again for ever.
    record->stageIndex = record->resumeIndex;
}

// Appends four bytes per pixel to an open file, which stays the caller's to close. Only the first
// plane of each channel is read, and the first argument is ignored.
void BitToFileByte(unsigned char *, int job, FILE *file)
{
    SourceInfRecord *record = JobRecord(job);
    if (!record || !file)
        return;
    const LineOutputContext *output = Output(record);
    const HalftoneContext *halftone = Halftone(record);
    if (!output || !halftone)
        return;
    static const unsigned char kLevels[4] = { 0, 48, 192, 240 };
    const int bits = CodeBits(record, halftone);
    if (bits < 1 || bits > 16)
        return;
    for (int x = 0; x < output->outputWidth; ++x) {
        // Channels that are absent, or whose plane lies outside the line, keep 0xFF, the same
        // value code 0 gives.
        unsigned char pixel[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
        for (int c = 0; c < 4 && c < halftone->outChannels; ++c) {
            const int plane = halftone->firstPlanes[c];
            if (plane >= halftone->totalPlanes)
                continue;
            const uint32_t code
                = ReadCode(halftone->bitLine + int64_t(plane) * halftone->bytesPerPlane,
                    int64_t(x) * bits, bits);
            // Levels are stored inverted, so codes 0 to 3 become 255, 207, 63 and 15. Larger codes
            // are held at 3 to stay inside the table; a byte code of 200 also gives 15.
            pixel[c] = static_cast<unsigned char>(~kLevels[std::min<uint32_t>(code, 3)]);
        }
        fwrite(pixel, 1, sizeof pixel, file);
    }
}

} // extern "C"
