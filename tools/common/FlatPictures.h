#pragma once

#include "graphics/ImageBytes.h"
#include "graphics/TiledImage.h"
#include "graphics/TiledImageWriter.h"
#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

// Pictures of one colour in the formats the engine reads, written without the picture in
// memory: small files that decode into large pictures.

// A baseline grey JPEG whose every pixel is mid grey (128). Its Huffman tables hold one code
// each, "0": category 0 for the DC difference and end of block for the rest, so every 8 x 8
// block codes as two zero bits and the file takes about width x height / 256 bytes.
inline std::vector<u8> FlatGreyJpeg(const u16 width, const u16 height)
{
    std::vector<u8> out;
    const auto put = [&out](const std::initializer_list<u8> bytes) { AppendBytes(out, bytes.begin(), bytes.size()); };
    const auto segment = [&put](const u8 marker, const std::initializer_list<u8> body) {
        const std::size_t length = body.size() + 2;
        put({0xFF, marker, static_cast<u8>(length >> 8), static_cast<u8>(length)});
        put(body);
    };
    put({0xFF, 0xD8});
    // Quantisation table 0: every step 1.
    put({0xFF, 0xDB, 0x00, 67, 0x00});
    std::array<u8, 64> steps;
    steps.fill(1);
    AppendBytes(out, steps.data(), steps.size());
    // One component at 1 x 1 sampling with table 0.
    segment(0xC0, {8, static_cast<u8>(height >> 8), static_cast<u8>(height), static_cast<u8>(width >> 8),
                   static_cast<u8>(width), 1, 1, 0x11, 0});
    // DC table 0 and AC table 0: one code of one bit, for symbol 0.
    for (const u8 tableClass : {u8{0x00}, u8{0x10}}) {
        segment(0xC4, {tableClass, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    segment(0xDA, {1, 1, 0x00, 0, 63, 0});
    const u64 bits = 2 * ((u64{width} + 7) / 8) * ((u64{height} + 7) / 8);
    out.resize(out.size() + static_cast<std::size_t>(bits / 8), u8{0});
    if (bits % 8 != 0) {
        // The last byte is padded with one bits.
        put({static_cast<u8>(0xFF >> (bits % 8))});
    }
    put({0xFF, 0xD9});
    return out;
}

// A run-length TGA (image type 10) of 24 or 32 bits whose every pixel is the given blue, green,
// red and alpha: packets of 128 repeated pixels, 5 bytes for every 128 pixels at 32 bits.
inline std::vector<u8> FlatRunLengthTga(const u16 width, const u16 height, const u8 bitsPerPixel, const u8 blue,
                                        const u8 green, const u8 red, const u8 alpha = 255)
{
    std::vector<u8> out(18, 0);
    out[2] = 10;
    StoreU16(out.data() + 12, width);
    StoreU16(out.data() + 14, height);
    out[16] = bitsPerPixel;
    const std::size_t pixelBytes = bitsPerPixel / 8;
    const u8 pixel[4] = {blue, green, red, alpha};
    for (u64 left = u64{width} * height; left > 0;) {
        const u64 run = left < 128 ? left : 128;
        const u8 packet = static_cast<u8>(0x80 | (run - 1));
        AppendBytes(out, &packet, 1);
        AppendBytes(out, pixel, pixelBytes);
        left -= run;
    }
    return out;
}

// A "KIM10" image of mid grey cut by the tiling rule, each tile a FlatGreyJpeg of its piece: about
// width x height / 256 bytes.
inline std::vector<u8> FlatGreyKim(const u16 width, const u16 height)
{
    KimImage image;
    image.width = width;
    image.height = height;
    image.tilesX = static_cast<u16>(TilePieceCount(width));
    image.tilesY = static_cast<u16>(TilePieceCount(height));
    for (i32 row = 0; row < image.tilesY; ++row) {
        for (i32 column = 0; column < image.tilesX; ++column) {
            KimImage::Tile tile;
            tile.colour = FlatGreyJpeg(static_cast<u16>(TilePieceAt(width, column)),
                                       static_cast<u16>(TilePieceAt(height, row)));
            image.tiles.push_back(std::move(tile));
        }
    }
    return image.Serialize();
}

// A "KIM10" image that declares width x height over tilesX x tilesY grey tiles of tileWidth x
// tileHeight each, whatever the tiling rule would cut.
inline std::vector<u8> KimOfGreyTiles(const u16 width, const u16 height, const u16 tilesX, const u16 tilesY,
                                      const u16 tileWidth, const u16 tileHeight)
{
    KimImage image;
    image.width = width;
    image.height = height;
    image.tilesX = tilesX;
    image.tilesY = tilesY;
    image.tiles.resize(std::size_t{tilesX} * tilesY);
    for (KimImage::Tile& tile : image.tiles) {
        tile.colour = FlatGreyJpeg(tileWidth, tileHeight);
    }
    return image.Serialize();
}

// A picture of width x height as far as its header goes: one 8 x 8 grey tile.
inline std::vector<u8> KimDeclaring(const u16 width, const u16 height)
{
    return KimOfGreyTiles(width, height, 1, 1, 8, 8);
}

// A "KAN10" animation of width x height holding the one frame, at 5 frames per second.
inline std::vector<u8> OneFrameKan(const u16 width, const u16 height, std::vector<u8> frame)
{
    KanImage animation;
    animation.width = width;
    animation.height = height;
    animation.frameCount = 1;
    animation.framesPerSecond = 5;
    animation.frames.push_back(std::move(frame));
    return animation.Serialize();
}
