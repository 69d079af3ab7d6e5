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
// Step times are the best of five runs (three for pages over 10 megapixels,
// one over 40), since the figures are taken on shared machines.

#include "DeviceManager.h"
#include "UIStruct.h"
#include "printer-sim/ScanPageSource.h"
#include "printer-sim/SimPrinter.h"
#include "scan/JpegPageDecoder.h"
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

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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
};

Steps best(const Steps &a, const Steps &b)
{
    if (a.io == 0)
        return b;
    return { std::min(a.io, b.io), std::min(a.simulator, b.simulator), std::min(a.decode, b.decode),
        std::min(a.library, b.library), std::min(a.encode, b.encode),
        std::min(a.preview, b.preview), std::min(a.turbo, b.turbo),
        std::min(a.bandLoop, b.bandLoop) };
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
    std::vector<uint8_t> row(size_t(width) * size_t(components));

    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors);
    double ms = 0;
    auto start = Clock::now();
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
    ms += msSince(start);
    for (int y = 0; y < height; ++y) {
        decoder.readRows(row.data(), 1, int(row.size()));
        JSAMPROW rows[1] = { row.data() };
        start = Clock::now();
        jpeg_write_scanlines(&cinfo, rows, 1);
        ms += msSince(start);
    }
    start = Clock::now();
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    ms += msSince(start);
    decoder.close();
    std::fclose(file);
    return ms;
}

// The preview made from the page's rows (read back from the page file; only
// the preview's own work is timed).
double timedPreview(const QString &pageFile)
{
    std::FILE *file = std::fopen(QFile::encodeName(pageFile).constData(), "rb");
    JpegPageDecoder decoder;
    if (!file || decoder.open(file) != 0 || decoder.start() != 0)
        return 0;
    std::vector<uint8_t> row(size_t(decoder.width()) * size_t(decoder.components()));
    ScanPreview preview;
    auto start = Clock::now();
    preview.begin(decoder.width(), decoder.height(), decoder.components());
    double ms = msSince(start);
    for (int y = 0; y < decoder.height(); ++y) {
        decoder.readRows(row.data(), 1, int(row.size()));
        start = Clock::now();
        preview.addRow(row.data());
        ms += msSince(start);
    }
    start = Clock::now();
    preview.save(pageFile + QStringLiteral(".preview.jpg"));
    ms += msSince(start);
    decoder.close();
    std::fclose(file);
    return ms;
}

// The band loop with a clock around each of its three kinds of work.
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
    std::vector<uint8_t> band(size_t(3) * size_t(g.scanLineBytes()));
    for (int done = 0; done < g.lines; done += 3) {
        const int lines = std::min(3, g.lines - done);
        auto start = Clock::now();
        reader.readBand(band.data(), lines);
        steps.decode += msSince(start);
        start = Clock::now();
        const int delivered = cms.process(output.data(), int(output.size()), band.data(), lines);
        steps.library += msSince(start);
        start = Clock::now();
        for (int i = 0; i < delivered; ++i)
            writer.writeLine(output.data() + size_t(i) * size_t(stride), cms.linePixels());
        steps.encode += msSince(start);
    }
    cms.end();
    const auto start = Clock::now();
    writer.finish();
    steps.encode += msSince(start);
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

    timedBandLoop(block, steps);
    steps.preview = timedPreview(block.pageFile);
    steps.turbo = turboEncode(block.pageFile);

    start = Clock::now();
    ScanBandLoop::run(block);
    steps.bandLoop = msSince(start);
    QFile::remove(block.dataFile);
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
    std::printf("%-12s %7s %7s %7s | %6s %6s | %6s %6s %6s %6s | %6s %5s %5s | %6s %6s\n",
        "setting", "pages/s", "peak1", "peakN", "I/O", "sim", "decode", "lib", "encode", "prevw",
        "turbo", "x1.5", "lib%", "loop", "+dec/t");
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
            const int reps = pixels > 40000000 ? 1 : pixels > 10000000 ? 3 : 5;
            Steps steps;
            for (int rep = 0; rep < reps; ++rep)
                steps = best(steps, measureSteps(devices, settings, folder.path(), printer));
            for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
                QFile::remove(folder.path() + QLatin1Char('/') + name);

            const double post = steps.library + steps.encode + steps.preview;
            char setting[32];
            std::snprintf(setting, sizeof setting, "%d %s", index, modeNames[colour]);
            std::printf("%-12s %7.2f %7.0f %7.0f | %6.0f %6.0f | %6.0f %6.0f %6.0f %6.0f | %6.0f "
                        "%5.2f %4.1f%% | %6.0f %6.2f\n",
                setting, pages / seconds, peakOne, peakMany, steps.io, steps.simulator,
                steps.decode, steps.library, steps.encode, steps.preview, steps.turbo,
                post / steps.turbo, 100.0 * steps.library / post, steps.bandLoop,
                (post + steps.decode) / steps.turbo);
            std::fflush(stdout);
        }
    }
    std::printf("x1.5: (lib + encode + preview) / turbo, target <= 1.5; lib%%: lib / that sum, "
                "target < 10%%;\n+dec/t: the same with the decoding of the scanner's JPEG; "
                "loop: the band loop as the road runs it (decode + lib + encode)\n");
    return 0;
}
