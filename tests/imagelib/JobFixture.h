// A library job driven the way the panel drives it, with its output lines
// collected for the test to look at.
#pragma once

#include "qnzel4qcl_internal.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qnzeltest {

struct OutputLine
{
    std::vector<uint8_t> bytes;
    int first = 0;
    int end = 0;
};

// The callbacks take no user data, so the job that is running is global;
// the library serves one job at a time anyway.
class TestJob
{
public:
    explicit TestJob(const DEVICESET &set)
        : m_set(set)
    {
        m_set.GetLineBuffer = &TestJob::LockBuffer;
        m_set.LineDone = &TestJob::UnlockBuffer;
        m_set.Skip = &TestJob::SkipLines;
    }
    ~TestJob() { End(); }
    TestJob(const TestJob &) = delete;
    TestJob &operator=(const TestJob &) = delete;

    // InitDeviceCMS with "Scan_Device", then what the caller prepares for the
    // job between set-up and creation, then CreateNTDCMS: the job index or
    // the error.
    int Create(const std::function<void(int job)> &prepare = {})
    {
        char entry[] = "Scan_Device";
        m_index = InitDeviceCMS(&m_set, entry);
        if (m_index < 0)
            return m_index;
        if (prepare)
            prepare(m_index);
        const int created = CreateNTDCMS(m_index);
        if (created < 0)
            return created;
        m_lineBytes = GetOutputLineBytes(m_index);
        return m_index;
    }

    // Feeds count lines starting at line number first, with the caller's
    // tag lines when given; returns NTDCMS's result.
    int Feed(std::vector<uint8_t> input, int count, int first, std::vector<uint8_t> tags = {})
    {
        s_current = this;
        const int result
            = NTDCMS(m_index, input.data(), tags.empty() ? nullptr : tags.data(), count, first);
        s_current = nullptr;
        return result;
    }

    // Feeds lines after the last one fed.
    int FeedNext(const std::vector<uint8_t> &input, int count, std::vector<uint8_t> tags = {})
    {
        const int result = Feed(input, count, m_next, std::move(tags));
        m_next += count;
        return result;
    }

    int End()
    {
        if (m_index < 0)
            return 0;
        s_current = this;
        const int result = EndNTDCMS(m_index);
        s_current = nullptr;
        m_index = -1;
        return result;
    }

    int index() const { return m_index; }
    int lineBytes() const { return m_lineBytes; }
    SourceInfRecord *record() const { return JobRecord(m_index); }

    std::vector<OutputLine> lines;
    std::vector<int> skipped;
    bool refuseBuffers = false;

private:
    static unsigned char *LockBuffer()
    {
        TestJob *job = s_current;
        if (!job || job->refuseBuffers)
            return nullptr;
        // A fresh buffer of exactly the announced size, so the sanitizers see
        // any byte written past it.
        job->m_buffer.reset(new unsigned char[static_cast<size_t>(job->m_lineBytes)]);
        memset(job->m_buffer.get(), 0xEE, static_cast<size_t>(job->m_lineBytes));
        return job->m_buffer.get();
    }
    static void UnlockBuffer(int first, int end, int, int)
    {
        TestJob *job = s_current;
        if (!job)
            return;
        OutputLine line;
        line.bytes.assign(job->m_buffer.get(), job->m_buffer.get() + job->m_lineBytes);
        line.first = first;
        line.end = end;
        job->lines.push_back(std::move(line));
    }
    static void SkipLines(int count)
    {
        if (s_current)
            s_current->skipped.push_back(count);
    }

    static inline TestJob *s_current = nullptr;
    DEVICESET m_set;
    int m_index = -1;
    int m_lineBytes = 0;
    int m_next = 0;
    std::unique_ptr<unsigned char[]> m_buffer;
};

// The set-up the panel's scan path makes for 1, 8 or 24 output bits.
inline DEVICESET ScanSet(int bits, int width, int scaleX, int scaleY)
{
    DEVICESET set = {};
    set.HTMethod = bits == 1 ? 0x220 : bits == 8 ? 0x200 : 0x100;
    set.HTWidth = width;
    set.HTScaleX = scaleX;
    set.HTScaleY = scaleY;
    set.HTMediaI = 7;
    set.HTMediaO = 0;
    set.HTResolute = 6;
    set.HTColorI = set.HTColorO = bits == 24 ? 2 : 1;
    set.HTQualityX = 1;
    set.HTQualityY = bits == 8 ? 1 : 127;
    set.HTLevels = 2;
    set.HTFormat = 0;
    return set;
}

// The stage names of a job in slot order.
inline std::vector<std::string> StageNames(const SourceInfRecord *record)
{
    std::vector<std::string> names;
    for (int slot = 0; record && slot < record->stageCount; ++slot)
        names.emplace_back(record->stageNames + slot * QNZEL_STAGE_NAME_BYTES);
    return names;
}

} // namespace qnzeltest
