#include "audio/MpegLocator.h"

#include "audio/pipe/DataPipe.h"
#include "audio/pipe/FilePipe.h"
#include "tests/audio/pipe/TestPipes.h"
#include "tests/audio/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace sound_test;

i32 SyncOffset(const std::vector<u8>& bytes)
{
    BytesStream stream(bytes);
    FilePipe pipe;
    EXPECT_EQ(pipe.OpenStream(&stream), 0);
    return FindFrameSync(pipe);
}

std::vector<u8> FixtureBytes(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Samples DecodeThroughLocator(MpegLocator& locator)
{
    DataPipe& decoder = locator.Decoder();
    Samples samples(static_cast<std::size_t>(decoder.Control(4, nullptr, 0)) / 2);
    samples.resize(decoder.Read(samples.data(), static_cast<u32>(samples.size() * 2)) / 2);
    return samples;
}

TEST(FrameSyncTest, FindsTheFirstAcceptedPair)
{
    struct Case {
        std::vector<u8> bytes;
        i32 offset;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90}, 0},
        {{0x00, 0xFF, 0xFA}, 1},
        {{0x12, 0x34, 0xFF, 0xF7}, 2},
        {{0xFF, 0xFF, 0xFB}, 1},
        {{0xFF, 0x00, 0xFF, 0xFF, 0xFB}, 3},
        {{0xFF, 0xE3, 0xFF, 0xF3, 0xFF, 0xFB}, 4},
        {{0xFF, 0xFE, 0xFF}, -1},
        {{0xFB, 0xFA}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SyncOffset(c.bytes), c.offset) << ::testing::PrintToString(c.bytes);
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

TEST(MpegLocatorTest, JunkEndingInFFBeforeTheFirstFrameIsSkippedExactly)
{
    FilePipe pipe;
    ASSERT_EQ(pipe.Open(FixturePath("junk44s.mp3").c_str(), false), 0);
    EXPECT_EQ(FindFrameSync(pipe), 7);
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

} // namespace
