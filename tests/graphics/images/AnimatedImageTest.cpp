/*
 * Builds small animations in memory, reads them back and checks their timing, decoding and
 * drawing. Every frame has its own blue level, so ShownFrame tells from the decoded pixels which
 * frame the picture holds, independently of the number Frame() reports. A fake clock sets the
 * time, and a fake render device records uploads and draws. The With... helpers and Truncated
 * alter one part of a good animation to make the files that Read must refuse.
 */
#include "graphics/AnimatedImage.h"

#include "graphics/Sprite.h"
#include "tests/graphics/images/FakeRenderDevice.h"
#include "tests/graphics/images/ImageFixtures.h"
#include "tests/support/FakeClock.h"
#include "tools/common/FlatPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <utility>

namespace {

using namespace image_test;

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Frame i is a solid 8 x 4 picture of blue 20 x i.
Bytes FrameKim(const i32 index)
{
    KimImage frame;
    // The blue level has to fit in a byte, so the index may go up to 12 (240); 13 would give 260
    // and wrap to 4, which reads back as frame 0.
    EXPECT_TRUE(BuildKimImage(SolidBitmap(8, 4, Pixel{static_cast<u8>(20 * index), 40, 60}), nullptr, 100, frame));
    return frame.Serialize();
}

KanImage Animation(const i32 frameCount, const u8 framesPerSecond)
{
    KanImage animation;
    animation.width = 8;
    animation.height = 4;
    // The count in the header is kept apart from the list of frames, which lets WithFrameCount
    // make the two disagree.
    animation.frameCount = static_cast<u32>(frameCount);
    animation.flag = 1;
    animation.framesPerSecond = framesPerSecond;
    for (i32 i = 0; i < frameCount; ++i) {
        animation.frames.push_back(FrameKim(i));
    }
    return animation;
}

bool ReadKan(AnimatedImage& animation, const Bytes& bytes)
{
    // The stream ends with this call and the bytes are often a temporary, so the animation has to
    // keep what its later draws decode.
    BytesStream stream(bytes);
    return animation.Read(stream);
}

// The frame the decoded picture shows, from its blue level.
i32 ShownFrame(const AnimatedImage& animation)
{
    const Bitmap& tile = animation.Picture().TileBitmap(0);
    if (!tile.HasPixels()) {
        return -1;
    }
    // Adding 10 rounds to the nearest multiple of 20, so small coding errors do no harm: levels 30
    // to 49 all give frame 2.
    return (tile.Pixels()[0] + 10) / 20;
}

class AnimatedImageTest : public testing::Test {
protected:
    // Quads for the 8 x 4 frames.
    AnimatedImageTest()
    {
        TiledImage layout;
        layout.Create(8, 4, false);
        sprite.Build(layout, false, 0.0f, kWhite);
    }

    void DrawAt(const f64 seconds)
    {
        // The clock is moved by the difference, so callers give times counted from the start of
        // the test, in rising order.
        clock.Advance(seconds - elapsed);
        elapsed = seconds;
        animation.Draw(sprite);
    }

