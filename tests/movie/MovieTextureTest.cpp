#include "movie/MovieTexture.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/AwaitedStarts.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

namespace {

using namespace movie_test;

class MovieTextureTest : public ::testing::Test {
protected:
    std::unique_ptr<MovieTexture> MakeTexture()
    {
        return std::make_unique<MovieTexture>(std::make_unique<FakeVideoDecoder>(log), clock);
    }

    std::string Movie(const i32 frameCount, const i32 framesPerChunk = 2)
    {
        return WriteMovie(folder, FakeMovieBytes(8, 4, 25, framesPerChunk, frameCount));
    }

    // Updates once a real millisecond until Update gives null again (the movie ended and was
    // joined); answers how many updates returned the texture. The decode thread hands the frames
    // over in real time, late on a loaded machine: the updates go on until the end.
    static i32 UpdateToEnd(MovieTexture& movie)
    {
        i32 shown = 0;
        for (const HangGuard guard; !guard.Expired();) {
            if (movie.Update() == nullptr) {
                if (shown > 0) {
                    break;
                }
            } else {
                ++shown;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return shown;
    }

    RecordingTexture& Texture() const { return *device.textures.back(); }

    TempFolder folder;
    MovieRenderDevice device;
    FakeMovieClock clock;
    DecoderLog log;
};

TEST_F(MovieTextureTest, NothingIsShownBeforeTheFirstFrame)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(4).c_str()));
    EXPECT_EQ(movie->Update(), nullptr);
    EXPECT_EQ(Texture().flags, 0u);
}

TEST_F(MovieTextureTest, WaitStartedReturnsWithTheFirstFrameFlagged)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(4).c_str()));
    movie->Play(false, true);
    EXPECT_TRUE(movie->IsFrameReady());
    EXPECT_EQ(movie->Update(), &Texture());
    EXPECT_EQ(Texture().uploadedFrames, std::vector<u32> {0});
}

TEST_F(MovieTextureTest, WaitStartedWaitsForTheFirstFrameHoweverLateTheThreadDecodesIt)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(4).c_str()));
    // The decode thread is held three seconds, as a loaded machine may hold it.
    log.hold = true;
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        log.hold = false;
    });
    movie->Play(false, true);
    const bool ready = movie->IsFrameReady();
    release.join();
    EXPECT_TRUE(ready) << "the play returns with the first frame";
    EXPECT_EQ(movie->Update(), &Texture());
    EXPECT_EQ(Texture().uploadedFrames, std::vector<u32> {0});
}

TEST_F(MovieTextureTest, EveryFrameIsUploadedFinishedAndInOrderUpToTheLast)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(7, 3).c_str()));
    movie->Play(false, true);
    UpdateToEnd(*movie);
    std::vector<u32> all(7);
    std::iota(all.begin(), all.end(), 0u);
    EXPECT_EQ(Texture().uploadedFrames, all);
    EXPECT_EQ(movie->Update(), nullptr) << "an ended movie shows nothing more";
}

TEST_F(MovieTextureTest, PlayingAgainStartsFromTheFirstFrame)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(5).c_str()));
    movie->Play(false, true);
    for (const HangGuard guard; !guard.Expired() && Texture().uploadedFrames.size() < 3;) {
        movie->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    movie->Stop();
    Texture().uploadedFrames.clear();
    movie->Play(false, false);
    UpdateToEnd(*movie);
    ASSERT_FALSE(Texture().uploadedFrames.empty());
    EXPECT_EQ(Texture().uploadedFrames.front(), 0u);
    EXPECT_EQ(Texture().uploadedFrames.back(), 4u);
}

TEST_F(MovieTextureTest, APlayAgainShowsNothingBeforeItsOwnFirstFrame)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(4).c_str()));
    movie->Play(false, true);
    ASSERT_EQ(movie->Update(), &Texture());
    movie->Stop();
    log.hold.store(true);
    movie->Play(false, false);
    EXPECT_EQ(movie->Update(), nullptr) << "the first play's picture is not handed back";
    log.hold.store(false);
    Texture().uploadedFrames.clear();
    UpdateToEnd(*movie);
    ASSERT_FALSE(Texture().uploadedFrames.empty());
    EXPECT_EQ(Texture().uploadedFrames.front(), 0u);
}

