#pragma once

#include <cstddef>
#include <vector>

// Bits written most significant first into bytes, as the MPEG audio writers lay out a frame.
class BitWriter {
public:
    void Put(const unsigned value, const int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (bitCount % 8 == 0) {
                bytes.push_back(0);
            }
            if (((value >> i) & 1u) != 0) {
                bytes.back() |= static_cast<unsigned char>(0x80u >> (bitCount % 8));
            }
            ++bitCount;
        }
    }
    void Append(const BitWriter& other)
    {
        for (long i = 0; i < other.bitCount; ++i) {
            Put((other.bytes[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1u, 1);
        }
    }

    std::vector<unsigned char> bytes;
    long bitCount = 0;
};
