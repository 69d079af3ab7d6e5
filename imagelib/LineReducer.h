// Horizontal reduction of one line by nearest neighbour: output pixel x is
// source pixel (x * step) >> QNZEL_SUBPIXEL_SHIFT, the step being in
// sub-pixels. The scaler builds one per job and runs it on every line it
// keeps; the kernel that fits the step, the pixel size and the processor is
// chosen once, here.
#ifndef QNZEL_LINE_REDUCER_H
#define QNZEL_LINE_REDUCER_H

#include <cstdint>

struct ShuffleProgram;

// A struct because the job's C record names it.
struct LineReducer
{
public:
    // The kernels a reducer may use, from the portable loops up to the
    // widest x86 kernels; a reducer takes the widest the processor has
    // within the limit. Tests limit it to check each set.
    enum class Kernels { Portable, Ssse3, Avx2, Avx512Vbmi, Widest = Avx512Vbmi };

    // For pixels of pixelBytes and lines of up to capacity pixels; nullptr
    // when memory runs out or the step is below one pixel.
    static LineReducer *Create(
        int step, int pixelBytes, int64_t capacity, Kernels limit = Kernels::Widest);
    ~LineReducer();
    LineReducer(const LineReducer &) = delete;
    LineReducer &operator=(const LineReducer &) = delete;

    // Writes exactly count pixels to dst, from src or in place (dst equal to
    // src); no byte of dst past them changes. Up to readable bytes from src
    // on may be read, at least the bytes of the source pixels.
    void Reduce(unsigned char *dst, const unsigned char *src, int count, int64_t readable) const;

    // The widest kernels this reducer runs.
    Kernels kernels() const { return m_kernels; }

private:
    // Source patterns with a kernel of their own in the portable loops.
    enum class Pattern {
        Any,
        EveryOther, // step 64
        EveryThird, // step 96
        EveryFourth, // step 128
        TwoOfThree, // step 48: neighbouring pairs, three pixels apart
    };

    LineReducer(int step, int pixelBytes);

    void ReducePortable(
        unsigned char *dst, const unsigned char *src, int count, int64_t readable) const;

    int m_step;
    int m_pixelBytes;
    Pattern m_pattern = Pattern::Any;
    Kernels m_kernels = Kernels::Portable;
    // Where a portable kernel needs separate lines and the reduction runs in
    // place, the line is reduced into this scratch line and copied back.
    unsigned char *m_scratch = nullptr;
    // The x86 kernels' byte-shuffle program, when the pattern fits one.
    ShuffleProgram *m_shuffles = nullptr;
};

#endif // QNZEL_LINE_REDUCER_H
