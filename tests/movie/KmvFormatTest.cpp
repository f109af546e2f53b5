/*
 * Checks the movie container at byte level: what the writer lays out, which headers, chunks and
 * frame records the readers refuse, and how the sound track is read as a file of its own. A movie
 * is a header, then chunks of frame records with their sizes in front, then the track up to the
 * end of the file. Tests build a small valid movie, change single fields at known offsets and hand
 * it to the reader through a real file. The limits are tested from both sides where the sizes
 * allow it.
 */
#include "movie/KmvFormat.h"
#include "movie/MovieAudioFile.h"
#include "platform/DiskFile.h"
#include "tests/movie/MovieFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace movie_test;

// Byte offsets of the 32-bit header fields. The 5-byte magic comes first, then the 16-bit width at
// 5 and height at 7; the audio offset at 23 ends at byte 27.
constexpr std::size_t kFrameCountAt = 11;
constexpr std::size_t kFpsAt = 15;
constexpr std::size_t kFramesPerChunkAt = 19;
constexpr std::size_t kAudioOffsetAt = 23;

bool ReadHeaderOf(const std::vector<u8>& movie, KmvHeader& header)
{
    // The folder is declared before the file, so the file is closed before the folder is removed.
    const TempFolder folder;
    DiskFile file;
    return file.Open(WriteMovie(folder, movie).c_str(), kModeRead) && ReadKmvHeader(file, header);
}

TEST(KmvFormat, TheWriterLaysOutChunksAndTheTrackAfterThem)
{
    const std::vector<u8> movie = FakeMovieBytes(600, 300, 25, 2, 3);
    // Chunk 0: two records of 4 + 4 bytes; chunk 1: one record.
    EXPECT_EQ(GetU32(movie, kFrameCountAt), 3u);
    EXPECT_EQ(GetU32(movie, kKmvHeaderSize), 16u);
    // The second chunk's size lies behind the first chunk: 4 bytes for its size and 16 of records.
    EXPECT_EQ(GetU32(movie, kKmvHeaderSize + 4 + 16), 8u);
    const u32 audioOffset = GetU32(movie, kAudioOffsetAt);
    // Chunk 0 takes 4 + 16 = 20 bytes and chunk 1 takes 4 + 8 = 12; the track follows with no gap.
    EXPECT_EQ(audioOffset, kKmvHeaderSize + 20 + 12);
    EXPECT_EQ(std::vector<u8>(movie.begin() + audioOffset, movie.end()), kTrack);

    KmvHeader header;
    ASSERT_TRUE(ReadHeaderOf(movie, header));
    EXPECT_EQ(header.width, 600);
    EXPECT_EQ(header.height, 300);
    EXPECT_EQ(header.frameCount, 3);
    EXPECT_EQ(header.fps, 25);
    EXPECT_EQ(header.framesPerChunk, 2);
    EXPECT_EQ(header.audioOffset, audioOffset);
}

TEST(KmvFormat, TheLargestMovieSizeIsRead)
{
    // The bound itself is still allowed; the refusal cases below go past it.
    const std::vector<u8> movie = FakeMovieBytes(kMaxMovieSide, kMaxMovieSide, 25, 2, 3);
    KmvHeader header;
    ASSERT_TRUE(ReadHeaderOf(movie, header));
    EXPECT_EQ(header.width, kMaxMovieSide);
    EXPECT_EQ(header.height, kMaxMovieSide);
}

TEST(KmvFormat, TheWriterRefusesAChunkLargerThanTheBuffers)
{
    // The two frames alone fill the buffer exactly; the 4-byte size in front of each puts the
    // chunk 8 bytes over.
    const std::vector<std::vector<u8>> frames(2, std::vector<u8>(kMovieChunkBufferSize / 2));
    std::vector<u8> movie;
    std::string error;
    EXPECT_FALSE(BuildKmvMovie(16, 16, 25, 2, frames, kTrack, movie, error));
    EXPECT_NE(error.find("chunk 0"), std::string::npos);
}

