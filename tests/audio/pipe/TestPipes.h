/*
 * Supplies in-memory sources for the audio tests at two levels. VectorStream and PatternStream
 * implement Stream, to be put under a FilePipe or handed to code that opens streams;
 * MemoryTestPipe implements the Do methods that DataPipe calls, so the base class itself can be
 * tested. Each keeps its own position, and the counters and bytes left public let a test see what
 * was really transferred.
 */
#pragma once

#include "audio/pipe/DataPipe.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A read-only stream over bytes in memory.
class VectorStream : public Stream {
public:
    explicit VectorStream(std::vector<u8> content) : bytes(std::move(content)) {}
    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* buffer, u32 count) override
    {
        // The subtraction can't wrap: Seek clamps position to the size, and Read moves it by no
        // more than what is left.
        const u32 n = std::min<u32>(count, static_cast<u32>(bytes.size()) - position);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n > 0) {
            std::memcpy(buffer, bytes.data() + position, n);
        }
        position += n;
        return n;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(bytes.size()); }
    u32 Seek(i32 offset, i32 origin) override
    {
        // The sum is made in 64 bits so that a large position or a negative offset is clamped
        // rather than wrapped: -10 from the end of 4 bytes gives 0.
        i64 target = offset;
        if (origin == kSeekFromCurrent) {
            target += position;
        } else if (origin == kSeekFromEnd) {
            target += static_cast<i64>(bytes.size());
        }
        position = static_cast<u32>(std::clamp<i64>(target, 0, static_cast<i64>(bytes.size())));
        return position;
    }

private:
    std::vector<u8> bytes;
    u32 position = 0;
};

// A read-only stream of any size that repeats a pattern, with given bytes placed at given offsets,
// holding neither in full. It counts the reads and the bytes they gave; past allowance bytes it
// gives nothing more, as at its end, so a reader that would go through it all stops there and
// shows in the counts.
class PatternStream : public Stream {
public:
    PatternStream(std::vector<u8> repeated, const u64 fullSize, const u64 readAllowance)
        : pattern(std::move(repeated)), size(fullSize), allowance(readAllowance)
    {
    }

    void Place(const u32 offset, std::vector<u8> bytes) { placed.push_back({offset, std::move(bytes)}); }

    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        // Calls that give nothing are counted too, so a reader that keeps retrying at the end
        // shows up here.
        ++reads;
        // The smaller of the bytes before the end and the unused allowance. The inner minimums
        // keep both differences from wrapping below zero. At position 90 of 100, with 45 of 50
        // allowed bytes used, 5 are left.
        const u64 left = std::min<u64>(GetSize() - std::min<u64>(position, GetSize()), allowance - std::min(bytesRead, allowance));
        const u32 n = static_cast<u32>(std::min<u64>(count, left));
        u8* const out = static_cast<u8*>(buffer);
        for (u32 i = 0; i < n; ++i) {
            out[i] = At(position + i);
        }
        position += n;
        bytesRead += n;
        return n;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    // A larger size is reported as the greatest 32-bit value, which also bounds Read and Seek;
    // only GetFullSize tells the true size.
    u32 GetSize() const override { return static_cast<u32>(std::min<u64>(size, 0xFFFFFFFFu)); }
    u64 GetFullSize() const override { return size; }
    u32 Seek(i32 offset, i32 origin) override
    {
        i64 target = offset;
        if (origin == kSeekFromCurrent) {
            target += position;
        } else if (origin == kSeekFromEnd) {
            target += GetSize();
        }
        position = static_cast<u32>(std::clamp<i64>(target, 0, GetSize()));
        return position;
    }

    u32 reads = 0;
    u64 bytesRead = 0;

private:
    struct Placed {
        u32 offset;
        std::vector<u8> bytes;
    };

    u8 At(const u32 offset) const
    {
        // Where placed ranges overlap, the one placed first wins.
        for (const Placed& p : placed) {
            // Comparing the difference avoids an overflow of offset plus length: offset 12 in 4
            // bytes placed at 10 is index 2.
            if (offset >= p.offset && offset - p.offset < p.bytes.size()) {
                return p.bytes[offset - p.offset];
            }
        }
        // The pattern must not be empty, since its size is the divisor. With two bytes, offset 5
        // gives the second.
        return pattern[offset % pattern.size()];
    }

    std::vector<u8> pattern;
    std::vector<Placed> placed;
    u64 size;
    u64 allowance;
    u32 position = 0;
};

// A pipe over a byte vector: seekable (readable, writable, optionally growable) or sequential
// (reads consume from the front, writes append).
class MemoryTestPipe : public DataPipe {
public:
    explicit MemoryTestPipe(std::vector<u8> content, bool seekable = true, bool growable = false)
        : bytes(std::move(content))
    {
        u32 flags = kPipeReadable | kPipeWritable;
        if (seekable) {
            flags |= kPipeSeekable;
        }
        if (growable) {
            flags |= kPipeGrowable;
        }
        Init(flags, 0, static_cast<i32>(bytes.size()));
    }
    // Closing here lets the base still reach the overrides below; by the time its own destructor
    // runs, virtual calls no longer arrive in this class.
    ~MemoryTestPipe() override { Close(); }

    std::vector<u8> bytes;
    // One position shared by reads, writes and seeks.
    u32 cursor = 0;
    // Counts DoRead calls but not peeks, so buffering can be observed from outside.
    u32 reads = 0;

protected:
    u32 DoRead(void* buffer, u32 count) override
    {
        ++reads;
        // The inner minimum makes a cursor past the end give 0 bytes instead of a huge wrapped
        // count.
        const u32 n = std::min<u32>(count, static_cast<u32>(bytes.size()) - std::min<u32>(cursor, static_cast<u32>(bytes.size())));
        if (n > 0) {
            std::memcpy(buffer, bytes.data() + cursor, n);
        }
        cursor += n;
        return n;
    }
    u32 DoPeek(void* buffer, u32 count) override
    {
        const u32 n = std::min<u32>(count, static_cast<u32>(bytes.size()) - cursor);
        if (n > 0) {
            std::memcpy(buffer, bytes.data() + cursor, n);
        }
        return n;
    }
    u32 DoWrite(const void* buffer, u32 count) override
    {
        // The vector grows here whatever the flags say; the limit of a pipe that isn't growable is
        // applied by DataPipe before the call.
        if (cursor + count > bytes.size()) {
            bytes.resize(cursor + count);
        }
        std::memcpy(bytes.data() + cursor, buffer, count);
        cursor += count;
        return count;
    }
    i32 DoSeek(i32 position) override
    {
        // The position is taken unchecked, so it must already be clamped to zero or more.
        cursor = static_cast<u32>(position);
        return position;
    }
};
