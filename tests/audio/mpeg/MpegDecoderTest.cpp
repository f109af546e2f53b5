/*
 * Exercises the MPEG audio decoder through the pipe interface: Open on a source, Control for gains
 * and queries, then Read, Peek and Seek in bytes of decoded output. Expectations come from
 * arithmetic on frame sizes or from a second decode of the same bytes with other settings, so most
 * tests open two streams and compare them. Controls are set between Open and the first Read, so
 * that they act on the whole output. The later tests cover streams whose length estimate is short,
 * sources without seeking, and foreign frames inside a stream.
 */
#include "audio/mpeg/MpegHeader.h"
#include "audio/mpeg/MpegLayer2Decoder.h"
#include "audio/mpeg/MpegLayer3Decoder.h"
#include "tests/audio/mpeg/MpegTestSupport.h"
#include "tools/common/SoundHeads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// A stream of silent layer III frames (side information all zero) of one header.
std::vector<u8> SilentFrames(const u8 (&header)[4], const u32 frameBytes, const u32 totalBytes)
{
    std::vector<u8> bytes(totalBytes, 0);
    // The bound keeps a header from being written across the end, so totalBytes need not be a
    // multiple of frameBytes.
    for (u32 at = 0; at + 4 <= totalBytes; at += frameBytes) {
        std::copy(header, header + 4, bytes.begin() + at);
    }
    return bytes;
}

TEST(MpegDecoder, FrameCountOfAnMpeg1LayerIIIFile)
{
    // 128 kbit/s, 44100 Hz, stereo; the padding bit is clear so every frame has 417 bytes.
    constexpr u8 kHeader[4] = {0xFF, 0xFB, 0x90, 0x00};
    // The size is chosen for the average frame, not the 417 bytes of an unpadded one: 144 * 128000
    // / 44100 = 417.959, and 4179600 / 417.959 is just over 10000. Counting by 417 would give
    // 10023 frames instead of the 10000 expected below.
    OpenedStream s(SilentFrames(kHeader, 417, 4179600));
    ASSERT_EQ(s.Open(kMpeg16Bit), 0);
    const MpegAudioDecoder* decoder = s.decoder.Decoder();
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->SlotsPerFrame(), 417);
    EXPECT_EQ(decoder->PrerollFrames(), 5);
    EXPECT_EQ(decoder->FrameCount(), 10000);
    // 1152 samples * 2 channels * 2 bytes = 4608.
    EXPECT_EQ(decoder->FrameBytes(), 4608);
    EXPECT_EQ(s.decoder.Control(kPipeGetLength, nullptr, 0), 10000 * 4608);
    EXPECT_EQ(s.rate, 44100);
    EXPECT_TRUE(s.stereo);
}

TEST(MpegDecoder, SmallLowRateFramesTakeTheLongestPreroll)
{
    // MPEG-2, 8 kbit/s, 16000 Hz, mono: 36-byte frames, divisor taken as 1.
    constexpr u8 kHeader[4] = {0xFF, 0xF3, 0x18, 0xC0};
    // Here the frame size has no fraction, 72 * 8000 / 16000 = 36, so 50 frames fill the buffer
    // exactly.
    OpenedStream s(SilentFrames(kHeader, 36, 36 * 50));
    ASSERT_EQ(s.Open(), 0);
    EXPECT_EQ(s.decoder.Decoder()->PrerollFrames(), 258);
    EXPECT_EQ(s.decoder.Decoder()->FrameCount(), 50);
    const std::vector<u8> out = s.ReadAll();
    // An MPEG-2 layer III frame holds 576 samples, here in one channel of 4-byte floats: 50 * 2304
    // = 115200 bytes.
    EXPECT_EQ(out.size(), 50u * 576 * 4);
    // Compares bytes, not values, so a sample of -0.0 would fail too.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](const u8 b) { return b == 0; }));
}

