/*
 * Measures the decoder's accuracy against libmpg123. Both decode the same fixture to floats in
 * 16-bit units, and the signal-to-noise ratio between the two outputs must reach a floor: a lower
 * one with the decoder's own synthesis window, a higher one after switching to the standard's
 * window. The window switch is static state of MpegSynthesis, so it has to be put back after each
 * test. A build without libmpg123 gets a single failing test instead.
 */
#include "audio/mpeg/MpegSynthesis.h"
#include "tests/audio/mpeg/MpegTestSupport.h"

#include <gtest/gtest.h>

#ifdef CALDREVIN_HAVE_MPG123
#include <mpg123.h>
#endif

namespace {

#ifdef CALDREVIN_HAVE_MPG123

// libmpg123's float output of a file, every frame decoded, scaled like ours (16-bit units).
std::vector<f32> ReferenceDecode(const std::string& path, long& rate, int& channels)
{
    std::vector<f32> out;
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    // Both this early return and a failed open leave out empty and the rate and channel count
    // untouched; the caller sets those to 0 and asserts that the result is not empty.
    if (handle == nullptr) {
        return out;
    }
    // IGNORE_INFOFRAME has an encoder's info frame decoded like the others, and removing GAPLESS
    // keeps the encoder's delay and padding. Otherwise the reference would be shorter than our
    // output or shifted against it.
    mpg123_param(handle, MPG123_FLAGS, MPG123_FORCE_FLOAT | MPG123_IGNORE_INFOFRAME | MPG123_QUIET, 0.0);
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
        int encoding = 0;
        mpg123_getformat(handle, &rate, &channels, &encoding);
        std::vector<unsigned char> buffer(1 << 16);
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            const size_t first = out.size();
            // The bytes are appended before the result is examined, because the call that reports
            // the end may still deliver samples.
            out.resize(first + done / 4);
            std::memcpy(out.data() + first, buffer.data(), (done / 4) * 4);
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                break;
            }
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    for (f32& sample : out) {
        sample *= 32768.0f;
    }
    return out;
}

// Restores the decoder's own window on leaving the scope, even when a failed ASSERT returns early;
// otherwise later tests in the process would run with the standard's window.
struct StandardWindow {
    StandardWindow() { MpegSynthesis::UseStandardWindow(true); }
    ~StandardWindow() { MpegSynthesis::UseStandardWindow(false); }
};

class MpegAccuracy : public ::testing::TestWithParam<const char*> {};

TEST_P(MpegAccuracy, MatchesLibmpg123)
{
    const std::string path = MpegFixture(GetParam());
    long referenceRate = 0;
    int referenceChannels = 0;
    const std::vector<f32> reference = ReferenceDecode(path, referenceRate, referenceChannels);
    ASSERT_FALSE(reference.empty()) << path;

    OpenedStream own(LoadFile(path));
    ASSERT_EQ(own.Open(), 0) << path;
    EXPECT_EQ(own.rate, referenceRate);
    EXPECT_EQ(own.stereo ? 2 : 1, referenceChannels);
    const std::vector<f32> decoded = AsFloats(own.ReadAll());
    EXPECT_EQ(decoded.size(), reference.size());
    // 55 dB lets the error reach about 0.18 percent of the signal's amplitude; the 90 dB below
    // allows about 0.003 percent.
    EXPECT_GE(SnrDb(reference, decoded), 55.0) << "with the decoder's own window";

    // Has to come after the first ReadAll, which must run with the decoder's own window.
    const StandardWindow standard;
    OpenedStream exact(LoadFile(path));
    ASSERT_EQ(exact.Open(), 0);
    EXPECT_GE(SnrDb(reference, AsFloats(exact.ReadAll())), 90.0) << "with the standard's window";
}

std::string StreamName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    // GoogleTest accepts letters, digits and underscores in these names, so "l2_44_96_mono.mp2"
    // becomes "l2_44_96_mono_mp2".
    for (char& c : name) {
        if (c == '.') {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, MpegAccuracy,
    ::testing::Values("l3_44_cbr128_joint.mp3", "l3_48_cbr192_stereo.mp3", "l3_32_vbr_mono.mp3",
                      "l3_44_cbr160_crc.mp3", "l3_44_vbr_joint.mp3", "l3_22_cbr64_joint.mp3",
                      "l3_24_vbr_mono.mp3", "l3_16_cbr32_stereo.mp3", "l3_11_cbr32_joint.mp3",
                      "l3_12_cbr24_mono.mp3", "l3_8_cbr16_mono.mp3", "l2_44_128_table27.mp2",
                      "l2_44_192_table30.mp2", "l2_48_64_table8.mp2", "l2_32_64_table12.mp2",
                      "l2_48_160_joint.mp2", "l2_44_96_mono.mp2", "l2_24_64_lowrate.mp2",
                      "l1_44_384_stereo.mp1", "l1_48_256_joint_crc.mp1", "l1_32_128_mono.mp1",
                      "l1_22_128_stereo.mp1"),
    StreamName);

// Our own layer III streams: the block types, mixed blocks and intensity stereo that the
// encoders' streams above never hold.
INSTANTIATE_TEST_SUITE_P(
    Generated, MpegAccuracy,
    ::testing::Values("g3_44_msis.mp3", "g3_48_is.mp3", "g3_32_stereo.mp3", "g3_44_mono.mp3", "g3_22_msis.mp3",
                      "g3_24_is.mp3", "g3_16_ms.mp3", "g3_11_msis.mp3", "g3_12_mono.mp3", "g3_8_is.mp3",
                      "g3_8_stereo.mp3"),
    StreamName);

#else

TEST(MpegAccuracy, NeedsLibmpg123)
{
    // Failing rather than skipping keeps a build without the library from looking verified.
    FAIL() << "libmpg123 was not found when the tests were configured: the decoder's accuracy against it is "
              "unchecked (install libmpg123-dev and configure again)";
}

#endif

}  // namespace
