// Prints one digest of the library's output per case: the scan path's whole
// pages (every resolution index, mode and paper, in bands of three lines)
// and small pages over the table of scale factors and widths, in bands of
// one, two and three lines. Two builds of the library give the same text
// exactly when they give the same bytes; the arm64 build's test compares its
// text with the x86-64 build's (tests/imagelib/same-digests).
//
//   imagelib_page_digests [PREFIX]   one line per case whose name starts
//                                    with PREFIX: name, lines, digest
#include "ScanPages.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace qnzeltest;

namespace {

// FNV-1a, 64 bits: enough to tell two outputs apart, and the same on every
// machine.
class Digest
{
public:
    void add(const unsigned char *bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            m_value ^= bytes[i];
            m_value *= 0x100000001b3ULL;
        }
    }
    void add(int32_t value)
    {
        unsigned char bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
        add(bytes, sizeof bytes);
    }
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 0xcbf29ce484222325ULL;
};

// The output side: a fresh buffer per line, filled with a fixed byte first
// so that bytes the library leaves alone are the same on every run too.
struct Output
{
    std::vector<unsigned char> buffer;
    Digest digest;
    int64_t lines = 0;
};

Output *g_output = nullptr;

unsigned char *LockBuffer()
{
    std::memset(g_output->buffer.data(), 0xEE, g_output->buffer.size());
    return g_output->buffer.data();
}

void LineDone(int first, int end, int, int)
{
    g_output->digest.add(g_output->buffer.data(), g_output->buffer.size());
    g_output->digest.add(first);
    g_output->digest.add(end);
    ++g_output->lines;
}

// Scanned bytes with edges, flat areas and noise, from a generator seeded
// per case. A page cycles through a pool of distinct bands, which keeps the
// whole pages of the highest resolutions quick to make.
class Scanner
{
public:
    Scanner(uint32_t seed, size_t lineBytes, int bandLines)
        : m_state(seed | 1)
    {
        const size_t bandBytes = lineBytes * static_cast<size_t>(bandLines);
        m_pool.resize(kPoolBands * bandBytes);
        for (size_t line = 0; line < kPoolBands * static_cast<size_t>(bandLines); ++line) {
            unsigned char *bytes = m_pool.data() + line * lineBytes;
            for (size_t x = 0; x < lineBytes; ++x) {
                unsigned value = static_cast<unsigned>((x * 7 + line * 3) & 0xFF);
                if ((x / 64 + line / 4) % 3 == 0)
                    value = next() & 0xFF;
                else if ((x / 32) % 5 == 0)
                    value = (line / 2) % 2 ? 0x00 : 0xFF;
                bytes[x] = static_cast<unsigned char>(value);
            }
        }
        m_bandBytes = bandBytes;
    }
    // The band for band number n, in an order that does not repeat quickly.
    const unsigned char *band(int n) const
    {
        return m_pool.data() + (static_cast<size_t>(n) * 7 % kPoolBands) * m_bandBytes;
    }

private:
    static constexpr size_t kPoolBands = 61;

    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    uint32_t m_state;
    size_t m_bandBytes = 0;
    std::vector<unsigned char> m_pool;
};

// Runs one page through a job as the scan path does and prints its digest.
bool RunPage(const std::string &name, DEVICESET set, int lines, int scanChannels, int bandLines)
{
    Output output;
    set.GetLineBuffer = LockBuffer;
    set.LineDone = LineDone;
    set.Skip = nullptr;
    char entry[] = "Scan_Device";
    const int job = InitDeviceCMS(&set, entry);
    if (job < 0 || CreateNTDCMS(job) != job) {
        std::printf("%s set-up failed (%d)\n", name.c_str(), job);
        return false;
    }
    output.buffer.resize(static_cast<size_t>(GetOutputLineBytes(job)));
    g_output = &output;

    const size_t lineBytes = static_cast<size_t>(set.HTWidth) * static_cast<size_t>(scanChannels);
    Digest seed;
    seed.add(reinterpret_cast<const unsigned char *>(name.data()), name.size());
    const Scanner scanner(static_cast<uint32_t>(seed.value()), lineBytes, bandLines);
    // One band buffer, refilled after each call as the scan path refills its
    // own: a line the library defers is read from where the caller keeps it.
    std::vector<unsigned char> band(lineBytes * static_cast<size_t>(bandLines));
    bool fed = true;
    for (int done = 0, n = 0; done < lines && fed; done += bandLines, ++n) {
        const int count = std::min(bandLines, lines - done);
        std::memcpy(band.data(), scanner.band(n), band.size());
        fed = NTDCMS(job, band.data(), nullptr, count, 0) == count;
    }
    EndNTDCMS(job);
    g_output = nullptr;
    if (!fed) {
        std::printf("%s band refused\n", name.c_str());
        return false;
    }
    std::printf(
        "%s lines=%" PRId64 " %016" PRIx64 "\n", name.c_str(), output.lines, output.digest.value());
    return true;
}

// A small page of the scale table.
struct ScaleCase
{
    int bits, width, scaleX, scaleY, method, bandLines;

    std::string name() const
    {
        return "scale." + std::to_string(bits) + "bit.w" + std::to_string(width) + ".x"
            + std::to_string(scaleX) + ".y" + std::to_string(scaleY) + (method ? ".halved" : "")
            + ".band" + std::to_string(bandLines);
    }
};

// The scale factors of the stage tests, each way alone and both ways, on an
// odd width, a small aligned one and a page width; halving first where the
// horizontal factor reduces.
std::vector<ScaleCase> ScaleCases()
{
    const int scales[] = { 2000, 3333, 5000, 6666, 10000, 15000, 20000, 30000 };
    std::vector<std::pair<int, int>> pairs;
    for (int scale : scales) {
        pairs.emplace_back(scale, scale);
        if (scale != 10000) {
            pairs.emplace_back(scale, 10000);
            pairs.emplace_back(10000, scale);
        }
    }
    std::vector<ScaleCase> cases;
    for (int bits : { 1, 8, 24 })
        for (int width : { 101, 128, 4992 })
            for (const auto &[scaleX, scaleY] : pairs)
                for (int method : { 0, int(QNZEL_METHOD_HALVE_WIDTH) })
                    for (int bandLines = 1; bandLines <= 3 && !(method && scaleX >= 10000);
                         ++bandLines)
                        cases.push_back({ bits, width, scaleX, scaleY, method, bandLines });
    return cases;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string prefix = argc > 1 ? argv[1] : "";
    const auto wanted = [&prefix](const std::string &name) { return name.rfind(prefix, 0) == 0; };
    bool ok = true;
    for (int index = 0; index < 5; ++index) {
        for (Mode mode : { Mode::BlackAndWhite, Mode::Grey, Mode::Colour }) {
            for (int paper = 0; paper < 2; ++paper) {
                const std::string name = "page." + PageName(index, mode, paper);
                if (!wanted(name))
                    continue;
                const ScanPage page = MakeScanPage(index, mode, paper);
                ok = RunPage(name, page.set, page.lines, page.scanChannels, 3) && ok;
            }
        }
    }
    for (const ScaleCase &c : ScaleCases()) {
        if (!wanted(c.name()))
            continue;
        DEVICESET set = ScanSet(c.bits, c.width, c.scaleX, c.scaleY);
        set.HTMethod |= c.method;
        ok = RunPage(c.name(), set, 40, c.bits == 24 ? 3 : 1, c.bandLines) && ok;
    }
    return ok ? 0 : 1;
}
