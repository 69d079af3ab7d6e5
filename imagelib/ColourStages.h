/*
 * The colour side of libqnzel4qcl: colour conversion with its built-in
 * tables, the adjustment stages a process-wide request switches on, and the
 * tone, gamma and colour-adjustment curves those stages run. Exported under
 * their own names like the rest of the library; nothing in the panel's scan
 * road asks for them.
 */
#ifndef QNZEL4QCL_COLOURSTAGES_H
#define QNZEL4QCL_COLOURSTAGES_H

#include "qnzel4qcl_internal.h"

#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Builder results below zero. */
enum {
    QNZEL_ERR_COLOUR_CONTEXT = -1100,
    QNZEL_ERR_CONVERTED_LINE = -1101,
    QNZEL_ERR_GRAY_CURVE = -1133,
    QNZEL_ERR_RGB_GRID = -1153,
    QNZEL_ERR_PROFILE_IN = -1170,
    QNZEL_ERR_PROFILE_OUT = -1175,
    QNZEL_ERR_ADJUST_CONTEXT = -1600,
    QNZEL_ERR_ADJUST_LINEAR = -1601,
    QNZEL_ERR_ADJUST_TEMPERATURE = -1602,
    QNZEL_ERR_ADJUST_BALANCE = -1606,
    QNZEL_ERR_ADJUST_GAMMA = -1607,
    QNZEL_ERR_ADJUST_NO_JOBS = -1608,
    QNZEL_ERR_ADJUST_CURVES = -1609
};

/* Colour-conversion methods (HTMethod & QNZEL_METHOD_COLOUR_MASK). */
enum {
    QNZEL_COLOUR_NONE = 0,
    QNZEL_COLOUR_GRAY_CURVE = 8 /* gray through a gamma curve, or to K */
};

/* The RGB grid: 17 points per axis, 16 input levels apart. */
#define QNZEL_GRID_POINTS 17
#define QNZEL_GRID_BYTES (QNZEL_GRID_POINTS * QNZEL_GRID_POINTS * QNZEL_GRID_POINTS * 3)
/* The gray curve of method 8: 1024 16-bit values (read at 4 v) in a zeroed block. */
#define QNZEL_GRAY_CURVE_VALUES 1024
#define QNZEL_GRAY_CURVE_BLOCK 6144

typedef struct ColorConvertContext
{
    uint8_t outputChannels;
    /* RGB methods: the grid table (LutTableInfo, 17 points); method 8: the
     * curve block. */
    void *table;
    uint16_t *curve; /* method 8: the start of the curve block */
} ColorConvertContext;

/* Adjustment request flags (AdjustSet[0]). */
enum {
    QNZEL_ADJUST_TEMPERATURE = 0x1,
    QNZEL_ADJUST_KEEP_WITH_CURVES = 0x2,
    QNZEL_ADJUST_STYLE = 0x4,
    QNZEL_ADJUST_BALANCE = 0x8,
    QNZEL_ADJUST_SINGLE_SET = 0x10,
    QNZEL_ADJUST_USER_CURVES = 0x20,
    QNZEL_ADJUST_GAMMA_CURVES = 0x40,
    QNZEL_ADJUST_BALANCE_POINTS = 0x10000
};

/* Words of an adjustment request (24 signed 32-bit values, 96 bytes). */
enum {
    QNZEL_ADJUST_WORDS = 24,
    QNZEL_ADJUST_FLAGS = 0,
    QNZEL_ADJUST_TEMPERATURE_CODE = 6,
    QNZEL_ADJUST_GAMMA = 7,
    QNZEL_ADJUST_BRIGHTNESS = 8, /* 8 to 11, one per object class */
    QNZEL_ADJUST_CONTRAST = 12, /* 12 to 15 */
    QNZEL_ADJUST_CHROMA = 16, /* 16 to 19 */
    QNZEL_ADJUST_BALANCE_K = 20,
    QNZEL_ADJUST_BALANCE_C = 21, /* then M at 22 and Y at 23 */
    QNZEL_ADJUST_CLASSES = 4
};

/* Brightness/contrast/saturation per pixel: samples (bytes, or 16-bit
 * samples for the 16-bit members), tag line, pixel count and the three term
 * arrays of QNZEL_ADJUST_CLASSES values. */
