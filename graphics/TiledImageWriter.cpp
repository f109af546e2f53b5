/*
 * Builds tiled pictures in memory and turns them, and animations, into file bytes. BuildKimImage
 * cuts the picture with the same tiling functions the reader uses and has BuildTile encode each
 * piece as JPEG, with a mask only where one is needed. Serialize then writes the header, the
 * colour records and, if some tile has a mask, the mask records. An empty byte vector carries
 * meaning throughout: no colour makes a tile absent, no mask leaves it opaque.
 */
#include "graphics/TiledImageWriter.h"

#include "graphics/ImageBytes.h"
#include "graphics/JpegCodec.h"
#include "graphics/TiledImage.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <cstring>

namespace {

// Sides are stored as u16 in the header.
constexpr i32 kLargestSide = 0xFFFF;

// Empty bytes still write their size, 0, which the reader takes for a tile without a mask.
void AppendRecord(std::vector<u8>& out, const std::vector<u8>& bytes)
{
    AppendU32(out, static_cast<u32>(bytes.size()));
    AppendBytes(out, bytes.data(), bytes.size());
}

i32 BytesPerPixel(const Bitmap& bitmap)
{
    return bitmap.Bpp() / 8;
}

// The grey level of a mask pixel, as the reader takes it.
u8 MaskValue(const Bitmap& mask, const i32 x, const i32 y)
{
    const u8* pixel = mask.Pixels() + static_cast<std::size_t>(y) * mask.Pitch() + BytesPerPixel(mask) * x;
    // The sum is made in int, so 255 * 3 does not overflow. Bytes 30, 60 and 90 give 60. Needs at
    // least three bytes per pixel.
    return static_cast<u8>((pixel[0] + pixel[1] + pixel[2]) / 3);
}

struct TileRect {
    i32 left = 0;
    i32 top = 0;
    i32 width = 0;
    i32 height = 0;
};

// Takes the first three bytes of each pixel, so the fourth byte of a 32-bit picture is dropped.
// The rectangle must lie inside the picture.
bool CopyColour(const Bitmap& picture, const TileRect& rect, Bitmap& out)
{
    if (!out.Create(rect.width, rect.height, 24)) {
        return false;
    }
    const i32 bytesPerPixel = BytesPerPixel(picture);
    for (i32 y = 0; y < rect.height; ++y) {
        const u8* source = picture.Pixels() + static_cast<std::size_t>(rect.top + y) * picture.Pitch() +
                           static_cast<std::size_t>(rect.left) * bytesPerPixel;
        u8* target = out.Pixels() + static_cast<std::size_t>(y) * out.Pitch();
        for (i32 x = 0; x < rect.width; ++x) {
            std::memcpy(target + 3 * x, source + bytesPerPixel * x, 3);
        }
    }
    return true;
}

// Grey copy of the mask's part; reports whether it is 0 or 255 throughout.
bool CopyMask(const Bitmap& mask, const TileRect& rect, Bitmap& out, bool& allClear, bool& allOpaque)
{
    if (!out.Create(rect.width, rect.height, 24)) {
        return false;
    }
    allClear = true;
    allOpaque = true;
    for (i32 y = 0; y < rect.height; ++y) {
        u8* target = out.Pixels() + static_cast<std::size_t>(y) * out.Pitch();
        for (i32 x = 0; x < rect.width; ++x) {
            const u8 value = MaskValue(mask, rect.left + x, rect.top + y);
            // Both flags start true and one differing pixel clears them for good; a tile that
            // mixes 0 and 255 ends with both false.
            allClear = allClear && value == 0;
            allOpaque = allOpaque && value == 255;
            // Three equal bytes average back to the same value when the mask is read.
            std::memset(target + 3 * x, value, 3);
        }
    }
    return true;
}

bool Encode(const JpegCodec& codec, const Bitmap& bitmap, std::vector<u8>& out)
{
    DataBuffer bytes;
    if (!codec.Encode(bytes, bitmap)) {
        return false;
    }
    out.assign(bytes.Data(), bytes.Data() + bytes.Size());
    return true;
}

// Sorts the tile into one of three cases: mask 0 throughout gives an absent tile, 255 throughout
// gives colour without a mask, anything else gives both. Without a mask picture the tile has
// colour only.
bool BuildTile(const Bitmap& picture, const Bitmap* mask, const JpegCodec& codec, const TileRect& rect,
               KimImage::Tile& out)
{
    // Set for every tile, though written out only when the colour stays empty.
    out.absentWidth = static_cast<u16>(rect.width);
    out.absentHeight = static_cast<u16>(rect.height);
    Bitmap part;
    if (mask != nullptr) {
        bool allClear = false;
        bool allOpaque = false;
        if (!CopyMask(*mask, rect, part, allClear, allOpaque)) {
            return false;
        }
        if (allClear) {
            // Success with empty colour: the pixels under a fully clear mask are not stored.
            return true;
        }
        if (!allOpaque && !Encode(codec, part, out.mask)) {
            return false;
        }
    }
    // The bitmap that held the mask is reused here, so the mask has to be encoded before this
    // point.
    return CopyColour(picture, rect, part) && Encode(codec, part, out.colour);
}

}  // namespace

