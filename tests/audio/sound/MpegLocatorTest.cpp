#include "audio/MpegLocator.h"

#include "audio/pipe/DataPipe.h"
#include "audio/pipe/FilePipe.h"
#include "tests/audio/pipe/TestPipes.h"
#include "tests/audio/sound/SoundTestSupport.h"
#include "tools/common/SoundHeads.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace sound_test;

i32 FirstFrameOffset(const std::vector<u8>& bytes)
{
    BytesStream stream(bytes);
    FilePipe pipe;
    EXPECT_EQ(pipe.OpenStream(&stream), 0);
    return FindFirstFrame(pipe);
}

std::vector<u8> Join(std::initializer_list<std::vector<u8>> parts)
{
    std::vector<u8> joined;
    for (const std::vector<u8>& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

Samples DecodeThroughLocator(MpegLocator& locator)
{
    DataPipe& decoder = locator.Decoder();
    Samples samples(static_cast<std::size_t>(decoder.Control(4, nullptr, 0)) / 2);
    samples.resize(decoder.Read(samples.data(), static_cast<u32>(samples.size() * 2)) / 2);
    return samples;
}

std::vector<u8> Zeros(const std::size_t count)
{
    return std::vector<u8>(count, 0);
}

// A pair is the first frame where its header is one the decoder takes and its frame ends where the
// data end or where a header of the same stream begins; an ID3v2 tag at the start is passed over.
TEST(FirstFrameTest, IsAHeaderWhoseFrameEndsAtTheEndOrBeforeAHeaderOfItsStream)
{
    const std::vector<u8> sound = FixtureBytes("gen44s.mp3");
    const std::size_t frameBytes = 1044;
    ASSERT_GE(sound.size(), 2 * frameBytes);
    const std::vector<u8> one(sound.begin(), sound.begin() + frameBytes);
    const std::vector<u8> two(sound.begin(), sound.begin() + 2 * frameBytes);
    // MPEG-1 layer III at 128 kbit/s: 417 bytes at 44100 Hz (stereo, and mono), 384 at 48000 Hz;
    // the MPEG-2 layer I form at 128 kbit/s and 22050 Hz: 276 bytes.
    const std::vector<u8> header44 = {0xFF, 0xFB, 0x90, 0x44};
    const std::vector<u8> mono44 = {0xFF, 0xFB, 0x90, 0xC4};
    const std::vector<u8> header48 = {0xFF, 0xFB, 0x94, 0x44};
    const std::vector<u8> layer1 = {0xFF, 0xF7, 0x80, 0x00};
    const std::vector<u8> badTag = {'I', 'D', '3', 4, 0, 0, 0x80, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        i32 offset;
    };
    const Case cases[] = {
        {"a stream", two, 0},
        {"a single frame that ends where the file ends", one, 0},
        {"a single frame cut short", std::vector<u8>(one.begin(), one.end() - 1), -1},
        {"a single frame and two bytes", Join({one, {0x00, 0x00}}), -1},
        {"0xFF before the stream", Join({{0xFF}, two}), 1},
        {"0xFF, 0, 0xFF before the stream", Join({{0xFF, 0x00, 0xFF}, two}), 3},
        {"pairs of no layer III frame before it", Join({{0xFF, 0xE3, 0xFF, 0xF3}, two}), 4},
        {"a sync of a refused bitrate and 100 zeros", Join({{0xFF, 0xFB, 0x00, 0x00}, Zeros(100), two}), 104},
        {"a header followed by no header", Join({header44, Zeros(500), two}), 504},
        {"a header followed by one of another rate", Join({header48, Zeros(380), two}), 384},
        {"a mono header followed by a stereo one", Join({mono44, Zeros(413), two}), 417},
        {"a layer I header followed by a layer III one", Join({layer1, Zeros(272), two}), 276},
        {"a layer I stream", Join({layer1, Zeros(272), layer1, Zeros(272)}), 0},
        {"a tag holding a stream", Join({sound_heads::TagHeader("ID3", two.size(), false), two, two}), 2098},
        {"a tag with its footer", Join({sound_heads::TagHeader("ID3", 100, true), Zeros(100),
                                        sound_heads::TagHeader("3DI", 100, true), two}), 120},
        {"a tag whose size is not syncsafe", Join({badTag, two}), 10},
        {"a tag longer than the file", Join({sound_heads::TagHeader("ID3", 1u << 27, false), two}), -1},
        {"0xFF and a byte of no sync", {0xFF, 0xFE, 0xFF}, -1},
        {"no 0xFF", {0xFB, 0xFA}, -1},
        {"nothing", {}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstFrameOffset(c.bytes), c.offset) << c.what;
    }
}

TEST(MpegLocatorTest, WrappedAndPrefixedFilesDecodeAsThePlainFile)
{
    const Samples reference = DecodeReference("short44s.mp3");
    ASSERT_GT(reference.size(), 44100u);
    for (const char* name : {"short44s.mp3", "junk44s.mp3", "riff44s.wav", "riffbig44s.wav"}) {
        MpegLocator locator;
        ASSERT_EQ(locator.Open(FixturePath(name).c_str(), false), kAudioOk) << name;
        EXPECT_EQ(locator.GetRate(), 44100) << name;
        EXPECT_TRUE(locator.IsStereo()) << name;
        EXPECT_EQ(DecodeThroughLocator(locator), reference) << name;
    }
}

// What other writers leave before the first frame: an encoder's tag with a cover whose bytes hold
// stray syncs (one of them a header followed by another of its stream), a tag larger than the
// bound, a tag with its footer, a false sync, 900 KiB of random bytes. The decoder reads the
// stream from its first frame: the same samples and the same length as the stream alone.
TEST(MpegLocatorTest, SoundsBehindTagsFalseSyncsAndJunkDecodeAsTheirStreamAlone)
{
    struct Case {
        const char* name;
        const char* alone;
    };
    const Case cases[] = {
        {"gencover3s44s.mp3", "gen3s44s.mp3"},          {"gentag1536k44s.mp3", "gen44s.mp3"},
        {"gentagfooter44s.mp3", "gen44s.mp3"},          {"genfalsesync44s.mp3", "gen44s.mp3"},
        {"genjunk900k44s.mp3", "gen44s.mp3"},
    };
    for (const Case& c : cases) {
        const Samples reference = DecodeReference(c.alone);
        ASSERT_FALSE(reference.empty()) << c.alone;
        MpegLocator locator;
        ASSERT_EQ(locator.Open(FixturePath(c.name).c_str(), false), kAudioOk) << c.name;
        EXPECT_EQ(static_cast<std::size_t>(locator.Decoder().Control(4, nullptr, 0)), reference.size() * 2) << c.name;
        EXPECT_EQ(DecodeThroughLocator(locator), reference) << c.name;
    }
}

TEST(MpegLocatorTest, ASingleFrameEndingWhereTheFileEndsPlays)
{
    const std::vector<u8> sound = FixtureBytes("gen44s.mp3");
    const Samples reference = DecodeReference("gen44s.mp3");
    const std::size_t frameSamples = 1152 * 2;
    ASSERT_GE(reference.size(), frameSamples);
    BytesStream stream(std::vector<u8>(sound.begin(), sound.begin() + 1044));
    MpegLocator locator;
    ASSERT_EQ(locator.OpenStream(stream), kAudioOk);
    EXPECT_EQ(DecodeThroughLocator(locator), Samples(reference.begin(), reference.begin() + frameSamples));
}

// The first frame is looked for in the mebibyte after the tag, its footer included: its sync byte
// may be the last byte of it, not the byte after it.
TEST(MpegLocatorTest, TheFirstFrameIsLookedForInTheMebibyteAfterTheTag)
{
    const std::vector<u8> sound = FixtureBytes("short44s.mp3");
    const Samples reference = DecodeReference("short44s.mp3");
    const u32 body = 3000;
    const u32 bound = static_cast<u32>(kFrameSyncSearchBytes);
    for (const bool footer : {false, true}) {
        const u32 tagEnd = 10 + body + (footer ? 10 : 0);
        for (const u32 lead : {bound - 1, bound}) {
            PatternStream stream({0x00}, tagEnd + lead + sound.size(), UINT64_MAX);
            stream.Place(0, sound_heads::TagHeader("ID3", body, footer));
            // The body holds frames of a stream of its own, which is no sound's.
            stream.Place(10, std::vector<u8>(sound.begin(), sound.begin() + 2000));
            stream.Place(tagEnd + lead, sound);
            MpegLocator locator;
            const std::string what = std::string(footer ? "with" : "without") + " a footer, " + std::to_string(lead);
            if (lead < bound) {
                ASSERT_EQ(locator.OpenStream(stream), kAudioOk) << what;
                EXPECT_EQ(DecodeThroughLocator(locator), reference) << what;
            } else {
                EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat) << what;
            }
        }
    }
}

TEST(MpegLocatorTest, JunkEndingInFFBeforeTheFirstFrameIsSkippedExactly)
{
    FilePipe pipe;
    ASSERT_EQ(pipe.Open(FixturePath("junk44s.mp3").c_str(), false), 0);
    EXPECT_EQ(FindFirstFrame(pipe), 7);
}

TEST(MpegLocatorTest, FilesWithoutDecodableAudioGiveCode11)
{
    for (const char* name : {"nosync.bin", "missing.mp3"}) {
        MpegLocator locator;
        EXPECT_EQ(locator.Open(FixturePath(name).c_str(), false), kAudioBadFileFormat) << name;
        EXPECT_FALSE(locator.IsOpen()) << name;
    }
}

// A file without frames, of any size, is given up after its first mebibyte (a RIFF file after its
// first chunks), read in blocks: it never holds the start.
TEST(MpegLocatorTest, AFileWithoutFramesIsGivenUpAfterItsFirstMebibyte)
{
    const std::vector<u8> riff = {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E'};
    struct Case {
        const char* what;
        std::vector<u8> pattern;
        u64 size;
        std::vector<u8> head;
    };
    const Case cases[] = {
        {"16 MiB of zeros", {0x00}, 16ull << 20, {}},
        {"4 GiB of zeros", {0x00}, 4ull << 30, {}},
        {"0xFF bytes only", {0xFF}, 64ull << 20, {}},
        {"0xFF before a byte that ends no sync", {0xFF, 0xF3}, 64ull << 20, {}},
        {"a RIFF header before zeros", {0x00}, 64ull << 20, riff},
        {"a RIFF file of empty chunks", {0, 0, 0, 0, 'J', 'U', 'N', 'K'}, 64ull << 20, riff},
        {"an 8 MiB tag before zeros", {0x00}, 64ull << 20, sound_heads::TagHeader("ID3", 8u << 20, false)},
        {"headers followed by no header", {0xFF, 0xFB, 0x90, 0x44}, 64ull << 20, {}},
    };
    const u64 block = 64 * 1024;
    for (const Case& c : cases) {
        PatternStream stream(c.pattern, c.size, 4ull * kFrameSyncSearchBytes);
        stream.Place(0, c.head);
        MpegLocator locator;
        EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat) << c.what;
        EXPECT_LE(stream.bytesRead, kFrameSyncSearchBytes + block) << c.what;
        EXPECT_LE(stream.reads, 1024u) << c.what;
    }
}

// The first frame's sync byte may be the last byte of the first mebibyte, not the byte after it.
TEST(MpegLocatorTest, TheFirstFrameIsLookedForInTheFirstMebibyte)
{
    const std::vector<u8> sound = FixtureBytes("short44s.mp3");
    ASSERT_EQ(sound[0], 0xFF);
    const Samples reference = DecodeReference("short44s.mp3");
    for (const u32 lead : {static_cast<u32>(kFrameSyncSearchBytes) - 1, static_cast<u32>(kFrameSyncSearchBytes)}) {
        PatternStream stream({0x00}, lead + sound.size(), UINT64_MAX);
        stream.Place(lead, sound);
        MpegLocator locator;
        if (lead < static_cast<u32>(kFrameSyncSearchBytes)) {
            ASSERT_EQ(locator.OpenStream(stream), kAudioOk) << lead;
            EXPECT_EQ(DecodeThroughLocator(locator), reference) << lead;
        } else {
            EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat) << lead;
        }
    }
}