typedef int (*HslFunction)(unsigned char *samples, const unsigned char *tags, int count,
    const int32_t *brightness, const int32_t *contrast, const int32_t *chroma);
/* Colour temperature and gamma per pixel: samples, pixel count, the
 * linearisation table, the 3 x 3 fixed-point matrix, the output curve and a
 * colour-profile form that is not read. */
typedef void (*TemperatureFunction)(unsigned char *samples, int count, const int32_t *linear,
    const int32_t *matrix, const void *out, void *form);

typedef struct AdjustContext
{
    uint32_t flags;
    uint8_t balanceChannels;
    void *temperatureOut; /* bytes, or 16-bit values for 16-bit kinds */
    unsigned char *balanceCurves; /* C, M, Y, K: 4 x 256 */
    /* The temperature stage's linearisation table and the curve stage's
     * three curves are separate tables: each stage reads only its own. */
    int32_t *linearTable;
    int32_t *curveTable; /* 3 x 256 */
    int32_t matrix[9];
    int32_t brightness[QNZEL_ADJUST_CLASSES];
    int32_t contrast[QNZEL_ADJUST_CLASSES];
    int32_t chroma[QNZEL_ADJUST_CLASSES];
    void *profileForm;
    /* The input stage works on the working line, the output stage on the
     * output buffer; each gets the member for the sample width of its line. */
    HslFunction hslFunction;
    HslFunction outputHslFunction;
    TemperatureFunction temperatureFunction;
} AdjustContext;

/* Built-in tables. */
QNZEL4QCL_EXPORT extern const unsigned char Nature3DTable[QNZEL_GRID_BYTES];
QNZEL4QCL_EXPORT extern const unsigned char Vivid3DTable[QNZEL_GRID_BYTES];
QNZEL4QCL_EXPORT extern const unsigned char Text3DTable[QNZEL_GRID_BYTES];
QNZEL4QCL_EXPORT extern const unsigned char SWGamma[5][256];
QNZEL4QCL_EXPORT extern const unsigned char TONERGRAY[256];
QNZEL4QCL_EXPORT extern const unsigned char TONERSAVELIGHT[256];
QNZEL4QCL_EXPORT extern const unsigned char TONERSAVELIGHTER[256];
QNZEL4QCL_EXPORT extern const unsigned char TONERSAVELIGHTEST[256];
QNZEL4QCL_EXPORT extern const unsigned char GRAYSAVELIGHT[256];
QNZEL4QCL_EXPORT extern const unsigned char GRAYSAVELIGHTER[256];
QNZEL4QCL_EXPORT extern const unsigned char GRAYSAVELIGHTEST[256];
QNZEL4QCL_EXPORT extern const unsigned char BalanceValue[168];
QNZEL4QCL_EXPORT extern const unsigned char ControlValue[168];

/* Process-wide state. */
QNZEL4QCL_EXPORT extern const unsigned char *GrayTonerCurve;
QNZEL4QCL_EXPORT extern const unsigned char *ColorTonerCurve;
QNZEL4QCL_EXPORT extern int32_t AdjustSet[QNZEL_ADJUST_WORDS];
QNZEL4QCL_EXPORT extern unsigned char NewCurve[256];
QNZEL4QCL_EXPORT extern char dbglog[256];
QNZEL4QCL_EXPORT extern int32_t GrayAdjustmentTRC_LOG;
QNZEL4QCL_EXPORT extern int32_t GrayToneControlTRC_LOG;

/* Colour conversion. StartColorConvert and EndColorConvert are declared
 * with the other builders. */
QNZEL4QCL_EXPORT void SPCGray2Gray(int job);
QNZEL4QCL_EXPORT void SPCGray2Key(int job);
QNZEL4QCL_EXPORT void DEFGray2Key(int job);
QNZEL4QCL_EXPORT void DEFRGB2RGBCC(int job);
QNZEL4QCL_EXPORT void ReadRGB3DLUT(unsigned char *grid, int media);
QNZEL4QCL_EXPORT void LUTCubicCMYK(
    int r, int g, int b, unsigned char *out, const unsigned char *tag, int job);
