/*
 * Plays generated movies through MovieTexture, which decodes on its own thread and hands its
 * texture out from Update. A test opens a movie, plays it with or without waiting for the first
 * frame, then polls Update and compares the frame numbers that RecordingTexture saw uploaded. As
 * frames arrive in real time, polling sleeps a millisecond per round and is bounded by a
 * HangGuard. DecoderLog can also hold the decode thread back, which makes the moments before a
 * first frame testable.
 */
#include "movie/MovieTexture.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/AwaitedStarts.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <numeric>
#include <thread>

namespace {

using namespace movie_test;

class MovieTextureTest : public ::testing::Test {
protected:
    // The log and the clock are only borrowed; as fixture members they outlive a movie held in a
    // test body.
    std::unique_ptr<MovieTexture> MakeTexture()
    {
        return std::make_unique<MovieTexture>(std::make_unique<FakeVideoDecoder>(log), clock);
    }

    // Writes under the same default name each time, so a second call in one test reuses the path.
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
                // A null before the first frame means not started yet, so it ends the loop only
                // once something was shown. A movie that never shows a frame is polled until the
                // guard expires and gives 0.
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

    // Plays with a wait for the start on another thread; false when the play still waits at the
    // guard's end. The waiting play is then left its movie, which is never deleted.
    static bool WaitedPlayReturns(std::unique_ptr<MovieTexture>& movie)
    {
        MovieTexture* const playing = movie.get();
        // Shared with the thread, because on a timeout this function returns while the thread may
        // still need the promise.
        auto returned = std::make_shared<std::promise<void>>();
        std::future<void> done = returned->get_future();
        std::thread play([playing, returned] {
            playing->Play(false, true);
            returned->set_value();
        });
        if (done.wait_until(HangGuard().End()) != std::future_status::ready) {
            // The play cannot be interrupted, and destroying a joinable thread would terminate the
            // program, so it is let go.
            play.detach();
            // Gives up ownership so that no destructor runs under the waiting play. The caller's
            // pointer is null from here on and must not be used.
            static_cast<void>(movie.release());
            return false;
        }
        play.join();
        return true;
    }

    // The texture of the latest Open; there must have been one, as back() on an empty list is
    // undefined.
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
    // Opened but not played, so there is no picture to hand out.
    EXPECT_EQ(movie->Update(), nullptr);
    // Without a mask the texture is asked for with no flags, in particular without alpha.
    EXPECT_EQ(Texture().flags, 0u);
}

TEST_F(MovieTextureTest, WaitStartedReturnsWithTheFirstFrameFlagged)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(4).c_str()));
    movie->Play(false, true);
    EXPECT_TRUE(movie->IsFrameReady());
    // One update is enough: the waited play has left the first frame ready, and the update uploads
    // it.
    EXPECT_EQ(movie->Update(), &Texture());
    EXPECT_EQ(Texture().uploadedFrames, std::vector<u32> {0});
}

TEST_F(MovieTextureTest, WaitStartedWaitsForTheFirstFrameHoweverLateTheThreadDecodesIt)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(4).c_str()));
    // The decode thread is held three seconds, as a loaded machine may hold it.
    log.hold = true;
    // Real time, not the fake clock, since the hold acts on a real thread. No ASSERT may stand
    // between this thread's start and its join, as an early return would destroy it unjoined.
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        log.hold = false;
    });
    movie->Play(false, true);
    // Read before the join, so it tells the state at the moment the play returned.
    const bool ready = movie->IsFrameReady();
    release.join();
    EXPECT_TRUE(ready) << "the play returns with the first frame";
    EXPECT_EQ(movie->Update(), &Texture());
    EXPECT_EQ(Texture().uploadedFrames, std::vector<u32> {0});
}

