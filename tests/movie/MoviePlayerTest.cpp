/*
 * Plays generated movies through MoviePlayer and checks which frames appear, when, and how a movie
 * starts and ends. Each test writes a movie into a temporary folder, opens a player on the fakes
 * and drives it by calling Update. Two times are involved: the fake clock decides which frame is
 * due, while the player's reader fills chunks in real time. The wait for a start therefore sleeps
 * for real and is bounded by a HangGuard, and later loops are bounded by a number of updates.
 */
#include "movie/MoviePlayer.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/AwaitedStarts.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <numeric>
#include <ostream>
#include <thread>

namespace {

using namespace movie_test;

// Turns a movie that never ends or never meets a condition into a failed expectation instead of an
// endless loop.
constexpr i32 kMaxUpdates = 20000;

// Counts up from first: Sequence(0, 3) is 0, 1, 2.
std::vector<u32> Sequence(const u32 first, const u32 count)
{
    std::vector<u32> numbers(count);
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    // The player owns its decoder but only borrows the sound, the log and the clock. These are
    // fixture members, so they outlive a player held in a test body.
    std::unique_ptr<MoviePlayer> MakePlayer(const bool halfHeight = false)
    {
        return std::make_unique<MoviePlayer>(&sound, halfHeight, std::make_unique<FakeVideoDecoder>(log), clock);
    }

    // Opens without playing. A failed open is reported, yet the player is still returned.
    std::unique_ptr<MoviePlayer> OpenPlayer(const std::vector<u8>& movie, const bool halfHeight = false)
    {
        auto player = MakePlayer(halfHeight);
        EXPECT_TRUE(player->Open(WriteMovie(folder, movie).c_str()));
        return player;
    }

    // The reader fills the chunks in real time, late on a loaded machine; the updates before the
    // start wait for it.
    static void UpdateUntilStarted(MoviePlayer& player)
    {
        // Also ends when the player stops by itself, as it does on a damaged first chunk, so a
        // caller that needs a started video has to check for it.
        for (const HangGuard guard; !guard.Expired() && player.IsPlaying() && !player.HasVideoStarted();) {
            player.Update();
            if (!player.HasVideoStarted()) {
                // A real sleep, because the fake clock's Sleep would move movie time without
                // giving the reader any.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    // Once started, every update shows a frame, waiting for the reader's next chunk when it must:
    // the count bounds the frames, not the time.
    static void UpdateWhile(MoviePlayer& player, const std::function<bool()>& condition)
    {
        // The condition is tested before each update, so a loop on Shown().size() < 3 stops right
        // after the update that shows the third frame.
        for (i32 updates = 0; updates < kMaxUpdates && player.IsPlaying() && condition(); ++updates) {
            player.Update();
        }
    }

    // For movies that do not loop; a looping one would only stop at the update limit.
    static void PlayToEnd(MoviePlayer& player)
    {
        UpdateUntilStarted(player);
        UpdateWhile(player, [] { return true; });
    }

    // The frame numbers copied into the first tile, one per shown frame.
    std::vector<u32> Shown() const
    {
        std::vector<u32> numbers;
        // Reads the texture through the device's plain pointer, so the player that owns it must
        // still be alive.
        if (!device.textures.empty()) {
            for (const RecordingTexture::Copy& copy : device.textures.front()->copies) {
                numbers.push_back(copy.frameNumber);
            }
        }
        return numbers;
    }

    TempFolder folder;
    MovieRenderDevice device;
    FakeMovieClock clock;
    FakeSound sound;
    DecoderLog log;
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct PlayCase {
    const char* name;
    i32 frameCount;
    i32 framesPerChunk;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const PlayCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class MoviePlaysThrough : public MoviePlayerTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(MoviePlaysThrough, EveryFrameIsShownOnceInOrderAndTheMovieEnds)
{
    const PlayCase& movie = GetParam();
    auto player = OpenPlayer(FakeMovieBytes(32, 16, 25, movie.framesPerChunk, movie.frameCount));
    player->Play(false, false);
    PlayToEnd(*player);
    EXPECT_FALSE(player->IsPlaying());
    // Shown and decoded lists are both the full sequence: the clock moves only as the player
    // sleeps, so no frame falls behind and is skipped.
    EXPECT_EQ(Shown(), Sequence(0, static_cast<u32>(movie.frameCount)));
    EXPECT_EQ(log.Decoded(), Sequence(0, static_cast<u32>(movie.frameCount)));
    EXPECT_EQ(sound.plays, 1);
    EXPECT_FALSE(sound.looping);
    EXPECT_FALSE(sound.playing) << "stopping the movie stops its track";
}

// Seven frames in chunks of three end in a chunk of one, six in chunks of two fill three chunks,
// and a single frame leaves its chunk of four mostly empty.
INSTANTIATE_TEST_SUITE_P(Chunking, MoviePlaysThrough,
    ::testing::Values(PlayCase {"OneChunk", 5, 5}, PlayCase {"ShortLastChunk", 7, 3},
                      PlayCase {"FullChunks", 6, 2}, PlayCase {"OneFrame", 1, 4}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return info.param.name; });

TEST_F(MoviePlayerTest, ALoopingMovieShowsTheFirstChunkAgainAndRestartsItsClock)
{
    // Three frames, two per chunk, so the loop goes from a chunk with one frame back to a full
    // one.
    auto player = OpenPlayer(FakeMovieBytes(32, 16, 25, 2, 3));
    player->Play(true, false);
    UpdateUntilStarted(*player);
    UpdateWhile(*player, [&] { return Shown().size() < 3; });
    ASSERT_EQ(Shown(), Sequence(0, 3));
    // The player is already back at frame 0 when the third frame has been shown, before the next
    // update.
    EXPECT_EQ(player->GetCurrentFrame(), 0);
    EXPECT_LT(player->GetElapsed(), 0.001) << "the clock restarts with frame 0";
    UpdateWhile(*player, [&] { return Shown().size() < 8; });
    EXPECT_EQ(Shown(), (std::vector<u32> {0, 1, 2, 0, 1, 2, 0, 1}));
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(sound.looping);
    // A looping movie does not end by itself, so the test stops it and checks that the track stops
    // too.
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(sound.playing);
}

TEST_F(MoviePlayerTest, AfterAStallAt25FpsTwelveFramesAreCaughtUpPerShownFrame)
{
    // At 25 fps a frame lasts 40 ms, so a stall of 2 seconds puts the movie 50 frames behind.
    // Chunks of ten make the catching up cross chunk borders.
    auto player = OpenPlayer(FakeMovieBytes(32, 16, 25, 10, 40));
    player->Play(false, false);
    UpdateUntilStarted(*player);
    UpdateWhile(*player, [&] { return Shown().size() < 3; });
    clock.Advance(2.0);
    UpdateWhile(*player, [&] { return Shown().size() < 6; });
    const std::vector<u32> shown = Shown();
    ASSERT_EQ(shown.size(), 6u);
    // Frame 3 is still shown after the stall; from there each shown frame lies twelve further on,
    // 3 + 12 = 15 and 15 + 12 = 27.
    EXPECT_EQ(shown, (std::vector<u32> {0, 1, 2, 3, 15, 27}));
    // The log ends at 38, eleven frames past the last shown one: the skipped frames 28 to 38 have
    // been decoded by then.
    EXPECT_EQ(log.Decoded(), Sequence(0, 39)) << "skipped frames are decoded, never dropped from the stream";
}

TEST_F(MoviePlayerTest, FramesArePacedByTheClock)
{
    auto player = OpenPlayer(FakeMovieBytes(32, 16, 20, 10, 20));
    player->Play(false, false);
    UpdateUntilStarted(*player);
    // Taken when the first frame is already up, so the eleventh shown frame is ten intervals of 50
    // ms later, half a second. Nothing here calls Advance; the time passes in the player's own
    // sleeps.
    const f64 start = clock.Now();
    UpdateWhile(*player, [&] { return Shown().size() < 11; });
    EXPECT_NEAR(clock.Now() - start, 10 * 0.05, 0.002) << "ten frames at 20 fps";
}

// One way to damage an intact movie, and the frames that must still appear before it ends.
struct DamageCase {
    const char* name;
    std::function<void(std::vector<u8>&)> damage;
    std::vector<u32> shown;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const DamageCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class DamagedMovie : public MoviePlayerTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedMovie, EndsAtTheDamageWithoutCopyingPastABuffer)
{
    // Six frames, two per chunk: the chunks hold 0 and 1, 2 and 3, 4 and 5. The damage is done in
    // memory before the file is written.
    std::vector<u8> movie = FakeMovieBytes(32, 16, 25, 2, 6);
    GetParam().damage(movie);
    auto player = OpenPlayer(movie);
    player->Play(false, false);
    PlayToEnd(*player);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(Shown(), GetParam().shown);
}

// A bad chunk loses all its frames, so damage to the third leaves 0 to 3. The count raised by 9
// goes one byte beyond the eight-byte track behind the last chunk. In the second chunk, offset 12
// passes the count (4) and frame 2 with its length (4 + 4) and reaches the length of frame 3; 5 is
// one more than the four bytes left, so frame 2 still shows. The last case claims seven frames
// where the chunks hold six, and all six are shown.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedMovie,
    ::testing::Values(
        DamageCase {"FirstChunkLargerThanItsBuffer",
                    [](std::vector<u8>& m) { PutU32(m, ChunkOffset(m, 0), kMovieChunkBufferSize + 1); }, {}},
        DamageCase {"LastChunkLargerThanItsBuffer",
                    [](std::vector<u8>& m) { PutU32(m, ChunkOffset(m, 2), kMovieChunkBufferSize + 1); },
                    {0, 1, 2, 3}},
        DamageCase {"ChunkRunningIntoTheTrack",
                    [](std::vector<u8>& m) { PutU32(m, ChunkOffset(m, 2), GetU32(m, ChunkOffset(m, 2)) + 9); },
                    {0, 1, 2, 3}},
        DamageCase {"FrameLargerThanItsChunk",
                    [](std::vector<u8>& m) { PutU32(m, ChunkOffset(m, 1) + 12, 5); }, {0, 1, 2}},
        DamageCase {"MoreFramesThanTheChunksHold", [](std::vector<u8>& m) { PutU32(m, 11, 7); },
                    {0, 1, 2, 3, 4, 5}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// A play without a blocking start leaves its start awaited, named as a movie player of its file,
// until the reader has the chunks that the start waits for (the first two, or all there are), or
// can read no more, however long its first read takes.
TEST_F(MoviePlayerTest, ItsStartIsAwaitedUntilItsFirstChunksAreInOrCannotBe)
{
    struct Case {
        const char* name;
        i32 frameCount;
        bool firstChunkDamaged;
    };
    // Four frames make two chunks, two frames make one, and the damaged movie has a first chunk
    // the reader must refuse.
    for (const Case& c : {Case {"two_chunks.kmv", 4, false}, Case {"one_chunk.kmv", 2, false},
                          Case {"damaged.kmv", 4, true}}) {
        std::vector<u8> bytes = FakeMovieBytes(32, 16, 25, 2, c.frameCount);
        if (c.firstChunkDamaged) {
            PutU32(bytes, ChunkOffset(bytes, 0), kMovieChunkBufferSize + 1);
        }
        // Made before the movie is opened, and for this case's file name, so each case holds the
        // reads of its own file.
        ReadHold hold(c.name);
        auto player = MakePlayer();
        const std::string path = WriteMovie(folder, bytes, c.name);
        ASSERT_TRUE(player->Open(path.c_str())) << c.name;
        ExpectStartAwaitedWhileReadsAreHeld(hold, [&player] { player->Play(false, false); }, c.name,
                                            "movie player " + path);
        if (c.firstChunkDamaged) {
            // The failure reaches the player's state through an update, so one is needed before
            // asking whether it still plays.
            player->Update();
            EXPECT_FALSE(player->IsPlaying()) << c.name << ": the reader's failure ends the movie";
        } else {
            EXPECT_TRUE(player->IsNextChunkReady()) << c.name << ": the start has what it waits for";
        }
        player->Stop();
    }
}

TEST_F(MoviePlayerTest, ATrackThatNeverReportsPlayingHoldsTheVideoForTwoSecondsAtMost)
{
    // The track accepts the play but its voice stays inactive, so only the time limit can let the
    // video start.
    sound.activeOnPlay = false;
    auto player = OpenPlayer(FakeMovieBytes(32, 16, 25, 2, 6));
    player->Play(false, false);
    // The track is played only after the reader has delivered, which takes real time; the fake
    // clock does not move in this sleep.
    for (const HangGuard guard; !guard.Expired() && sound.plays == 0;) {
        player->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(sound.plays, 1);
    player->Update();
    // 1.9 seconds lie below the limit and 1.9 + 0.2 = 2.1 above it, so the start must fall between
    // the two updates.
    clock.Advance(1.9);
    player->Update();
    EXPECT_FALSE(player->HasVideoStarted());
    clock.Advance(0.2);
    player->Update();
    EXPECT_TRUE(player->HasVideoStarted());
    EXPECT_EQ(Shown(), Sequence(0, 1));
}

TEST_F(MoviePlayerTest, ABlockingStartWaitsForTheTrackTwoSecondsAtMost)
{
    sound.activeOnPlay = false;
    auto player = OpenPlayer(FakeMovieBytes(32, 16, 25, 2, 6));
    player->Play(false, true);
    // Read after Play, so the two seconds measured below pass inside the single Update. No one
    // advances the clock, so they come from the player sleeping on it.
    const f64 before = clock.Now();
    player->Update();
    EXPECT_TRUE(player->HasVideoStarted());
    EXPECT_EQ(Shown(), Sequence(0, 1));
    EXPECT_EQ(sound.plays, 1);
    EXPECT_NEAR(clock.Now() - before, 2.0, 0.002);
    UpdateWhile(*player, [] { return true; });
    EXPECT_EQ(Shown(), Sequence(0, 6));
}

TEST_F(MoviePlayerTest, TheTrackIsTheFileFromTheAudioOffsetOn)
{
    auto player = OpenPlayer(FakeMovieBytes(32, 16, 25, 2, 3));
    // The track is loaded by Open already; no play is needed. Comparing all bytes catches an
    // offset that is off in either direction.
    EXPECT_EQ(sound.loaded, kTrack);
    // Three frames at 25 fps give 0.12 seconds. The figure must come from the movie, since
    // FakeSound reports a duration of 0.
    EXPECT_FLOAT_EQ(player->GetDuration(), 3.0f / 25.0f);
}

TEST_F(MoviePlayerTest, OpenFailsWithoutAFileOrAPlayableTrack)
{
    auto player = MakePlayer();
    EXPECT_FALSE(player->Open((folder.Path() / "missing.kmv").c_str()));
    // The file is intact here; only the sound's answer makes the open fail.
    sound.loadResult = kAudioBadFileFormat;
    EXPECT_FALSE(player->Open(WriteMovie(folder, FakeMovieBytes(32, 16, 25, 2, 3)).c_str()));
    // Playing after a failed open must leave the player idle.
    player->Play(false, false);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(MoviePlayerTest, SetSizeScalesOnlyForAnotherSize)
{
    auto player = OpenPlayer(FakeMovieBytes(600, 300, 25, 2, 3));
    // The movie's own size does not count as scaling.
    player->SetSize(600, 300);
    EXPECT_FALSE(player->IsScaled());
    player->SetSize(800, 400);
    player->SetPosition(0.0f, 100.0f);
    EXPECT_TRUE(player->IsScaled());
    EXPECT_EQ(player->GetSprite().Width(), 800);
    EXPECT_EQ(player->GetSprite().Height(), 400);
    EXPECT_FLOAT_EQ(player->GetSprite().Vertices()[0].y, 100.0f);

    player->Play(false, false);
    UpdateUntilStarted(*player);
    std::vector<u32> filters;
    // Other texture modes are recorded too, so only the filter changes are picked out, in call
    // order.
    for (const auto& [kind, value] : device.textureModes) {
        if (kind == static_cast<u32>(TextureModeKind::Filter)) {
            filters.push_back(value);
        }
    }
    // The smooth filter is set for the drawing and point filtering is put back after it, so later
    // drawing is not affected.
    const std::vector<u32> smoothThenPoint = {static_cast<u32>(TextureFilter::Trilinear),
                                              static_cast<u32>(TextureFilter::Point)};
    EXPECT_EQ(filters, smoothThenPoint) << "a scaled picture is drawn with the trilinear filter";
}

TEST_F(MoviePlayerTest, AHalfHeightPlayerKeepsEveryOtherRowAndStretchesItBack)
{
    auto player = OpenPlayer(FakeMovieBytes(600, 300, 25, 2, 3), true);
    i64 texels = 0;
    for (const RecordingTexture* texture : device.textures) {
        texels += static_cast<i64>(texture->width) * texture->height;
        EXPECT_EQ(texture->flags, TextureFlags::Prefer16);
    }
    // Tiles cover the picture exactly, with every second row left out: 600 * 150 = 90000 texels.
    // The sprite keeps the full height of 300.
    EXPECT_EQ(texels, 600 * 150);
    EXPECT_EQ(player->GetSprite().Width(), 600);
    EXPECT_EQ(player->GetSprite().Height(), 300);

    player->Play(false, false);
    UpdateUntilStarted(*player);
    bool sawSecondRow = false;
    for (const RecordingTexture* texture : device.textures) {
        // ASSERT, because the next lines read the first copy of the tile.
        ASSERT_EQ(texture->copies.size(), 1u);
        EXPECT_TRUE(texture->copies[0].everyOtherRow);
        // The second row of tiles begins at texture row 128, and as each texture row stands for
        // two picture rows, it must read from row 256.
        sawSecondRow = sawSecondRow || texture->copies[0].srcY == 2 * 128;
    }
    EXPECT_TRUE(sawSecondRow) << "the second tile row reads from twice its picture row";
}

TEST_F(MoviePlayerTest, AFrozenPlayerKeepsDrawingItsPictureWithoutDecoding)
{
    auto player = OpenPlayer(FakeMovieBytes(32, 16, 25, 2, 6));
    player->Play(false, false);
    UpdateUntilStarted(*player);
    UpdateWhile(*player, [&] { return Shown().size() < 2; });
    // Both counts are taken before the freeze, so the checks below measure only the five frozen
    // updates.
    const std::size_t decoded = log.Decoded().size();
    const i32 draws = device.draws;
    player->Freeze();
    for (i32 update = 0; update < 5; ++update) {
        player->Update();
    }
    EXPECT_EQ(Shown(), Sequence(0, 2));
    EXPECT_EQ(log.Decoded().size(), decoded);
    // One draw per update goes on although no frame is decoded or copied, and the player still
    // counts as playing.
    EXPECT_EQ(device.draws, draws + 5);
    EXPECT_TRUE(player->IsPlaying());
}

} // namespace
