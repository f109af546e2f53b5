/*
 * Builds small movies in memory, patches their bytes and writes them to a test's folder.
 * FakeMovieBytes makes an intact movie, ChunkOffset finds a chunk in it, and PutU32 overwrites a
 * count to damage it before WriteMovie stores the file.
 */
#pragma once

#include "movie/KmvFormat.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace movie_test {

inline const std::vector<u8> kTrack = {'I', 'D', '3', 't', 'r', 'a', 'c', 'k'};

// A movie whose frames are their 4-byte frame numbers (what the fake decoder reads).
inline std::vector<u8> FakeMovieBytes(const i32 width, const i32 height, const i32 fps, const i32 framesPerChunk,
                                      const i32 frameCount, const std::vector<u8>& track = kTrack)
{
    std::vector<std::vector<u8>> frames;
    for (i32 index = 0; index < frameCount; ++index) {
        std::vector<u8> frame(4);
        const u32 number = static_cast<u32>(index);
        std::memcpy(frame.data(), &number, 4);
        frames.push_back(frame);
    }
    std::vector<u8> movie;
    std::string error;
    // EXPECT, not ASSERT, since the function returns a value; after a failure the caller still
    // gets whatever was built.
    EXPECT_TRUE(BuildKmvMovie(width, height, fps, framesPerChunk, frames, track, movie, error)) << error;
    return movie;
}

inline void PutU32(std::vector<u8>& bytes, const std::size_t at, const u32 value)
{
    // Copied bytewise because offsets in a movie need not be aligned. The four bytes must lie
    // inside the vector; nothing checks it.
    std::memcpy(bytes.data() + at, &value, 4);
}

inline u32 GetU32(const std::vector<u8>& bytes, const std::size_t at)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Offset of the byte count of chunk `index`.
inline std::size_t ChunkOffset(const std::vector<u8>& movie, const i32 index)
{
    std::size_t offset = kKmvHeaderSize;
    for (i32 chunk = 0; chunk < index; ++chunk) {
        // Steps over the four-byte count and the bytes it announces: two frames of 4 + 4 bytes
        // make a count of 16 and a step of 20. An index equal to the number of chunks gives the
        // end of the last one. Earlier counts must still be intact.
        offset += 4 + GetU32(movie, offset);
    }
    return offset;
}

inline std::string WriteMovie(const TempFolder& folder, const std::vector<u8>& movie,
                              const std::string_view name = "movie.kmv")
{
    // The size is passed explicitly, as the movie's zero bytes would otherwise end the text.
    return folder.Write(name, std::string_view(reinterpret_cast<const char*>(movie.data()), movie.size())).string();
}

inline std::string FixturePath(const std::string_view name)
{
    return (std::filesystem::path(CALDREVIN_BINARY_DIR) / "fixtures" / "movie" / name).string();
}

} // namespace movie_test