TEST_F(MovieTextureTest, EveryFrameIsUploadedFinishedAndInOrderUpToTheLast)
{
    auto movie = MakeTexture();
    // Seven frames in chunks of three: two full chunks and one with a single frame.
    ASSERT_TRUE(movie->Open(Movie(7, 3).c_str()));
    movie->Play(false, true);
    UpdateToEnd(*movie);
    std::vector<u32> all(7);
    std::iota(all.begin(), all.end(), 0u);
    // Each number appears once, so no frame is uploaded twice, skipped or swapped with its
    // neighbour.
    EXPECT_EQ(Texture().uploadedFrames, all);
    EXPECT_EQ(movie->Update(), nullptr) << "an ended movie shows nothing more";
}

TEST_F(MovieTextureTest, PlayingAgainStartsFromTheFirstFrame)
{
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(Movie(5).c_str()));
    movie->Play(false, true);
    // Stops in the middle, after three of five frames, so a second play that resumed instead of
    // restarting would not begin with 0.
    for (const HangGuard guard; !guard.Expired() && Texture().uploadedFrames.size() < 3;) {
        movie->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    movie->Stop();
    // Leaves only the second play's uploads in the list for the checks below.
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
    // Set while no play runs, so the second play cannot finish a frame before the update that
    // expects null.
    log.hold.store(true);
    movie->Play(false, false);
    EXPECT_EQ(movie->Update(), nullptr) << "the first play's picture is not handed back";
    log.hold.store(false);
    // Frame 0 of the first play is in the list as well; without clearing, the check of the front
    // would pass on that old entry.
    Texture().uploadedFrames.clear();
    UpdateToEnd(*movie);
    ASSERT_FALSE(Texture().uploadedFrames.empty());
    EXPECT_EQ(Texture().uploadedFrames.front(), 0u);
}

// A play without waiting leaves its start awaited, named as a movie of its file, until the decode
// thread's first frame is in, or cannot be read, however long its first read takes.
TEST_F(MovieTextureTest, ItsStartIsAwaitedUntilItsFirstFrameIsInOrCannotBe)
{
    struct Case {
        const char* name;
        bool firstChunkDamaged;
    };
    // Both cases must end the awaiting: one because the first frame arrives, the other because its
    // chunk cannot be read.
    for (const Case& c : {Case {"whole.kmv", false}, Case {"damaged.kmv", true}}) {
        std::vector<u8> bytes = FakeMovieBytes(8, 4, 25, 2, 4);
        if (c.firstChunkDamaged) {
            PutU32(bytes, ChunkOffset(bytes, 0), kMovieChunkBufferSize + 1);
        }
        // Made before the open and for this case's file, so the first read is held however early
        // the movie begins it.
        ReadHold hold(c.name);
        auto movie = MakeTexture();
        const std::string path = WriteMovie(folder, bytes, c.name);
        ASSERT_TRUE(movie->Open(path.c_str())) << c.name;
        ExpectStartAwaitedWhileReadsAreHeld(hold, [&movie] { movie->Play(true, false); }, c.name, "movie " + path);
        movie->Stop();
    }
}

TEST_F(MovieTextureTest, TheMaskGivesTheAlphaOfEveryTexel)
{
    // Declared before the movie, so the mask is still there when the movie is destroyed.
    Bitmap mask;
    ASSERT_TRUE(mask.Create(8, 4, 24));
    for (i32 y = 0; y < 4; ++y) {
        for (i32 x = 0; x < 8; ++x) {
            u8* pixel = mask.Pixels() + y * mask.Pitch() + 3 * x;
            // The left half is 0 and each texel of the right half has its own value, at most 40 *
            // 3 + 7 = 127, so it fits a byte. A row or column mix-up changes the result.
            pixel[0] = static_cast<u8>(x < 4 ? 0 : 40 * y + x);
            // Differs from the first byte, as the third does, so alpha taken from a wrong channel
            // would be noticed.
            pixel[1] = 0xEE;
            pixel[2] = 0xDD;
        }
    }
    auto movie = MakeTexture();
    // Set before Open, which chooses the texture's flags and checks the size.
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
            // At x = 5, y = 2 the expected alpha is 40 * 2 + 5 = 85; at x = 3 it is 0 in every
            // row.
            EXPECT_EQ(texel[3], x < 4 ? 0 : 40 * y + x) << x << "," << y;
            // 0x80 is the red value FakeVideoDecoder paints, so the mask has not touched the
            // colour.
            EXPECT_EQ(texel[2], 0x80) << "colour from the frame";
        }
    }
}

