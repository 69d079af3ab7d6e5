// The scan road against the simulated printer on loopback, for every
// resolution index and colour mode of an A4 page:
//
//   tests/isolate --keep "$PWD" -- build/tools/bench/bench_scan_road [PAGES [INDEX]]
//
// For each setting it prints
//   - pages per second through the whole road (scanner channel, data file,
//     post-processing into the page file and its preview), PAGES pages (3);
//   - the process's peak memory over one page and over PAGES pages (the
//     simulator runs in the process and is counted too);
//   - the time of each step: the scanner I/O, the simulator making the same
//     page alone (the road keeps up when the two are close), decoding the
//     scanner's JPEG, the image library, the JPEG encoding of the page file
//     and its preview;
//   - libjpeg-turbo alone encoding the same page at quality 75, measured in
//     the same run, and the ratios the road is held to: post-processing
//     (library + encoding + preview) within 1.5 × that encode, the library
//     under 10 % of post-processing.
// The post-processing steps and libjpeg-turbo are timed in this thread's
// processor time (threadMs); the I/O, the simulator and the band loop as
// the road runs it on the wall clock.
// The steps run in rounds, each round measuring every step once, one after
// another (five rounds, three for pages over 10 megapixels); the table
// prints each step's median and the median of the rounds' ratios, so a
// burst of load on a shared machine moves neither.

#include "DeviceManager.h"
#include "UIStruct.h"
#include "printer-sim/ScanPageSource.h"
#include "printer-sim/SimPrinter.h"
#include "scan/EditedImageSaver.h"
#include "scan/JpegPageDecoder.h"
#include "scan/ScanBandBuffer.h"
#include "scan/ScanBandLoop.h"
#include "scan/ScanCms.h"
#include "scan/ScanJob.h"
#include "scan/ScanLineReader.h"
#include "scan/ScanPageWriter.h"
#include "scan/ScanParameters.h"
#include "scan/ScanPreview.h"
#include "scan/ScanProgressReporter.h"
#include "scan/Scanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time of this thread in ms. The post-processing steps and
// libjpeg-turbo run on this thread and wait for nothing, so their cost is
// the time the thread runs; unlike the wall clock, it does not grow while
// the other programs of a shared machine hold the processor. A read is a
// system call (microseconds on a virtual machine), so the loops below read
// it once per chunk of rows.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr int chunkRows = 64;

// The process's peak resident memory in MB since the last reset.
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Writes what arrives into the data file, as the Scanner does.
class DataFile : public ScanPageHandler
{
public:
    int beginPage(ScanParameters &block) override
    {
        file = std::fopen(QFile::encodeName(block.dataFile).constData(), "wb");
        return file ? 0 : 102;
    }
    int pageData(ScanParameters &, const char *data, int length) override
    {
        return std::fwrite(data, 1, size_t(length), file) == size_t(length) ? 0 : 102;
    }
    void endPage(ScanParameters &) override
    {
        if (file)
            std::fclose(file);
        file = nullptr;
    }
    std::FILE *file = nullptr;
};

