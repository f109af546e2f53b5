/*
 * Decodes a small recorded movie and checks the pictures, and the cases where the decoder must say
 * no. HalvesFrames opens the fixture, walks its chunks and returns each coded frame as its own
 * byte vector, and the tests hand those vectors to a VideoDecoder one by one. The decoder writes
 * into a Bitmap that the test has already laid out, so decoder, stream and target must agree on
 * the size. Create has to come before Decode.
 */
#include "movie/KmvFormat.h"
#include "movie/VideoDecoder.h"
#include "platform/Bitmap.h"
#include "platform/DiskFile.h"
#include "tests/movie/MovieFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace movie_test;

// The picture size of the fixture. Decoding succeeds only when the decoder and the target are both
// created with it.
constexpr i32 kWidth = 600;
constexpr i32 kHeight = 300;

// The coded frames of the red-above-blue fixture, read with the engine's reader.
std::vector<std::vector<u8>> HalvesFrames()
{
    DiskFile file;
    KmvHeader header;
    std::vector<std::vector<u8>> frames;
    // ADD_FAILURE records the problem but does not leave the function, so an empty list goes back
    // and the caller's ASSERT on its size stops the test.
    if (!file.Open(FixturePath("halves.kmv").c_str(), kModeRead) || !ReadKmvHeader(file, header)) {
        ADD_FAILURE() << "no fixture " << FixturePath("halves.kmv");
        return frames;
    }
    std::vector<u8> chunk(kMovieChunkBufferSize);
    // One chunk can hold several frame records, so the loop counts frames gathered, not chunks
    // read.
    while (static_cast<i32>(frames.size()) < header.frameCount) {
        u32 chunkSize = 0;
        if (!ReadKmvChunk(file, header.audioOffset, chunk.data(), kMovieChunkBufferSize, chunkSize)) {
            ADD_FAILURE() << "a chunk does not read";
            return frames;
        }
        KmvFrameRecord record;
        // The step to record.next runs after the body, when the record at this offset has been
        // read. The walk ends once next reaches the chunk size.
        for (u32 offset = 0; offset < chunkSize; offset = record.next) {
            if (!ReadKmvFrameRecord(chunk.data(), chunkSize, offset, record)) {
                ADD_FAILURE() << "a frame record does not fit";
                return frames;
            }
            // Copies the bytes out, because the next chunk is read into the same buffer.
            frames.emplace_back(record.bytes, record.bytes + record.size);
        }
    }
    return frames;
}

// Holds only for 24-bit pictures, with three bytes to a pixel. With a pitch of 1800, pixel (300,
// 299) starts at 299 * 1800 + 900 = 539100.
const u8* PixelAt(const Bitmap& bitmap, const i32 x, const i32 y)
{
    return bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.Pitch() + static_cast<std::size_t>(x) * 3;
}

// Against red (blue 0, green 0, red 255) above the middle row and blue below it.
f64 HalvesPsnr(const Bitmap& picture)
{
    f64 squares = 0.0;
    for (i32 y = 0; y < picture.Height(); ++y) {
        const bool top = y < picture.Height() / 2;
        const u8 expected[3] = {static_cast<u8>(top ? 0 : 255), 0, static_cast<u8>(top ? 255 : 0)};
        for (i32 x = 0; x < picture.Width(); ++x) {
            for (i32 channel = 0; channel < 3; ++channel) {
                const f64 difference = PixelAt(picture, x, y)[channel] - expected[channel];
                squares += difference * difference;
            }
        }
    }
    const f64 meanSquare = squares / (3.0 * picture.Width() * picture.Height());
    // The lower bound keeps a perfect match from dividing by zero; it then gives about 138 dB. The
    // 30 dB asked for below allows a mean square error of about 65, or some 8 levels per channel.
    return 10.0 * std::log10(255.0 * 255.0 / std::max(meanSquare, 1e-9));
}

