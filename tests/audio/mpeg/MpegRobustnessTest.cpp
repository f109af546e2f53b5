#include "tests/audio/mpeg/MpegTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Decodes whatever the bytes hold; the point is that nothing reads or writes out of bounds.
size_t DecodeAnything(std::vector<u8> bytes)
{
    OpenedStream s(std::move(bytes));
    if (s.Open(kMpeg16Bit) != 0) {
        return 0;
    }
    const size_t total = s.ReadAll(4000).size();
    s.decoder.Seek(s.decoder.Control(kPipeGetLength, nullptr, 0) / 2);
    u8 buffer[1000];
    s.decoder.Read(buffer, sizeof(buffer));
    return total;
}

class MpegRobustness : public ::testing::TestWithParam<const char*> {};

TEST_P(MpegRobustness, TruncationsNeverCrash)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture(GetParam()));
    ASSERT_GT(bytes.size(), 2000u);
    for (size_t cut = 1; cut < bytes.size(); cut += 1 + bytes.size() / 23) {
        DecodeAnything(std::vector<u8>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    }
}

TEST_P(MpegRobustness, ByteFlipsNeverCrash)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture(GetParam()));
    u32 state = 99;
    for (int round = 0; round < 24; ++round) {
        std::vector<u8> damaged = bytes;
        for (int flip = 0; flip < 40; ++flip) {
            state = state * 1103515245u + 12345u;
            const size_t at = 4 + (state >> 8) % (damaged.size() - 4);
            damaged[at] = static_cast<u8>(damaged[at] ^ (1u << (state & 7)) ^ (round * 37));
        }
        DecodeAnything(damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, MpegRobustness,
                         ::testing::Values("l3_44_cbr128_joint.mp3", "l3_8_cbr16_mono.mp3",
                                           "l3_22_cbr64_joint.mp3", "l2_48_160_joint.mp2",
                                           "l1_48_256_joint_crc.mp1"));

// Hand-made layer III frames with corrupt side information decode silence.
std::vector<u8> Frame(const std::vector<std::pair<u32, u32>>& fields)
{
    std::vector<u8> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0xC0;  // mono
    u32 bit = 32;
    for (const auto& [value, count] : fields) {
        for (u32 i = 0; i < count; ++i, ++bit) {
            if (((value >> (count - 1 - i)) & 1u) != 0) {
                frame[bit / 8] |= static_cast<u8>(0x80u >> (bit % 8));
            }
        }
    }
    for (u32 i = 4 + 17; i < frame.size(); ++i) {
        frame[i] = static_cast<u8>(i * 73);
    }
    return frame;
}

// Mono MPEG-1 side information: main_data_begin, private bits, scfsi, then two granules.
std::vector<std::pair<u32, u32>> SideInfo(const u32 mainDataBegin, const u32 part23, const u32 bigValues,
                                          const u32 compress, const u32 table)
{
    std::vector<std::pair<u32, u32>> fields = {{mainDataBegin, 9}, {0, 5}, {0, 4}};
    for (int gr = 0; gr < 2; ++gr) {
        fields.insert(fields.end(), {{part23, 12}, {bigValues, 9}, {210, 8}, {compress, 4}, {0, 1},
                                     {table, 5}, {table, 5}, {table, 5}, {4, 4}, {2, 3}, {0, 1}, {0, 1}, {0, 1}});
    }
    return fields;
}

TEST(MpegRobustness, CorruptSideInformationDecodesSilence)
{
    struct Case {
        const char* what;
        u32 mainDataBegin, part23, bigValues, compress, table;
    };
    const Case cases[] = {
        {"main_data_begin past the reservoir", 300, 2000, 100, 0, 1},
        {"undefined table 4", 0, 2000, 100, 0, 4},
        {"undefined table 14", 0, 2000, 100, 0, 14},
        {"part 2/3 shorter than the scalefactors", 0, 20, 100, 15, 1},
    };
    for (const Case& c : cases) {
        std::vector<u8> stream;
        for (int i = 0; i < 3; ++i) {
            const std::vector<u8> frame = Frame(SideInfo(c.mainDataBegin, c.part23, c.bigValues, c.compress, c.table));
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        OpenedStream s(stream);
        ASSERT_EQ(s.Open(kMpeg16Bit), 0) << c.what;
        std::vector<u8> first(2304);
        ASSERT_EQ(s.decoder.Read(first.data(), 2304), 2304u) << c.what;
        EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](const u8 b) { return b == 0; })) << c.what;
    }
}

