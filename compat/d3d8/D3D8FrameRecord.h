#pragma once

// The calls of one frame in order, with copies of the data they point to: compared byte for byte
// with the frame before, and read back to replay them. Its memory is kept when it is cleared, so
// recording a frame like the last allocates nothing; ShrinkTo gives it back.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class D3D8FrameRecord {
public:
    // Blocks start on this boundary from the record's start, so vertex and index data keep the
    // alignment of their types.
    static constexpr std::size_t kBlockAlignment = 16;

    // The most a block of this many bytes adds to the record.
    static constexpr std::size_t BlockBytes(const std::size_t size)
    {
        return sizeof(std::size_t) + kBlockAlignment - 1 + size;
    }

    void Clear() { bytes.clear(); }
    bool Empty() const { return bytes.empty(); }
    std::size_t Size() const { return bytes.size(); }
    // Bytes of memory held.
    std::size_t Capacity() const { return bytes.capacity(); }
    // Holds no more memory than this many bytes, or the record's size where that is larger; the
    // calls recorded stay.
    void ShrinkTo(std::size_t capacity);
    bool operator==(const D3D8FrameRecord& other) const { return bytes == other.bytes; }

    template <typename Value>
    void Put(const Value& value)
    {
        static_assert(std::is_trivially_copyable_v<Value>);
        const std::size_t at = bytes.size();
        bytes.resize(at + sizeof(Value));
        std::memcpy(bytes.data() + at, &value, sizeof(Value));
    }
    void PutBlock(const void* data, std::size_t size);

    class Reader {
    public:
        explicit Reader(const D3D8FrameRecord& record) : bytes(record.bytes) {}

        bool AtEnd() const { return position >= bytes.size(); }
        template <typename Value>
        Value Get()
        {
            static_assert(std::is_trivially_copyable_v<Value>);
            Value value;
            std::memcpy(&value, bytes.data() + position, sizeof(Value));
            position += sizeof(Value);
            return value;
        }
        // The data of the next block.
        const unsigned char* Block();

    private:
        const std::vector<unsigned char>& bytes;
        std::size_t position = 0;
    };

private:
    std::vector<unsigned char> bytes;
};