// Colour records come first for all tiles, then the masks, matching the reader's two passes.
std::vector<u8> KimImage::Serialize() const
{
    std::vector<u8> out = {'K', 'I', 'M', '1', '0'};
    AppendU16(out, width);
    AppendU16(out, height);
    AppendU16(out, tilesX);
    AppendU16(out, tilesY);
    out.push_back(hasAlpha);
    for (const Tile& tile : tiles) {
        // An absent tile takes 8 bytes: size 0, then its width and height.
        if (tile.colour.empty()) {
            AppendU32(out, 0);
            AppendU16(out, tile.absentWidth);
            AppendU16(out, tile.absentHeight);
        } else {
            AppendRecord(out, tile.colour);
        }
    }
    // One record per tile, absent ones included, because the reader matches masks to tiles by
    // position alone.
    if (hasAlpha != 0) {
        for (const Tile& tile : tiles) {
            AppendRecord(out, tile.mask);
        }
    }
    return out;
}

// The output is replaced only after the inputs pass the checks. If a tile fails later, it is left
// partly built and must not be serialized.
bool BuildKimImage(const Bitmap& picture, const Bitmap* mask, const i32 quality, KimImage& out)
{
    const bool pictureFits = picture.HasPixels() && picture.Width() <= kLargestSide && picture.Height() <= kLargestSide;
    const bool maskFits = mask == nullptr || (mask->HasPixels() && mask->Width() == picture.Width() &&
                                              mask->Height() == picture.Height());
    if (!pictureFits || !maskFits) {
        return false;
    }
    JpegCodec codec;
    codec.SetQuality(quality);
    out = KimImage();
    out.width = static_cast<u16>(picture.Width());
    out.height = static_cast<u16>(picture.Height());
    out.tilesX = static_cast<u16>(TilePieceCount(picture.Width()));
    out.tilesY = static_cast<u16>(TilePieceCount(picture.Height()));
    out.tiles.resize(static_cast<std::size_t>(out.tilesX) * out.tilesY);
    TileRect rect;
    for (i32 row = 0; row < out.tilesY; ++row) {
        rect.height = TilePieceAt(picture.Height(), row);
        // Tiles in a row share its top, so left restarts for each row while top grows by the row's
        // height.
        rect.left = 0;
        for (i32 column = 0; column < out.tilesX; ++column) {
            rect.width = TilePieceAt(picture.Width(), column);
            KimImage::Tile& tile = out.tiles[static_cast<std::size_t>(row) * out.tilesX + column];
            if (!BuildTile(picture, mask, codec, rect, tile)) {
                return false;
            }
            // Once set it stays set. A mask that is 0 or 255 throughout each tile leaves it 0, and
            // no mask records are written.
            out.hasAlpha = out.hasAlpha != 0 || !tile.mask.empty() ? 1 : 0;
            rect.left += rect.width;
        }
        rect.top += rect.height;
    }
    return true;
}

// The header takes 15 bytes, then each frame follows with its size in front. The frame count is
// written from its field and not from the vector, so the caller has to keep the two equal.
std::vector<u8> KanImage::Serialize() const
{
    std::vector<u8> out = {'K', 'A', 'N', '1', '0'};
    AppendU16(out, width);
    AppendU16(out, height);
    AppendU32(out, frameCount);
    out.push_back(flag);
    out.push_back(framesPerSecond);
    for (const std::vector<u8>& frame : frames) {
        AppendRecord(out, frame);
    }
    return out;
}
