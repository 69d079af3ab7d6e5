// The speed ratios CI holds the tree to, each measured in this one process
// so that the load of a shared machine cancels out:
//
//   tests/isolate --keep "$PWD" -- build/tools/bench/bench_ratio_guard [--rounds N] [--report-only]
//
//   - the image library's downscales of an A4 page scanned at 300 dots per
//     inch (to 100 and 200, scales 3333 and 6666) against its 1:1 job of the
//     same page, in colour, grey and black-and-white; target at most 1:1;
//   - the scan road's post-processing of the same page at resolution
//     indexes 0 to 2 (the image library, the page JPEG and its preview, as
//     ScanBandLoop runs them, from lines already in memory) against
//     libjpeg-turbo encoding the finished page alone; target 1.5.
//
// Every round runs every job once, one after another, in an order that
// turns each round, and each side of a ratio runs beside the other; a job short enough for a
// scheduler's tick to matter is run several times in a row (as often as its pair, so that the
// pair's shorter side takes 50 ms). A ratio is the median of the rounds' ratios (7 rounds). It
// fails (exit 1) only on a clear regression: a downscale above 1.5 × its 1:1, or the road above 2 ×
// its target. Those limits sit far beyond what load on a shared machine moves a median of ratios
// by, and far below what a lost fast path costs. --report-only prints the figures and never fails
// (the emulated arm64 run, whose timings mean nothing).

#include "GuardedRatios.h"

#include "printer-sim/ScanPageSource.h"
#include "scan/JpegPageDecoder.h"
#include "scan/ScanCms.h"
#include "scan/ScanGeometry.h"
#include "scan/ScanPageWriter.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