struct Steps
{
    double io = 0, simulator = 0, decode = 0, library = 0, encode = 0, preview = 0, turbo = 0,
           bandLoop = 0;
    double previewJpeg = 0; // the preview's own JPEG, a part of preview
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each step's median over the rounds.
Steps medians(const std::vector<Steps> &rounds)
{
    auto of = [&rounds](double Steps::*step) {
        std::vector<double> values;
        for (const Steps &round : rounds)
            values.push_back(round.*step);
        return median(values);
    };
    return { of(&Steps::io), of(&Steps::simulator), of(&Steps::decode), of(&Steps::library),
        of(&Steps::encode), of(&Steps::preview), of(&Steps::turbo), of(&Steps::bandLoop),
        of(&Steps::previewJpeg) };
}

// The median over the rounds of a ratio each round measures.
double medianRatio(const std::vector<Steps> &rounds, double (*ratio)(const Steps &))
{
    std::vector<double> values;
    for (const Steps &round : rounds)
        values.push_back(ratio(round));
    return median(values);
}

double postProcessing(const Steps &s)
{
    return s.library + s.encode + s.preview;
}

// The rows that the steps below decode the page file into lie a multiple of
// 32 bytes apart, so that ScanBandBuffer can keep every one of them off a
// 32-byte boundary: as in the road, the rows are read right after they are
// decoded and must be in the cache (see ScanBandBuffer), and libjpeg-turbo's
// time must not depend on where the heap put them.
size_t decodedRowPitch(size_t rowBytes)
{
    return (rowBytes + ScanBandBuffer::boundary - 1) / ScanBandBuffer::boundary
        * ScanBandBuffer::boundary;
}

// libjpeg-turbo alone: the page file's rows encoded at quality 75 into a
// file beside it, as the road writes its page; only the encoder's calls and
// the file's close are timed.
double turboEncode(const QString &pageFile)
{
    std::FILE *file = std::fopen(QFile::encodeName(pageFile).constData(), "rb");
    JpegPageDecoder decoder;
    if (!file || decoder.open(file) != 0 || decoder.start() != 0)
        return 0;
    const int width = decoder.width(), height = decoder.height();
    const int components = decoder.components();
    const size_t rowBytes = decodedRowPitch(size_t(width) * size_t(components));
    ScanBandBuffer rows(chunkRows, rowBytes);

    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors);
    double start = threadMs();
    std::FILE *out = std::fopen(QFile::encodeName(pageFile + ".turbo.jpg").constData(), "wb");
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    double ms = threadMs() - start;
    for (int y = 0; y < height; y += chunkRows) {
        const int count = std::min(chunkRows, height - y);
        decoder.readRows(rows.data(), count, int(rowBytes));
        start = threadMs();
        for (int i = 0; i < count; ++i) {
            JSAMPROW row[1] = { rows.data() + size_t(i) * rowBytes };
            jpeg_write_scanlines(&cinfo, row, 1);
        }
        ms += threadMs() - start;
    }
    start = threadMs();
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    ms += threadMs() - start;
    decoder.close();
    std::fclose(file);
    return ms;
}

// The preview made from the page's rows (read back from the page file; only
// the preview's own work is timed); `jpeg` gets the part its save takes (its
// JPEG, or the copy of a page that is its own preview).
double timedPreview(const QString &pageFile, double &jpeg)
{
    std::FILE *file = std::fopen(QFile::encodeName(pageFile).constData(), "rb");
    JpegPageDecoder decoder;
    if (!file || decoder.open(file) != 0 || decoder.start() != 0)
        return 0;
    const size_t rowBytes = decodedRowPitch(size_t(decoder.width()) * size_t(decoder.components()));
    ScanBandBuffer rows(chunkRows, rowBytes);
    ScanPreview preview;
    double start = threadMs();
    preview.begin(decoder.width(), decoder.height(), decoder.components(), pageFile);
    double ms = threadMs() - start;
    for (int y = 0; y < decoder.height(); y += chunkRows) {
        const int count = std::min(chunkRows, decoder.height() - y);
        decoder.readRows(rows.data(), count, int(rowBytes));
        start = threadMs();
        for (int i = 0; i < count; ++i)
            preview.addRow(rows.data() + size_t(i) * rowBytes);
        ms += threadMs() - start;
    }
    start = threadMs();
    preview.save(pageFile + QStringLiteral(".preview.jpg"));
    jpeg = threadMs() - start;
    ms += jpeg;
    decoder.close();
    std::fclose(file);
    return ms;
}

