/*
 * Inside libqnzel4qcl: the per-job record, the process-wide tables and every
 * stage, builder and helper. All of these are exported under their own
 * names; nothing outside the library calls them in this system, but tests
 * and tools may.
 */
#ifndef QNZEL4QCL_INTERNAL_H
#define QNZEL4QCL_INTERNAL_H

#include "qnzel4qcl.h"

#include <pthread.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Byte-shuffle kernels on x86, where the portable loops vectorise poorly;
 * elsewhere (the product's 64-bit ARM) the portable loops, which the
 * compiler turns into structure loads. QNZEL_PORTABLE_KERNELS builds the
 * portable ones on x86 too, to test them. */
#if defined(__x86_64__) && !defined(QNZEL_PORTABLE_KERNELS)
#define QNZEL_X86_KERNELS 1
#else
#define QNZEL_X86_KERNELS 0
#endif

/* Scales are fixed point: HTScaleX and HTScaleY count in units of 1/10000,
 * so this is 1:1. */
#define QNZEL_SCALE_UNIT 10000
/* The horizontal reducer walks the source line in sub-pixels of 1/32 pixel:
 * its step is 32 * QNZEL_SCALE_UNIT / HTScaleX. */
#define QNZEL_SUBPIXEL_SHIFT 5
#define QNZEL_SUBPIXELS_PER_PIXEL (1 << QNZEL_SUBPIXEL_SHIFT)

#define QNZEL_STAGE_SLOTS 20
#define QNZEL_STAGE_NAME_BYTES 20
#define QNZEL_TIMING_SLOTS 5
#define QNZEL_TIMING_COUNTERS 25

typedef void (*StageFunction)(int job);
typedef void (*LineCopyFunction)(unsigned char **lines, unsigned char **tags, int job);
typedef void (*DebugInputHook)(int job, unsigned char *lines, unsigned char *tags, int count);
typedef void (*DebugOutputHook)(int job);

/* One job. An entry is free when jobId is -1. */
typedef struct SourceInfRecord
{
    int32_t jobId;
    int32_t width;
    int32_t maxHeight;
    int32_t whiteValue;
    int32_t heldBackLines;
    int32_t workLineBytes;
    int32_t stageIndex;
    int32_t resumeIndex;
    int32_t lineCounter; /* builders appended while the job is built, input lines afterwards */
    int32_t stageCount;
    int32_t firstPixel;
    int32_t lastPixel;
    int32_t engineType;
    int32_t method;
    int32_t scaleX;
    int32_t scaleY;
    int32_t mediaI;
    int32_t mediaO; /* low byte of HTMediaO */
    int32_t resolute;
    int32_t descreen;
    int32_t process;
    int32_t levels;
    int32_t format;
    int32_t tonerSaveLevel;
    int32_t grayGuarantee;
    const char *path;
    char *stageNames; /* QNZEL_STAGE_SLOTS names of QNZEL_STAGE_NAME_BYTES */
    uint8_t inChannels;
    uint8_t colorI;
    uint8_t colorO;
    uint8_t qualityX;
    uint8_t qualityY;
    uint8_t screenQ;
    uint8_t wide;
    unsigned char *tagLine;
    unsigned char *workLine;
    unsigned char *outBuffer;
    unsigned char **planes;
    unsigned char *convertedLine;
    void *adjustContext;
    void *colourContext;
    void *filterContext;
    void *halftoneContext;
    void *lineOutputContext;
    void *pixelToLineContext;
    void *scaleContext;
    void *screenContext;
    QnzelGetLineBuffer GetLineBuffer;
    QnzelLineDone LineDone;
    QnzelSkip Skip;
    void *Callback4;
    StageFunction stages[QNZEL_STAGE_SLOTS];
    /* Pixels every per-line buffer (tag line, each plane) holds: the largest
     * width any stage of this job reads or writes. */
    int32_t lineCapacity;
    /* 1 once CreateNTDCMS closed the stage table; lines are taken only then. */
    int32_t tableClosed;
    /* 1 while the tag line holds the image tag (1) over the width, so that
     * untagged lines need not fill it again. Whatever writes other tags
     * into the tag line clears it. */
    int32_t tagLineIsImage;
    /* 1 while a plain pixel-to-line copy is deferred to the stage right after
     * it (a horizontal reducer, thresholding or the byte output), which then
     * reads the working line itself: see TakeDeferredLine. */
    int32_t lineInWorkLine;
    /* The caller's input line while the horizontal reducer reads it there
     * instead of from the working line (workLineBytes of it are readable);
     * else null. Set by the line allocator for each line. */
    const unsigned char *lineInPlace;
    /* 1 while the horizontal reducer has left the kept line to the byte
     * output, which reduces it straight into the caller's buffer: see
     * ReduceIntoOutput. Cleared for each line by the line allocator. */
    int32_t reductionDeferred;
} SourceInfRecord;

/* The line a stage reads: the working line while the plain copy in front of
 * the stage was deferred to it, else the stage's usual buffer. */
static inline unsigned char *TakeDeferredLine(SourceInfRecord *record, unsigned char *usual)
{
    unsigned char *line = record->lineInWorkLine ? record->workLine : usual;
    record->lineInWorkLine = 0;
    return line;
}

/* Input stride of one job entry. */
typedef struct LineAlignRecord
{
    int32_t stridePixels;
    int32_t lineBytes;
} LineAlignRecord;

typedef struct PixelToLineContext
{
    uint8_t outChannels;
    unsigned char *lightInkTable; /* 256 rows of 8 bytes */
    unsigned char *workLine;
    unsigned char **planes;
    unsigned char *convertedLine;
} PixelToLineContext;

typedef struct ScaleContext
{
    int32_t scaledLineBytes;
    int32_t accumulator;
    int32_t scaledWidth;
    int32_t savedResumeIndex;
    int32_t horizontalStep;
    int32_t unit;
    int32_t doubleUnit;
    int32_t verticalScale;
    int32_t doubleVerticalScale;
    uint8_t outChannels;
    unsigned char **planeCopies;
    unsigned char *savedLine;
    /* Bytes of one sample in the planes, and of one pixel in the interleaved
     * output line; a 16-bit job moves two bytes per sample. */
    int32_t planeSampleBytes;
    int32_t pixelBytes;
    /* The horizontal reducer's kernel, chosen for the job's step. */
    struct LineReducer *reducer;
} ScaleContext;

typedef struct HalftoneContext
{
    int32_t halftoneWidth;
    int32_t bytesPerPlane;
    int32_t bitLineBytes;
    uint8_t outChannels;
    uint8_t threshold;
    uint8_t totalPlanes;
    uint8_t bitsPerCode;
    uint8_t *planeCounts;
    uint8_t *firstPlanes;
    uint8_t *spareChannelBytes;
    unsigned char *bitLine;
    unsigned char **planePointers;
} HalftoneContext;

typedef struct ScreenContext
{
    int32_t lineCounter;
    int32_t lineStep;
    int32_t tonerSave;
    int32_t matricesPerChannel;
    int16_t *sizes;
    unsigned char **matrices;
} ScreenContext;

typedef struct LineOutputContext
{
    int32_t outputWidth;
    int32_t outputBytes;
    int32_t first;
    int32_t end;
    uint8_t outChannels;
    unsigned char *destination;
} LineOutputContext;

/* The five-by-five filter's kernel: filters the centre of the window rows
 * given (rows[0] the oldest) into the job's working line. */
typedef void (*FilterKernel)(
    int width, unsigned char **rows, int lineBytes, unsigned char *window, int job);

/* Lines the filter kernel reads: two above the centre and two below. */
#define QNZEL_FILTER_ROWS 5
/* Filter type that filters only the luminance of RGB lines. */
#define QNZEL_FILTER_LUMINANCE 16

typedef struct FilterContext
{
    int32_t slot; /* stage-table slot of the first/middle/last loop; -1 until built */
    int32_t type;
    int32_t X; /* logged only */
    int32_t Y; /* window height in lines, at least QNZEL_FILTER_ROWS */
    int32_t S;
    int32_t G; /* logged only */
    int32_t C; /* strength: below 0 smooths, else sharpens */
    int32_t savedResume; /* the job's resume index put aside while flushing; -1 none */
    uint16_t *scratch; /* the window's vertical sums, one per byte of the line */
    int *coefficients;
    unsigned char *window; /* Y rows of working-line bytes */
    /* The window's rows, oldest first. Sliding the window turns these
     * pointers; the rows' bytes stay where they are. */
    unsigned char **rows;
    int32_t taken; /* lines taken while the window filled, less those the flush gave */
    FilterKernel kernel;
} FilterContext;

typedef struct ScreenInfo
{
    int32_t width;
    int32_t height;
    int32_t shift;
} ScreenInfo;

/* Process-wide state of the job interface. */
QNZEL4QCL_EXPORT extern SourceInfRecord *SOURCEINF;
QNZEL4QCL_EXPORT extern int32_t NTDJOBCOUNTER;
QNZEL4QCL_EXPORT extern struct IMAGESET IMAGESET;
QNZEL4QCL_EXPORT extern char CheckEntryValue[64];
QNZEL4QCL_EXPORT extern pthread_mutex_t cs_mutex;
QNZEL4QCL_EXPORT extern uint32_t time1;
QNZEL4QCL_EXPORT extern int64_t TimeInfo[QNZEL_TIMING_SLOTS][QNZEL_TIMING_COUNTERS];

/* Line allocation. */
QNZEL4QCL_EXPORT extern LineAlignRecord *LineInAlign;
QNZEL4QCL_EXPORT extern LineCopyFunction LineAlloc;

/* Logs and dumps. */
QNZEL4QCL_EXPORT extern DebugInputHook WriteDebugInput;
QNZEL4QCL_EXPORT extern DebugOutputHook WriteDebugOutput;
QNZEL4QCL_EXPORT extern int DebugBGRA;

/* Pixel-to-line. */
QNZEL4QCL_EXPORT extern int readresult;

/* Halftone tables. */
QNZEL4QCL_EXPORT extern const unsigned char HALFTONEBITMASK[16];
QNZEL4QCL_EXPORT extern const unsigned char TONERSAVECURVE[256];
QNZEL4QCL_EXPORT extern const unsigned char GradationScreenMono600[32 * 32];
QNZEL4QCL_EXPORT extern const unsigned char FinenessScreenMono600[32 * 32];
QNZEL4QCL_EXPORT extern const unsigned char GradationScreenMono1200[45 * 45];
QNZEL4QCL_EXPORT extern const unsigned char FinenessScreenMono1200[45 * 45];
QNZEL4QCL_EXPORT extern const ScreenInfo GradationScreenInfoMono600[4];
QNZEL4QCL_EXPORT extern const ScreenInfo FinenessScreenInfoMono600[4];
QNZEL4QCL_EXPORT extern const ScreenInfo GradationScreenInfoMono1200[4];
QNZEL4QCL_EXPORT extern const ScreenInfo FinenessScreenInfoMono1200[4];

/* Job interface helpers. */
QNZEL4QCL_EXPORT int CheckAmploTempSetting_BGR_FIR(int job);
QNZEL4QCL_EXPORT void Dll_Load(void);
QNZEL4QCL_EXPORT void Dll_Release(void);
/* The live record of a job index, NULL when the index names no live job. */
QNZEL4QCL_EXPORT SourceInfRecord *JobRecord(int job);
/* Appends a stage at the builder count; the new builder count, or -1 when the table is full. */
QNZEL4QCL_EXPORT int AppendStage(int job, StageFunction stage, const char *name);

/* Line allocation. */
QNZEL4QCL_EXPORT int StartLineAlloc(int start);
QNZEL4QCL_EXPORT int EndLineAlloc(int job);
QNZEL4QCL_EXPORT void LineAllocFunction(unsigned char **lines, unsigned char **tags, int job);
QNZEL4QCL_EXPORT void WhiteAllocFunction(unsigned char **lines, unsigned char **tags, int job);
QNZEL4QCL_EXPORT void SelectLineAlloc(unsigned char **lines, unsigned char **tags, int job);
QNZEL4QCL_EXPORT void ObjectLineAlloc(unsigned char **lines, unsigned char **tags, int job);
QNZEL4QCL_EXPORT void ImageLineAlloc(unsigned char **lines, unsigned char **tags, int job);
QNZEL4QCL_EXPORT void GraphicLineAlloc(unsigned char **lines, unsigned char **tags, int job);
QNZEL4QCL_EXPORT void RGBA2RGBLineAlloc(unsigned char **lines, unsigned char **tags, int job);
QNZEL4QCL_EXPORT int ChannelNumber(int kind);
QNZEL4QCL_EXPORT int ChannelBytes(int kind);
QNZEL4QCL_EXPORT int GetEngineTypeFromPrefix(const char *prefix);

/* Logs, settings, table paths, dumps. */
QNZEL4QCL_EXPORT uint32_t GetTime(void);
QNZEL4QCL_EXPORT void CreateLogFile(int limit);
QNZEL4QCL_EXPORT void CreateTRCLogFile(int limit);
QNZEL4QCL_EXPORT void WriteStrLogFile(const char *name, const char *text);
QNZEL4QCL_EXPORT void WriteIntLogFile(const char *name, int value);
QNZEL4QCL_EXPORT void WriteIntLogFile4(const char *name, int a, int b, int c, int d);
QNZEL4QCL_EXPORT void WriteSPRINTF(const char *name, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
QNZEL4QCL_EXPORT void WriteTrcLogFile(const char *name, const char *text);
QNZEL4QCL_EXPORT void WriteTrcLogFile4(const char *name, int a, int b, int c, int d);
QNZEL4QCL_EXPORT int VerifySettingFile(int kind, int *values);
QNZEL4QCL_EXPORT int GetTablePathName(int kind, char *buffer, int size);
QNZEL4QCL_EXPORT void WriteInputFile(int job, unsigned char *lines, unsigned char *tags, int count);
QNZEL4QCL_EXPORT void WriteInputEnpty(
    int job, unsigned char *lines, unsigned char *tags, int count);
QNZEL4QCL_EXPORT void WriteOutputFile(int job);
QNZEL4QCL_EXPORT void WriteOutputEnpty(int job);
QNZEL4QCL_EXPORT void WriteTempFile(const unsigned char *buffer, int width, int height, int kind);
QNZEL4QCL_EXPORT uint32_t *LutTableInfo(int points, int a, int b, int c);
QNZEL4QCL_EXPORT void ReleaseICMForm(void *form);
QNZEL4QCL_EXPORT int InitialICMForm(void *a, void *b, void *c, int d);
QNZEL4QCL_EXPORT int IccTranslate(void *a, void *b, void *c, int d, int e, int f);
/* Opens a log, dump or output file for writing: never through a symlink,
 * only a regular file with one link owned by this user, created 0600.
 * Returns the descriptor or -1. With truncate the content is dropped on the
 * open descriptor. */
QNZEL4QCL_EXPORT int OpenPrivateFile(const char *path, int truncate);
/* Library-only helpers (not exported): append bytes to a file opened as
 * above (skipped when it cannot be), append formatted text to
 * "TimeInfo.txt", create or empty a file in the temporary directory, and
 * the current time as ctime text (with its newline). */
void AppendPrivateFile(const char *path, const void *data, size_t size);
void AppendTimeInfo(const char *format, ...) __attribute__((format(printf, 1, 2)));
void EmptyTempFile(const char *name);
void NowText(char *text, size_t size);
/* While a batch is open (batches nest), text for "TimeInfo.txt" collects in
 * memory and reaches the file in one append when the outermost one closes:
 * a job's set-up and its report are a dozen lines each, and an open, check,
 * write and close per line cost more than a small job's own work. */
void BeginTimeInfoBatch(void);
void EndTimeInfoBatch(void);

/* Pixel-to-line conversion. */
QNZEL4QCL_EXPORT int StartPixelToLine(int job);
QNZEL4QCL_EXPORT int EndPixelToLine(int job);
QNZEL4QCL_EXPORT void Color2LineColor(int job);
QNZEL4QCL_EXPORT void Color2LineColor16(int job);
QNZEL4QCL_EXPORT void Buffer2LineColor(int job);
QNZEL4QCL_EXPORT void Buffer2LineColor16(int job);
QNZEL4QCL_EXPORT void Buffer2LineKey(int job);
QNZEL4QCL_EXPORT void Buffer2LineCMY(int job);
QNZEL4QCL_EXPORT void Buffer2LineCMYK(int job);
QNZEL4QCL_EXPORT void Buffer2LineCMYcm(int job);
QNZEL4QCL_EXPORT void Buffer2LineCMYKcm(int job);
QNZEL4QCL_EXPORT void Buffer2LineCMYKcmy(int job);
QNZEL4QCL_EXPORT void Buffer2LineCMYcmy(int job);
QNZEL4QCL_EXPORT void Color2Color(int job);
QNZEL4QCL_EXPORT void Buffer2Color(int job);
QNZEL4QCL_EXPORT void Buffer2Color16(int job);
QNZEL4QCL_EXPORT void Buffer2Key(int job);
QNZEL4QCL_EXPORT void Buffer2CMYcm(int job);
QNZEL4QCL_EXPORT void Buffer2CMYKcm(int job);
QNZEL4QCL_EXPORT void Buffer2CMYKcmy(int job);
QNZEL4QCL_EXPORT void Buffer2CMYcmy(int job);

/* Scaling. */
QNZEL4QCL_EXPORT int StartScaleOutput(int job);
QNZEL4QCL_EXPORT int UpdataScaleOutputStatus(int lines, int job);
QNZEL4QCL_EXPORT int EndScaleOutput(int job);
QNZEL4QCL_EXPORT void UpScaleXInt(int job);
QNZEL4QCL_EXPORT void UpScaleInXInt(int job);
QNZEL4QCL_EXPORT void DownScaleXInt(int job);
QNZEL4QCL_EXPORT void DownScaleInXInt(int job);
QNZEL4QCL_EXPORT void UpScaleYQuickLoop(int job);
QNZEL4QCL_EXPORT void UpScaleInYQuickLoop(int job);
QNZEL4QCL_EXPORT void UpScaleYQuickRepeatLoop(int job);
QNZEL4QCL_EXPORT void UpScaleInYQuickRepeatLoop(int job);
QNZEL4QCL_EXPORT void DownScaleYQuickLoop(int job);
QNZEL4QCL_EXPORT void DownScaleInYQuickLoop(int job);
/* What the coming input line needs from the line allocator. */
typedef enum LineUse {
    /* A copy into the working line. */
    QNZEL_LINE_COPY = 0,
    /* Nothing: the vertical reducer drops it and no stage reads its pixels
     * on the way. */
    QNZEL_LINE_UNREAD = 1,
    /* Nothing: the only stage that reads it, the horizontal reducer, may
     * read it where the caller keeps it. */
    QNZEL_LINE_READ_IN_PLACE = 2
} LineUse;
QNZEL4QCL_EXPORT LineUse InputLineUse(const SourceInfRecord *record);
/* The byte output's half of a deferred reduction: reduces the line into
 * the caller's buffer (buffer may be NULL to drop it) and returns 1, or 0
 * when no reduction was deferred. */
QNZEL4QCL_EXPORT int ReduceIntoOutput(SourceInfRecord *record, unsigned char *buffer);
/* Pixels of a line after horizontal scaling, the same rule for every stage. */
QNZEL4QCL_EXPORT int32_t ScaledWidth(int32_t width, int32_t scaleX, int32_t method);

/* Halftoning and screens. */
QNZEL4QCL_EXPORT int StartHalftone(int job);
QNZEL4QCL_EXPORT int EndHalftone(int job);
QNZEL4QCL_EXPORT int StartScreen(int job);
QNZEL4QCL_EXPORT int EndScreen(int job);
QNZEL4QCL_EXPORT void Thresholding(int job);
QNZEL4QCL_EXPORT void ScreenShiftKey(int job);
QNZEL4QCL_EXPORT int UpdateScreenTonerTRC(int job, int mode, void *curve);
QNZEL4QCL_EXPORT int UpdateScreenTRC(int job, void *curve);
QNZEL4QCL_EXPORT int UpdateScreenThread(int job, int step, int startLine);

/* Line output. */
QNZEL4QCL_EXPORT int StartLineOutput(int job);
QNZEL4QCL_EXPORT int EndLineOutput(int job);
QNZEL4QCL_EXPORT void BitToDevice(int job);
QNZEL4QCL_EXPORT void ByteToDevice(int job);
QNZEL4QCL_EXPORT void BitToMonitor(int job);
QNZEL4QCL_EXPORT void BitToLineByte(unsigned char *destination, int job);
QNZEL4QCL_EXPORT int StartLineOutput_A(int job);
QNZEL4QCL_EXPORT void BitToDevice_A(int job);
QNZEL4QCL_EXPORT void ByteToDevice_A(int job);
QNZEL4QCL_EXPORT void BitToMonitor_A(int job);
QNZEL4QCL_EXPORT void BitToFileByte(unsigned char *source, int job, FILE *file);

/* Colour conversion and adjustment builders and releases; the rest of the
 * colour and adjustment functions are in ColourStages.h. */
QNZEL4QCL_EXPORT int CheckAdjustInput(int job);
QNZEL4QCL_EXPORT int StartColorConvert(int job);
QNZEL4QCL_EXPORT int CheckAdjustOutput(int job);
QNZEL4QCL_EXPORT int EndColorConvert(int job);
QNZEL4QCL_EXPORT int EndAdjustInOut(int job);

/* Five-by-five filter. */
QNZEL4QCL_EXPORT int StartFilterJob(
    int job, int type, int G, int C, int X, int Y, const int *coefficients);
QNZEL4QCL_EXPORT int StartFilterSetting(
    int type, int G, int C, int X, int Y, const int *coefficients);
QNZEL4QCL_EXPORT int CheckFilter(int job);
QNZEL4QCL_EXPORT int UpdataFilterStatus(int state, int job);
QNZEL4QCL_EXPORT int EndFilter(int job);
QNZEL4QCL_EXPORT void FilterFirstLoop(int job);
QNZEL4QCL_EXPORT void FilterMiddleLoop(int job);
QNZEL4QCL_EXPORT void FilterLastLoop(int job);
QNZEL4QCL_EXPORT void Rgb2YccFilter(int job);
QNZEL4QCL_EXPORT void Ycc2RGBFilter(int job);
QNZEL4QCL_EXPORT void Filter24Adj5x5C(
    int width, unsigned char **rows, int lineBytes, unsigned char *window, int job);
QNZEL4QCL_EXPORT void RGB2YUV(const unsigned char *source, unsigned char *destination);
QNZEL4QCL_EXPORT void YUV2RGB(const unsigned char *source, unsigned char *destination);

#ifdef __cplusplus
}
#endif

#endif /* QNZEL4QCL_INTERNAL_H */
