#pragma once

#include "qnzel4qcl.h"

#include <cstdint>

struct PageGeometry;

// The image-library job of one page: scaling from the scan resolution to
// the page's and, for black-and-white, the threshold to one bit a pixel.
// Bands of up to three scan lines go in; the lines the library makes come
// out through lock_buffer and unlock_buffer into the caller's band region,
// one after another at GetOutputLineBytes apart.
//
// The library calls back without any user data and runs one job a process
// at a time, so the band region lives in globals of this file; only one
// ScanCms may run at a time (the scan runs on the command thread).
class ScanCms
{
public:
    ScanCms() = default;
    ~ScanCms();
    ScanCms(const ScanCms &) = delete;
    ScanCms &operator=(const ScanCms &) = delete;

    // Builds the job for the page; 0, or the library's negative code (the
    // job is then released again).
    int init(const PageGeometry &geometry);
    // Bytes of each output line, from the library itself.
    int lineBytes() const { return m_lineBytes; }

    // Runs one band. The output lines land in `region` (at most `regionBytes`
    // bytes, not cleared: the library writes each line whole before it
    // delivers it); a line that would not fit is skipped. Returns the number
    // of lines delivered, -1 without a job.
    int process(uint8_t *region, int regionBytes, uint8_t *band, int lines);
    // Pixels of the lines delivered (the library's LineDone end).
    int linePixels() const;
    int end();

    DEVICESET &set() { return m_set; }

private:
    int m_job = -1;
    int m_lineBytes = 0;
    DEVICESET m_set {};
};

// The library's line-buffer callbacks: where the next output line goes, and
// that it was written.
unsigned char *lock_buffer();
void unlock_buffer(int first, int end, int first2, int end2);