TEST(MpegDecoder, RefusesWhatIsNoStream)
{
    struct Case {
        std::vector<u8> bytes;
    };
    // In a header the second byte holds the version in bits 4 and 3 and the layer in bits 2 and 1;
    // the third holds the bitrate index in its high four bits and the rate index in bits 3 and 2.
    // So 0xEB, 1110 1011, has version bits 01, and 0x0C has rate index 3. The first two cases are
    // too short to hold a header.
    const Case cases[] = {
        {{}},
        {{0xFF, 0xFB}},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0}},
        {{0xFF, 0xEB, 0x90, 0x00}},  // reserved version
        {{0xFF, 0xF9, 0x90, 0x00}},  // reserved layer
        {{0xFF, 0xE7, 0x90, 0x00}},  // MPEG 2.5 layer I
        {{0xFF, 0xFB, 0x0C, 0x00}},  // reserved rate
        {{0xFF, 0xFB, 0x00, 0x00}},  // free format
        {{0xFF, 0xFB, 0xF0, 0x00}},  // bitrate index 15
    };
    for (const Case& c : cases) {
        OpenedStream s(c.bytes);
        EXPECT_EQ(s.Open(), -1);
    }
}

TEST(MpegDecoder, SixteenBitIsTheTruncatedClampedFloatPath)
{
    for (const char* name : {"l3_44_cbr128_joint.mp3", "l2_44_128_table27.mp2", "l1_44_384_stereo.mp1"}) {
        const std::vector<u8> bytes = LoadFile(MpegFixture(name));
        // Loud enough to push samples beyond the 16-bit range, so that the clamp is really
        // exercised; the count at the end of the loop proves it.
        const f32 gain = 6.0f;
        OpenedStream floats(bytes);
        ASSERT_EQ(floats.Open(kMpegFloat), 0) << name;
        floats.decoder.Control(kMpegSetVolume, const_cast<f32*>(&gain), 0);
        OpenedStream shorts(bytes);
        ASSERT_EQ(shorts.Open(kMpeg16Bit), 0);
        shorts.decoder.Control(kMpegSetVolume, const_cast<f32*>(&gain), 0);
        const std::vector<f32> f = AsFloats(floats.ReadAll());
        const std::vector<i16> s = AsShorts(shorts.ReadAll());
        ASSERT_EQ(f.size(), s.size()) << name;
        u32 clamped = 0;
        for (size_t i = 0; i < f.size(); ++i) {
            // Truncation goes toward zero before the clamp: -3.9 becomes -3, and 40000.7 becomes
            // 32767.
            const f32 expected = std::clamp(std::trunc(f[i]), -32768.0f, 32767.0f);
            ASSERT_EQ(static_cast<f32>(s[i]), expected) << name << " sample " << i;
            clamped += std::fabs(f[i]) > 32768.0f ? 1 : 0;
        }
        EXPECT_GT(clamped, 0u) << name;
    }
}

TEST(MpegDecoder, MonoMixIsTheMeanOfBothChannels)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l2_44_128_table27.mp2"));
    OpenedStream stereo(bytes);
    ASSERT_EQ(stereo.Open(), 0);
    OpenedStream mono(bytes);
    // The arguments are the sample format, the downsampling and the channel count, here forced to
    // one.
    ASSERT_EQ(mono.Open(kMpegFloat, 0, 1), 0);
    EXPECT_FALSE(mono.stereo);
    EXPECT_EQ(mono.decoder.Decoder()->FrameBytes() * 2, stereo.decoder.Decoder()->FrameBytes());
    const std::vector<f32> both = AsFloats(stereo.ReadAll());
    const std::vector<f32> mixed = AsFloats(mono.ReadAll());
    ASSERT_EQ(mixed.size() * 2, both.size());
    for (size_t i = 0; i < mixed.size(); ++i) {
        // Channels of 100 and 50 must mix to 75; the tolerance of 0.05, in 16-bit units, leaves
        // room for float rounding.
        ASSERT_NEAR(mixed[i], (both[2 * i] + both[2 * i + 1]) * 0.5f, 0.05f) << i;
    }
}