// The function damages a valid movie in place, so the one change is the reason for the refusal.
struct HeaderCase {
    const char* name;
    std::function<void(std::vector<u8>&)> damage;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const HeaderCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class KmvHeaderRefusal : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(KmvHeaderRefusal, IsRefused)
{
    std::vector<u8> movie = FakeMovieBytes(32, 16, 25, 2, 3);
    GetParam().damage(movie);
    KmvHeader header;
    EXPECT_FALSE(ReadHeaderOf(movie, header));
}

// Sizes are little-endian: the bytes 0x01, 0x08 make a width of 2049, and 0x00, 0x40 a height of
// 16384. A rate of 0x80000000 is negative once read as signed. The audio offset is tried just
// inside the header and one byte past the end of the file.
INSTANTIATE_TEST_SUITE_P(Headers, KmvHeaderRefusal,
    ::testing::Values(
        HeaderCase {"WrongMagic", [](std::vector<u8>& m) { m[4] = '1'; }},
        HeaderCase {"ShortFile", [](std::vector<u8>& m) { m.resize(kKmvHeaderSize - 1); }},
        HeaderCase {"ZeroWidth", [](std::vector<u8>& m) { m[5] = m[6] = 0; }},
        HeaderCase {"ZeroHeight", [](std::vector<u8>& m) { m[7] = m[8] = 0; }},
        HeaderCase {"WiderThanAMovieShows", [](std::vector<u8>& m) { m[5] = 0x01; m[6] = 0x08; }},
        HeaderCase {"TallerThanAMovieShows", [](std::vector<u8>& m) { m[7] = 0x00; m[8] = 0x40; }},
        HeaderCase {"ZeroFrames", [](std::vector<u8>& m) { PutU32(m, kFrameCountAt, 0); }},
        HeaderCase {"ZeroFps", [](std::vector<u8>& m) { PutU32(m, kFpsAt, 0); }},
        HeaderCase {"NegativeFps", [](std::vector<u8>& m) { PutU32(m, kFpsAt, 0x80000000u); }},
        HeaderCase {"ZeroFramesPerChunk", [](std::vector<u8>& m) { PutU32(m, kFramesPerChunkAt, 0); }},
        HeaderCase {"AudioInsideTheHeader", [](std::vector<u8>& m) { PutU32(m, kAudioOffsetAt, 26); }},
        HeaderCase {"AudioPastTheEnd",
                    [](std::vector<u8>& m) { PutU32(m, kAudioOffsetAt, static_cast<u32>(m.size() + 1)); }}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(KmvFormat, AChunkIsReadOnlyWhenItFitsTheBufferAndEndsBeforeTheTrack)
{
    std::vector<u8> movie = FakeMovieBytes(32, 16, 25, 2, 3);
    const u32 audioOffset = GetU32(movie, kAudioOffsetAt);
    const TempFolder folder;
    const std::string path = WriteMovie(folder, movie);
    DiskFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kModeRead));
    std::vector<u8> buffer(64);
    u32 size = 0;

    // A read moves the file position even when it is about to fail, so each attempt starts with a
    // seek back to the first chunk.
    file.Seek(kKmvHeaderSize, kSeekFromStart);
    ASSERT_TRUE(ReadKmvChunk(file, audioOffset, buffer.data(), 64, size));
    EXPECT_EQ(size, 16u);
    file.Seek(kKmvHeaderSize, kSeekFromStart);
    // The chunk holds 16 bytes, so a capacity of 15 is one too few; the vector itself stays at 64.
    EXPECT_FALSE(ReadKmvChunk(file, audioOffset, buffer.data(), 15, size)) << "larger than its buffer";
    file.Seek(kKmvHeaderSize, kSeekFromStart);
    // With its size field the chunk ends at 4 + 16 past the header, one byte beyond this track
    // start.
    EXPECT_FALSE(ReadKmvChunk(file, kKmvHeaderSize + 4 + 15, buffer.data(), 64, size)) << "runs into the track";
}

TEST(KmvFormat, AFrameRecordMustFitItsChunk)
{
    // Two records: at 0 a size of 4 with its bytes at 4 to 7, and at 8 a size of 1 whose byte
    // would be at 12, just past the chunk.
    std::vector<u8> chunk(12, 0);
    PutU32(chunk, 0, 4);
    PutU32(chunk, 8, 1);
    KmvFrameRecord record;
    ASSERT_TRUE(ReadKmvFrameRecord(chunk.data(), 12, 0, record));
    EXPECT_EQ(record.size, 4u);
    EXPECT_EQ(record.bytes, chunk.data() + 4);
    EXPECT_EQ(record.next, 8u);
    EXPECT_FALSE(ReadKmvFrameRecord(chunk.data(), 12, 8, record)) << "one byte promised, none left";
    EXPECT_FALSE(ReadKmvFrameRecord(chunk.data(), 12, 10, record)) << "no room for the size";
    EXPECT_FALSE(ReadKmvFrameRecord(chunk.data(), 12, 13, record)) << "past the chunk";
    // In 32 bits, 4 + 0xFFFFFFFF wraps to 3, which would pass a plain comparison of the record's
    // end with the chunk's size.
    PutU32(chunk, 0, 0xFFFFFFFFu);
    EXPECT_FALSE(ReadKmvFrameRecord(chunk.data(), 12, 0, record)) << "a size that wraps";
}

TEST(MovieAudioFile, IsAWindowFromTheAudioOffsetToTheEnd)
{
    const std::vector<u8> movie = FakeMovieBytes(32, 16, 25, 2, 3);
    const u32 audioOffset = GetU32(movie, kAudioOffsetAt);
    const TempFolder folder;
    MovieAudioFile track;
    ASSERT_TRUE(track.Open(WriteMovie(folder, movie).c_str(), audioOffset));
    EXPECT_EQ(track.GetSize(), kTrack.size());
    EXPECT_EQ(track.Tell(), 0u);
    std::vector<u8> bytes(3);
    EXPECT_EQ(track.Read(bytes.data(), 3), 3u);
    EXPECT_EQ(bytes, std::vector<u8>(kTrack.begin(), kTrack.begin() + 3));
    // Seek returns the new position within the track, not within the movie file: 3 bytes read plus
    // 2 gives 5.
    EXPECT_EQ(track.Seek(2, kSeekFromCurrent), 5u);
    EXPECT_EQ(track.Seek(-100, kSeekFromCurrent), 0u) << "clamped to the window's start";
    EXPECT_EQ(track.Seek(100, kSeekFromStart), kTrack.size()) << "clamped to its end";
    EXPECT_EQ(track.Seek(-1, kSeekFromEnd), kTrack.size() - 1);
    // One byte is left before the end, so a read of 3 returns 1 and not an error.
    EXPECT_EQ(track.Read(bytes.data(), 3), 1u);
    EXPECT_EQ(bytes[0], kTrack.back());
    // The track is for reading; a write takes no bytes.
    EXPECT_EQ(track.Write(bytes.data(), 1), 0u);
}

// Past 2 GiB the track's start is reached all the same (a seek offset is 32-bit and signed).
TEST(MovieAudioFile, ATrackPastTwoGiBIsReadWhereItLies)
{
    // 2.5 GiB, which is negative as a signed 32-bit number, so a single seek from the start cannot
    // express it.
    constexpr u32 kAudioOffset = 0xA0000000u;
    const TempFolder folder;
    const std::filesystem::path path = folder.Write("far.kmv", "KMV10");
    // Growing the file sets its length without writing the bytes in between, which many file
    // systems store as a hole.
    std::filesystem::resize_file(path, kAudioOffset);
    {
        // Appending puts the track exactly at the audio offset. The stream is a temporary and
        // closes at the end of the statement, so the bytes are in the file before the track is
        // opened.
        std::ofstream(path, std::ios::binary | std::ios::app).write("TRACK", 5);
    }
    MovieAudioFile track;
    ASSERT_TRUE(track.Open(path.c_str(), kAudioOffset));
    EXPECT_EQ(track.GetSize(), 5u);
    EXPECT_EQ(track.Tell(), 0u);
    char bytes[5] = {};
    EXPECT_EQ(track.Read(bytes, 5), 5u);
    EXPECT_EQ(std::string(bytes, 5), "TRACK");
    EXPECT_EQ(track.Seek(1, kSeekFromStart), 1u);
    EXPECT_EQ(track.Read(bytes, 5), 4u);
    EXPECT_EQ(std::string(bytes, 4), "RACK");
    // The file ends 5 bytes after the offset, so 6 is the first value beyond the end.
    EXPECT_FALSE(MovieAudioFile().Open(path.c_str(), kAudioOffset + 6)) << "an offset past the end";
}

} // namespace
