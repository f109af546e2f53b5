#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <vector>

// Rewrites the picture size a baseline or progressive JPEG declares in its frame header, leaving
// the coded data as it is: a small file that asks its decoder for a large picture. False when the
// bytes hold no frame header.
inline bool SetDeclaredJpegSize(std::vector<u8>& jpeg, const u16 width, const u16 height)
{
    std::size_t at = 2;
    while (at + 9 <= jpeg.size() && jpeg[at] == 0xFF) {
        const u8 marker = jpeg[at + 1];
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            jpeg[at + 5] = static_cast<u8>(height >> 8);
            jpeg[at + 6] = static_cast<u8>(height);
            jpeg[at + 7] = static_cast<u8>(width >> 8);
            jpeg[at + 8] = static_cast<u8>(width);
            return true;
        }
        at += 2 + length;
    }
    return false;
}