TEST(MpegDecoder, MonoSourceSpreadsToBothChannels)
{
    OpenedStream s(LoadFile(MpegFixture("l1_32_128_mono.mp1")));
    ASSERT_EQ(s.Open(kMpeg16Bit, 0, 2), 0);
    EXPECT_TRUE(s.stereo);
    const std::vector<i16> out = AsShorts(s.ReadAll());
    ASSERT_FALSE(out.empty());
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        // Both channels are copies of one source channel, so the 16-bit values must agree exactly.
        ASSERT_EQ(out[i], out[i + 1]);
    }
}

TEST(MpegDecoder, DownsamplingQuartersRateAndBytes)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l3_48_cbr192_stereo.mp3"));
    OpenedStream full(bytes);
    ASSERT_EQ(full.Open(), 0);
    for (const i32 downsample : {1, 2, 5}) {
        OpenedStream reduced(bytes);
        ASSERT_EQ(reduced.Open(kMpegFloat, downsample), 0);
        // A request above 2 acts as 2. The value is a shift: 1 turns 48000 Hz into 24000 and 2
        // into 12000, and the bytes per frame shrink alike.
        const i32 applied = std::min(downsample, 2);
        EXPECT_EQ(reduced.rate, 48000 >> applied);
        EXPECT_EQ(reduced.decoder.Decoder()->FrameBytes(), full.decoder.Decoder()->FrameBytes() >> applied);
        EXPECT_EQ(reduced.ReadAll().size(), full.decoder.Decoder()->FrameCount() *
                                                static_cast<size_t>(full.decoder.Decoder()->FrameBytes() >> applied));
    }
}

TEST(MpegDecoder, NeutralControlsChangeNothing)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l3_44_cbr128_joint.mp3"));
    OpenedStream plain(bytes);
    ASSERT_EQ(plain.Open(), 0);
    OpenedStream neutral(bytes);
    ASSERT_EQ(neutral.Open(), 0);
    f32 matrix[9] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f, 1};
    std::vector<f32> lines(576, 1.0f);
    f32 gains[32];
    std::fill(std::begin(gains), std::end(gains), 1.0f);
    f32 volume = 1.0f;
    neutral.decoder.Control(kMpegSetMatrix, matrix, 0);
    neutral.decoder.Control(kMpegSetLineEqualiser, lines.data(), 0);
    neutral.decoder.Control(kMpegSetEqualiser, gains, 0);
    neutral.decoder.Control(kMpegSetVolume, &volume, 0);
    // The outputs must agree to the byte: gains of 1 and the identity matrix may not even change
    // the rounding.
    EXPECT_EQ(plain.ReadAll(), neutral.ReadAll());
}

TEST(MpegDecoder, GainsScaleTheOutput)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l2_44_128_table27.mp2"));
    OpenedStream plain(bytes);
    ASSERT_EQ(plain.Open(), 0);
    const std::vector<f32> reference = AsFloats(plain.ReadAll());
    // One setting per control, each halving the output by itself: 576 line gains, 32 subband gains
    // or a single volume.
    std::vector<f32> lines(576, 0.5f);
    f32 gains[32];
    std::fill(std::begin(gains), std::end(gains), 0.5f);
    f32 volume = 0.5f;
    for (const i32 code : {static_cast<i32>(kMpegSetLineEqualiser), static_cast<i32>(kMpegSetEqualiser),
                           static_cast<i32>(kMpegSetVolume)}) {
        OpenedStream scaled(bytes);
        ASSERT_EQ(scaled.Open(), 0);
        // Control takes an untyped pointer, so the array must have the length that the code
        // implies.
        void* pointer = code == kMpegSetLineEqualiser ? static_cast<void*>(lines.data())
                                                      : (code == kMpegSetEqualiser ? static_cast<void*>(gains) : &volume);
        scaled.decoder.Control(code, pointer, 0);
        const std::vector<f32> half = AsFloats(scaled.ReadAll());
        ASSERT_EQ(half.size(), reference.size());
        for (size_t i = 0; i < half.size(); ++i) {
            // A fixed part covers quiet samples and a relative part loud ones: for a reference of
            // 10000 the result must lie within 1.01 of 5000.
            ASSERT_NEAR(half[i], reference[i] * 0.5f, 0.01f + std::fabs(reference[i]) * 1e-4f) << code;
        }
    }
}

