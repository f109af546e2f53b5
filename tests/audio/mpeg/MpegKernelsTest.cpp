/*
 * Holds the selected form of the sample kernels to the exact output of the baseline form. The
 * kernels are first called directly, side by side, on generated values and on hand-picked edge
 * values of the 16-bit conversion. Whole test streams are then decoded twice, once with the normal
 * selection and once while a scope guard forces the baseline, and the bytes are compared. Results
 * must match bit for bit, with no tolerance, so a kernel that reorders float operations can fail
 * here.
 */
#include "audio/mpeg/MpegKernels.h"
#include "tests/audio/mpeg/MpegTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

namespace {

// Forces the baseline kernels for as long as the object lives. The destructor switches the
// override off rather than restoring an earlier state, so guards must not be nested: the end of
// the inner one would also end the outer one. A copy would do the same, hence the deleted copy
// operations.
class BaselineKernels {
public:
    BaselineKernels() { MpegUseBaselineKernels(true); }
    ~BaselineKernels() { MpegUseBaselineKernels(false); }
    BaselineKernels(const BaselineKernels&) = delete;
    BaselineKernels& operator=(const BaselineKernels&) = delete;
};

// Comparing memory instead of floats tells -0.0 from 0.0 and lets a NaN match a NaN with the same
// bits, both of which == would get wrong here.
bool SameBits(const f32* const left, const f32* const right, const std::size_t count)
{
    return std::memcmp(left, right, count * sizeof(f32)) == 0;
}

// Values that tell rounding apart: signed zeros, tiny and huge magnitudes, subnormals and
// plain samples, spread by a fixed generator.
class Values {
public:
    // The top byte of the state picks the kind of value, and half of the picks give a plain one.
    // Plain values come from the upper 24 bits, centred on zero and divided by 8192, so they run
    // from -1024 to just below 1024. The seed is fixed, so a failing round comes back on the next
    // run.
    f32 Next()
    {
        state = state * 1664525u + 1013904223u;
        const u32 pick = state >> 24;
        const f32 plain = static_cast<f32>(static_cast<i32>(state >> 8) - (1 << 23)) / 8192.0f;
        switch (pick % 8) {
        case 0:
            return pick % 16 == 0 ? -0.0f : 0.0f;
        case 1:
            return plain * 1e-30f;
        case 2:
            return std::numeric_limits<f32>::denorm_min() * static_cast<f32>(pick);
        case 3:
            return plain * 1e20f;
        default:
            return plain;
        }
    }

private:
    u32 state = 12345;
};

// This is whatever form was selected for the processor. It can be the baseline itself, and the
// direct comparisons then pass trivially.
const MpegKernels& Wide()
{
    return MpegSelectedKernels();
}

TEST(MpegKernels, ThisProcessorRunsAWiderFormThanTheBaseline)
{
    if (&Wide() == &MpegBaselineKernels()) {
        GTEST_SKIP() << "no SIMD form for this processor: only the baseline runs";
    }
    EXPECT_STRNE(Wide().name, MpegBaselineKernels().name);
}

TEST(MpegKernels, EveryFormGivesTheBaselinesBitsOnEdgeValues)
{
    const MpegKernels& baseline = MpegBaselineKernels();
    Values values;
    for (int round = 0; round < 200; ++round) {
        alignas(32) f32 input[32];
        std::generate(std::begin(input), std::end(input), [&]() { return values.Next(); });
        alignas(32) f32 expected[32];
        alignas(32) f32 actual[32];
        baseline.dct32(input, expected);
        Wide().dct32(input, actual);
        ASSERT_TRUE(SameBits(expected, actual, 32)) << "dct32, round " << round;
        alignas(32) f32 expectedSlot[64];
        alignas(32) f32 actualSlot[64];
        baseline.fillSlot32(input, expectedSlot);
        Wide().fillSlot32(input, actualSlot);
        ASSERT_TRUE(SameBits(expectedSlot, actualSlot, 64)) << "ring slot, round " << round;

        alignas(32) f32 rows[16][64];
        alignas(32) f32 weights[16][32];
        const f32* rowPointers[16];
        for (int tap = 0; tap < 16; ++tap) {
            std::generate(std::begin(rows[tap]), std::end(rows[tap]), [&]() { return values.Next(); });
            std::generate(std::begin(weights[tap]), std::end(weights[tap]), [&]() { return values.Next(); });
            // Even taps read from the start of their row, odd taps from 32, 24 or 16 depending on
            // the round; round 4 gives 32 - 1 * 8 = 24. The highest start still leaves 32 values
            // in the row, and steps of 8 floats keep each pointer aligned to 32 bytes.
            rowPointers[tap] = rows[tap] + (tap % 2 != 0 ? 32 - round % 3 * 8 : 0);
        }
        for (const i32 m : {32, 16, 8}) {
            // Both buffers start with the same filler and are compared over all 32 places, so a
            // form that writes further than the baseline for a small m is caught.
            std::fill(std::begin(expected), std::end(expected), 7.0f);
            std::fill(std::begin(actual), std::end(actual), 7.0f);
            baseline.windowSum(rowPointers, weights, m, expected);
            Wide().windowSum(rowPointers, weights, m, actual);
            ASSERT_TRUE(SameBits(expected, actual, 32)) << "window of " << m << ", round " << round;
        }

        alignas(32) i32 centred[32];
        alignas(32) f32 steps[32];
        alignas(32) f32 scales[32];
        for (int sb = 0; sb < 32; ++sb) {
            // Reduced before the conversion: the huge values would not fit an integer.
            centred[sb] = static_cast<i32>(std::fmod(values.Next() * 4.0f, 65536.0f));
            steps[sb] = values.Next();
            scales[sb] = values.Next();
        }
        baseline.dequantise(centred, steps, scales, expected);
        Wide().dequantise(centred, steps, scales, actual);
        ASSERT_TRUE(SameBits(expected, actual, 32)) << "dequantise, round " << round;

        alignas(32) f32 cosines[18][20];
        for (auto& row : cosines) {
            std::generate(std::begin(row), std::end(row), [&]() { return values.Next(); });
        }
        // Unlike the buffers above, these carry no alignment promise, so a form must not rely on
        // aligned stores for this output.
        f32 expectedHalf[20];
        f32 actualHalf[20];
        baseline.imdctSums(input, cosines, expectedHalf);
        Wide().imdctSums(input, cosines, actualHalf);
        ASSERT_TRUE(SameBits(expectedHalf, actualHalf, 20)) << "IMDCT sums, round " << round;

        // Scaling spreads the plain values over about -4096 to 4096, well inside the 16-bit range,
        // while the huge ones stay as they are to exercise the clamping. It changes the input in
        // place, so it comes after the other kernels have used it.
        for (f32& value : input) {
            value = value > 1e10f || value < -1e10f ? value : value * 4.0f;
        }
        i16 expectedSamples[32];
        i16 actualSamples[32];
        baseline.toInt16(input, 32, expectedSamples);
        Wide().toInt16(input, 32, actualSamples);
        ASSERT_TRUE(std::equal(std::begin(expectedSamples), std::end(expectedSamples), actualSamples))
            << "16-bit samples, round " << round;
    }
}

// The 16-bit conversion at its edges, in every form: each block of eight has one edge value.
TEST(MpegKernels, SixteenBitConversionClampsAndTruncatesAlike)
{
    struct Case {
        f32 value;
        i16 expected;
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 infinity = std::numeric_limits<f32>::infinity();
    // Fractions are cut towards zero, so -1.5 gives -1, and values out of range go to the nearest
    // limit. NaN has to give 32767 in each form; a plain cast could not promise that, since
    // converting NaN to an integer is undefined in C++.
    const Case cases[] = {{0.0f, 0},           {-0.0f, 0},          {0.99f, 0},          {-0.99f, 0},
                          {1.5f, 1},           {-1.5f, -1},         {-32768.0f, -32768}, {-32768.5f, -32768},
                          {-32769.0f, -32768}, {32766.9f, 32766},   {32767.0f, 32767},   {32767.5f, 32767},
                          {1e20f, 32767},      {-1e20f, -32768},    {infinity, 32767},   {-infinity, -32768},
                          {nan, 32767},        {-12345.75f, -12345}};
    for (const MpegKernels* const kernels : {&MpegBaselineKernels(), &Wide()}) {
        for (const Case& entry : cases) {
            alignas(32) f32 input[8];
            std::fill(std::begin(input), std::end(input), 100.25f);
            input[5] = entry.value;
            i16 output[8] = {};
            kernels->toInt16(input, 8, output);
            EXPECT_EQ(output[5], entry.expected) << kernels->name << " " << entry.value;
            // The neighbours hold 100.25 and must still come out as 100, which shows that the edge
            // value in place 5 does not disturb the rest of its block.
            EXPECT_EQ(output[0], 100) << kernels->name;
            EXPECT_EQ(output[7], 100) << kernels->name;
        }
    }
}

std::vector<std::string> TestStreams()
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception while the test parameters are being collected.
    for (const auto& entry : std::filesystem::directory_iterator(MpegFixture(""), error)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".mp1" || extension == ".mp2" || extension == ".mp3") {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting keeps the order of the tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

struct DecodeCase {
    i32 format;
    i32 downsample;
    i32 channels;
};

// Opening and reading both happen inside this call, so a guard held by the caller covers the whole
// decode. A stream that fails to open gives an empty result.
std::vector<u8> Decode(const std::string& name, const DecodeCase& decode)
{
    OpenedStream opened(LoadFile(MpegFixture(name)));
    if (opened.Open(decode.format, decode.downsample, decode.channels) != 0) {
        return {};
    }
    return opened.ReadAll();
}

// Every test stream, in the output forms that reach the kernels differently (float and 16-bit,
// each downsampling, the mono mix), decodes to the same bytes with the baseline and the SIMD form.
class MpegKernelStreams : public ::testing::TestWithParam<std::string> {};

// With no streams found, the parameterised suite below would have nothing to run and nothing to
// fail, so a minimum for each extension is demanded here.
TEST(MpegKernels, EveryLayerHasTestStreams)
{
    const std::vector<std::string> streams = TestStreams();
    for (const char* const extension : {".mp1", ".mp2", ".mp3"}) {
        EXPECT_GE(std::count_if(streams.begin(), streams.end(),
                                [&](const std::string& name) { return name.ends_with(extension); }),
                  4)
            << extension;
    }
}

TEST_P(MpegKernelStreams, SimdAndBaselineDecodeToTheSameSamples)
{
    const DecodeCase cases[] = {{kMpegFloat, 0, 0}, {kMpeg16Bit, 0, 0}, {kMpegFloat, 1, 0}, {kMpegFloat, 2, 0},
                                {kMpegFloat, 0, 1}};
    const std::string& name = GetParam();
    for (const DecodeCase& decode : cases) {
        const std::vector<u8> wide = Decode(name, decode);
        std::vector<u8> baseline;
        {
            // The inner scope ends the override before the next case, whose first decode has to
            // run with the normal selection again. Otherwise the baseline would be compared with
            // itself.
            const BaselineKernels only;
            baseline = Decode(name, decode);
        }
        // Two failed decodes would both be empty and so compare equal.
        ASSERT_FALSE(wide.empty()) << name;
        EXPECT_TRUE(wide == baseline) << name << " format " << decode.format << " downsample " << decode.downsample
                                      << " channels " << decode.channels;
    }
}

std::string StreamTestName(const ::testing::TestParamInfo<std::string>& info)
{
    // GoogleTest accepts only letters, digits and underscores in these names, so "a.mp3" becomes
    // "a_mp3". Keeping the extension separates streams that differ only in their layer.
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryTestStream, MpegKernelStreams, ::testing::ValuesIn(TestStreams()), StreamTestName);

}  // namespace