namespace {

// Indexes 0 and 1 scale the 300 dots per inch scan down; index 2 keeps it.
constexpr int indexes[] = { 0, 1, 2 };
constexpr int oneToOne = 2;

const ScanColour colours[] = { ScanColour::Colour, ScanColour::Grey, ScanColour::BlackAndWhite };

double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The processor time of `repeats` runs of `work` in a row, in ms. Every job
// here runs on this thread and waits for nothing, so its cost is the time
// this thread runs; unlike the wall clock, that does not grow while other
// programs hold the processor.
double msOf(const std::function<void()> &work, int repeats = 1)
{
    const double start = threadMs();
    for (int i = 0; i < repeats; ++i)
        work();
    return threadMs() - start;
}

// How many runs in a row make a sample of at least this long out of one
// that takes `ms`.
constexpr double sampleMs = 50;

int repeatsFor(double ms)
{
    return std::max(1, int(std::ceil(sampleMs / std::max(ms, 0.01))));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The scanner's raw lines of one page, as the simulated printer draws them.
std::vector<uint8_t> scanLines(const PageGeometry &g)
{
    sim::ScanRequest request;
    request.bitsPerPixel = g.scanBitsPerPixel;
    request.horizontalDpi = g.scanHorizontalDpi;
    request.verticalDpi = g.scanVerticalDpi;
    request.pixelsPerLine = g.pixelsPerLine;
    request.lines = g.lines;
    const size_t lineBytes = size_t(g.scanLineBytes());
    std::vector<uint8_t> page(lineBytes * size_t(g.lines));
    for (int line = 0; line < g.lines; ++line)
        sim::ScanPageSource::pictureLine(
            request, g.pixelsPerLine, line, page.data() + size_t(line) * lineBytes);
    return page;
}

// The band loop's output region: the lines three scan lines can give, one
// more for the scaler's rounding, within the page's output buffer.
size_t regionBytes(const PageGeometry &g, int lineBytes)
{
    const int lines = std::min(655360 / lineBytes, (3 * g.scaleY() + 9999) / 10000 + 1);
    return size_t(lines) * size_t(lineBytes);
}

// The image library alone, in bands of three lines as the road sends them.
void libraryJob(const PageGeometry &g, std::vector<uint8_t> &page)
{
    ScanCms cms;
    if (cms.init(g) != 0)
        return;
    std::vector<uint8_t> output(regionBytes(g, cms.lineBytes()));
    const size_t lineBytes = size_t(g.scanLineBytes());
    for (int done = 0; done < g.lines; done += 3)
        cms.process(output.data(), int(output.size()), page.data() + size_t(done) * lineBytes,
            std::min(3, g.lines - done));
    cms.end();
}

// Post-processing as the band loop runs it: the library, the page file and
// its preview. 0, or -1.
int postProcess(const PageGeometry &g, std::vector<uint8_t> &page, const QString &pageFile,
    const QString &previewFile)
{
    ScanCms cms;
    ScanPageWriter writer;
    QFile::remove(pageFile);
    if (writer.begin(pageFile, g, previewFile) != 0 || cms.init(g) != 0)
        return -1;
    const int stride = cms.lineBytes();
    std::vector<uint8_t> output(regionBytes(g, stride));
    const size_t lineBytes = size_t(g.scanLineBytes());
    for (int done = 0; done < g.lines; done += 3) {
        const int delivered = cms.process(output.data(), int(output.size()),
            page.data() + size_t(done) * lineBytes, std::min(3, g.lines - done));
        for (int i = 0; i < delivered; ++i)
            writer.writeLine(output.data() + size_t(i) * size_t(stride), cms.linePixels());
    }
    cms.end();
    return writer.finish() == 0 ? 0 : -1;
}

// The finished page's rows, read back from its file.
struct Picture
{
    int width = 0, height = 0, components = 0;
    std::vector<uint8_t> rows;
};

Picture readPicture(const QString &path)
{
    Picture picture;
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    JpegPageDecoder decoder;
    if (file && decoder.open(file) == 0 && decoder.start() == 0) {
        picture.width = decoder.width();
        picture.height = decoder.height();
        picture.components = decoder.components();
        const int rowBytes = picture.width * picture.components;
        picture.rows.resize(size_t(rowBytes) * size_t(picture.height));
        if (decoder.readRows(picture.rows.data(), picture.height, rowBytes) != picture.height)
            picture = Picture();
        decoder.close();
    }
    if (file)
        std::fclose(file);
    return picture;
}

// libjpeg-turbo alone encoding the page into a file at quality 75, as the
// road writes its page.
void turboEncode(const Picture &picture, const QString &path)
{
    std::FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return;
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = picture.components;
    cinfo.in_color_space = picture.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = size_t(picture.width) * size_t(picture.components);
    for (int y = 0; y < picture.height; ++y) {
        JSAMPROW row[1] = { const_cast<uint8_t *>(picture.rows.data()) + size_t(y) * rowBytes };
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

struct Ratio
{
    GuardedRatio guarded;
    std::vector<double> rounds;
    std::vector<double> numerator, denominator; // ms of one run, each round
};

} // namespace

int main(int argc, char **argv)
{
    int rounds = 7;
    bool reportOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--report-only") == 0)
            reportOnly = true;
        else {
            std::fprintf(stderr, "usage: bench_ratio_guard [--rounds N] [--report-only]\n");
            return 2;
        }
    }
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    const QString pageFile = folder.path() + QStringLiteral("/page.jpg");
    const QString previewFile = folder.path() + QStringLiteral("/prvw_page.jpg");
    const QString turboFile = folder.path() + QStringLiteral("/turbo.jpg");

    std::vector<Ratio> ratios;
    bool failed = false;
    for (ScanColour colour : colours) {
        PageGeometry geometry[3];
        for (int index : indexes)
            geometry[index] = PageGeometry::compute(index, colour, 0, false);
        // All three read the same scan: one page serves every job.
        std::vector<uint8_t> page = scanLines(geometry[oneToOne]);
        Picture pictures[3];
        for (int index : indexes) {
            const PageGeometry &g = geometry[index];
            if (g.pixelsPerLine != geometry[oneToOne].pixelsPerLine
                || g.lines != geometry[oneToOne].lines
                || postProcess(g, page, pageFile, previewFile) != 0) {
                std::fprintf(stderr, "bench_ratio_guard: no page for index %d\n", index);
                return 2;
            }
            pictures[index] = readPicture(pageFile);
        }

        // A warm run of each, to size the samples.
        const int libraryRepeats = repeatsFor(msOf([&] { libraryJob(geometry[oneToOne], page); }));
        int roadRepeats[3];
        for (int index : indexes) {
            turboEncode(pictures[index], turboFile);
            roadRepeats[index] = repeatsFor(msOf([&] { turboEncode(pictures[index], turboFile); }));
        }

        // The downscales at 0 and 1, then the roads at 0 to 2.
        const size_t first = ratios.size();
        for (const GuardedRatio &guarded : guardedRatios(colour))
            ratios.push_back({ guarded, {}, {}, {} });

        // What a ratio compares runs side by side: the three library jobs,
        // then each road beside its encode.
        for (int round = 0; round < rounds; ++round) {
            double library[3], road[3], turbo[3];
            for (int step = 0; step < 3; ++step) {
                const int index = indexes[(step + round) % 3];
                library[index] = msOf([&] { libraryJob(geometry[index], page); }, libraryRepeats);
            }
            for (int step = 0; step < 3; ++step) {
                const int index = indexes[(step + round) % 3];
                const PageGeometry &g = geometry[index];
                const int repeats = roadRepeats[index];
                const auto roadRun = [&] {
                    road[index]
                        = msOf([&] { postProcess(g, page, pageFile, previewFile); }, repeats);
                };
                const auto turboRun = [&] {
                    turbo[index] = msOf([&] { turboEncode(pictures[index], turboFile); }, repeats);
                };
                if (round % 2) {
                    turboRun();
                    roadRun();
                } else {
                    roadRun();
                    turboRun();
                }
            }
            const auto add = [&](size_t at, double numerator, double denominator, int repeats) {
                ratios[at].rounds.push_back(numerator / denominator);
                ratios[at].numerator.push_back(numerator / repeats);
                ratios[at].denominator.push_back(denominator / repeats);
            };
            add(first, library[0], library[oneToOne], libraryRepeats);
            add(first + 1, library[1], library[oneToOne], libraryRepeats);
            for (int index : indexes)
                add(first + 2 + size_t(index), road[index], turbo[index], roadRepeats[index]);
        }
    }

    std::printf("%d rounds, interleaved; medians of each round's ratio, and of each side's "
                "processor time for one run (ms)\n",
        rounds);
    std::printf("%-42s %7s %7s %7s %7s %7s %7s %7s  %s\n", "ratio", "median", "min", "max",
        "target", "limit", "ms", "/ ms", "");
    for (const Ratio &ratio : ratios) {
        const GuardedRatio &guarded = ratio.guarded;
        const double value = median(ratio.rounds);
        const RatioVerdict verdict = judgeRatio(guarded, value);
        failed = failed || verdict == RatioVerdict::Regression;
        std::printf("%-42s %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f  %s\n", guarded.name.c_str(),
            value, *std::min_element(ratio.rounds.begin(), ratio.rounds.end()),
            *std::max_element(ratio.rounds.begin(), ratio.rounds.end()), guarded.target,
            guarded.limit, median(ratio.numerator), median(ratio.denominator),
            verdictText(verdict));
    }
    if (failed && !reportOnly) {
        std::printf("bench_ratio_guard: a ratio is past its limit\n");
        return 1;
    }
    return 0;
}