    FakeClock clock;
    // Declared before the animation and the sprite, so it is destroyed after them and is still
    // there when they let go of their textures.
    FakeRenderDevice device;
    AnimatedImage animation;
    Sprite sprite;
    f64 elapsed = 0.0;
};

// A time since the start of the test and the state expected right after the draw at that time.
struct Step {
    f64 seconds;
    i32 frame;
    bool playing;
};

struct PlayCase {
    const char* name;
    bool loop;
    std::vector<Step> steps;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const PlayCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// AnimatedImageTest is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AnimatedImagePlayTest : public AnimatedImageTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(AnimatedImagePlayTest, FramesFollowTheEngineClock)
{
    ASSERT_TRUE(ReadKan(animation, Animation(10, 5).Serialize()));
    EXPECT_FLOAT_EQ(animation.Duration(), 2.0f);
    animation.Play(GetParam().loop);
    for (const Step& step : GetParam().steps) {
        DrawAt(step.seconds);
        EXPECT_EQ(animation.Frame(), step.frame) << step.seconds << " s";
        EXPECT_EQ(ShownFrame(animation), step.frame) << step.seconds << " s";
        EXPECT_EQ(animation.IsPlaying(), step.playing) << step.seconds << " s";
    }
}

// At 5 frames a second the frame is the whole part of seconds x 5: 0.19 gives 0 and 0.2 gives 1.
// At 2.0 a single pass stops and keeps frame 9, while a loop starts over: 7.1 is 1.1 seconds into
// its pass, so frame 5.
INSTANTIATE_TEST_SUITE_P(
    Passes, AnimatedImagePlayTest,
    testing::Values(PlayCase{"Once", false, {{0.0, 0, true}, {0.19, 0, true}, {0.2, 1, true}, {1.99, 9, true},
                                             {2.0, 9, false}, {5.0, 9, false}}},
                    PlayCase{"Looping", true, {{1.99, 9, true}, {2.0, 0, true}, {2.45, 2, true}, {7.1, 5, true}}}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

TEST_F(AnimatedImageTest, APausedClockHoldsTheFrame)
{
    ASSERT_TRUE(ReadKan(animation, Animation(10, 5).Serialize()));
    animation.Play(false);
    DrawAt(0.5);
    clock.Pause();
    DrawAt(1.5);
    // 0.5 x 5 = 2.5 gives frame 2; had the paused clock moved on to 1.5, it would be frame 7.
    EXPECT_EQ(animation.Frame(), 2);
}

TEST_F(AnimatedImageTest, AFrameIsDecodedOnlyWhenItChanges)
{
    ASSERT_TRUE(ReadKan(animation, Animation(10, 5).Serialize()));
    animation.Play(true);
    // All four times lie before 0.2, within frame 0, so four draws share a single upload.
    for (const f64 seconds : {0.0, 0.05, 0.1, 0.15}) {
        DrawAt(seconds);
    }
    EXPECT_EQ(device.counters.uploads, 1);
    EXPECT_EQ(device.draws.size(), 4u);
    DrawAt(0.25);
    DrawAt(0.3);
    EXPECT_EQ(device.counters.uploads, 2);
    // The second frame goes into the texture made for the first, so no other is created.
    EXPECT_EQ(device.created.size(), 1u);
}

TEST_F(AnimatedImageTest, AnAnimationThatNeverPlayedShowsFrame0)
{
    ASSERT_TRUE(ReadKan(animation, Animation(3, 10).Serialize()));
    EXPECT_EQ(animation.Frame(), -1);
    // Three frames at 10 a second last 0.3 seconds, yet without Play the time does not count and
    // the draw falls back to frame 0.
    DrawAt(4.0);
    EXPECT_EQ(animation.Frame(), 0);
    EXPECT_EQ(ShownFrame(animation), 0);
}

TEST_F(AnimatedImageTest, BuildFromAnimationDecodesFrame0First)
{
    ASSERT_TRUE(ReadKan(animation, Animation(3, 10).Serialize()));
    // The sprite takes its layout from a decoded picture, so building it has to decode a frame
    // before any draw. One tile gives one quad of 4 vertices.
    sprite.BuildFromAnimation(animation, false, 0.0f, kWhite);
    EXPECT_EQ(animation.Frame(), 0);
    EXPECT_EQ(sprite.VertexCount(), 4);
    EXPECT_EQ(sprite.Width(), 8);
}

TEST_F(AnimatedImageTest, ReadKeepsTheHeaderAndDecodesNothing)
{
    ASSERT_TRUE(ReadKan(animation, Animation(4, 8).Serialize()));
    EXPECT_EQ(animation.Width(), 8);
    EXPECT_EQ(animation.Height(), 4);
    EXPECT_EQ(animation.FrameCount(), 4);
    EXPECT_EQ(animation.Flag(), 1);
    EXPECT_FLOAT_EQ(animation.Duration(), 0.5f);
    EXPECT_EQ(animation.Picture().TileCount(), 0);
}

TEST_F(AnimatedImageTest, NoFramesDrawsNothing)
{
    // A file without frames is read as valid; it is the draw that has to do nothing, not even set
    // a texture mode.
    ASSERT_TRUE(ReadKan(animation, Animation(0, 5).Serialize()));
    animation.Play(true);
    DrawAt(1.0);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(device.textureModes.empty());
}

TEST_F(AnimatedImageTest, ClearLeavesAnEmptyAnimationThatDrawsNothing)
{
    ASSERT_TRUE(ReadKan(animation, Animation(3, 5).Serialize()));
    animation.Play(true);
    DrawAt(0.1);
    ASSERT_EQ(device.draws.size(), 1u);
    animation.Clear();
    EXPECT_EQ(animation.FrameCount(), 0);
    EXPECT_EQ(animation.Frame(), -1);
    // Clear gives the texture back at once, without waiting for the animation to be destroyed.
    EXPECT_EQ(device.counters.live, 0);
    DrawAt(0.5);
    sprite.BuildFromAnimation(animation, false, 0.0f, kWhite);
    // The one draw is the one made before Clear.
    EXPECT_EQ(device.draws.size(), 1u);
}

TEST_F(AnimatedImageTest, ABadFrameLeavesThePreviousPicture)
{
    KanImage kan = Animation(2, 1);
    // Spoils the first byte of the second frame. Read still accepts the file because it decodes
    // nothing; the damage shows at the first draw that needs the frame.
    kan.frames[1][0] = 'X';
    ASSERT_TRUE(ReadKan(animation, kan.Serialize()));
    animation.Play(false);
    DrawAt(0.0);
    DrawAt(1.0);
    // The frame number moves on although the decode failed, while the pixels stay those of frame
    // 0.
    EXPECT_EQ(animation.Frame(), 1);
    EXPECT_EQ(ShownFrame(animation), 0);
}

Bytes Truncated(Bytes bytes, const std::size_t size)
{
    // The size must not exceed that of the bytes, as resize would then pad with zeros instead of
    // cutting.
    bytes.resize(size);
    return bytes;
}

KanImage WithRate(KanImage kan, const u8 framesPerSecond)
{
    kan.framesPerSecond = framesPerSecond;
    return kan;
}

KanImage WithFrameCount(KanImage kan, const u32 frameCount)
{
    kan.frameCount = frameCount;
    return kan;
}

KanImage WithSize(KanImage kan, const u16 width, const u16 height)
{
    kan.width = width;
    kan.height = height;
    return kan;
}

KanImage WithFrame(KanImage kan, const std::size_t index, Bytes frame)
{
    kan.frames[index] = std::move(frame);
    return kan;
}

Bytes WithMagic(Bytes bytes)
{
    bytes[2] = 'M';
    return bytes;
}

struct RefusedCase {
    const char* name;
    Bytes file;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const RefusedCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class AnimatedImageRefusedTest : public AnimatedImageTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(AnimatedImageRefusedTest, LeavesTheAnimationAsItWas)
{
    // A good animation is loaded first. Its 2 frames and 0.5 seconds differ from the 3 frames at 5
    // a second that the refused files are made from, so a partly applied header would show.
    ASSERT_TRUE(ReadKan(animation, Animation(2, 4).Serialize()));
    EXPECT_FALSE(ReadKan(animation, GetParam().file));
    EXPECT_EQ(animation.FrameCount(), 2);
    EXPECT_FLOAT_EQ(animation.Duration(), 0.5f);
    // The same file must also leave an animation that never held anything empty.
    AnimatedImage empty;
    EXPECT_FALSE(ReadKan(empty, GetParam().file));
    EXPECT_EQ(empty.FrameCount(), 0);
}

Bytes ThreeFrames()
{
    return Animation(3, 5).Serialize();
}

// The cut at 15 + 2 leaves the header and two bytes of the size field after it, and 14 is one byte
// short of the header. The picture bound is 8192 x 8192 = 67108864 pixels: 8193 x 8192 is just one
// column over it, and 16384 x 16384 is four times as much.
INSTANTIATE_TEST_SUITE_P(
    Files, AnimatedImageRefusedTest,
    testing::Values(RefusedCase{"Magic", WithMagic(ThreeFrames())},
                    RefusedCase{"NoRate", WithRate(Animation(3, 5), 0).Serialize()},
                    RefusedCase{"MoreFramesThanTheFileHolds", WithFrameCount(Animation(3, 5), 100000).Serialize()},
                    RefusedCase{"LastFrameCut", Truncated(ThreeFrames(), ThreeFrames().size() - 1)},
                    RefusedCase{"SizeFieldCut", Truncated(ThreeFrames(), 15 + 2)},
                    RefusedCase{"NoHeader", Truncated(ThreeFrames(), 14)},
                    RefusedCase{"PastThePictureBound", WithSize(Animation(3, 5), 16384, 16384).Serialize()},
                    RefusedCase{"AFramePastThePictureBound",
                                WithFrame(Animation(3, 5), 1, KimDeclaring(8193, 8192)).Serialize()}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Each decode of such a frame would be refused again: the animation is refused once, by its name.
TEST_F(AnimatedImageTest, AFramePastThePictureBoundIsSaidOnceByTheAnimationsName)
{
    BytesStream stream(WithFrame(Animation(3, 5), 2, KimDeclaring(16384, 16384)).Serialize());
    // The capture has to start before Read. The comparison below takes in the whole output, so a
    // second message would fail it as well as a missing one.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(animation.Read(stream, "level_00\\flame.kan"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "caldrevin: the picture \"level_00\\flame.kan\" declares 16384 x 16384 pixels, more than the 67108864 "
              "(8192 x 8192) a picture may hold; not read\n");
}

}  // namespace
