/*
 * libqnzel4qcl: line-based raster pipeline.
 *
 * A caller describes a job once in a DEVICESET, creates it, feeds it bands of
 * input lines and receives every finished output line through its own
 * callbacks. One job runs at a time per process, from InitDeviceCMS to
 * EndNTDCMS, on the caller's thread.
 *
 * This header compiles as C and as C++. The two records cross the library
 * boundary, so their layouts are fixed (little-endian, 8-byte pointers) and
 * checked below offset by offset.
 */
#ifndef QNZEL4QCL_H
#define QNZEL4QCL_H

#include <stddef.h>
#include <stdint.h>

#if defined(QNZEL4QCL_BUILDING)
#define QNZEL4QCL_EXPORT __attribute__((visibility("default")))
#else
#define QNZEL4QCL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#define QNZEL4QCL_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QNZEL4QCL_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Called once per output line: where the library writes that line. The
 * buffer must hold GetOutputLineBytes(job) bytes. A NULL result skips the
 * line (nothing is written and LineDone is not called). */
typedef unsigned char *(*QnzelGetLineBuffer)(void);
/* Called after each output line was written: (first, end, first, end). */
typedef void (*QnzelLineDone)(int first, int end, int first2, int end2);
/* Told how many output lines were skipped when an input gap was too long. */
typedef void (*QnzelSkip)(int lines);

/* HTMethod bits. */
enum {
    QNZEL_METHOD_COLOUR_MASK = 0x000F,
    QNZEL_METHOD_HALFTONE_MASK = 0x0070,
    QNZEL_METHOD_SCREENS = 0x0040,
    QNZEL_METHOD_MONITOR = 0x0080,
    QNZEL_METHOD_BYTE_CODES = 0x0800,
    QNZEL_METHOD_GRAY_GUARANTEE = 0x2000,
    QNZEL_METHOD_HALVE_WIDTH = 0x4000,
    QNZEL_METHOD_PADDED_INPUT = 0x8000
};

/* Colour kinds of a line's layout (HTColorI, HTColorO). */
enum {
    QNZEL_KIND_GRAY = 1,
    QNZEL_KIND_RGB = 2,
    QNZEL_KIND_CMY = 3,
    QNZEL_KIND_CMYK = 4,
    QNZEL_KIND_K = 9,
    QNZEL_KIND_GRAY16 = 11,
    QNZEL_KIND_RGB16 = 12,
    QNZEL_KIND_BGRA = 22
};

/* Results below zero. Each stage group owns a range. */
enum {
    QNZEL_ERR_GENERAL = -1,
    QNZEL_ERR_ALLOC_FIRST = -1000, /* -1000 to -1005: line allocation */
    QNZEL_ERR_WIDTH = -1006, /* HTWidth outside 1 .. QNZEL_MAX_WIDTH */
    QNZEL_ERR_ENTRY = -1098, /* entry refused, PPD missing or without "Product" */
    QNZEL_ERR_NO_ENTRY = -1099, /* no entry string, or no set */
    QNZEL_ERR_SCALE = -1204, /* HTScaleX or HTScaleY outside 1 .. QNZEL_MAX_SCALE */
    QNZEL_ERR_NO_CONVERTED_LINE = -1501 /* kinds differ but no colour conversion feeds the line */
};

/* Bounds of a job description. The widest line the scan path makes is a
 * Letter page at 1200 dpi (10208 pixels); 65536 leaves room for any page. */
#define QNZEL_MAX_WIDTH 65536
/* 10000 is 1:1; sixteen-fold enlargement is the largest accepted. */
#define QNZEL_MAX_SCALE 160000

typedef struct DEVICESET
{
    QnzelGetLineBuffer GetLineBuffer; /* 0 */
    QnzelLineDone LineDone; /* 8 */
    QnzelSkip Skip; /* 16, may be NULL */
    int32_t HTMethod; /* 24 */
    int32_t HTWidth; /* 28: input pixels per line */
    int32_t HTScaleX; /* 32: 1/10000 */
    int32_t HTScaleY; /* 36: 1/10000 */
    int32_t HTMediaI; /* 40 */
    int32_t HTMediaO; /* 44: bits 0-7 media, bits 8-15 screen choice */
    int32_t HTResolute; /* 48 */
    int32_t HTDescreen; /* 52 */
    uint8_t HTColorI; /* 56 */
    uint8_t HTColorO; /* 57 */
    uint8_t HTQualityX; /* 58 */
    uint8_t HTQualityY; /* 59 */
    int32_t HTLevels; /* 60 */
    int32_t HTFormat; /* 64 */
    int32_t Reserved; /* 68 */
    const char *HTPath; /* 72, may be NULL */
} DEVICESET;

/* The same description in the order InitIMGCMS takes. The library keeps a
 * global of this type named IMAGESET, so the type is always spelled
 * "struct IMAGESET". */