QNZEL4QCL_EXPORT int Update3DTonerSave(int job, int level);
QNZEL4QCL_EXPORT int UpdatePerryTonerSave(int job, int level);

/* Colour-file names. The buffers hold QNZEL_NAME_BYTES. */
#define QNZEL_NAME_BYTES 256
QNZEL4QCL_EXPORT int GetOutputCMcmFile(char *path, int unused);
QNZEL4QCL_EXPORT int GetProfilePath(char *path);
QNZEL4QCL_EXPORT int GetColorFileName(
    const char *directory, char *inName, char *outName, int kind, int media, int method);

/* Adjustment set-up. CheckAdjustInput, CheckAdjustOutput and EndAdjustInOut
 * are declared with the other builders. */
QNZEL4QCL_EXPORT int StartColorAdjust(const int32_t *request);
QNZEL4QCL_EXPORT int StartThermalAdjust(int a0, int a1, int a2, int a3, int a4, int a5);
QNZEL4QCL_EXPORT int StartAdjustJob(int job, const int32_t *request);
QNZEL4QCL_EXPORT int StartAdjustCurveJob(
    int job, const unsigned char *curves, const int32_t *request);

/* Tone curves. */
QNZEL4QCL_EXPORT void GrayAdjustmentTRC(
    unsigned char *line, int count, int tonerSave, int low, int middle, int high);
QNZEL4QCL_EXPORT void KeyAdjustmentTRC(
    unsigned char *line, int count, int tonerSave, int low, int middle, int high);
QNZEL4QCL_EXPORT void ControlBalanceCMYK(unsigned char *curve, const unsigned char *table,
    uint8_t low, uint8_t middle, uint8_t high, uint8_t channel, uint8_t logMode);
QNZEL4QCL_EXPORT void DynamicCurve33To255(unsigned char *curve, const unsigned char *points);
QNZEL4QCL_EXPORT void GrayToneBalanceTRC(
    unsigned char *line, int count, int tonerSave, int low, int middle, int high);
QNZEL4QCL_EXPORT void GrayToneControlTRC(unsigned char *image, unsigned char *mix, int count,
    int lowWord, int middleWord, int highWord, int dynamic, unsigned char *data);

/* Brightness, contrast and saturation. */
QNZEL4QCL_EXPORT void GrayAdjustmentN(
    unsigned char *line, int count, uint8_t brightness, uint8_t contrast, int unused);
QNZEL4QCL_EXPORT void KeyAdjustmentN(
    unsigned char *line, int count, uint8_t brightness, uint8_t contrast, int unused);
QNZEL4QCL_EXPORT void ColorAdjustmentN(
    unsigned char *line, int count, uint8_t brightness, uint8_t contrast, uint8_t saturation);
QNZEL4QCL_EXPORT void ColorAdjustment(unsigned char *r, unsigned char *g, unsigned char *b,
    uint8_t brightness, uint8_t contrast, uint8_t saturation);
QNZEL4QCL_EXPORT int ColorAdjustmentStyle(unsigned char *samples, const unsigned char *tags,
    int count, const int32_t *brightness, const int32_t *contrast, const int32_t *chroma);
QNZEL4QCL_EXPORT int GrayAdjustmentStyle(unsigned char *samples, const unsigned char *tags,
    int count, const int32_t *brightness, const int32_t *contrast, const int32_t *chroma);
QNZEL4QCL_EXPORT int ColorAdjustmentWIA(unsigned char *samples, const unsigned char *tags,
    int count, const int32_t *brightness, const int32_t *contrast, const int32_t *chroma);
QNZEL4QCL_EXPORT int ColorAdjustmentScan(unsigned char *samples, const unsigned char *tags,
    int count, const int32_t *brightness, const int32_t *contrast, const int32_t *chroma);
QNZEL4QCL_EXPORT int ColorAdjustmentScan48(unsigned char *samples, const unsigned char *tags,
    int count, const int32_t *brightness, const int32_t *contrast, const int32_t *chroma);
QNZEL4QCL_EXPORT int GrayAdjustmentScan(unsigned char *samples, const unsigned char *tags,
    int count, const int32_t *brightness, const int32_t *contrast, const int32_t *chroma);
