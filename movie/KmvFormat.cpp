/*
 * Parses the parts of a KMV10 movie and builds a whole one in memory. A reader takes the header
 * first, then chunk after chunk up to the audio offset, and walks the frame records inside a chunk
 * by passing each record's next as the following offset. Sizes from the file are compared with the
 * room left by subtraction, after a test that the subtraction cannot wrap. The builder writes
 * counts and offsets it does not know yet as 0 and patches them once the data behind them is in
 * place.
 */
#include "movie/KmvFormat.h"

#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr char kMagic[] = "KMV10";
constexpr u32 kMagicSize = 5;
// Header counts are u32 in the file but i32 in KmvHeader; a value above this would turn negative
// in the cast.
constexpr u32 kMaxField = static_cast<u32>(std::numeric_limits<i32>::max());

u16 LoadU16(const u8* const bytes)
{
    return static_cast<u16>(bytes[0] | (bytes[1] << 8));
}

u32 LoadU32(const u8* const bytes)
{
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) | (static_cast<u32>(bytes[2]) << 16) |
           (static_cast<u32>(bytes[3]) << 24);
}

void AppendU16(std::vector<u8>& out, const u32 value)
{
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

void AppendU32(std::vector<u8>& out, const u32 value)
{
    for (u32 shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<u8>(value >> shift));
    }
}

// Overwrites four bytes that are already in out; it does not grow the vector, so at + 4 must not
// pass its size.
void StoreU32(std::vector<u8>& out, const std::size_t at, const u32 value)
{
    for (u32 index = 0; index < 4; ++index) {
        out[at + index] = static_cast<u8>(value >> (8 * index));
    }
}

bool IsValidSide(const i32 side)
{
    return side >= 1 && side <= kMaxMovieSide;
}

bool IsCount(const u32 value)
{
    return value >= 1 && value <= kMaxField;
}

} // namespace

bool ReadKmvHeader(Stream& stream, KmvHeader& header)
{
    u8 bytes[kKmvHeaderSize] = {};
    if (stream.Read(bytes, kKmvHeaderSize) != kKmvHeaderSize || std::memcmp(bytes, kMagic, kMagicSize) != 0) {
        return false;
    }
    // The magic fills bytes 0 to 4 and the two sides 5 to 8; bytes 9 and 10 are skipped, which
    // puts the first u32 at 11.
    const u32 frameCount = LoadU32(bytes + 11);
    const u32 fps = LoadU32(bytes + 15);
    const u32 framesPerChunk = LoadU32(bytes + 19);
    const u32 audioOffset = LoadU32(bytes + 23);
    KmvHeader read;
    read.width = LoadU16(bytes + 5);
    read.height = LoadU16(bytes + 7);
    if (!IsValidSide(read.width) || !IsValidSide(read.height) || !IsCount(frameCount) || !IsCount(fps) ||
        !IsCount(framesPerChunk)) {
        return false;
    }
    // An offset equal to the file size passes: such a movie has an empty sound track.
    if (audioOffset < kKmvFirstChunkOffset || audioOffset > stream.GetSize()) {
        return false;
    }
    read.frameCount = static_cast<i32>(frameCount);
    read.fps = static_cast<i32>(fps);
    read.framesPerChunk = static_cast<i32>(framesPerChunk);
    read.audioOffset = audioOffset;
    // Assigned after the last check, so a failed read leaves the caller's header as it was.
    header = read;
    return true;
}

bool ReadKmvCount(Stream& stream, u32& count)
{
    u8 bytes[kKmvCountSize] = {};
    if (stream.Read(bytes, kKmvCountSize) != kKmvCountSize) {
        return false;
    }
    count = LoadU32(bytes);
    return true;
}

