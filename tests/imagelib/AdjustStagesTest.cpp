// The adjustment stages through real jobs, and the curves they run: which
// request adds which stage, neutral requests, the curve builders over their
// whole parameter ranges, and the per-pixel functions at their anchors.

#include "ColourStages.h"
#include "JobFixture.h"
#include "LogReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace qnzeltest;

namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::array<int32_t, QNZEL_ADJUST_WORDS>;
using Names = std::vector<std::string>;

// Builds a request whose words are all zero except the flag word, so each test names just the
// words it means to change. Several tests rely on zero being the neutral value of the rest.
Words Request(uint32_t flags)
{
    Words words = {};
    words[QNZEL_ADJUST_FLAGS] = static_cast<int32_t>(flags);
    return words;
}

// The process-wide request for the jobs created while it lives.
class AdjustRequest
{
public:
    // Hands the words to the process-wide set, so the object has to exist before a job's Create()
    // for that job to see them. Two of these alive at once would share one set: the later
    // constructor replaces the earlier request, and the first destructor to run clears it for
    // both.
    explicit AdjustRequest(const Words &words) { StartColorAdjust(words.data()); }
    ~AdjustRequest()
    {
        // Zeros must be sent, not a null pointer: SetRequests shows that StartColorAdjust(nullptr)
        // reports the current flags and leaves the set as it was, so a null here would let the
        // request reach the next test's jobs.
        const Words none = {};
        StartColorAdjust(none.data());
    }
    // A copy would clear the shared request at its own destruction while the original still counts
    // on it.
    AdjustRequest(const AdjustRequest &) = delete;
    AdjustRequest &operator=(const AdjustRequest &) = delete;
};

// Makes a job description whose input kind, output kind and method decide the base stages that the
// expected lists start from. Method 0 with equal kinds gives Color2Color and ByteToDevice, 0x20
// gives the planar path, and the method 1 cases go through a Buffer2 stage. The width counts
// pixels, not bytes.
DEVICESET KindSet(int in, int out, int method, int width)
{
    DEVICESET set = ScanSet(8, width, 10000, 10000);
    set.HTMethod = method;
    set.HTColorI = static_cast<uint8_t>(in);
    set.HTColorO = static_cast<uint8_t>(out);
    return set;
}

// Reads the adjustment state out of the live job's record. The result is null while no adjustment
// has been set up, and it belongs to the job, so it must not be used once the TestJob is gone.
const AdjustContext *Adjust(const TestJob &job)
{
    return static_cast<const AdjustContext *>(job.record()->adjustContext);
}

// n pixels of c channels whose values cover the byte range in every channel.
Bytes Samples(int pixels, int channels)
{
    Bytes line(static_cast<size_t>(pixels * channels));
    // The step of 37 scatters neighbouring samples, and i / 7 shifts the pattern so that it does
    // not simply repeat: sample 6 is 222, sample 7 is 259 + 1 = 260, which wraps to 4. The result
    // is the same on each run.
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<uint8_t>((i * 37 + i / 7) & 0xFF);
    return line;
}

Bytes Identity()
{
    Bytes curve(256);
    for (int v = 0; v < 256; ++v)
        curve[static_cast<size_t>(v)] = static_cast<uint8_t>(v);
    return curve;
}

// Separates three outcomes: no context at all, calls that succeed without creating one, and a
// context that exists but adds no stage. The last shows that a non-null context does not by itself
// mean that samples are changed.
TEST(AdjustStages, NoRequestNoStage)
{
    TestJob job(KindSet(1, 1, 0, 8));
    ASSERT_EQ(job.Create(), 0);
    EXPECT_EQ(StageNames(job.record()), Names({ "Color2Color", "ByteToDevice" }));
    EXPECT_EQ(Adjust(job), nullptr);
    EXPECT_EQ(EndAdjustInOut(job.index()), 0);

    // Neither curves nor flags: nothing is set up.
    const Words zero = Request(0);
    // Returning the job's own index means success here, not that something was set up; the null
    // context checked below tells the two apart.
    EXPECT_EQ(StartAdjustCurveJob(job.index(), nullptr, nullptr), job.index());
    EXPECT_EQ(StartAdjustCurveJob(job.index(), nullptr, zero.data()), job.index());
    EXPECT_EQ(Adjust(job), nullptr);

    // A curve request without curves has nothing to copy: its flag is dropped.
    AdjustRequest request(Request(QNZEL_ADJUST_USER_CURVES | QNZEL_ADJUST_KEEP_WITH_CURVES));
    // The mark has to precede Create(), since the flag line looked for below is written while the
    // job is being created.
    LogMark log;
    TestJob curveless(KindSet(1, 1, 0, 8));
    // The index is 1 because the first job is still alive and holds 0. Such numbers in these tests
    // depend on the order and lifetime of the TestJob objects, so moving a declaration changes
    // them.
    ASSERT_EQ(curveless.Create(), 1);
    EXPECT_NE(log.Since().find("->AdjustFlag      =      2\n"), std::string::npos);
    EXPECT_EQ(StageNames(curveless.record()), Names({ "Color2Color", "ByteToDevice" }));
    ASSERT_NE(Adjust(curveless), nullptr);
    // The context remains because the keep flag, logged as 2, survives the dropped curve flag. It
    // holds no table, which is why the stage list above has no AdjustGamma.
    EXPECT_EQ(Adjust(curveless)->curveTable, nullptr);
}