QNZEL4QCL_EXPORT int GrayAdjustmentScan16(unsigned char *samples, const unsigned char *tags,
    int count, const int32_t *brightness, const int32_t *contrast, const int32_t *chroma);

/* Gamma and colour temperature. */
QNZEL4QCL_EXPORT TemperatureFunction MatrixGammaSetting(
    int kind, int code, int gamma, int32_t *linear, int32_t *matrix, void *out);
QNZEL4QCL_EXPORT void MatrixGammaGray(unsigned char *samples, int count, const int32_t *linear,
    const int32_t *matrix, const void *out, void *form);
QNZEL4QCL_EXPORT void MatrixGammaGray16(unsigned char *samples, int count, const int32_t *linear,
    const int32_t *matrix, const void *out, void *form);
QNZEL4QCL_EXPORT void RawGammaRGB(unsigned char *samples, int count, const int32_t *linear,
    const int32_t *matrix, const void *out, void *form);
QNZEL4QCL_EXPORT void RawGammaRGB16(unsigned char *samples, int count, const int32_t *linear,
    const int32_t *matrix, const void *out, void *form);
QNZEL4QCL_EXPORT void MatrixGammaRGB(unsigned char *samples, int count, const int32_t *linear,
    const int32_t *matrix, const void *out, void *form);
QNZEL4QCL_EXPORT void MatrixGammaRGB16(unsigned char *samples, int count, const int32_t *linear,
    const int32_t *matrix, const void *out, void *form);
QNZEL4QCL_EXPORT void CreateRGBCurve(int mode, int *gamma, int *brightness, int *contrast,
    int *minimum, int *maximum, unsigned char *curves);
QNZEL4QCL_EXPORT void CreateRGBCurve16(int mode, int *gamma, int *brightness, int *contrast,
    int *minimum, int *maximum, uint16_t *curves);

/* Helpers of these stages. */
/* Opens a table or profile for reading: only a regular file is one, and it
 * is opened without waiting, so a folder or a FIFO in its place is no table
 * and cannot block the job. The descriptor, or -1. */
QNZEL4QCL_EXPORT int OpenRegularFile(const char *path);
/* A double stored as an integer within low..high: NaN gives low, so no NaN,
 * infinity or out-of-range value ever reaches the conversion. */
static inline int ClampedTrunc(double value, int low, int high)
{
    if (!(value > low))
        return low;
    if (value >= high)
        return high;
    return (int)value;
}
/* A 16-bit sample of a line, as it lies in memory (lines are bytes). */
static inline uint16_t LoadSample16(const unsigned char *sample)
{
    uint16_t value;
    memcpy(&value, sample, sizeof value);
    return value;
}
static inline void StoreSample16(unsigned char *sample, uint16_t value)
{
    memcpy(sample, &value, sizeof value);
}
/* Bytes of the output curve MatrixGammaSetting writes for a kind and
 * temperature code: 256 or 1024 bytes, or 65536 16-bit values. */
QNZEL4QCL_EXPORT size_t TemperatureOutputBytes(int kind, int code);
/* The three-zone tone curve from the offsets of its low, middle and high zones. */
QNZEL4QCL_EXPORT void BuildThreeZoneCurve(int low, int middle, int high, unsigned char *curve);

#ifdef __cplusplus
} /* extern "C" */

/* The adjustment stages, and the HSL member that does nothing; exported with
 * their argument types in the symbol. */
QNZEL4QCL_EXPORT void AdjustTemper(int job);
QNZEL4QCL_EXPORT void AdjustRGB2HSL(int job);
QNZEL4QCL_EXPORT void AdjustGamma(int job);
QNZEL4QCL_EXPORT void AdjustOutHSL(int job);
QNZEL4QCL_EXPORT void AdjustBalanceMntr(int job);
QNZEL4QCL_EXPORT void AdjustBalancePrnt(int job);
QNZEL4QCL_EXPORT int AdjustSkip(unsigned char *samples, const unsigned char *tags, int count,
    const int32_t *brightness, const int32_t *contrast, const int32_t *chroma);
#endif

#endif /* QNZEL4QCL_COLOURSTAGES_H */