bool ReadKmvChunk(Stream& stream, const u32 audioOffset, u8* const buffer, const u32 capacity, u32& chunkSize)
{
    u32 count = 0;
    if (!ReadKmvCount(stream, count)) {
        return false;
    }
    const u32 position = stream.Tell();
    // The position is tested before it is subtracted. With the audio offset at 1000 and the
    // position at 900, a count of 100 passes and 101 is refused, as it would run into the sound
    // track.
    if (count > capacity || position > audioOffset || count > audioOffset - position) {
        return false;
    }
    if (stream.Read(buffer, count) != count) {
        return false;
    }
    chunkSize = count;
    return true;
}

bool ReadKmvFrameRecord(const u8* const chunk, const u32 chunkSize, const u32 offset, KmvFrameRecord& record)
{
    // With a chunk of 10 bytes, offset 6 leaves room for the size field, while offset 7 leaves 3
    // bytes and is refused.
    if (offset > chunkSize || chunkSize - offset < kKmvCountSize) {
        return false;
    }
    const u32 size = LoadU32(chunk + offset);
    const u32 start = offset + kKmvCountSize;
    if (size > chunkSize - start) {
        return false;
    }
    // Points into the chunk without copying, so the record is valid only while the buffer keeps
    // this chunk.
    record.bytes = chunk + start;
    record.size = size;
    // After the last record this equals chunkSize, and a call with that offset returns false.
    record.next = start + size;
    return true;
}

bool BuildKmvMovie(const i32 width, const i32 height, const i32 fps, const i32 framesPerChunk,
                   const std::span<const std::vector<u8>> frames, const std::span<const u8> track,
                   std::vector<u8>& movie, std::string& error)
{
    if (!IsValidSide(width) || !IsValidSide(height) || fps < 1 || framesPerChunk < 1 || frames.empty() ||
        frames.size() > kMaxField) {
        error = "the size, fps, frames per chunk or frame count is out of range";
        return false;
    }
    std::vector<u8> out(kMagic, kMagic + kMagicSize);
    AppendU16(out, static_cast<u32>(width));
    AppendU16(out, static_cast<u32>(height));
    // Fills bytes 9 and 10, which ReadKmvHeader does not look at.
    AppendU16(out, 0);
    AppendU32(out, static_cast<u32>(frames.size()));
    AppendU32(out, static_cast<u32>(fps));
    AppendU32(out, static_cast<u32>(framesPerChunk));
    const std::size_t audioOffsetAt = out.size();
    AppendU32(out, 0);
    const std::size_t chunkFrames = static_cast<std::size_t>(framesPerChunk);
    for (std::size_t first = 0; first < frames.size(); first += chunkFrames) {
        const std::size_t countAt = out.size();
        AppendU32(out, 0);
        // The last chunk may be short: 10 frames at 4 per chunk give frames 0 to 3, 4 to 7 and 8
        // to 9.
        const std::size_t end = first + std::min(chunkFrames, frames.size() - first);
        for (std::size_t index = first; index < end; ++index) {
            AppendU32(out, static_cast<u32>(frames[index].size()));
            out.insert(out.end(), frames[index].begin(), frames[index].end());
        }
        // The byte count covers the frame records with their size fields, but not itself.
        const std::size_t chunkSize = out.size() - countAt - kKmvCountSize;
        if (chunkSize > kMovieChunkBufferSize) {
            error = "chunk " + std::to_string(first / chunkFrames) + " holds " + std::to_string(chunkSize) +
                    " bytes, more than the " + std::to_string(kMovieChunkBufferSize) + " a player buffers";
            return false;
        }
        StoreU32(out, countAt, static_cast<u32>(chunkSize));
    }
    if (out.size() + track.size() > kMaxField) {
        error = "the movie would pass 2 GB";
        return false;
    }
    // The track begins where the chunks end, so the offset must be taken before the track is
    // appended.
    StoreU32(out, audioOffsetAt, static_cast<u32>(out.size()));
    out.insert(out.end(), track.begin(), track.end());
    // The caller's movie is replaced only here; on failure it keeps its old bytes.
    movie = std::move(out);
    return true;
}