struct IMAGESET
{
    QnzelGetLineBuffer GetLineBuffer; /* 0 */
    QnzelLineDone LineDone; /* 8 */
    QnzelSkip Skip; /* 16 */
    void *Callback4; /* 24: copied into the job, never called */
    int32_t HTMethod; /* 32 */
    int32_t HTWidth; /* 36 */
    int32_t HTMaxHeight; /* 40 */
    int32_t HTScaleX; /* 44 */
    int32_t HTScaleY; /* 48 */
    int32_t HTMediaI; /* 52 */
    int32_t HTMediaO; /* 56 */
    int32_t HTResolute; /* 60 */
    int32_t HTDescreen; /* 64 */
    int32_t HTProcess; /* 68 */
    uint8_t HTColorI; /* 72 */
    uint8_t HTColorO; /* 73 */
    uint8_t HTQualityX; /* 74 */
    uint8_t HTQualityY; /* 75 */
    int32_t HTLevels; /* 76 */
    int32_t HTFormat; /* 80 */
    int32_t Reserved; /* 84 */
    const char *HTPath; /* 88 */
};

QNZEL4QCL_STATIC_ASSERT(sizeof(DEVICESET) == 80, "DEVICESET is 80 bytes");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, GetLineBuffer) == 0, "DEVICESET.GetLineBuffer");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, LineDone) == 8, "DEVICESET.LineDone");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, Skip) == 16, "DEVICESET.Skip");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTMethod) == 24, "DEVICESET.HTMethod");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTWidth) == 28, "DEVICESET.HTWidth");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTScaleX) == 32, "DEVICESET.HTScaleX");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTScaleY) == 36, "DEVICESET.HTScaleY");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTMediaI) == 40, "DEVICESET.HTMediaI");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTMediaO) == 44, "DEVICESET.HTMediaO");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTResolute) == 48, "DEVICESET.HTResolute");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTDescreen) == 52, "DEVICESET.HTDescreen");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTColorI) == 56, "DEVICESET.HTColorI");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTColorO) == 57, "DEVICESET.HTColorO");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTQualityX) == 58, "DEVICESET.HTQualityX");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTQualityY) == 59, "DEVICESET.HTQualityY");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTLevels) == 60, "DEVICESET.HTLevels");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTFormat) == 64, "DEVICESET.HTFormat");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, Reserved) == 68, "DEVICESET.Reserved");
QNZEL4QCL_STATIC_ASSERT(offsetof(DEVICESET, HTPath) == 72, "DEVICESET.HTPath");

QNZEL4QCL_STATIC_ASSERT(sizeof(struct IMAGESET) == 96, "IMAGESET is 96 bytes");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, GetLineBuffer) == 0, "IMAGESET.GetLineBuffer");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, LineDone) == 8, "IMAGESET.LineDone");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, Skip) == 16, "IMAGESET.Skip");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, Callback4) == 24, "IMAGESET.Callback4");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTMethod) == 32, "IMAGESET.HTMethod");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTWidth) == 36, "IMAGESET.HTWidth");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTMaxHeight) == 40, "IMAGESET.HTMaxHeight");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTScaleX) == 44, "IMAGESET.HTScaleX");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTScaleY) == 48, "IMAGESET.HTScaleY");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTMediaI) == 52, "IMAGESET.HTMediaI");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTMediaO) == 56, "IMAGESET.HTMediaO");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTResolute) == 60, "IMAGESET.HTResolute");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTDescreen) == 64, "IMAGESET.HTDescreen");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTProcess) == 68, "IMAGESET.HTProcess");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTColorI) == 72, "IMAGESET.HTColorI");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTColorO) == 73, "IMAGESET.HTColorO");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTQualityX) == 74, "IMAGESET.HTQualityX");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTQualityY) == 75, "IMAGESET.HTQualityY");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTLevels) == 76, "IMAGESET.HTLevels");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTFormat) == 80, "IMAGESET.HTFormat");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, Reserved) == 84, "IMAGESET.Reserved");
QNZEL4QCL_STATIC_ASSERT(offsetof(struct IMAGESET, HTPath) == 88, "IMAGESET.HTPath");

/* The job interface. Every function that works on a job takes its index. */
QNZEL4QCL_EXPORT int InitDeviceCMS(DEVICESET *set, char *entry);
QNZEL4QCL_EXPORT int InitNTDCMS(DEVICESET *set);
QNZEL4QCL_EXPORT int InitIMGCMS(struct IMAGESET *set);
QNZEL4QCL_EXPORT int StartNTDCMS(DEVICESET *set);
QNZEL4QCL_EXPORT int CreateNTDCMS(int job);
QNZEL4QCL_EXPORT int NTDCMS(
    int job, unsigned char *lines, unsigned char *tags, int count, int first);
QNZEL4QCL_EXPORT int EndNTDCMS(int job);
QNZEL4QCL_EXPORT int CloseNTDCMS(int gap, int job);
QNZEL4QCL_EXPORT int UpdatePageProcess(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e);
QNZEL4QCL_EXPORT int StartCisInfoJob(int a, int b, int c, int d, int e, int f, int g, char *text);

/* Bytes the job writes into each buffer GetLineBuffer returns, known once
 * CreateNTDCMS has succeeded; -1 for an index that names no built job. A
 * caller sizes its line stride from this rather than from its own formula. */
QNZEL4QCL_EXPORT int GetOutputLineBytes(int job);

#ifdef __cplusplus
}
#endif

#endif /* QNZEL4QCL_H */