// Zero crossings per sample of channel 0, counted with hysteresis at a tenth of the peak so that
// quiet stretches add none: about 2 f / rate for a signal of one band around f.
double CrossingRate(const std::vector<f32>& interleaved, const int channels)
{
    f32 peak = 0.0f;
    for (std::size_t i = 0; i < interleaved.size(); i += static_cast<std::size_t>(channels)) {
        peak = std::max(peak, std::fabs(interleaved[i]));
    }
    const f32 threshold = peak / 10.0f;
    // 0 means that no sample has passed the threshold yet, so the first loud one sets the side
    // without counting as a crossing.
    int sign = 0;
    std::size_t crossings = 0;
    for (std::size_t i = 0; i < interleaved.size(); i += static_cast<std::size_t>(channels)) {
        const int now = interleaved[i] > threshold ? 1 : (interleaved[i] < -threshold ? -1 : 0);
        if (now != 0 && sign != 0 && now != sign) {
            ++crossings;
        }
        // Samples inside the threshold keep the last side. With a peak of 10 the threshold is 1,
        // so 10, 0.5, -0.5, 10 has no crossing and 10, 0.5, -10 has one.
        sign = now != 0 ? now : sign;
    }
    // Crossings happen only while the band holds sound; count them against those samples alone.
    std::size_t loud = 0;
    for (std::size_t i = 0; i < interleaved.size(); i += static_cast<std::size_t>(channels)) {
        loud += std::fabs(interleaved[i]) > threshold ? 1 : 0;
    }
    // A cycle crosses zero twice, so half the crossings per loud sample are cycles per sample,
    // that is f / rate. Silence has peak and threshold 0 and no sample above them, and returns 0
    // instead of dividing by zero.
    return loud == 0 ? 0.0 : static_cast<double>(crossings) / static_cast<double>(loud) * 0.5;
}

TEST(MpegDecoder, EachSubbandGainActsOnItsOwnBand)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l3_44_cbr128_joint.mp3"));
    // Decodes the whole fixture afresh, so no gain or filter state carries over between settings.
    // EXPECT is used because an ASSERT cannot stand in a lambda that returns a value. The vector
    // needs 32 gains for the subband code and 576 for the line code.
    const auto decodeWith = [&bytes](const std::vector<f32>& gains, const i32 code) {
        OpenedStream stream(bytes);
        EXPECT_EQ(stream.Open(), 0);
        stream.decoder.Control(code, const_cast<f32*>(gains.data()), 0);
        return AsFloats(stream.ReadAll());
    };
    const auto only = [](const std::map<int, f32>& kept) {
        std::vector<f32> gains(32, 0.0f);
        for (const auto& [subband, gain] : kept) {
            gains[static_cast<std::size_t>(subband)] = gain;
        }
        return gains;
    };
    // Alone, a subband sounds around its own centre frequency.
    std::map<int, std::vector<f32>> bands;
    for (const int subband : {1, 6, 20}) {
        bands[subband] = decodeWith(only({{subband, 1.0f}}), kMpegSetEqualiser);
        // The 32 subbands split half the sample rate evenly, so each is 1/64 of the rate wide.
        // Subband 1 has its centre at 1.5 / 64 = 0.0234 cycles per sample, and the measured rate
        // must fall between 0.0141 and 0.0328.
        const double centre = (subband + 0.5) / 64.0;
        const double rate = CrossingRate(bands[subband], 2);
        EXPECT_GT(rate, centre * 0.6) << subband;
        EXPECT_LT(rate, centre * 1.4) << subband;
    }
    // Unequal gains on several subbands add up their bands, each at its own gain; the line form
    // averages each run of 18 lines into its subband's gain.
    const std::map<int, f32> gains = {{1, 0.25f}, {6, 1.5f}, {20, 0.75f}};
    std::vector<f32> lines(576, 0.0f);
    for (const auto& [subband, gain] : gains) {
        for (int line = 0; line < 18; ++line) {
            // Alternating 0 and twice the gain averages to the gain: for subband 6, nine zeros and
            // nine times 3.0 over 18 lines give 1.5. Taking one line's value for the whole subband
            // would give 0 or 3.0 and fail.
            lines[static_cast<std::size_t>(18 * subband + line)] = line % 2 == 0 ? 0.0f : 2.0f * gain;
        }
    }
    const std::vector<f32> bySubband = decodeWith(only(gains), kMpegSetEqualiser);
    const std::vector<f32> byLine = decodeWith(lines, kMpegSetLineEqualiser);
    // The sizes must agree before the loop indexes the single-band outputs by the same i.
    ASSERT_EQ(bySubband.size(), bands[1].size());
    ASSERT_EQ(byLine.size(), bands[1].size());
    for (std::size_t i = 0; i < bySubband.size(); ++i) {
        // The filter bank is linear, so the output for several gains must be the weighted sum of
        // the outputs for one subband alone.
        const f32 expected = 0.25f * bands[1][i] + 1.5f * bands[6][i] + 0.75f * bands[20][i];
        ASSERT_NEAR(bySubband[i], expected, 0.02f + std::fabs(expected) * 1e-4f) << i;
        ASSERT_NEAR(byLine[i], expected, 0.02f + std::fabs(expected) * 1e-4f) << i;
    }
}

