// Colour conversion through real jobs: the gray curves, the RGB grid, gray
// to black, the pixel-to-line converters that read the converted line, the
// light-ink table file, the colour-file names and the built-in tables.

#include "ColourStages.h"
#include "JobFixture.h"
#include "LogReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace qnzeltest;

namespace {

using Bytes = std::vector<uint8_t>;

// A contone (method 1..15) or, with 0x20 added, a halftoned job whose planes
// stay readable after a line: that halftone method has no screen stage.
DEVICESET ColourSet(int in, int out, int method, int width, int media = 0)
{
    DEVICESET set = ScanSet(8, width, 10000, 10000);
    set.HTMethod = method;
    set.HTMediaI = media;
    set.HTColorI = static_cast<uint8_t>(in);
    set.HTColorO = static_cast<uint8_t>(out);
    return set;
}

// The planes of a halftoned job's last line, one after the other.
Bytes Planes(const SourceInfRecord *record, int channels, int bytesPerPlane)
{
    // The planes belong to the job's record, so their bytes are copied out here and stay valid
    // whatever the job does next. The caller has to pass no more channels and bytes than the job's
    // planes hold, as nothing here checks either.
    Bytes all;
    for (int c = 0; c < channels; ++c)
        all.insert(all.end(), record->planes[c], record->planes[c] + bytesPerPlane);
    return all;
}

// A private folder for table files, removed with what it holds.
class TableFolder
{
public:
    TableFolder()
    {
        // mkdtemp writes the final name over the six X characters, so the template has to be a
        // writable array and not a pointer to a literal. When it fails the path stays empty, which
        // the destructor takes as nothing to remove.
        char name[] = "/tmp/tablesXXXXXX";
        m_path = mkdtemp(name) ? std::string(name) + "/" : std::string();
    }
    ~TableFolder()
    {
        // The overload of remove_all that takes an error code reports a failure there instead of
        // throwing, which a destructor must not do.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string &path() const { return m_path; }
    void Write(const std::string &name, const Bytes &bytes) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a job created right afterwards finds the whole file.
        std::ofstream(m_path + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    // Ends with a slash when the folder exists, so that file names are appended to it directly.
    std::string m_path;
};

// White, the darkest black and cyan: the grid's anchors.
const Bytes kRgbAnchors = { 255, 255, 255, 0, 0, 0, 0, 255, 255 };
// The same three pixels as the converted line holds them, four bytes to a pixel: black comes out
// of the grid as 35, 29, 25, and the fourth byte is 0 in all three.
const Bytes kConvertedAnchors = { 255, 255, 255, 0, 35, 29, 25, 0, 0, 255, 255, 0 };

TEST(ColourConvert, GrayToGrayByMedia)
{
    struct Case
    {
        int media;
        // What gray 128 becomes. 166 and 152 are also what rows 3 and 4 of SWGamma give at or
        // around the middle of their range, while media 0 and 3 leave the value as it is.
        uint8_t mid;
    } cases[] = { { 7, 152 }, { 6, 166 }, { 0, 128 }, { 3, 128 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.media);
        TestJob job(ColourSet(1, 1, 8, 3, c.media));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(StageNames(job.record()),
            std::vector<std::string>({ "SPCGray2Gray", "Color2Color", "ByteToDevice" }));
        // One line of three pixels: both ends of the range must stay put whatever the media, and
        // the middle value tells the curves apart.
        job.FeedNext({ 0, 128, 255 }, 1);
        ASSERT_EQ(job.lines.size(), 1u);
        EXPECT_EQ(job.lines[0].bytes, Bytes({ 0, c.mid, 255 }));
    }
}

TEST(ColourConvert, RgbGridAnchors)
{
    for (int media : { 0, 6, 7 }) {
        SCOPED_TRACE(media);
        // The mark is set before the job exists, because the line searched for below is written by
        // the time creation returns.
        LogMark log;
        TestJob job(ColourSet(2, 2, 1, 3, media));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(StageNames(job.record()),
            std::vector<std::string>({ "DEFRGB2RGBCC", "Color2Color", "ByteToDevice" }));
        EXPECT_NE(log.Since().find("->RGB 3DLUT=      =      " + std::to_string(media) + "\n"),
            std::string::npos);
        // Every tag reads the one grid: untagged lines, and tags 0, 2 and 7.
        job.FeedNext(kRgbAnchors, 1);
        // One tag for each of the three pixels.
        job.FeedNext(kRgbAnchors, 1, { 0, 2, 7 });
        ASSERT_EQ(job.lines.size(), 2u);
        // The converted anchors without their fourth byte, as this output kind has three channels
        // to a pixel.
        const Bytes expected = { 255, 255, 255, 35, 29, 25, 0, 255, 255 };
        EXPECT_EQ(job.lines[0].bytes, expected);
        EXPECT_EQ(job.lines[1].bytes, expected);
        EXPECT_EQ(Bytes(job.record()->convertedLine, job.record()->convertedLine + 12),
            kConvertedAnchors);

        // Values outside a byte are taken at the nearest end.
        unsigned char out[4] = {};
        const unsigned char tag = 3;
        // -5 counts as 0 and 300 as 255, so this is a lookup of cyan (0, 255, 255) and gives the
        // same four bytes as the cyan anchor.
        LUTCubicCMYK(-5, 300, 300, out, &tag, job.index());
        EXPECT_EQ(Bytes(out, out + 4), Bytes({ 0, 255, 255, 0 }));
    }
}

TEST(ColourConvert, GrayToBlack)
{
    {
        SCOPED_TRACE("the curve of method 8: K = 255 - v");
        TestJob job(ColourSet(1, 9, 8, 3));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(StageNames(job.record()),
            std::vector<std::string>({ "SPCGray2Key", "Buffer2Key", "ByteToDevice" }));
        // 100 becomes 255 - 100 = 155. In the converted line checked below, that value sits in the
        // fourth byte of its pixel and the other three bytes are 0.
        job.FeedNext({ 0, 100, 255 }, 1);
        ASSERT_EQ(job.lines.size(), 1u);
        EXPECT_EQ(job.lines[0].bytes, Bytes({ 255, 155, 0 }));
        EXPECT_EQ(Bytes(job.record()->convertedLine, job.record()->convertedLine + 12),
            Bytes({ 0, 0, 0, 255, 0, 0, 0, 155, 0, 0, 0, 0 }));
    }
    {
        SCOPED_TRACE("the toner curve, and the toner-save setters that change it");
        TestJob job(ColourSet(1, 9, 1, 3));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(StageNames(job.record()).front(), "DEFGray2Key");
        // Fed before a toner-save level is set, this line gives the same values as the curve of
        // method 8.
        job.FeedNext({ 0, 100, 255 }, 1);
        // The setter returns the job's index on success. Besides the job's level it switches the
        // curve pointers, which are global and outlive the job.
        EXPECT_EQ(UpdatePerryTonerSave(job.index(), 1), job.index());
        EXPECT_EQ(job.record()->tonerSaveLevel, 1);
        EXPECT_EQ(GrayTonerCurve, GRAYSAVELIGHT);
        EXPECT_EQ(ColorTonerCurve, TONERSAVELIGHT);
        // The new curve must reach a job that is already running. GRAYSAVELIGHT maps 0 to 68 and
        // 128 to 175, so the output is 255 - 68 = 187 and 255 - 175 = 80, and black takes less
        // toner than the 255 of the first line.
        job.FeedNext({ 0, 128, 255 }, 1);
        // 7 is recorded as level 3 and selects TONERGRAY, which maps each value to itself, so the
        // gray curve is back to neutral for the tests that follow. The two lines checked below
        // were captured before this call.
        EXPECT_EQ(UpdatePerryTonerSave(job.index(), 7), job.index());
        EXPECT_EQ(job.record()->tonerSaveLevel, 3);
        EXPECT_EQ(GrayTonerCurve, TONERGRAY);
        ASSERT_EQ(job.lines.size(), 2u);
        EXPECT_EQ(job.lines[0].bytes, Bytes({ 255, 155, 0 }));
        EXPECT_EQ(job.lines[1].bytes, Bytes({ 255 - 68, 255 - 175, 0 }));

        LogMark log;
        EXPECT_EQ(Update3DTonerSave(job.index(), 6), job.index());
        EXPECT_EQ(job.record()->tonerSaveLevel, 2);
        // 0 is accepted and returns the index, but the level stays at 2 and no second log line
        // appears: the count below covers both calls.
        EXPECT_EQ(Update3DTonerSave(job.index(), 0), job.index());
        EXPECT_EQ(job.record()->tonerSaveLevel, 2);
        EXPECT_EQ(Count(log.Since(), "->3DTonerSave_LV  = "), 1u);
    }
    // A job without a colour request is created as usual and has no colour context, so code that
    // reads the context has to allow for null.
    TestJob none(ScanSet(8, 3, 10000, 10000));
    ASSERT_EQ(none.Create(), 0);
    EXPECT_EQ(none.record()->colourContext, nullptr);
}

// Every converter that reads the converted line, each through a job: white,
// black and cyan RGB (or the grays 0, 100, 255 for the black kinds).
TEST(ColourConvert, ConvertersOfTheConvertedLine)
{
    const Bytes grays = { 0, 100, 255 };
    // The light-ink rows follow from integer halves of the converted line: 255 gives 127, 35 gives
    // 17, 29 gives 14 and 25 gives 12. With output kind 5 the first two inks fill two planes each
    // and the third keeps its full value; kind 7 splits the third as well.
    struct Case
    {
        int in, out, method;
        const char *converter;
        Bytes expected; // halftoned: the planes one after the other; contone: the line
    } cases[] = {
        { 1, 9, 0x21, "Buffer2LineKey", { 255, 155, 0 } },
        { 2, 3, 0x21, "Buffer2LineCMY", { 255, 35, 0, 255, 29, 255, 255, 25, 255 } },
        { 2, 4, 0x21, "Buffer2LineCMYK", { 255, 35, 0, 255, 29, 255, 255, 25, 255, 0, 0, 0 } },
        // Light inks from the default table: each half of the ink value.
        { 2, 5, 0x21, "Buffer2LineCMYcm",
            { 127, 17, 0, 127, 17, 0, 127, 14, 127, 127, 14, 127, 255, 25, 255 } },
        { 2, 6, 0x21, "Buffer2LineCMYKcm",
            { 127, 17, 0, 127, 17, 0, 127, 14, 127, 127, 14, 127, 255, 25, 255, 0, 0, 0 } },
        { 2, 7, 0x21, "Buffer2LineCMYKcmy",
            { 127, 17, 0, 127, 17, 0, 127, 14, 127, 127, 14, 127, 127, 12, 127, 127, 12, 127, 0, 0,
                0 } },
        { 2, 8, 0x21, "Buffer2LineColor", { 255, 35, 0, 255, 29, 255, 255, 25, 255, 0, 0, 0 } },
        // 16-bit planes from the converted line's bytes, two to a sample.
        { 2, 12, 0x21, "Buffer2LineColor16",
            { 255, 255, 25, 0, 0, 0, 255, 0, 0, 255, 0, 0, 35, 29, 255, 0, 0, 0 } },
        { 1, 9, 1, "Buffer2Key", { 255, 155, 0 } },
        { 2, 4, 1, "Buffer2Color", kConvertedAnchors },
        { 2, 12, 1, "Buffer2Color16",
            { 255, 255, 255, 0, 35, 29, 25, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0 } },
        { 2, 5, 1, "Buffer2CMYcm",
            { 127, 127, 127, 127, 255, 17, 17, 14, 14, 25, 0, 0, 127, 127, 255 } },
        { 2, 6, 1, "Buffer2CMYKcm",
            { 127, 127, 127, 127, 255, 0, 17, 17, 14, 14, 25, 0, 0, 0, 127, 127, 255, 0 } },
        { 2, 7, 1, "Buffer2CMYKcmy",
            { 127, 127, 127, 127, 127, 127, 0, 17, 17, 14, 14, 12, 12, 0, 0, 0, 127, 127, 127, 127,
                0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.converter);
        TestJob job(ColourSet(c.in, c.out, c.method, 3));
        ASSERT_EQ(job.Create(), 0);
        const std::vector<std::string> names = StageNames(job.record());
        // The converter under test is the middle stage, between the colour conversion and the
        // output stage.
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[1], c.converter);
        // Both inputs are three pixels wide: three bytes for gray, nine for RGB.
        job.FeedNext(c.in == 1 ? grays : kRgbAnchors, 1);
        ASSERT_EQ(job.lines.size(), 1u);
        // Halftoned jobs are checked on the planes in the record, contone jobs on the line they
        // deliver.
        if (c.method & QNZEL_METHOD_HALFTONE_MASK) {
            // Output kind 12 has two bytes to a sample, so three pixels take six bytes of a plane.
            // Its samples use up the twelve converted bytes after two pixels of three channels,
            // which is why the third pixel is 0 in the expected values.
            const int sampleBytes = c.out > 10 ? 2 : 1;
            EXPECT_EQ(Planes(job.record(), ChannelNumber(c.out), 3 * sampleBytes), c.expected);
        } else {
            EXPECT_EQ(job.lines[0].bytes, c.expected);
        }
    }
}

TEST(ColourConvert, LightInkTableFile)
{
    // Longer than the table's 2048 bytes, so that the longest case has bytes left over.
    // Neighbouring bytes differ (3, 10, 17, ...), so a table read from the wrong offset by a byte
    // would show.
    Bytes pattern(3000);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 7 + 3);
    // The default table: 256 rows of 8 bytes, where row v holds v / 2 throughout, for instance 17
    // in row 35 and 127 in row 255.
    const Bytes halves = [] {
        Bytes table(2048);
        for (int v = 0; v < 256; ++v)
            std::fill(
                table.begin() + 8 * v, table.begin() + 8 * v + 8, static_cast<uint8_t>(v / 2));
        return table;
    }();
    // The first n bytes of the pattern, the rest of the table 0.
    const auto head = [&pattern](size_t n) {
        Bytes table(2048, 0);
        std::copy(pattern.begin(), pattern.begin() + static_cast<long>(std::min<size_t>(n, 2048)),
            table.begin());
        return table;
    };
    // The 1001-byte file ends one byte into row 125, since 125 * 8 = 1000. That byte comes from
    // the file and the rest of the table must be 0, not the default halves. The default appears
    // where nothing could be read.
    struct Case
    {
        const char *situation;
        int fileBytes; // -1 no file, -2 a folder in its place
        int read;
        Bytes table;
    } cases[] = {
        { "no table file", -1, 0, halves },
        { "a whole table", 2048, 2048, head(2048) },
        { "exactly 1024 bytes: rows 128 to 255 are 0", 1024, 1024, head(1024) },
        { "a short file ending inside a row", 1001, 1001, head(1001) },
        { "a longer file: the table's bytes only", 3000, 2048, head(2048) },
        { "a folder in its place", -2, 0, halves },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        // Declared before the job, so it is destroyed after it: the set-up below keeps a bare
        // pointer to this folder's path.
        TableFolder folder;
        if (c.fileBytes >= 0) {
            folder.Write("L_cm257.LUT", Bytes(pattern.begin(), pattern.begin() + c.fileBytes));
        } else if (c.fileBytes == -2) {
            ASSERT_EQ(mkdir((folder.path() + "L_cm257.LUT").c_str(), 0700), 0);
        }
        DEVICESET set = ColourSet(2, 5, 0x21, 3);
        set.HTPath = folder.path().c_str();
        // A value that no case expects, so a result left over from the case before cannot pass for
        // this one's.
        readresult = -7;
        TestJob job(set);
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(readresult, c.read);
        const auto *context
            = static_cast<const PixelToLineContext *>(job.record()->pixelToLineContext);
        ASSERT_NE(context->lightInkTable, nullptr);
        EXPECT_EQ(Bytes(context->lightInkTable, context->lightInkTable + 2048), c.table);
        // The split reads the rows of the ink values: white's row 255, black's 35 and 29.
        job.FeedNext(kRgbAnchors, 1);
        // Three bytes to a plane, so index 4 is plane 1, pixel 1. The planes of a pixel read
        // successive bytes of a row: the first ink's row gives planes 0 and 1 from bytes 0 and 1,
        // and the second ink's row gives plane 2 from byte 2.
        const Bytes planes = Planes(job.record(), 5, 3);
        EXPECT_EQ(planes[0], c.table[8 * 255]);
        EXPECT_EQ(planes[1], c.table[8 * 35]);
        EXPECT_EQ(planes[4], c.table[8 * 35 + 1]);
        EXPECT_EQ(planes[7], c.table[8 * 29 + 2]);
    }
    {
        SCOPED_TRACE("a table directory too long for a name is not cut to another one");
        // The name does not fit, yet creation must succeed with the default table. The string is a
        // named variable because the set-up points into it until the job is gone.
        const std::string longPath = "/tmp/" + std::string(300, 'd') + "/";
        DEVICESET set = ColourSet(2, 5, 0x21, 3);
        set.HTPath = longPath.c_str();
        TestJob job(set);
        ASSERT_EQ(job.Create(), 0);
        const auto *context
            = static_cast<const PixelToLineContext *>(job.record()->pixelToLineContext);
        EXPECT_EQ(Bytes(context->lightInkTable, context->lightInkTable + 2048), halves);
    }
}

TEST(ColourFiles, LightInkTableName)
{
    char path[QNZEL_NAME_BYTES] = {};
    // The buffer is both input and output: it comes in holding a directory and goes out holding
    // the full file name. An empty one stands for ../Profile/.
    EXPECT_EQ(GetOutputCMcmFile(path, 0), 0);
    EXPECT_STREQ(path, "../Profile/L_cm257.LUT");
    snprintf(path, sizeof path, "/opt/tables/");
    EXPECT_EQ(GetOutputCMcmFile(path, 0), 0);
    EXPECT_STREQ(path, "/opt/tables/L_cm257.LUT");
    // 250 characters fit the buffer but leave no room for the 11 of the file name. The call must
    // fail and leave the directory as it was, without a partly appended name.
    const std::string full(250, 'x');
    snprintf(path, sizeof path, "%s", full.c_str());
    EXPECT_LT(GetOutputCMcmFile(path, 0), 0);
    EXPECT_EQ(std::string(path), full);
    // Unlike the call above, this one ignores what the buffer holds and replaces it.
    EXPECT_EQ(GetProfilePath(path), 0);
    EXPECT_STREQ(path, "../Profile/");
}

TEST(ColourFiles, ProfileAndTableNames)
{
    TableFolder folder;
    // One byte of content is enough, because the names are looked up by whether the file is there
    // and not by what it holds.
    for (const char *name : { "ModelN.icm", "ModelPl.icm", "Screen.dat", "Qobsa4elut.dat" })
        folder.Write(name, { 1 });
    // No folder of this name exists. For profiles its last element is a prefix, so that Model
    // gives ModelN.icm; for tables that element is dropped and the folder before it is searched.
    const std::string model = folder.path() + "Model";
    struct Case
    {
        const char *situation;
        std::string directory;
        int kind, media, method;
        // The profile cases expect 4 when both files are found, -1170 for a missing input and
        // -1175 for a missing output. The table cases expect 0 when the table is there and
        // otherwise the kind that was passed in.
        int result;
        std::string in, out, log;
    } cases[] = {
        { "profiles named by the directory's last element", model, 5, 1, 2, 4,
            folder.path() + "ModelN.icm", folder.path() + "ModelPl.icm",
            "->FileNameOut     = " + folder.path() + "ModelPl.icm\n" },
        { "an output profile missing without a replacement", model, 5, 7, 2, -1175,
            folder.path() + "ModelN.icm", folder.path() + "sRGB Color Space Profile.icm",
            "->FileNameOut1    = Can not open\n" },
        { "a missing replacement", model, 5, 2, 2, -1175, folder.path() + "ModelN.icm",
            "../Profile/USWebCoatedSWOP.icc", "->FileNameOut     = Can not open\n" },
        { "an input profile missing", model, 9, 1, 2, -1170, folder.path() + "ModelRGB.icm",
            folder.path() + "ModelPl.icm", "->FileNameIn      = Can not open\n" },
        { "a table present", folder.path(), 3, 0, 5, 0, folder.path(), folder.path() + "Screen.dat",
            "->ScreenNameLUT   = " + folder.path() + "Screen.dat\n" },
        { "a table missing: the prefix's lut.dat", folder.path(), 3, 3, 1, 3, folder.path(),
            folder.path() + "Qobsa4elut.dat", "->ColorNameLUT    = " },
        { "no table anywhere", model, 4, 0, 0x28, 4, folder.path(), folder.path() + "Gamma.LUT",
            "->ColorNameLUT    = Lut Not Exit\n" },
        { "the Lab table", model, 6, 0, 0x21, 6, folder.path(), folder.path() + "RGB2PCS.LUT",
            "Lut Not Exit" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        // Left unset on purpose: both names must be written in each case, the failing ones
        // included, as they are compared whatever the result.
        char in[QNZEL_NAME_BYTES], out[QNZEL_NAME_BYTES];
        LogMark log;
        EXPECT_EQ(
            GetColorFileName(c.directory.c_str(), in, out, c.kind, c.media, c.method), c.result);
        EXPECT_EQ(std::string(in), c.in);
        EXPECT_EQ(std::string(out), c.out);
        EXPECT_NE(log.Since().find(c.log), std::string::npos) << log.Since();
    }
    char in[QNZEL_NAME_BYTES], out[QNZEL_NAME_BYTES];
    EXPECT_LT(GetColorFileName(std::string(300, 'd').c_str(), in, out, 1, 1, 2), 0);
}

TEST(ColourTables, Anchors)
{
    // Rows 0 to 2 leave every value unchanged. ASSERT ends the test at the first wrong entry
    // instead of reporting hundreds.
    for (int row = 0; row < 3; ++row)
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(SWGamma[row][v], v) << "row " << row;
    const int inputs[] = { 0, 32, 64, 96, 128, 160, 192, 224, 255 };
    // This curve brightens the middle of the range (128 gives 166), while the next one darkens the
    // low values and brightens the high ones (32 gives 2, 224 gives 246). Both keep 0 and 255.
    const int lift[] = { 0, 64, 106, 136, 166, 190, 215, 238, 255 };
    const int sShape[] = { 0, 2, 58, 100, 152, 192, 225, 246, 255 };
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(SWGamma[3][inputs[i]], lift[i]);
        EXPECT_EQ(SWGamma[4][inputs[i]], sShape[i]);
    }
    struct Curve
    {
        const unsigned char *curve;
        int points[5];
    } curves[] = {
        { TONERSAVELIGHT, { 39, 100, 156, 205, 255 } },
        { TONERSAVELIGHTER, { 57, 129, 187, 220, 255 } },
        { TONERSAVELIGHTEST, { 93, 158, 211, 232, 255 } },
        { GRAYSAVELIGHT, { 68, 129, 175, 217, 255 } },
        { GRAYSAVELIGHTER, { 90, 161, 198, 229, 255 } },
        { GRAYSAVELIGHTEST, { 140, 206, 227, 243, 255 } },
    };
    // A curve starts above 0 and ends at 255, so black loses toner and white stays white. The
    // values may repeat but must not fall, or a lighter input would print darker than a darker
    // one.
    for (const Curve &c : curves) {
        const int at[5] = { 0, 64, 128, 192, 255 };
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(c.curve[at[i]], c.points[i]) << "input " << at[i];
        for (int v = 1; v < 256; ++v)
            ASSERT_GE(c.curve[v], c.curve[v - 1]) << "input " << v;
    }
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(TONERGRAY[v], v);

    EXPECT_EQ(Bytes(Nature3DTable, Nature3DTable + 3), Bytes({ 255, 255, 255 }));
    EXPECT_EQ(Bytes(Nature3DTable + QNZEL_GRID_BYTES - 3, Nature3DTable + QNZEL_GRID_BYTES),
        Bytes({ 35, 29, 25 }));
    // A node takes 3 bytes and an axis has 17 nodes, with the first axis changing slowest. Sixteen
    // steps along it start at byte 3 * 4624 = 13872. The axes run from 255 down to 0, so the first
    // node is white and this one cyan.
    const unsigned char *redAxisEnd = Nature3DTable + 3 * 16 * 17 * 17;
    EXPECT_EQ(Bytes(redAxisEnd, redAxisEnd + 3), Bytes({ 0, 255, 255 }));
    EXPECT_EQ(memcmp(Vivid3DTable, Nature3DTable, QNZEL_GRID_BYTES), 0);
    EXPECT_EQ(memcmp(Text3DTable, Nature3DTable, QNZEL_GRID_BYTES), 0);

    // 4 blocks of 3 zones of 7 points, index 3 neutral: x, then y 84 entries on.
    const int balanceX[3] = { 64, 128, 192 }, controlX[3] = { 24, 64, 128 };
    // Distance between neighbouring points of a zone. The first control zone has half the step of
    // the others, so it spans 12 to 36 around its centre of 24.
    const int balanceStep[3] = { 8, 8, 8 }, controlStep[3] = { 4, 8, 8 };
    for (int k = 0; k < 84; ++k) {
        // Position within a block of 21 entries, the same for all four blocks. For k = 40 the zone
        // is 19 / 7 = 2 and the index 5, so the balance point is x = 192 and y = 192 + 8 * 2 =
        // 208.
        const int zone = k % 21 / 7, index = k % 7;
        EXPECT_EQ(BalanceValue[k], balanceX[zone]) << k;
        EXPECT_EQ(BalanceValue[k + 84], balanceX[zone] + balanceStep[zone] * (index - 3)) << k;
        EXPECT_EQ(ControlValue[k], controlX[zone]) << k;
        EXPECT_EQ(ControlValue[k + 84], controlX[zone] + controlStep[zone] * (index - 3)) << k;
    }
}

} // namespace