TEST(VideoDecoder, RoundTripKeepsByteOrderOrientationAndQuality)
{
    const std::vector<std::vector<u8>> frames = HalvesFrames();
    ASSERT_EQ(frames.size(), 3u);
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Create(kWidth, kHeight));
    Bitmap picture;
    ASSERT_TRUE(picture.Create24(kWidth, kHeight));
    for (std::size_t index = 0; index < frames.size(); ++index) {
        SCOPED_TRACE(index);
        // Every frame shows the same halves, so without the clearing a decode that wrote nothing
        // would pass on the picture left by the frame before.
        picture.Clear();
        ASSERT_TRUE(decoder.Decode(frames[index].data(), static_cast<u32>(frames[index].size()), picture));
        const u8* top = PixelAt(picture, kWidth / 2, 0);
        const u8* bottom = PixelAt(picture, kWidth / 2, kHeight - 1);
        EXPECT_LT(top[0], 40);
        EXPECT_GT(top[2], 215) << "red is the third byte, above";
        EXPECT_GT(bottom[0], 215) << "blue is the first byte, below";
        EXPECT_LT(bottom[2], 40);
        EXPECT_GT(HalvesPsnr(picture), 30.0);
    }
}

// The closing decode shows that a decoder created again after Destroy really works, beyond what
// Create reports.
TEST(VideoDecoder, DestroyWithoutCreateDoesNothingAndCreateWorksAgain)
{
    const std::vector<std::vector<u8>> frames = HalvesFrames();
    ASSERT_FALSE(frames.empty());
    VideoDecoder decoder;
    decoder.Destroy();
    EXPECT_FALSE(decoder.IsCreated());
    ASSERT_TRUE(decoder.Create(kWidth, kHeight));
    decoder.Destroy();
    EXPECT_FALSE(decoder.IsCreated());
    ASSERT_TRUE(decoder.Create(kWidth, kHeight));
    Bitmap picture;
    ASSERT_TRUE(picture.Create24(kWidth, kHeight));
    EXPECT_TRUE(decoder.Decode(frames[0].data(), static_cast<u32>(frames[0].size()), picture));
}

// The target fits the decoder here, so only the size inside the stream can cause the refusal. All
// three frames are tried, since the first refusal must not let a later frame through.
TEST(VideoDecoder, AStreamOfAnotherSizeIsRefusedForGood)
{
    const std::vector<std::vector<u8>> frames = HalvesFrames();
    ASSERT_EQ(frames.size(), 3u);
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Create(32, 16));
    Bitmap small;
    ASSERT_TRUE(small.Create24(32, 16));
    for (const std::vector<u8>& frame : frames) {
        EXPECT_FALSE(decoder.Decode(frame.data(), static_cast<u32>(frame.size()), small));
    }
}

// The frame and the decoder are good; each target differs in one respect only, first the depth,
// then the height.
TEST(VideoDecoder, ATargetOfAnotherLayoutIsRefused)
{
    const std::vector<std::vector<u8>> frames = HalvesFrames();
    ASSERT_FALSE(frames.empty());
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Create(kWidth, kHeight));
    Bitmap wide;
    ASSERT_TRUE(wide.Create(kWidth, kHeight, 32));
    EXPECT_FALSE(decoder.Decode(frames[0].data(), static_cast<u32>(frames[0].size()), wide));
    Bitmap shorter;
    ASSERT_TRUE(shorter.Create24(kWidth, kHeight / 2));
    EXPECT_FALSE(decoder.Decode(frames[0].data(), static_cast<u32>(frames[0].size()), shorter));
}

TEST(VideoDecoder, BytesWithoutAPictureAreNotAFrame)
{
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Create(kWidth, kHeight));
    Bitmap picture;
    ASSERT_TRUE(picture.Create24(kWidth, kHeight));
    const std::vector<u8> noise(64, 0x5A);
    EXPECT_FALSE(decoder.Decode(noise.data(), static_cast<u32>(noise.size()), picture));
    // A valid pointer with a length of 0 must fail as well.
    EXPECT_FALSE(decoder.Decode(noise.data(), 0, picture));
}

} // namespace