TEST(MpegDecoder, MatrixSwapsChannels)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l2_48_64_table8.mp2"));
    OpenedStream plain(bytes);
    ASSERT_EQ(plain.Open(), 0);
    OpenedStream swapped(bytes);
    ASSERT_EQ(swapped.Open(), 0);
    // Against the neutral matrix above, the ones at entries 0 and 4 have moved to entries 1 and 3,
    // which exchanges left and right.
    f32 matrix[9] = {0, 1, 0, 1, 0, 0, 0.5f, 0.5f, 1};
    swapped.decoder.Control(kMpegSetMatrix, matrix, 0);
    const std::vector<f32> a = AsFloats(plain.ReadAll());
    const std::vector<f32> b = AsFloats(swapped.ReadAll());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i + 1 < a.size(); i += 2) {
        ASSERT_NEAR(a[i], b[i + 1], 1e-2f);
        ASSERT_NEAR(a[i + 1], b[i], 1e-2f);
    }
}

TEST(MpegDecoder, SeekingReproducesTheFreshDecode)
{
    // Streams whose frames lie where the average frame size puts them (padded as the bitrate asks).
    for (const char* name : {"l3_44_cbr128_joint.mp3", "l3_22_cbr64_joint.mp3", "l1_44_384_stereo.mp1"}) {
        const std::vector<u8> bytes = LoadFile(MpegFixture(name));
        OpenedStream fresh(bytes);
        ASSERT_EQ(fresh.Open(), 0) << name;
        const std::vector<u8> whole = fresh.ReadAll();
        OpenedStream seeking(bytes);
        ASSERT_EQ(seeking.Open(), 0);
        const i32 frameBytes = seeking.decoder.Decoder()->FrameBytes();
        // The first seek jumps forward over undecoded frames; the next two go back, when the
        // decoder holds state from later frames that must not be heard.
        for (const i32 frame : {20, 7, 0}) {
            // Positions are bytes of decoded output, and Seek returns the position reached.
            ASSERT_EQ(seeking.decoder.Seek(frame * frameBytes), frame * frameBytes) << name;
            std::vector<u8> part(static_cast<size_t>(3 * frameBytes));
            // Three frames show that the decoder goes on correctly after the seek, beyond the
            // first frame it delivers.
            ASSERT_EQ(seeking.decoder.Read(part.data(), static_cast<u32>(part.size())), part.size());
            const bool exact = std::equal(part.begin(), part.end(), whole.begin() + frame * frameBytes);
            // Layer III keeps its state on a seek to the first frame.
            if (frame != 0 || std::string(name).find("l3_") != 0) {
                EXPECT_TRUE(exact) << name << " frame " << frame;
            }
        }
        // A position need not be a frame boundary. In stereo floats 100 bytes are 12 sample pairs
        // and one sample more, so reading begins with the second channel.
        const i32 inside = 5 * frameBytes + 100;
        ASSERT_EQ(seeking.decoder.Seek(inside), inside);
        u8 sample[8];
        ASSERT_EQ(seeking.decoder.Read(sample, 8), 8u);
        EXPECT_TRUE(std::equal(sample, sample + 8, whole.begin() + inside)) << name;
    }
}