// The band loop as the road runs it, a band decoded and then processed
// while its lines are still in the cache. The processor time of a chunk of
// bands is split between the decoding, the library and the page file's
// encoding as the wall clock around each divides it.
void timedBandLoop(ScanParameters &block, Steps &steps)
{
    const PageGeometry &g = block.geometry;
    ScanLineReader reader;
    ScanPageWriter writer;
    ScanCms cms;
    if (reader.open(block.dataFile, g) != 0 || writer.begin(block.pageFile, g) != 0
        || cms.init(g) != 0)
        return;
    const int stride = cms.lineBytes();
    std::vector<uint8_t> output(size_t(stride) * 8);
    ScanBandBuffer band(ScanBandLoop::bandLines, size_t(g.scanLineBytes()));
    for (int first = 0; first < g.lines; first += 3 * chunkRows) {
        const int last = std::min(g.lines, first + 3 * chunkRows);
        double decodeWall = 0, libraryWall = 0, encodeWall = 0;
        const double start = threadMs();
        for (int done = first; done < last; done += 3) {
            const int lines = std::min(3, g.lines - done);
            auto wall = Clock::now();
            reader.readBand(band.data(), lines);
            decodeWall += msSince(wall);
            wall = Clock::now();
            const int delivered
                = cms.process(output.data(), int(output.size()), band.data(), lines);
            libraryWall += msSince(wall);
            wall = Clock::now();
            for (int i = 0; i < delivered; ++i)
                writer.writeLine(output.data() + size_t(i) * size_t(stride), cms.linePixels());
            encodeWall += msSince(wall);
        }
        const double ms = threadMs() - start;
        const double wall = decodeWall + libraryWall + encodeWall;
        if (wall <= 0)
            continue;
        steps.decode += ms * decodeWall / wall;
        steps.library += ms * libraryWall / wall;
        steps.encode += ms * encodeWall / wall;
    }
    cms.end();
    const double start = threadMs();
    writer.finish();
    steps.encode += threadMs() - start;
}

Steps measureSteps(DeviceIOManager &devices, const UIStruct_scanSettings &settings,
    const QString &folder, Printer_struct &printer)
{
    Steps steps;
    ScanParameters block = ScanParameters::fromSettings(settings, folder, nullptr);
    block.geometry
        = PageGeometry::compute(block.resolutionIndex, block.colour, block.sizeIndex, block.raw);
    block.receiveBuffer.assign(65536, 0);
    block.pageFile = folder + QStringLiteral("/steps.jpg");

    DataFile data;
    ScanJob job(&devices, &data, [](int) {});
    auto start = Clock::now();
    if (job.scanPage(&printer, block) != 0)
        std::fprintf(stderr, "bench_scan_road: the scan failed\n");
    steps.io = msSince(start);

    sim::ScanRequest request;
    request.jpeg = true;
    request.bitsPerPixel = block.geometry.scanBitsPerPixel;
    request.horizontalDpi = block.geometry.scanHorizontalDpi;
    request.verticalDpi = block.geometry.scanVerticalDpi;
    request.pixelsPerLine = block.geometry.pixelsPerLine;
    request.lines = block.geometry.lines;
    start = Clock::now();
    {
        sim::ScanPageSource source(request);
        sim::Bytes chunk;
        while (!source.done()) {
            chunk.clear();
            source.produce(chunk, 65536);
        }
    }
    steps.simulator = msSince(start);

    // Every step writes new files, as a scan does: a file written over is
    // emptied first, which on ext4 costs its close a write-out.
    const auto removeOutputs = [&block] {
        for (const char *suffix : { "", ".preview.jpg", ".turbo.jpg" })
            QFile::remove(block.pageFile + QLatin1String(suffix));
        QFile::remove(EditedImageSaver::previewOf(block.pageFile));
    };
    removeOutputs();
    timedBandLoop(block, steps);
    steps.preview = timedPreview(block.pageFile, steps.previewJpeg);
    steps.turbo = turboEncode(block.pageFile);

    removeOutputs();
    start = Clock::now();
    ScanBandLoop::run(block);
    steps.bandLoop = msSince(start);
    QFile::remove(block.dataFile);
    removeOutputs();
    return steps;
}