// A play without waiting leaves its start awaited until the decode thread's first frame is in, or
// cannot be read, however long its first read takes.
TEST_F(MovieTextureTest, ItsStartIsAwaitedUntilItsFirstFrameIsInOrCannotBe)
{
    struct Case {
        const char* name;
        bool firstChunkDamaged;
    };
    for (const Case& c : {Case {"whole.kmv", false}, Case {"damaged.kmv", true}}) {
        std::vector<u8> bytes = FakeMovieBytes(8, 4, 25, 2, 4);
        if (c.firstChunkDamaged) {
            PutU32(bytes, ChunkOffset(bytes, 0), kMovieChunkBufferSize + 1);
        }
        ReadHold hold(c.name);
        auto movie = MakeTexture();
        ASSERT_TRUE(movie->Open(WriteMovie(folder, bytes, c.name).c_str())) << c.name;
        ExpectStartAwaitedWhileReadsAreHeld(hold, [&movie] { movie->Play(true, false); }, c.name);
        movie->Stop();
    }
}

TEST_F(MovieTextureTest, TheMaskGivesTheAlphaOfEveryTexel)
{
    Bitmap mask;
    ASSERT_TRUE(mask.Create(8, 4, 24));
    for (i32 y = 0; y < 4; ++y) {
        for (i32 x = 0; x < 8; ++x) {
            u8* pixel = mask.Pixels() + y * mask.Pitch() + 3 * x;
            pixel[0] = static_cast<u8>(x < 4 ? 0 : 40 * y + x);
            pixel[1] = 0xEE;
            pixel[2] = 0xDD;
        }
    }
    auto movie = MakeTexture();
    movie->SetAlphaMask(&mask);
    ASSERT_TRUE(movie->Open(Movie(3).c_str()));
    EXPECT_EQ(Texture().flags, TextureFlags::Alpha);
    movie->Play(false, true);
    ASSERT_NE(movie->Update(), nullptr);
    const Bitmap& uploaded = Texture().uploaded;
    ASSERT_EQ(uploaded.Bpp(), 32);
    for (i32 y = 0; y < 4; ++y) {
        for (i32 x = 0; x < 8; ++x) {
            const u8* texel = uploaded.Pixels() + y * uploaded.Pitch() + 4 * x;
            EXPECT_EQ(texel[3], x < 4 ? 0 : 40 * y + x) << x << "," << y;
            EXPECT_EQ(texel[2], 0x80) << "colour from the frame";
        }
    }
}

TEST_F(MovieTextureTest, AMaskOfAnotherSizeIsRefused)
{
    Bitmap mask;
    ASSERT_TRUE(mask.Create(8, 3, 24));
    auto movie = MakeTexture();
    movie->SetAlphaMask(&mask);
    EXPECT_FALSE(movie->Open(Movie(3).c_str()));
}

TEST_F(MovieTextureTest, OpeningAgainDestroysThePreviousDecoder)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(3).c_str()));
    ASSERT_TRUE(movie->Open(Movie(3).c_str()));
    EXPECT_EQ(log.creates, 2);
    EXPECT_EQ(log.destroys, 1);
    movie.reset();
    EXPECT_EQ(log.destroys, 2);
    EXPECT_TRUE(device.textures.size() == 2);
}

TEST_F(MovieTextureTest, ABrokenChunkEndsTheMovie)
{
    std::vector<u8> bytes = FakeMovieBytes(8, 4, 25, 2, 6);
    PutU32(bytes, ChunkOffset(bytes, 1), kMovieChunkBufferSize + 1);
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(WriteMovie(folder, bytes).c_str()));
    movie->Play(false, true);
    UpdateToEnd(*movie);
    EXPECT_EQ(Texture().uploadedFrames, (std::vector<u32> {0, 1}));
}

} // namespace