TEST(MpegDecoder, LayerIISeekToTheStartPrimesWithSilence)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l2_44_128_table27.mp2"));
    OpenedStream fresh(bytes);
    ASSERT_EQ(fresh.Open(), 0);
    const std::vector<u8> whole = fresh.ReadAll();
    OpenedStream seeking(bytes);
    ASSERT_EQ(seeking.Open(), 0);
    std::vector<u8> part(whole.size() / 2);
    // Leaves the decoder in the middle of the stream with sound in its filter state. Going back to
    // 0 must clear that, or the first samples would differ from the fresh decode.
    seeking.decoder.Read(part.data(), static_cast<u32>(part.size()));
    ASSERT_EQ(seeking.decoder.Seek(0), 0);
    ASSERT_EQ(seeking.decoder.Read(part.data(), static_cast<u32>(part.size())), part.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
}

TEST(MpegDecoder, LayerIIChoosesTheAllocationTable)
{
    struct Case {
        i32 version, rate, kbps, channels;
        MpegAllocationTableId table;
    };
    // The choice goes by bitrate per channel together with the rate: 192 kbit/s over two channels
    // and 96 over one are both 96 per channel, and pick table 30 at 44100 and 32000 Hz but table
    // 27 at 48000 Hz.
    const Case cases[] = {
        {kMpeg1, 44100, 128, 2, kAllocation27}, {kMpeg1, 44100, 192, 2, kAllocation30},
        {kMpeg1, 44100, 64, 2, kAllocation8},   {kMpeg1, 48000, 64, 2, kAllocation8},
        {kMpeg1, 48000, 192, 2, kAllocation27}, {kMpeg1, 32000, 64, 2, kAllocation12},
        {kMpeg1, 32000, 160, 2, kAllocation27}, {kMpeg1, 32000, 96, 1, kAllocation30},
        {kMpeg2, 24000, 64, 2, kAllocationLowRate},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MpegLayer2Decoder::ChooseTable(c.version, c.rate, c.kbps, c.channels), c.table)
            << c.rate << " " << c.kbps << "/" << c.channels;
    }
}

// The length starts as the estimate from the first frames' average size, but the output goes on to
// the last frame and is at its end exactly when no frame follows: at the estimate for a stream of
// one bitrate, past it for one whose first frames are its richest.
TEST(MpegDecoder, OutputGoesOnToTheLastFrameWhateverTheEstimate)
{
    struct Case {
        const char* name;
        bool estimateShort;
    };
    for (const Case& c : {Case{"g3_44_msis.mp3", false}, Case{"g3_44_vbr.mp3", true}}) {
        SCOPED_TRACE(c.name);
        OpenedStream s(LoadFile(MpegFixture(c.name)));
        ASSERT_EQ(s.Open(kMpeg16Bit), 0);
        // Both fixtures hold 40 frames; in 16-bit stereo that makes 40 * 4608 = 184320 bytes.
        const u32 whole = 40 * static_cast<u32>(s.decoder.Decoder()->FrameBytes());
        const u32 estimate = static_cast<u32>(s.decoder.Control(kPipeGetLength, nullptr, 0));
        EXPECT_EQ(estimate < whole, c.estimateShort) << estimate;
        // In pieces shorter than a frame: the last one stays in the frame buffer.
        std::vector<u8> out(estimate);
        for (u32 done = 0; done < estimate; done += 1000) {
            // The last piece is cut so that reading stops exactly at the estimate. An estimate of
            // 184320 takes 184 pieces of 1000 and one of 320.
            const u32 piece = std::min(1000u, estimate - done);
            ASSERT_EQ(s.decoder.Read(out.data() + done, piece), piece);
        }
        // The end must be known as soon as the last byte is out, without a further read that
        // returns nothing.
        EXPECT_EQ(s.decoder.Control(kPipeIsReadEnd, nullptr, 0), c.estimateShort ? 0 : 1);
        // Reads on from the current position; where the estimate was already right this adds
        // nothing.
        const std::vector<u8> rest = s.ReadAll(1000);
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_EQ(out.size(), whole);
        EXPECT_EQ(s.decoder.Control(kPipeIsReadEnd, nullptr, 0), 1);
        // Once the last frame has been reached, the reported length is the true one and no longer
        // the estimate.
        EXPECT_EQ(s.decoder.Control(kPipeGetLength, nullptr, 0), static_cast<i32>(whole));
        // Back inside the last frame, its rest follows and then the end.
        ASSERT_EQ(s.decoder.Seek(static_cast<i32>(whole) - 100), static_cast<i32>(whole) - 100);
        EXPECT_EQ(s.decoder.Control(kPipeIsReadEnd, nullptr, 0), 0);
        u8 tail[200] = {};
        // Asks for 200 bytes with 100 left: the read is cut short at the end instead of failing.
        ASSERT_EQ(s.decoder.Read(tail, 200), 100u);
        EXPECT_TRUE(std::equal(tail, tail + 100, out.end() - 100));
        EXPECT_EQ(s.decoder.Control(kPipeIsReadEnd, nullptr, 0), 1);
    }
}

