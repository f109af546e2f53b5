#pragma once

#include "platform/Types.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace model_test {

// Little-endian file bytes put together field by field, apart from the engine's writers.
class HandWrittenBytes {
public:
    HandWrittenBytes& Chars(const std::string_view text)
    {
        bytes.append(text);
        return *this;
    }
    HandWrittenBytes& U8(const u8 value) { return Little(value, 1); }
    HandWrittenBytes& U16(const u16 value) { return Little(value, 2); }
    HandWrittenBytes& U32(const u32 value) { return Little(value, 4); }
    HandWrittenBytes& F32(std::initializer_list<f32> values)
    {
        for (const f32 value : values) {
            u32 bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            U32(bits);
        }
        return *this;
    }
    // A u16 length, then the characters without a terminator.
    HandWrittenBytes& Name(const std::string_view text)
    {
        U16(static_cast<u16>(text.size()));
        return Chars(text);
    }
    // Sixteen floats, row vectors: identity with the translation given.
    HandWrittenBytes& Translation(const f32 x, const f32 y, const f32 z)
    {
        return F32({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
    }
    const std::string& Text() const { return bytes; }

private:
    HandWrittenBytes& Little(u32 value, const int size)
    {
        for (int k = 0; k < size; ++k) {
            bytes.push_back(static_cast<char>(value & 0xFFu));
            value >>= 8;
        }
        return *this;
    }

    std::string bytes;
};

}  // namespace model_test