TEST_F(MovieTextureTest, AMaskOfAnotherSizeIsRefused)
{
    Bitmap mask;
    // One row short of the movie's 8 by 4.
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
    // The log counts a destroy only while a decoder is live, so several calls between two creates
    // still make one.
    EXPECT_EQ(log.destroys, 1);
    movie.reset();
    EXPECT_EQ(log.destroys, 2);
    // Each open makes a texture of its own.
    EXPECT_TRUE(device.textures.size() == 2);
}

TEST_F(MovieTextureTest, ABrokenChunkEndsTheMovie)
{
    std::vector<u8> bytes = FakeMovieBytes(8, 4, 25, 2, 6);
    // Damages the second of three chunks, so the first one's frames 0 and 1 are still shown before
    // the movie ends.
    PutU32(bytes, ChunkOffset(bytes, 1), kMovieChunkBufferSize + 1);
    auto movie = MakeTexture();
    ASSERT_TRUE(movie->Open(WriteMovie(folder, bytes).c_str()));
    movie->Play(false, true);
    UpdateToEnd(*movie);
    EXPECT_EQ(Texture().uploadedFrames, (std::vector<u32> {0, 1}));
}

// A movie whose first frame cannot be read starts and ends at once: a play that waits for its
// start returns, and the movie shows no frame.
TEST_F(MovieTextureTest, AWaitedPlayReturnsWhenTheFirstFrameCannotBeRead)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<u8>&)> damage;
    };
    const Case cases[] = {
        {"a first chunk one byte past the chunk buffer",
         [](std::vector<u8>& bytes) { PutU32(bytes, ChunkOffset(bytes, 0), kMovieChunkBufferSize + 1); }},
        {"a first chunk one byte into the sound track",
         [](std::vector<u8>& bytes) {
             // The track follows the movie's two chunks.
             const std::size_t track = ChunkOffset(bytes, 2);
             const std::size_t count = ChunkOffset(bytes, 0);
             // Two chunks of 4 + 16 bytes put the track 40 bytes after this count. A count of 40 -
             // 4 = 36 would end exactly at the track, so 37 takes in its first byte. Both offsets
             // are found before the count is changed, as ChunkOffset follows the counts.
             PutU32(bytes, count, static_cast<u32>(track - count - kKmvCountSize + 1));
         }},
        {"a first frame longer than its chunk",
         [](std::vector<u8>& bytes) {
             const std::size_t count = ChunkOffset(bytes, 0);
             // The first frame's length follows the chunk's count. It is set to the whole chunk's
             // 16 bytes, but only 12 remain after the length itself.
             PutU32(bytes, count + 4, GetU32(bytes, count));
         }},
    };
    for (const Case& test : cases) {
        std::vector<u8> bytes = FakeMovieBytes(8, 4, 25, 2, 4);
        test.damage(bytes);
        auto movie = MakeTexture();
        ASSERT_TRUE(movie->Open(WriteMovie(folder, bytes).c_str())) << test.name;
        // Runs the play on another thread, so a play that hangs fails this case instead of
        // stopping the whole run.
        if (!WaitedPlayReturns(movie)) {
            ADD_FAILURE() << test.name << ": the play still waits for the start";
            // The movie pointer is null after a timeout, so the remaining checks have to be
            // skipped.
            continue;
        }
        EXPECT_FALSE(movie->IsFrameReady()) << test.name;
        // No frame is shown here, so this polls until the guard expires, which gives a late frame
        // time to appear.
        UpdateToEnd(*movie);
        EXPECT_TRUE(Texture().uploadedFrames.empty()) << test.name;
        EXPECT_EQ(movie->Update(), nullptr) << test.name << ": the movie has ended";
    }
}

} // namespace
