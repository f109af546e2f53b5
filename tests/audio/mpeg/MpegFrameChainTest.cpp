#include "audio/mpeg/MpegFrameChain.h"

#include "tests/audio/mpeg/MpegTestSupport.h"
#include "tools/common/SoundHeads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using sound_heads::FrameKind;
using sound_heads::FrameVersion;

std::vector<u8> Join(std::initializer_list<std::vector<u8>> parts)
{
    std::vector<u8> joined;
    for (const std::vector<u8>& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

std::vector<u8> Frames(const FrameKind& kind, const int count)
{
    return sound_heads::SilentFrames(kind, count);
}

// The decoder's 16-bit output of the bytes, read to its end, in bytes; and its bytes per frame.
std::size_t DecodedBytes(const std::vector<u8>& bytes, std::size_t& frameBytes)
{
    OpenedStream opened(bytes);
    frameBytes = 0;
    if (opened.Open(kMpeg16Bit) != 0) {
        return 0;
    }
    frameBytes = static_cast<std::size_t>(opened.decoder.Decoder()->FrameBytes());
    return opened.ReadAll().size();
}

// The frames counted are those that follow each other from the start, and the decoder gives a
// frame of output for each of them: all of it where nothing breaks them, more where it finds
// frames again past a break.
TEST(MpegFrameChainTest, CountsTheFramesThatFollowEachOtherFromTheStartAsTheDecoderReadsThem)
{
    const FrameKind mpeg1{FrameVersion::kMpeg1, 3, 128, 44100};
    const FrameKind padded{FrameVersion::kMpeg1, 3, 128, 44100, false, false, true};
    const FrameKind rich{FrameVersion::kMpeg1, 3, 320, 44100};
    const FrameKind poor{FrameVersion::kMpeg1, 3, 32, 44100};
    const FrameKind mono{FrameVersion::kMpeg1, 3, 128, 44100, true};
    const FrameKind rate48{FrameVersion::kMpeg1, 3, 128, 48000};
    const FrameKind mpeg2{FrameVersion::kMpeg2, 3, 8, 24000};
    const FrameKind mpeg25{FrameVersion::kMpeg25, 3, 8, 8000, true};
    const FrameKind layer2{FrameVersion::kMpeg1, 2, 192, 48000};
    const FrameKind layer1Crc{FrameVersion::kMpeg2, 1, 128, 22050, true, true};
    // Without a CRC its second byte is 0xFF, and at 448 kbit/s its third byte 0xE0 or more.
    const FrameKind layer1At448{FrameVersion::kMpeg1, 1, 448, 44100};
    const FrameKind freeBitrate{FrameVersion::kMpeg1, 3, 200, 44100};
    const std::vector<u8> stream = Frames(mpeg1, 20);
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        i64 frames;
        bool whole;
    };
    const Case cases[] = {
        {"MPEG-1 layer III", stream, 20, true},
        {"MPEG-2 layer III at 8 kbit/s", Frames(mpeg2, 20), 20, true},
        {"MPEG 2.5 layer III", Frames(mpeg25, 20), 20, true},
        {"layer II", Frames(layer2, 20), 20, true},
        {"MPEG-2 layer I with a CRC", Frames(layer1Crc, 20), 20, true},
        {"padded and unpadded frames", Join({Frames(mpeg1, 5), Frames(padded, 5), Frames(mpeg1, 5)}), 15, true},
        {"frames of changing bitrates", Join({Frames(rich, 4), Frames(poor, 4), Frames(mpeg1, 4)}), 12, true},
        {"a zero byte between frames", Join({Frames(mpeg1, 5), {0x00}, Frames(mpeg1, 5)}), 5, false},
        {"the last frame cut short", std::vector<u8>(stream.begin(), stream.end() - 1), 19, true},
        {"zeros after the frames", Join({stream, std::vector<u8>(300, 0)}), 20, true},
        {"frames of another rate after", Join({Frames(mpeg1, 5), Frames(rate48, 5)}), 5, true},
        {"mono frames after stereo ones", Join({Frames(mpeg1, 5), Frames(mono, 5)}), 5, true},
        {"a zero byte before the frames", Join({{0x00}, stream}), 0, true},
        {"layer I at 448 kbit/s without a CRC", Frames(layer1At448, 20), 0, true},
        {"a free bitrate", Frames(freeBitrate, 20), 0, true},
        {"nothing", {}, 0, true},
    };
    for (const Case& c : cases) {
        MemoryTestPipe pipe(c.bytes);
        EXPECT_EQ(CountChainedFrames(pipe, INT64_MAX), c.frames) << c.what;
        std::size_t frameBytes = 0;
        const std::size_t decoded = DecodedBytes(c.bytes, frameBytes);
        if (c.whole) {
            EXPECT_EQ(static_cast<std::size_t>(c.frames) * frameBytes, decoded) << c.what;
        } else {
            EXPECT_LT(static_cast<std::size_t>(c.frames) * frameBytes, decoded) << c.what;
        }
    }
}

// The count stops at most; the pipe is put back where it stood; a pipe that cannot seek is not
// read.
TEST(MpegFrameChainTest, StopsAtMostAndLeavesThePipeWhereItStood)
{
    const std::vector<u8> stream = Frames({FrameVersion::kMpeg1, 3, 128, 44100}, 100);
    MemoryTestPipe pipe(stream);
    ASSERT_EQ(pipe.Seek(5000), 5000);
    EXPECT_EQ(CountChainedFrames(pipe, 7), 7);
    EXPECT_EQ(pipe.Control(kPipeGetPosition, nullptr, 0), 5000);
    EXPECT_EQ(CountChainedFrames(pipe, 100), 100);
    EXPECT_EQ(pipe.Control(kPipeGetPosition, nullptr, 0), 5000);
    u8 byte = 0;
    ASSERT_EQ(pipe.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, stream[5000]);

    MemoryTestPipe sequential(stream, false);
    EXPECT_EQ(CountChainedFrames(sequential, 100), 0);
    EXPECT_EQ(sequential.reads, 0u);
}

} // namespace