// A peek past the estimate shows what the next read gives.
TEST(MpegDecoder, PeekPastTheEstimateShowsTheNextRead)
{
    OpenedStream s(LoadFile(MpegFixture("g3_44_vbr.mp3")));
    ASSERT_EQ(s.Open(kMpeg16Bit), 0);
    // Reading 1000 bytes beyond the estimate in one call must already succeed in full.
    const u32 past = static_cast<u32>(s.decoder.Control(kPipeGetLength, nullptr, 0)) + 1000;
    std::vector<u8> head(past);
    ASSERT_EQ(s.decoder.Read(head.data(), past), past);
    u8 peeked[8] = {};
    u8 read[8] = {};
    ASSERT_EQ(s.decoder.Peek(peeked, 8), 8u);
    ASSERT_EQ(s.decoder.Read(read, 8), 8u);
    EXPECT_TRUE(std::equal(peeked, peeked + 8, read));
    // The position moves by the 8 bytes read; the peek before it must not count.
    EXPECT_EQ(s.decoder.Control(kPipeGetPosition, nullptr, 0), static_cast<i32>(past) + 8);
}

TEST(MpegDecoder, SequentialSourceDecodesUntilTheData)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l2_44_96_mono.mp2"));
    OpenedStream seekable(bytes);
    ASSERT_EQ(seekable.Open(), 0);
    const std::vector<u8> expected = seekable.ReadAll();

    // The second argument makes the source one that cannot seek, so the decoder has no size from
    // which to estimate a length and reports 0.
    MemoryTestPipe source(bytes, false);
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = true;
    ASSERT_EQ(decoder.Open(&source, &rate, &stereo, kMpegFloat, 0, 0), 0);
    EXPECT_EQ(decoder.Control(kPipeGetLength, nullptr, 0), 0);
    // An unknown length of 0 must not be mistaken for the end while position 0 still has sound to
    // come.
    EXPECT_EQ(decoder.Control(kPipeIsReadEnd, nullptr, 0), 0);
    std::vector<u8> out;
    std::vector<u8> buffer(5000);
    for (u32 got = 0; (got = decoder.Read(buffer.data(), 5000)) > 0;) {
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    EXPECT_EQ(out, expected);
    EXPECT_EQ(decoder.Control(kPipeIsReadEnd, nullptr, 0), 1);
    // Seeking is impossible here, so the call leaves the position at the end and returns that
    // instead of 0.
    EXPECT_EQ(decoder.Seek(0), static_cast<i32>(out.size()));
}

using sound_heads::FrameKind;
using sound_heads::FrameVersion;

MpegHeader ParsedHeader(const sound_heads::Bytes& bytes)
{
    MpegHeader header;
    // EXPECT, since a function that returns a value cannot hold an ASSERT. The bytes must cover at
    // least the 4 of a header.
    EXPECT_TRUE(header.Parse(bytes.data()));
    return header;
}