// The decoder's 16-bit output of a file read to its end.
std::vector<u8> DecodeAll(Stream& stream)
{
    OpenedStream s(stream);
    return s.Open(kMpeg16Bit) == 0 ? s.ReadAll() : std::vector<u8>{};
}

// The offset of the frame after the first count frames.
u32 FramesEnd(const std::vector<u8>& bytes, const i32 count)
{
    u32 offset = 0;
    for (i32 i = 0; i < count; ++i) {
        MpegHeader header;
        EXPECT_TRUE(header.Parse(&bytes[offset]));
        offset += header.FrameBytes();
    }
    return offset;
}

// Layer II frames with zeros between the third and the fourth: a gap up to the bound is passed
// over, a longer one ends the stream after the third frame.
TEST(MpegRobustness, AGapLongerThanTheBoundEndsTheStream)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l2_48_160_joint.mp2"));
    VectorStream plainStream(bytes);
    const std::vector<u8> plain = DecodeAll(plainStream);
    const u32 cut = FramesEnd(bytes, 3);
    const u32 frameOutput = 1152 * 2 * 2;
    ASSERT_GT(plain.size(), 4u * frameOutput);
    for (const u32 gap : {MpegAudioDecoder::kLongestGap, MpegAudioDecoder::kLongestGap + 1}) {
        PatternStream stream({0}, bytes.size() + gap, UINT64_MAX);
        stream.Place(0, std::vector<u8>(bytes.begin(), bytes.begin() + cut));
        stream.Place(cut + gap, std::vector<u8>(bytes.begin() + cut, bytes.end()));
        const std::vector<u8> decoded = DecodeAll(stream);
        if (gap <= MpegAudioDecoder::kLongestGap) {
            EXPECT_EQ(decoded, plain) << gap;
        } else {
            EXPECT_EQ(decoded, std::vector<u8>(plain.begin(), plain.begin() + 3 * frameOutput)) << gap;
        }
    }
}

// Two frames before 64 MiB of zeros: the search after them reads no more than the bound, in
// blocks, and once it has given up, reading again from the start stops at the same frame
// without searching the zeros again.
TEST(MpegRobustness, ZerosAfterTheLastFrameAreSearchedOnceAndOnlyUpToTheBound)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l2_48_160_joint.mp2"));
    const u32 head = FramesEnd(bytes, 2);
    const u64 allowance = 4ull * MpegAudioDecoder::kLongestGap;
    PatternStream stream({0}, 64u << 20, allowance);
    stream.Place(0, std::vector<u8>(bytes.begin(), bytes.begin() + head));
    FilePipe file;
    ASSERT_EQ(file.OpenStream(&stream), 0);
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
    ASSERT_EQ(decoder.Open(&file, &rate, &stereo, kMpeg16Bit, 0, 0), 0);
    std::vector<u8> out(65536);
    const u32 twoFrames = 2 * 1152 * 2 * 2;
    EXPECT_EQ(decoder.Read(out.data(), static_cast<u32>(out.size())), twoFrames);
    EXPECT_EQ(decoder.Read(out.data(), static_cast<u32>(out.size())), 0u);
    const u64 block = MpegAudioDecoder::kInputCapacity;
    EXPECT_LE(stream.bytesRead, head + MpegAudioDecoder::kLongestGap + 2 * block);
    EXPECT_LE(stream.reads, 2 * MpegAudioDecoder::kLongestGap / block);

    const u64 readBefore = stream.bytesRead;
    decoder.Seek(0);
    EXPECT_EQ(decoder.Read(out.data(), static_cast<u32>(out.size())), twoFrames);
    EXPECT_LE(stream.bytesRead - readBefore, block);
}

// A source that cannot seek, holding a frame and then byte pairs that each look like a sync but
// hold no valid header: the search reads it in blocks, not a few bytes at a time.
TEST(MpegRobustness, ASequentialSourceIsReadInBlocksWhileSearching)
{
    const std::vector<u8> bytes = LoadFile(MpegFixture("l2_48_160_joint.mp2"));
    std::vector<u8> content(bytes.begin(), bytes.begin() + FramesEnd(bytes, 1));
    const u32 pairs = 128 * 1024;
    for (u32 i = 0; i < pairs; ++i) {
        content.push_back(0xFF);
        content.push_back(0xE0);
    }
    MemoryTestPipe source(content, false);
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
    ASSERT_EQ(decoder.Open(&source, &rate, &stereo, kMpeg16Bit, 0, 0), 0);
    std::vector<u8> out(65536);
    EXPECT_EQ(decoder.Read(out.data(), static_cast<u32>(out.size())), 1152u * 2 * 2);
    EXPECT_LE(source.reads, 2 * content.size() / 2048);
}

}  // namespace