TEST(MpegLocatorTest, RiffWithoutDataChunkGivesCode11)
{
    const std::vector<u8> riff = {'R', 'I', 'F', 'F', 28, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 4, 0, 0,
        0, 1, 2, 3, 4, 'L', 'I', 'S', 'T', 0xF0, 0xFF, 0xFF, 0x7F, 0xFF, 0xFB};
    BytesStream stream(riff);
    MpegLocator locator;
    EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat);
}

TEST(MpegLocatorTest, RiffChunksBeforeDataAreSkippedFromAStream)
{
    FilePipe plain;
    ASSERT_EQ(plain.Open(FixturePath("riff44s.wav").c_str(), false), 0);
    std::vector<u8> bytes(static_cast<std::size_t>(plain.Control(4, nullptr, 0)));
    ASSERT_EQ(plain.Read(bytes.data(), static_cast<u32>(bytes.size())), bytes.size());
    BytesStream stream(bytes);
    MpegLocator locator;
    ASSERT_EQ(locator.OpenStream(stream), kAudioOk);
    EXPECT_EQ(DecodeThroughLocator(locator), DecodeReference("short44s.mp3"));
}

// The "data" chunk is looked for among the first 256 chunks.
TEST(MpegLocatorTest, TheDataChunkIsFoundAsThe256thChunkButNotAsThe257th)
{
    const std::vector<u8> sound = FixtureBytes("short44s.mp3");
    const Samples reference = DecodeReference("short44s.mp3");
    for (const u32 place : {256u, 257u}) {
        std::vector<u8> bytes = {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E'};
        for (u32 chunk = 1; chunk < place; ++chunk) {
            bytes.insert(bytes.end(), {'J', 'U', 'N', 'K', 0, 0, 0, 0});
        }
        const u32 size = static_cast<u32>(sound.size());
        bytes.insert(bytes.end(), {'d', 'a', 't', 'a', static_cast<u8>(size), static_cast<u8>(size >> 8),
                                   static_cast<u8>(size >> 16), static_cast<u8>(size >> 24)});
        bytes.insert(bytes.end(), sound.begin(), sound.end());
        BytesStream stream(bytes);
        MpegLocator locator;
        if (place == 256) {
            ASSERT_EQ(locator.OpenStream(stream), kAudioOk);
            EXPECT_EQ(DecodeThroughLocator(locator), reference);
        } else {
            EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat);
        }
    }
}

} // namespace