// A header goes on the stream of another where their version, layer and rate agree and both or
// neither have one channel; the bitrate, the padding, the CRC and the stereo mode may change.
TEST(MpegHeader, ContinuesAStreamOfTheSameVersionLayerRateAndChannelCount)
{
    const MpegHeader first = ParsedHeader(sound_heads::FrameHeader({FrameVersion::kMpeg1, 3, 128, 44100}));
    sound_heads::Bytes plainStereo = sound_heads::FrameHeader({FrameVersion::kMpeg1, 3, 128, 44100});
    // The top two bits of the fourth byte give the channel mode, and 00 is plain stereo.
    plainStereo[3] = 0x00;
    // Each refused case differs from first in what makes a stream its own. MPEG-1 at 44100 Hz and
    // MPEG-2 at 22050 Hz share rate index 0, so comparing indexes without the version would
    // wrongly join them.
    const struct {
        const char* what;
        sound_heads::Bytes header;
        bool continues;
    } cases[] = {
        {"the same header", sound_heads::FrameHeader({FrameVersion::kMpeg1, 3, 128, 44100}), true},
        {"another bitrate, padded, with a CRC",
         sound_heads::FrameHeader({FrameVersion::kMpeg1, 3, 320, 44100, false, true, true}), true},
        {"plain stereo", plainStereo, true},
        {"layer II", sound_heads::FrameHeader({FrameVersion::kMpeg1, 2, 128, 44100}), false},
        {"layer I", sound_heads::FrameHeader({FrameVersion::kMpeg1, 1, 128, 44100}), false},
        {"48000 Hz", sound_heads::FrameHeader({FrameVersion::kMpeg1, 3, 128, 48000}), false},
        {"MPEG-2 at the same rate index", sound_heads::FrameHeader({FrameVersion::kMpeg2, 3, 64, 22050}), false},
        {"one channel", sound_heads::FrameHeader({FrameVersion::kMpeg1, 3, 128, 44100, true}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsedHeader(c.header).Continues(first), c.continues) << c.what;
    }
}

// A frame of another stream between two frames, differing from the stream in its layer, its rate,
// its version or its channel count alone, is passed over and not decoded into the stream.
TEST(MpegDecoder, AForeignFrameBetweenTwoFramesIsPassedOver)
{
    const std::vector<u8> stream = LoadFile(MpegFixture("g3_44_msis.mp3"));
    // Shows that the 40 frames are 1044 bytes long on average, the step by which the insertion
    // point below is worked out.
    ASSERT_EQ(stream.size(), 40u * 1044u);
    OpenedStream alone(stream);
    ASSERT_EQ(alone.Open(kMpeg16Bit), 0);
    const std::vector<u8> expected = alone.ReadAll();
    ASSERT_EQ(expected.size(), 40u * 4608u);
    const struct {
        const char* what;
        FrameKind kind;
    } cases[] = {
        {"layer II", {FrameVersion::kMpeg1, 2, 128, 44100}},
        {"48000 Hz", {FrameVersion::kMpeg1, 3, 128, 48000}},
        {"MPEG-2 at the same rate index", {FrameVersion::kMpeg2, 3, 64, 22050}},
        {"one channel", {FrameVersion::kMpeg1, 3, 128, 44100, true}},
    };
    for (const auto& c : cases) {
        std::vector<u8> bytes = stream;
        const sound_heads::Bytes foreign = sound_heads::SilentFrame(c.kind);
        // Goes in at byte 5220, between the fifth and the sixth frame, after the decoder has
        // settled on the stream.
        bytes.insert(bytes.begin() + 5 * 1044, foreign.begin(), foreign.end());
        OpenedStream s(bytes);
        ASSERT_EQ(s.Open(kMpeg16Bit), 0) << c.what;
        // Equality rules out both errors: a foreign frame decoded into the stream would add or
        // alter samples, and a neighbour lost while searching for the next header would leave a
        // gap.
        EXPECT_EQ(s.ReadAll(), expected) << c.what;
    }
}

}  // namespace