// Compares the complete ordered stage list, so a stage in the wrong place fails as well as one too
// many or too few. The input adjustments come before the colour conversion, the output ones after
// it and before the stage that writes to the device.
TEST(AdjustStages, StagesByRequest)
{
    // These add up to 0x59 in the notation of the table below. Style, 0x4, is left out because it
    // adds the same AdjustRGB2HSL stage as the single set.
    const int all = QNZEL_ADJUST_TEMPERATURE | QNZEL_ADJUST_SINGLE_SET | QNZEL_ADJUST_GAMMA_CURVES
        | QNZEL_ADJUST_BALANCE;
    struct Case
    {
        const char *situation;
        int flags, in, out, method;
        Names names;
    } cases[] = {
        { "single set, gray", 0x10, 1, 1, 0,
            { "AdjustRGB2HSL", "Color2Color", "AdjustOutHSL", "ByteToDevice" } },
        { "single set, RGB", 0x10, 2, 2, 0,
            { "AdjustRGB2HSL", "Color2Color", "AdjustOutHSL", "ByteToDevice" } },
        { "single set, 16-bit gray", 0x10, 11, 11, 0,
            { "AdjustRGB2HSL48", "Color2Color", "AdjustOutHSL", "ByteToDevice" } },
        { "style", 0x4, 2, 2, 0, { "AdjustRGB2HSL", "Color2Color", "ByteToDevice" } },
        { "temperature", 0x1, 2, 2, 0, { "AdjustTemper", "Color2Color", "ByteToDevice" } },
        { "temperature of a kind without tables", 0x1, 4, 4, 0, { "Color2Color", "ByteToDevice" } },
        { "gamma curves", 0x40, 1, 1, 0, { "AdjustGamma", "Color2Color", "ByteToDevice" } },
        { "balance, interleaved", 0x8, 1, 1, 0,
            { "Color2Color", "AdjustBalanceMntr", "ByteToDevice" } },
        { "balance, planes", 0x8, 1, 1, 0x20,
            { "Color2LineColor", "AdjustBalancePrnt", "Thresholding", "BitToDevice" } },
        { "all of them", all, 2, 2, 0,
            { "AdjustTemper", "AdjustRGB2HSL", "AdjustGamma", "Color2Color", "AdjustOutHSL",
                "AdjustBalanceMntr", "ByteToDevice" } },
        { "8-bit in, 16-bit out: each side its own width", 0x10, 2, 12, 1,
            { "AdjustRGB2HSL", "DEFRGB2RGBCC", "Buffer2Color16", "AdjustOutHSL", "ByteToDevice" } },
        { "16-bit in, 8-bit out", 0x10, 12, 2, 1,
            { "AdjustRGB2HSL48", "DEFGray2Key", "Buffer2Color", "AdjustOutHSL", "ByteToDevice" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        Words words = Request(static_cast<uint32_t>(c.flags));
        // Set in each case, also where the single set is not requested; there the expected lists
        // show that the word alone adds no stage.
        words[QNZEL_ADJUST_CHROMA + 1] = 10; // the scan form of the single set
        AdjustRequest request(words);
        TestJob job(KindSet(c.in, c.out, c.method, 8));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(StageNames(job.record()), c.names);
        // A second live job gets the same stages from the same request.
        TestJob second(KindSet(c.in, c.out, c.method, 8));
        // Two jobs under one request check that creating the first does not use the request up.
        // Both are destroyed at the end of the round, so the next case starts at index 0 again.
        ASSERT_EQ(second.Create(), 1);
        EXPECT_EQ(StageNames(second.record()), c.names);
        // Bytes per pixel, not channels: kind 12 has three channels of two bytes, so 8 pixels need
        // 8 * 3 * 2 = 48 bytes. Counting channels alone would feed half a line to the 16-bit
        // kinds.
        const int channels = ChannelNumber(c.in) * ChannelBytes(c.in);
        job.FeedNext(Samples(8, channels), 1);
        EXPECT_EQ(job.lines.size(), 1u);
    }
    {
        SCOPED_TRACE("the members the two sides run");
        Words words = Request(QNZEL_ADJUST_SINGLE_SET);
        words[QNZEL_ADJUST_CHROMA + 1] = 10;
        AdjustRequest request(words);
        TestJob narrowIn(KindSet(2, 12, 1, 8));
        ASSERT_EQ(narrowIn.Create(), 0);
        // Stage names cannot show this: AdjustOutHSL has the same name for 8-bit and 16-bit
        // output. The function pointers prove that each side picked the form for its own sample
        // width; the wrong form would read samples at the wrong size.
        EXPECT_EQ(Adjust(narrowIn)->hslFunction, ColorAdjustmentScan);
        EXPECT_EQ(Adjust(narrowIn)->outputHslFunction, ColorAdjustmentScan48);
        TestJob wideIn(KindSet(12, 2, 1, 8));
        ASSERT_EQ(wideIn.Create(), 1);
        EXPECT_EQ(Adjust(wideIn)->hslFunction, ColorAdjustmentScan48);
        EXPECT_EQ(Adjust(wideIn)->outputHslFunction, ColorAdjustmentScan);
    }
}

// Runs requests that do add stages but whose values should change nothing, and demands the input
// back byte for byte. Any rounding loss in a stage's arithmetic shows up here, even a loss of one
// level.
TEST(AdjustStages, NeutralRequestsLeaveSamples)
{
    Words temperature = Request(QNZEL_ADJUST_TEMPERATURE);
    temperature[QNZEL_ADJUST_GAMMA] = 100;
    Words pointBalance = Request(QNZEL_ADJUST_BALANCE | QNZEL_ADJUST_BALANCE_POINTS);
    // Fills the words from the K balance word to the end of the request, so no channel's points
    // keep the plain zero that the case before this one already tests.
    for (int i = QNZEL_ADJUST_BALANCE_K; i < QNZEL_ADJUST_WORDS; ++i)
        pointBalance[static_cast<size_t>(i)] = 0x040404;
    struct Case
    {
        const char *situation;
        Words words;
    } cases[] = {
        { "single set of zeros", Request(QNZEL_ADJUST_SINGLE_SET) },
        { "style of zeros", Request(QNZEL_ADJUST_STYLE) },
        { "balance words of zero", Request(QNZEL_ADJUST_BALANCE) },
        { "balance points at level 0", pointBalance },
        { "gamma curves of zeros", Request(QNZEL_ADJUST_GAMMA_CURVES) },
        { "temperature code 0, gamma 100", temperature },
    };
    for (const Case &c : cases) {
        for (int kind : { 1, 2 }) {
            SCOPED_TRACE(testing::Message() << c.situation << ", kind " << kind);
            AdjustRequest request(c.words);
            TestJob job(KindSet(kind, kind, 0, 256));
            ASSERT_EQ(job.Create(), 0);
            // Guards against an empty success: the bare job has two stages, so more than two
            // proves that an adjustment really ran before the output is compared with the input.
            ASSERT_GT(StageNames(job.record()).size(), 2u);
            const Bytes line = Samples(256, ChannelNumber(kind));
            job.FeedNext(line, 1);
            ASSERT_EQ(job.lines.size(), 1u);
            EXPECT_EQ(job.lines[0].bytes, line);
        }
    }
    // The single set takes the scan form for gray and the other for colour.
    AdjustRequest request(Request(QNZEL_ADJUST_SINGLE_SET));
    TestJob gray(KindSet(1, 1, 0, 8));
    ASSERT_EQ(gray.Create(), 0);
    EXPECT_EQ(Adjust(gray)->hslFunction, GrayAdjustmentScan);
    // The neutral contrast term is not zero. A request of 0 becomes 300 for the scan form, the
    // same number that SaturationSpread passes as neutral, and 450 for the other form below. Terms
    // are therefore not interchangeable between the two functions.
    EXPECT_EQ(Adjust(gray)->contrast[0], 300);
    TestJob colour(KindSet(2, 2, 0, 8));
    ASSERT_EQ(colour.Create(), 1);
    EXPECT_EQ(Adjust(colour)->hslFunction, ColorAdjustmentWIA);
    EXPECT_EQ(Adjust(colour)->contrast[0], 450);

    // Identity user curves.
    TestJob curves(KindSet(2, 2, 0, 256));
    // Index 2, since gray and colour are both still alive. The single set request is active too,
    // so this job starts with that flag in its context.
    ASSERT_EQ(curves.Create(), 2);
    Bytes identity;
    // User curves are passed as three tables of 256 bytes laid end to end, 768 bytes in all.
    for (int k = 0; k < 3; ++k) {
        const Bytes one = Identity();
        identity.insert(identity.end(), one.begin(), one.end());
    }
    ASSERT_EQ(StartAdjustCurveJob(curves.index(), identity.data(), nullptr), curves.index());
    // An exact comparison, because the job was created under the single set: the curve call has to
    // replace the earlier flags, not add to them.
    EXPECT_EQ(Adjust(curves)->flags, unsigned(QNZEL_ADJUST_USER_CURVES));
    const Bytes line = Samples(256, 3);
    // Goes round FeedNext: AdjustGamma takes its samples from the record's workLine and changes
    // them in place, so the line is put there first and read back afterwards. This checks the
    // curve function apart from the stage list.
    memcpy(curves.record()->workLine, line.data(), line.size());
    AdjustGamma(curves.index());
    EXPECT_EQ(Bytes(curves.record()->workLine, curves.record()->workLine + line.size()), line);
}

// Checks the process-wide set itself, without a guard object, so the test has to clear it by its
// own zero request before it ends. Otherwise the single set flag would reach jobs of later tests.
TEST(AdjustStages, SetRequests)
{
    LogMark log;
    EXPECT_EQ(StartThermalAdjust(1, 2, 3, 4, 5, 6), QNZEL_ADJUST_SINGLE_SET);
    EXPECT_EQ(AdjustSet[0], QNZEL_ADJUST_SINGLE_SET);
    // The arguments are not stored in call order: the fourth and fifth come first, then the first
    // three, then the sixth. Distinct values 1 to 6 make any swap visible.
    const int32_t expected[] = { 4, 5, 1, 2, 3, 6 }; // words 7 to 12
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(AdjustSet[7 + i], expected[i]) << "word " << 7 + i;
    // A null request only asks: it returns the flags still in force. The zero request below
    // returns 0 and also clears the values, as word 9, which held 1, shows.
    EXPECT_EQ(StartColorAdjust(nullptr), QNZEL_ADJUST_SINGLE_SET);
    EXPECT_NE(log.Since().find("->StartThermalAdjust =     16\n"), std::string::npos);
    const Words none = {};
    EXPECT_EQ(StartColorAdjust(none.data()), 0);
    EXPECT_EQ(AdjustSet[9], 0);

    // Without jobs there is no job to adjust.
    const Words balance = Request(QNZEL_ADJUST_BALANCE);
    // No TestJob exists in this test, so index 0 names nothing. The error must come back although
    // the request itself is a usable one.
    EXPECT_EQ(StartAdjustCurveJob(0, nullptr, balance.data()), QNZEL_ERR_ADJUST_NO_JOBS);
}

// The fixes: each stage reads its own table; channels and tags beyond the
// tables use the last one.
TEST(AdjustStages, TablesAndIndexesStayInside)
{
    {
        SCOPED_TRACE("temperature and gamma curves on 16-bit RGB: two tables");
        Words words = Request(QNZEL_ADJUST_TEMPERATURE | QNZEL_ADJUST_GAMMA_CURVES);
        words[QNZEL_ADJUST_TEMPERATURE_CODE] = 1;
        // Gamma and all the brightness and contrast words are zero, so the gamma curves change
        // nothing and the expected pixels need the temperature step alone. If both stages shared
        // one table, the later setup would spoil the earlier one and the pixels would differ.
        words[QNZEL_ADJUST_GAMMA] = 0;
        AdjustRequest request(words);
        TestJob job(KindSet(12, 12, 0, 4));
        ASSERT_EQ(job.Create(), 0);
        const AdjustContext *context = Adjust(job);
        ASSERT_NE(context->linearTable, nullptr);
        ASSERT_NE(context->curveTable, nullptr);
        std::vector<uint16_t> pixels
            = { 0, 0, 0, 4000, 8000, 12000, 60000, 30000, 100, 65535, 65535, 65535 };
        Bytes line(pixels.size() * 2);
        memcpy(line.data(), pixels.data(), line.size());
        Bytes expected = line;
        // The tables need the sizes for kind 12: 4096 linear entries and 65536 output entries.
        // Smaller vectors would be overrun when MatrixGammaSetting fills them.
        std::vector<int32_t> linear(4096);
        int32_t matrix[9];
        std::vector<uint16_t> out(65536);
        // MatrixGammaSetting fills the three tables and returns the function that goes with them,
        // which is called at once on the copy of the line. The setup is finished before that
        // function's body reads the tables.
        MatrixGammaSetting(12, 1, 0, linear.data(), matrix, out.data())(
            expected.data(), 4, linear.data(), matrix, out.data(), nullptr);
        job.FeedNext(line, 1);
        ASSERT_EQ(job.lines.size(), 1u);
        EXPECT_EQ(job.lines[0].bytes, expected);
    }
    {
        SCOPED_TRACE("user curves on CMYK: the fourth channel takes the third curve");
        TestJob job(KindSet(4, 4, 0, 2));
        ASSERT_EQ(job.Create(), 0);
        // Two identity curves and an inverted third make the choice visible: channels 0 and 1 keep
        // 10 and 20, while channels 2 and 3 turn 30 and 40 into 225 and 215. Reading a fourth
        // curve would run past the 768 bytes.
        Bytes curves = Identity();
        const Bytes second = Identity();
        curves.insert(curves.end(), second.begin(), second.end());
        for (int v = 0; v < 256; ++v)
            curves.push_back(static_cast<uint8_t>(255 - v));
        ASSERT_EQ(StartAdjustCurveJob(job.index(), curves.data(), nullptr), job.index());
        memcpy(job.record()->workLine, Bytes({ 10, 20, 30, 40, 50, 60, 70, 80 }).data(), 8);
        AdjustGamma(job.index());
        EXPECT_EQ(Bytes(job.record()->workLine, job.record()->workLine + 8),
            Bytes({ 10, 20, 225, 215, 50, 60, 185, 175 }));
    }
    {
        SCOPED_TRACE("balance of six inks: the light inks past K take the K curve");
        Words words = Request(QNZEL_ADJUST_BALANCE);
        // The words of the channels before K stay zero, so the first three inks of the output, 17,
        // 17 and 14, must come through unshaped. The balance takes them as channels 0 to 2;
        // channels 3 to 5 share this word.
        words[QNZEL_ADJUST_BALANCE_K] = 0x111; // -24 in every zone
        AdjustRequest request(words);
        TestJob job(KindSet(2, 6, 1, 3));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(StageNames(job.record()),
            Names({ "DEFRGB2RGBCC", "Buffer2CMYKcm", "AdjustBalanceMntr", "ByteToDevice" }));
        // White, black and cyan, three bytes each. Six inks per pixel put the black one at output
        // bytes 6 to 11, the range compared below.
        job.FeedNext({ 255, 255, 255, 0, 0, 0, 0, 255, 255 }, 1);
        ASSERT_EQ(job.lines.size(), 1u);
        unsigned char k[256];
        BuildThreeZoneCurve(-24, -24, -24, k);
        const Bytes &out = job.lines[0].bytes;
        // Pixel 1 is black (35, 29, 25): light magenta, yellow and K pass the K curve.
        EXPECT_EQ(
            Bytes(out.begin() + 6, out.begin() + 12), Bytes({ 17, 17, 14, k[14], k[25], k[0] }));
    }
    {
        SCOPED_TRACE("style terms: tags above the last object class take its terms");
        Words words = Request(QNZEL_ADJUST_STYLE);
        // Raises the last class alone. Tag 1 keeps its 100, so a stage that ignored tags would
        // fail, and tags 9 and 200 must match tag 3 exactly.
        words[QNZEL_ADJUST_BRIGHTNESS + 3] = 100;
        AdjustRequest request(words);
        TestJob job(KindSet(1, 1, 0, 4));
        ASSERT_EQ(job.Create(), 0);
        job.FeedNext({ 100, 100, 100, 100 }, 1, { 1, 3, 9, 200 });
        ASSERT_EQ(job.lines.size(), 1u);
        const uint8_t lifted = job.lines[0].bytes[1];
        EXPECT_GT(lifted, 100);
        EXPECT_EQ(job.lines[0].bytes, Bytes({ 100, lifted, lifted, lifted }));
    }
}

// Samples through real jobs against values worked out by hand from the
// formulas, never from the library's own table builders: a wrong joint
// width, balance code, exponent, matrix, curve coefficient or pivot moves
// at least one of them. The single set runs twice, on input and on output.
TEST(AdjustStages, AnchorValues)
{
    using Setting = std::pair<int, int32_t>; // request word, value
    // Base indexes into the request. The single set cases below use b + 1 and c + 1, while the
    // gamma curves use b together with b + 1 to b + 3: equal inputs of 64 give 110, 83 and 133 for
    // 4, -8 and 12, so each of those three acts on one channel.
    const int b = QNZEL_ADJUST_BRIGHTNESS, c = QNZEL_ADJUST_CONTRAST;
    const int code = QNZEL_ADJUST_TEMPERATURE_CODE, gamma = QNZEL_ADJUST_GAMMA;
    // Balance words are read from the lowest hex digit up, low zone first. In 0x651 code 1 is -24,
    // code 5 is 12 and code 6 is 18, so 128, in the middle zone, becomes 140; in 0x432 the middle
    // code 3 is -8 and 128 becomes 120. Samples near a joint get a blend, as 64 giving 48 shows.
    struct Case
    {
        const char *situation;
        int kind;
        uint32_t flags;
        std::vector<Setting> settings;
        // One line of samples each, interleaved by channel, so for kind 2 the count must be a
        // multiple of three. Both lists have the same length, since input and output kinds are
        // equal.
        Bytes in, out;
    } cases[] = {
        { "balance word 0x651: three-zone curve -24, 12, 18", 1, QNZEL_ADJUST_BALANCE,
            { { QNZEL_ADJUST_BALANCE_K, 0x651 } }, { 30, 64, 100, 128, 150, 180, 200, 220, 240 },
            { 15, 48, 102, 140, 163, 195, 217, 234, 246 } },
        { "balance word 0x432: three-zone curve -16, -8, 6", 1, QNZEL_ADJUST_BALANCE,
            { { QNZEL_ADJUST_BALANCE_K, 0x432 } }, { 30, 64, 100, 128, 150, 180, 200, 220, 240 },
            { 19, 49, 89, 120, 145, 181, 205, 226, 243 } },
        { "balance codes 7 and above count as 0", 1, QNZEL_ADJUST_BALANCE,
            { { QNZEL_ADJUST_BALANCE_K, 0xF87 } }, { 30, 64, 100, 128, 150, 200, 240 },
            { 30, 64, 100, 128, 150, 200, 240 } },
        { "temperature code 1, gamma 3", 2, QNZEL_ADJUST_TEMPERATURE, { { code, 1 }, { gamma, 3 } },
            { 200, 100, 50, 10, 20, 30, 0, 0, 0, 255, 255, 255 },
            { 206, 97, 36, 11, 21, 26, 0, 0, 0, 255, 255, 255 } },
        { "temperature code 0x11 is code 1", 2, QNZEL_ADJUST_TEMPERATURE,
            { { code, 0x11 }, { gamma, 3 } }, { 200, 100, 50, 10, 20, 30 },
            { 206, 97, 36, 11, 21, 26 } },
        { "temperature code 12 (the sRGB curve and its straight foot), gamma 0", 2,
            QNZEL_ADJUST_TEMPERATURE, { { code, 12 }, { gamma, 0 } },
            { 200, 100, 50, 10, 20, 30, 15, 15, 15 }, { 227, 100, 42, 0, 13, 23, 6, 6, 6 } },
        { "temperature code 3, gamma 0", 2, QNZEL_ADJUST_TEMPERATURE, { { code, 3 }, { gamma, 0 } },
            { 200, 100, 50, 10, 20, 30 }, { 225, 168, 133, 61, 81, 102 } },
        { "gamma curves: gamma 5, brightness 10, 4, -8, 12", 2, QNZEL_ADJUST_GAMMA_CURVES,
            { { gamma, 5 }, { b, 10 }, { b + 1, 4 }, { b + 2, -8 }, { b + 3, 12 } },
            { 64, 64, 64, 128, 128, 128 }, { 110, 83, 133, 170, 147, 188 } },
        { "gamma curves with contrast -10", 2, QNZEL_ADJUST_GAMMA_CURVES,
            { { gamma, 5 }, { b, 10 }, { b + 1, 4 }, { b + 2, -8 }, { b + 3, 12 }, { c, -10 } },
            { 0, 0, 0, 64, 64, 64, 128, 128, 128, 255, 255, 255 },
            { 10, 10, 10, 85, 65, 103, 130, 113, 143, 201, 201, 201 } },
        { "colour single set without chroma: pivot 200, brightness 20, contrast 10", 2,
            QNZEL_ADJUST_SINGLE_SET, { { b + 1, 20 }, { c + 1, 10 } },
            { 0, 60, 100, 150, 180, 200 }, { 0, 14, 86, 174, 226, 255 } },
        { "colour single set without chroma: brightness -30, contrast -15", 2,
            QNZEL_ADJUST_SINGLE_SET, { { b + 1, -30 }, { c + 1, -15 } },
            { 0, 60, 100, 150, 180, 200 }, { 78, 105, 123, 145, 158, 167 } },
        { "gray single set: brightness 10, contrast 20", 1, QNZEL_ADJUST_SINGLE_SET,
            { { b + 1, 10 }, { c + 1, 20 } }, { 0, 60, 128, 200, 255 }, { 0, 62, 149, 242, 255 } },
        { "gray single set: brightness -20, contrast -30", 1, QNZEL_ADJUST_SINGLE_SET,
            { { b + 1, -20 }, { c + 1, -30 } }, { 0, 60, 128, 200, 255 }, { 2, 44, 91, 141, 180 } },
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.situation);
        Words words = Request(one.flags);
        // Words not listed keep the zero from Request, so a case states its whole departure from
        // neutral.
        for (const Setting &setting : one.settings)
            words[static_cast<size_t>(setting.first)] = setting.second;
        AdjustRequest request(words);
        // The job is made exactly as wide as the sample list: 12 samples of kind 2 make 4 pixels,
        // 9 samples of kind 1 make 9.
        const int pixels = static_cast<int>(one.in.size()) / ChannelNumber(one.kind);
        TestJob job(KindSet(one.kind, one.kind, 0, pixels));
        ASSERT_EQ(job.Create(), 0);
        job.FeedNext(one.in, 1);
        ASSERT_EQ(job.lines.size(), 1u);
        EXPECT_EQ(job.lines[0].bytes, one.out);
    }
}

// Holds the curve builder to what its users need for all 343 combinations of offsets: black and
// white stay fixed and the curve never falls. A falling step would turn a smooth gradient into a
// visible reversal.
TEST(Curves, ThreeZoneCurves)
{
    unsigned char c[256];
    BuildThreeZoneCurve(0, 0, 0, c);
    EXPECT_EQ(Bytes(c, c + 256), Identity()) << "offsets of 0 after the smoothing";
    // These are the values that balance codes stand for, with 0 for neutral. Steep neighbours such
    // as -24 beside 18 are the hard cases for the joints between zones.
    const int offsets[] = { -24, -16, -8, 0, 6, 12, 18 };
    for (int low : offsets)
        for (int middle : offsets)
            for (int high : offsets) {
                SCOPED_TRACE(testing::Message() << low << ", " << middle << ", " << high);
                BuildThreeZoneCurve(low, middle, high, c);
                ASSERT_EQ(c[0], 0);
                ASSERT_EQ(c[255], 255);
                for (int v = 1; v < 256; ++v)
                    ASSERT_GE(c[v], c[v - 1]) << "input " << v;
            }

    // Levels beyond 3 count as 0: without toner save the line stays.
    Bytes line = Identity();
    GrayAdjustmentTRC(line.data(), 256, 0, 4, -4, 0);
    EXPECT_EQ(line, Identity());
    GrayAdjustmentTRC(line.data(), 256, 1, 0, 0, 0);
    // The toner save table is indexed by amount of ink, while gray counts light, so the value is
    // inverted on the way in and again on the way out. The line was still the identity before the
    // call, so index v is also the input.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(line[static_cast<size_t>(v)], 255 - TONERSAVECURVE[255 - v]);
    // The line now holds the toner save result and has to be reset before the next curve is
    // applied in place.
    line = Identity();
    KeyAdjustmentTRC(line.data(), 256, 0x100, 3, 0, 0); // the flag's low byte: no toner save
    // Level 3 in the low zone stands for an offset of 18, the largest one, with the other two
    // zones neutral.
    BuildThreeZoneCurve(18, 0, 0, c);
    EXPECT_EQ(line, Bytes(c, c + 256));
}

TEST(Curves, ControlPoints)
{
    Bytes curve = Identity();
    ControlBalanceCMYK(curve.data(), BalanceValue, 0, 0, 0, 0, 0);
    EXPECT_EQ(curve, Identity());
    // Middle level 3 on channel 2 lifts 128 by 24 and leaves 64 alone, so the change stays local
    // to its zone. The curve passed in is still the identity from the call above.
    ControlBalanceCMYK(curve.data(), BalanceValue, 0, 3, 0, 2, 0);
    EXPECT_EQ(curve[128], 152);
    EXPECT_EQ(curve[64], 64);
    // Every level and channel: levels above 3 are neutral, and channels
    // above 3 take channel 3's points (the blocks of the table are alike).
    const auto neutral = [](int level) { return uint8_t(level <= 3 ? level : 0); };
    for (int low = 0; low < 8; ++low)
        for (int middle = 0; middle < 8; ++middle)
            for (int high = 0; high < 8; ++high) {
                Bytes reference = Identity();
                ControlBalanceCMYK(reference.data(), ControlValue, neutral(low), neutral(middle),
                    neutral(high), 3, 0);
                // Runs two channels past the last block of the table, and the levels above run to
                // 7, so an index that is not limited would read outside it.
                for (int channel = 0; channel < 6; ++channel) {
                    Bytes shaped = Identity();
                    ControlBalanceCMYK(shaped.data(), ControlValue, uint8_t(low), uint8_t(middle),
                        uint8_t(high), uint8_t(channel), 0);
                    ASSERT_EQ(shaped, reference) << low << middle << high << channel;
                }
            }

    unsigned char points[33];
    for (int k = 0; k <= 32; ++k)
        points[k] = static_cast<unsigned char>(std::min(255, 8 * k));
    curve = Identity();
    DynamicCurve33To255(curve.data(), points);
    // Up to 248 each segment rises 8 over 8 inputs and gives the identity. The last rises 7 over
    // 8: one step in is 248.875, cut to 248, and two steps give 249.75, cut to 249. The seventh
    // would give 254, so the expected 255 shows that the final entry takes the end point itself.
    for (int v = 0; v < 248; ++v)
        ASSERT_EQ(curve[size_t(v)], v);
    // The last segment runs from 248 to 255, not to 256.
    EXPECT_EQ(
        Bytes(curve.begin() + 248, curve.end()), Bytes({ 248, 248, 249, 250, 251, 252, 253, 255 }));
}

// Rebuilds the curves of one live job for 252 combinations, many far beyond sensible requests, so
// leaving out a clamp at either end is noticed.
TEST(Curves, GammaCurvesStayInRange)
{
    TestJob job(KindSet(1, 1, 0, 4));
    ASSERT_EQ(job.Create(), 0);
    for (int gamma : { -1000, -40, 0, 10, 20, 40, 1000 })
        for (int brightness : { -300, -80, 0, 40, 80, 300 })
            for (int contrast : { -1000, -80, -40, 0, 40, 1000 }) {
                SCOPED_TRACE(testing::Message() << gamma << ", " << brightness << ", " << contrast);
                Words words = Request(QNZEL_ADJUST_GAMMA_CURVES);
                words[QNZEL_ADJUST_GAMMA] = gamma;
                // The shared brightness word and the three channel words get the same value, so
                // they push in one direction and reach the largest total.
                for (int k = 0; k < 4; ++k)
                    words[QNZEL_ADJUST_BRIGHTNESS + static_cast<size_t>(k)] = brightness;
                words[QNZEL_ADJUST_CONTRAST] = contrast;
                ASSERT_EQ(StartAdjustCurveJob(job.index(), nullptr, words.data()), job.index());
                // Fetched again after each call instead of being kept from the round before, since
                // the call sets the job's curves up anew.
                const int32_t *table = Adjust(job)->curveTable;
                // Three curves of 256 entries. They are 32-bit values, so one outside the byte
                // range can be seen here; bytes would have wrapped and hidden it.
                for (int i = 0; i < 768; ++i) {
                    ASSERT_GE(table[i], 0) << i;
                    ASSERT_LE(table[i], 255) << i;
                }
            }
}

TEST(Curves, RgbCurvesStayWithinTheirLevels)
{
    for (int mode : { 2, 3, 4, 6 })
        for (int gamma : { -100, 0, 1, 100, 250 })
            for (int brightness : { -200, -100, 0, 50, 100, 101, 300 })
                for (int contrast : { -200, -100, 0, 50, 100, 101, 300 })
                    for (std::array<int, 2> levels : { std::array<int, 2> { -10, 300 }, { 20, 200 },
                             { 200, 20 }, { 300, 400 } }) {
                        // Brightness and contrast vary in channel 0 alone, and the checks below
                        // read the first 256 entries, which are that channel's curve.
                        int g[3] = { gamma, gamma, gamma }, b[3] = { brightness, 0, 0 },
                            c[3] = { contrast, 0, 0 }, low[3], high[3];
                        std::fill(low, low + 3, levels[0]);
                        std::fill(high, high + 3, levels[1]);
                        unsigned char curves[768];
                        for (int i = 0; i < 768; ++i)
                            curves[i] = static_cast<unsigned char>(i);
                        CreateRGBCurve(mode, g, b, c, low, high, curves);
                        // Levels are limited to 0 to 255 first, and the bottom wins if they are
                        // crossed: 200 and 20 give a range of just 200, and 300 and 400 give just
                        // 255. The pair -10 and 300 becomes the full range.
                        const int bottom = std::min(std::max(levels[0], 0), 255);
                        const int top = std::max(std::min(levels[1], 255), bottom);
                        for (int i = 0; i < 256; ++i) {
                            ASSERT_GE(curves[i], bottom) << mode << " " << gamma;
                            ASSERT_LE(curves[i], top) << mode << " " << gamma;
                        }
                    }

    // Black and white points that coincide: a step at the black point.
    int g[3] = { 100, 100, 100 }, b[3] = { 60, 60, 60 }, c[3] = { 60, 20, 60 };
    int low[3] = { 10, 10, 10 }, high[3] = { 240, 240, 240 };
    unsigned char curves[768];
    CreateRGBCurve(4, g, b, c, low, high, curves);
    // In mode 4 the brightness value acts as the black point and the contrast value as the white
    // point. With both at 60 there is no slope to divide by, so 60 still gives the low level 10
    // and 61 already gives 240.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(curves[v], v > 60 ? 240 : 10) << v;

    // 16-bit curves: an infinite slope and a gamma of 0 stay within the levels.
    std::vector<uint16_t> wide(3 * 65536);
    int g16[3] = { 0, 100, 250 }, b16[3] = { 300, 300, 0 }, c16[3] = { 300, 101, 70000 };
    // Channel 1 must stay within 1000 to 2000. Both levels of channel 2 lie above 65535 and are
    // limited to it, so its curve is flat. Channel 0 has the full range, which a 16-bit entry
    // cannot leave, so it is not checked.
    int low16[3] = { 0, 1000, 70000 }, high16[3] = { 65535, 2000, 80000 };
    CreateRGBCurve16(6, g16, b16, c16, low16, high16, wide.data());
    for (int v = 0; v < 65536; ++v) {
        ASSERT_GE(wide[65536 + size_t(v)], 1000) << v;
        ASSERT_LE(wide[65536 + size_t(v)], 2000) << v;
        ASSERT_EQ(wide[2 * 65536 + size_t(v)], 65535) << v;
    }
}

TEST(Curves, TemperatureTables)
{
    std::vector<int32_t> linear(4096);
    int32_t matrix[9];
    std::vector<uint16_t> out(65536);
    for (int kind : { 1, 2, 11, 12 })
        for (int code : { 0, 1, 3, 5, 12 })
            for (int gamma : { -200, -3, 0, 1, 100, 300 }) {
                SCOPED_TRACE(testing::Message() << kind << ", " << code << ", " << gamma);
                const TemperatureFunction function
                    = MatrixGammaSetting(kind, code, gamma, linear.data(), matrix, out.data());
                ASSERT_NE(function, nullptr);
                // The linear table has 4096 entries up to 65535 for 16-bit RGB, and 256 entries up
                // to 1023 for 8-bit RGB.
                const int entries = kind == 12 ? 4096 : 256;
                const int top = kind == 12 ? 65535 : 1023;
                // The linear table is checked for the RGB kinds, 2 and 12, with a code other than
                // 0. In the other combinations its contents are not read here, as they may be left
                // from an earlier round.
                for (int v = 0; code != 0 && kind % 10 == 2 && v < entries; ++v) {
                    ASSERT_GE(linear[static_cast<size_t>(v)], 0);
                    ASSERT_LE(linear[static_cast<size_t>(v)], top);
                }
                // Pure white stays white whatever the matrix.
                Bytes white(kind > 10 ? 6 : 3, 255);
                if (kind % 10 == 2 && code != 0) {
                    function(white.data(), 1, linear.data(), matrix, out.data(), nullptr);
                    EXPECT_EQ(white, Bytes(white.size(), 255));
                }
            }
    Bytes out8(256);
    // Gray with code 0 works without a linear table or matrix, so null is accepted for both. For
    // kind 1 the output table is 256 bytes, not 16-bit words, and gamma 100 makes it the identity.
    EXPECT_EQ(MatrixGammaSetting(1, 0, 100, nullptr, nullptr, out8.data()), MatrixGammaGray);
    EXPECT_EQ(out8, Identity());
}

TEST(PixelAdjustments, SaturationSpread)
{
    // Neutral terms for the direct calls: contrast 300, saturation 200, and a brightness of 0 for
    // the scan form but -510 for the style form. Mixing up the two brightness values would shift
    // the samples.
    const int32_t brightness[4] = {}, contrast[4] = { 300, 300, 300, 300 };
    const int32_t styleBrightness[4] = { -510, -510, -510, -510 };
    const int32_t keep[4] = { 200, 200, 200, 200 }, grey[4] = {};
    Bytes pixels;
    // Steps of 15 reach both 0 and 255, giving 18 values a channel and 5832 colours, grays and
    // fully saturated ones among them.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                pixels.insert(pixels.end(), { uint8_t(r), uint8_t(g), uint8_t(b) });
    const int count = static_cast<int>(pixels.size() / 3);
    Bytes line = pixels;
    ColorAdjustmentScan(line.data(), nullptr, count, brightness, contrast, keep);
    EXPECT_EQ(line, pixels);
    line = pixels;
    ColorAdjustmentStyle(line.data(), nullptr, count, styleBrightness, contrast, keep);
    EXPECT_EQ(line, pixels);

    // No saturation: every channel at the middle of the brightest and darkest.
    Bytes pixel = { 200, 100, 50 };
    ColorAdjustmentScan(pixel.data(), nullptr, 1, brightness, contrast, grey);
    EXPECT_EQ(pixel, Bytes({ 125, 125, 125 }));

    // Terms far outside any request: the arithmetic stays defined (the
    // sanitizer build checks) and a sample that is pushed far stays at its end.
    const int32_t huge[4] = { INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN };
    line = pixels;
    ColorAdjustmentStyle(line.data(), nullptr, count, huge, huge, huge);
    ColorAdjustmentScan(line.data(), nullptr, count, huge, huge, huge);
    ColorAdjustmentWIA(line.data(), nullptr, count, huge, huge, huge);
    Bytes gray = { 0, 255 };
    // The contrast argument gets INT32_MAX and brightness stays 0. Black is pushed far down and
    // white far up, so each must be limited before it is narrowed to a byte; wrapping could swap
    // or scramble them.
    const int32_t steep[4] = { 0, 0, 0, 0 }, flat[4] = { INT32_MAX, 0, 0, 0 };
    GrayAdjustmentScan(gray.data(), nullptr, 2, steep, flat, nullptr);
    EXPECT_EQ(gray, Bytes({ 0, 255 }));
}

} // namespace
