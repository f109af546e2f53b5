#pragma once

#include "platform/Types.h"

#include <vector>

class Bitmap;

// The records of a "KIM10" image as they are stored. BuildKimImage fills them consistently;
// Serialize writes them as they stand, so a test may alter any field first.
struct KimImage {
    struct Tile {
        // JPEG bytes of the tile; empty for an absent tile.
        std::vector<u8> colour;
        // The size an absent tile records.
        u16 absentWidth = 0;
        u16 absentHeight = 0;
        // JPEG bytes of the grey mask; empty for no mask.
        std::vector<u8> mask;
    };

    u16 width = 0;
    u16 height = 0;
    u16 tilesX = 0;
    u16 tilesY = 0;
    u8 hasAlpha = 0;
    std::vector<Tile> tiles;

    // Header, the colour records, then the mask records when hasAlpha is set.
    std::vector<u8> Serialize() const;
};

// Cuts a 24- or 32-bit picture by the tiling rule and encodes each tile at the JPEG quality.
// With a mask (a grey picture of the same size, 24 or 32 bits, grey = mean of blue, green, red):
// tiles whose mask is 0 throughout are absent, tiles whose mask is 255 throughout get no mask
// record, the others a grey JPEG of their mask. False for pictures beyond the format's 65535
// pixels a side, a mask of another size, or a failed encoding.
bool BuildKimImage(const Bitmap& picture, const Bitmap* mask, i32 quality, KimImage& out);

// The records of a "KAN10" animation as they are stored.
struct KanImage {
    u16 width = 0;
    u16 height = 0;
    // Written as it stands; frames.size() when built consistently.
    u32 frameCount = 0;
    u8 flag = 0;
    u8 framesPerSecond = 0;
    // One complete "KIM10" image each.
    std::vector<std::vector<u8>> frames;

    std::vector<u8> Serialize() const;
};