// Whole scans through the Scanner, each followed by its preview; seconds.
double scanPages(DeviceIOManager &devices, const UIStruct_scanSettings &settings,
    const QString &folder, Printer_struct &printer, int pages)
{
    Scanner scanner(&devices);
    const auto start = Clock::now();
    // What the screens would be told; the page file is named here.
    ScanProgressReporter reporter(nullptr, nullptr);
    for (int page = 0; page < pages; ++page) {
        ScanParameters block = ScanParameters::fromSettings(
            settings, folder, [&reporter](ScanParameters &b) { reporter.report(b); });
        if (scanner.scan(&printer, block) != 0)
            std::fprintf(stderr, "bench_scan_road: the scan failed\n");
    }
    return msSince(start) / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int onlyIndex = argc > 2 ? std::atoi(argv[2]) : -1;
    sim::SimPrinter simulator("127.0.0.5");
    if (!simulator.start())
        return 1;
    QTemporaryDir folder;
    DeviceManager devices;
    Printer_struct printer {};
    std::strcpy(printer.deviceUri, "socket://127.0.0.5");

    const char *const modeNames[] = { "colour", "b&w", "grey" };
    std::printf("A4 pages, %d a setting; times in ms; peaks in MB (simulator included)\n", pages);
    std::printf("%-12s %7s %7s %7s | %6s %6s | %6s %6s %6s %6s %5s | %6s %5s %5s | %6s %6s\n",
        "setting", "pages/s", "peak1", "peakN", "I/O", "sim", "decode", "lib", "encode", "prevw",
        "pjpeg", "turbo", "x1.5", "lib%", "loop", "+dec/t");
    for (int index = 0; index < 5; ++index) {
        if (onlyIndex >= 0 && index != onlyIndex)
            continue;
        for (int colour = 0; colour < 3; ++colour) {
            UIStruct_scanSettings settings;
            settings.dpi = index;
            settings.color = colour;
            settings.originalSize = 0;

            resetPeak();
            scanPages(devices, settings, folder.path(), printer, 1);
            const double peakOne = peakMegabytes();
            resetPeak();
            const double seconds = scanPages(devices, settings, folder.path(), printer, pages);
            const double peakMany = peakMegabytes();

            const PageGeometry g = PageGeometry::compute(index, ScanColour(colour), 0, false);
            const int64_t pixels = int64_t(g.outputWidth) * g.outputLines;
            const int rounds = pixels > 10000000 ? 3 : 5;
            std::vector<Steps> measured;
            for (int round = 0; round < rounds; ++round)
                measured.push_back(measureSteps(devices, settings, folder.path(), printer));
            for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
                QFile::remove(folder.path() + QLatin1Char('/') + name);

            const Steps steps = medians(measured);
            const double ratio
                = medianRatio(measured, [](const Steps &s) { return postProcessing(s) / s.turbo; });
            const double libraryShare = medianRatio(
                measured, [](const Steps &s) { return s.library / postProcessing(s); });
            const double withDecode = medianRatio(
                measured, [](const Steps &s) { return (postProcessing(s) + s.decode) / s.turbo; });
            char setting[32];
            std::snprintf(setting, sizeof setting, "%d %s", index, modeNames[colour]);
            std::printf("%-12s %7.2f %7.0f %7.0f | %6.0f %6.0f | %6.1f %6.1f %6.1f %6.1f %5.1f | "
                        "%6.1f %5.2f %4.1f%% | %6.0f %6.2f\n",
                setting, pages / seconds, peakOne, peakMany, steps.io, steps.simulator,
                steps.decode, steps.library, steps.encode, steps.preview, steps.previewJpeg,
                steps.turbo, ratio, 100.0 * libraryShare, steps.bandLoop, withDecode);
            std::fflush(stdout);
        }
    }
    std::printf(
        "decode, lib, encode, prevw, turbo: processor time of the thread; the rest wall time;\n"
        "pjpeg: the part of prevw that writes the preview's JPEG (or copies the page file).\n"
        "Step times are medians over the rounds (5, or 3 over 10 megapixels); x1.5, lib%% "
        "and +dec/t are the medians of each round's ratio.\n"
        "x1.5: (lib + encode + preview) / turbo, target <= 1.5; lib%%: lib / that sum, "
        "target < 10%%;\n+dec/t: the same with the decoding of the scanner's JPEG; "
        "loop: the band loop as the road runs it (decode + lib + encode)\n");
    return 0;
}
