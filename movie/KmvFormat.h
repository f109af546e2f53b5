#pragma once

#include "platform/Types.h"

#include <span>
#include <string>
#include <vector>

class Stream;

// "KMV10" movies: a 27-byte header, chunks of coded video frames up to the audio offset, then the
// sound track to the end of the file. Little-endian and packed.
inline constexpr u32 kKmvHeaderSize = 27;
inline constexpr u32 kKmvFirstChunkOffset = kKmvHeaderSize;
// The chunk buffers of the players; a larger chunk is refused.
inline constexpr u32 kMovieChunkBufferSize = 3145728;
// Byte count of a chunk or size of a frame record.
inline constexpr u32 kKmvCountSize = 4;

struct KmvHeader {
    i32 width = 0;
    i32 height = 0;
    i32 frameCount = 0;
    i32 fps = 0;
    i32 framesPerChunk = 0;
    u32 audioOffset = 0;
};

// Largest width or height of a movie picture, far beyond the 800 x 600 screen it is shown on.
inline constexpr i32 kMaxMovieSide = 2048;

// Reads the header at the stream's position. False for a short file, another magic, a size outside
// 1..kMaxMovieSide, a frame count, fps or frames per chunk below 1, or an audio offset before the
// first chunk or past the end of the file.
bool ReadKmvHeader(Stream& stream, KmvHeader& header);

// A little-endian u32 (a chunk's byte count or a frame record's size); false when it does not come.
bool ReadKmvCount(Stream& stream, u32& count);

// Reads the chunk at the stream's position into buffer: its byte count, then the bytes. False (the
// buffer's contents undefined) when the count passes capacity or the audio offset, or the bytes do
// not all come.
bool ReadKmvChunk(Stream& stream, u32 audioOffset, u8* buffer, u32 capacity, u32& chunkSize);

// One frame record of a chunk.
struct KmvFrameRecord {
    const u8* bytes = nullptr;
    u32 size = 0;
    // Offset of the next record in the chunk.
    u32 next = 0;
};

// The frame record at offset in a chunk of chunkSize bytes; false when the record does not fit.
bool ReadKmvFrameRecord(const u8* chunk, u32 chunkSize, u32 offset, KmvFrameRecord& record);

// The bytes of a whole movie: the header's frame count and audio offset are taken from the frames
// and the chunking. False with a message when a chunk would pass kMovieChunkBufferSize or a field
// does not fit its type.
bool BuildKmvMovie(i32 width, i32 height, i32 fps, i32 framesPerChunk, std::span<const std::vector<u8>> frames,
                   std::span<const u8> track, std::vector<u8>& movie, std::string& error);
