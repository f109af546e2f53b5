/*
 * Reads tiled "KIM10" pictures and creates empty ones, and owns the tile arrays behind both. A
 * read takes the header, sizes the arrays, decodes one JPEG per tile, then, for pictures with
 * alpha, goes through a second run of records holding the masks. Bitmaps, tile records and
 * textures are parallel arrays indexed row by row, so tilesX turns an index into a column and a
 * row. The tiling functions at the top give each column its width and each row its height.
 */
#include "graphics/TiledImage.h"

#include "graphics/ImageBytes.h"
#include "graphics/JpegCodec.h"
#include "graphics/PictureSize.h"
#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "graphics/Texture.h"
#include "platform/DataBuffer.h"
#include "platform/DiskFile.h"
#include "platform/FileHandle.h"

#include <cstring>
#include <new>

namespace {

// No terminator, so sizeof gives exactly the five bytes to compare.
constexpr u8 kMagic[5] = {'K', 'I', 'M', '1', '0'};
constexpr u32 kHeaderSize = 14;
// The smallest tile record: its size field.
constexpr u64 kSmallestTileRecord = 4;

struct KimHeader {
    u16 width = 0;
    u16 height = 0;
    u16 tilesX = 0;
    u16 tilesY = 0;
    u8 hasAlpha = 0;
};

// Layout: five magic bytes, four u16 (width, height, tile columns, tile rows) and one alpha byte,
// 14 in all. The output is untouched on failure.
bool ReadHeader(Stream& stream, KimHeader& out)
{
    u8 bytes[kHeaderSize];
    if (stream.Read(bytes, kHeaderSize) != kHeaderSize || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    out.width = LoadU16(bytes + 5);
    out.height = LoadU16(bytes + 7);
    out.tilesX = LoadU16(bytes + 9);
    out.tilesY = LoadU16(bytes + 11);
    out.hasAlpha = bytes[13];
    return true;
}

// Every tile covers at least one pixel. The count is bounded before allocating: by the records
// the stream can hold, or, for a file cut short, by the tiling rule's count for the picture.
bool TileCountsFit(const KimHeader& header, const u32 bytesLeft)
{
    if (header.tilesX == 0 || header.tilesY == 0 || header.tilesX > header.width || header.tilesY > header.height) {
        return false;
    }
    // Counted in 64 bits, as 65535 * 65535 records of 4 bytes exceed 32. For a 640 by 480 picture
    // the rule gives 2 * 4 = 8 tiles: 512 + 128 across, 256 + 128 + 64 + 32 down.
    const u64 count = u64{header.tilesX} * header.tilesY;
    const u64 ruleCount = u64(TilePieceCount(header.width)) * u64(TilePieceCount(header.height));
    return count * kSmallestTileRecord <= bytesLeft || count <= ruleCount;
}

bool ReadU32(Stream& stream, u32& out)
{
    u8 bytes[4];
    if (stream.Read(bytes, 4) != 4) {
        return false;
    }
    out = LoadU32(bytes);
    return true;
}

}  // namespace

i32 TilePiece(const i32 rest)
{
    if (rest <= 0) {
        return 0;
    }
    // A rest of 300 halves 512 once and gives 256. The rest is at least 1 here, so the halving
    // stops at 1 at the latest.
    i32 piece = kLargestTileSide;
    while (piece > rest) {
        piece /= 2;
    }
    return piece;
}

// A side of 600 is cut into 512 + 64 + 16 + 8, so 4 pieces.
i32 TilePieceCount(const i32 length)
{
    i32 count = 0;
    for (i32 rest = length; rest > 0; rest -= TilePiece(rest)) {
        ++count;
    }
    return count;
}

// Takes the earlier pieces off the side first: for 600 and index 2, 600 - 512 - 64 leaves 24,
// whose piece is 16.
i32 TilePieceAt(const i32 length, const i32 index)
{
    i32 rest = length;
    for (i32 i = 0; i < index && rest > 0; ++i) {
        rest -= TilePiece(rest);
    }
    return TilePiece(rest);
}

TiledImage::~TiledImage()
{
    FreeTiles();
}

// The array holds plain pointers, each standing for one reference, so freeing the array alone
// would leak the textures. Entries may be null for tiles that never got one.
void TiledImage::ReleaseTextureArray()
{
    if (textures == nullptr) {
        return;
    }
    for (i32 i = 0; i < tileCount; ++i) {
        if (textures[i] != nullptr) {
            textures[i]->Release();
        }
    }
    textures.reset();
}

// The textures go first because their release loop still needs tileCount. Width and height keep
// their old values.
void TiledImage::FreeTiles()
{
    ReleaseTextureArray();
    bitmaps.reset();
    tiles.reset();
    tileCount = 0;
    tilesX = 0;
    tilesY = 0;
}

// Either both arrays exist and tileCount matches them, or the image is empty. The caller must set
// tilesX and tilesY afterwards, as FreeTiles has zeroed them.
bool TiledImage::AllocateTiles(const i32 count)
{
    FreeTiles();
    bitmaps.reset(new (std::nothrow) Bitmap[static_cast<std::size_t>(count)]);
    tiles.reset(new (std::nothrow) TileInfo[static_cast<std::size_t>(count)]);
    if (bitmaps == nullptr || tiles == nullptr) {
        FreeTiles();
        return false;
    }
    tileCount = count;
    return true;
}

// Needs width, height and tilesX already set, since the size comes from the tiling rule and not
// from the stream.
void TiledImage::MarkAbsent(const i32 index)
{
    bitmaps[index].Free();
    tiles[index] = {TilePieceAt(width, index % tilesX), TilePieceAt(height, index / tilesX), 0};
}

bool TiledImage::Read(Stream& stream, const char* const name)
{
    KimHeader header;
    if (!ReadHeader(stream, header) || !PictureSizeFits(header.width, header.height, name) ||
        !TileCountsFit(header, BytesLeft(stream))) {
        return false;
    }
    // The product fits an i32: TileCountsFit has held it below 2^30 or to the rule's small count.
    // With an unchanged tile count the arrays are reused and the textures stay, so that Upload can
    // refresh them.
    const i32 count = i32{header.tilesX} * header.tilesY;
    if ((count != tileCount || bitmaps == nullptr) && !AllocateTiles(count)) {
        return false;
    }
    width = header.width;
    height = header.height;
    tilesX = header.tilesX;
    tilesY = header.tilesY;
    hasAlpha = header.hasAlpha != 0 ? 1 : 0;
    // The masks follow the last colour record, so they can be found only if the colour pass
    // reached its end. Running out of bytes clears this flag but does not make Read fail.
    complete = ReadColourPass(stream) && (hasAlpha == 0 || ReadMaskPass(stream)) ? 1 : 0;
    return true;
}

bool TiledImage::ReadColourPass(Stream& stream)
{
    JpegCodec codec;
    DataBuffer bytes;
    // The tiles together decode to at most the picture's own pixels, whatever their count.
    const u64 pictureSize = static_cast<u64>(width) * static_cast<u64>(height);
    // Running total of decoded pixels; what is left of the picture's area is the next tile's
    // limit.
    u64 decoded = 0;
    for (i32 i = 0; i < tileCount; ++i) {
        u32 size = 0;
        // An absent tile's record: its width and height as two u16.
        u32 absentSize = 0;
        const bool recordRead =
            ReadU32(stream, size) && (size > 0 ? bytes.Read(stream, size) : ReadU32(stream, absentSize));
        // With a record cut off, the start of the next one is unknown, so this tile and the ones
        // after it become absent.
        if (!recordRead) {
            for (i32 rest = i; rest < tileCount; ++rest) {
                MarkAbsent(rest);
            }
            return false;
        }
        if (size == 0) {
            bitmaps[i].Free();
            // The low half is the width: 0x00400080 gives 128 by 64.
            tiles[i] = {static_cast<i32>(absentSize & 0xFFFF), static_cast<i32>(absentSize >> 16), 0};
            continue;
        }
        LimitToTile(codec, i);
        codec.LimitPixels(pictureSize - decoded);
        if (codec.Decode(bytes, bitmaps[i])) {
            tiles[i] = {bitmaps[i].Width(), bitmaps[i].Height(), 1};
            decoded += static_cast<u64>(tiles[i].width) * static_cast<u64>(tiles[i].height);
        } else {
            // The record's bytes are already consumed, so a tile that does not decode costs only
            // itself and the next record still lines up.
            MarkAbsent(i);
        }
    }
    return true;
}

// A tile's picture declares at most the tile's own size (the whole picture's for a tile outside
// the tiling its size gives), so a small file cannot make the decoder allocate for a huge one.
void TiledImage::LimitToTile(JpegCodec& codec, const i32 index) const
{
    const i32 pieceWidth = TilePieceAt(width, index % tilesX);
    const i32 pieceHeight = TilePieceAt(height, index / tilesX);
    codec.LimitSize(pieceWidth > 0 ? pieceWidth : width, pieceHeight > 0 ? pieceHeight : height);
}

bool TiledImage::ReadMaskPass(Stream& stream)
{
    JpegCodec codec;
    DataBuffer bytes;
    Bitmap mask;
    for (i32 i = 0; i < tileCount; ++i) {
        u32 size = 0;
        // Absent tiles have a mask record too. Its bytes are read before the tile is looked at, or
        // the following masks would be taken from the wrong place.
        if (!ReadU32(stream, size) || (size > 0 && !bytes.Read(stream, size))) {
            return false;
        }
        Bitmap& tile = bitmaps[i];
        codec.LimitSize(tile.Width(), tile.Height());
        // Size 0 means the tile has no mask, and its bitmap stays as the colour pass left it.
        if (size == 0 || !tile.HasPixels() || !codec.Decode(bytes, mask)) {
            continue;
        }
        if (mask.Width() == tile.Width() && mask.Height() == tile.Height()) {
            tile.SetAlphaFromMask(mask);
        }
    }
    return true;
}

bool TiledImage::Load(const char* path)
{
    FileHandle file;
    return file.Open(path, kModeRead) && Read(file, path);
}

bool TiledImage::LoadFile(const char* path)
{
    DiskFile file;
    return file.Open(path, kModeRead) && Read(file, path);
}

bool TiledImage::ReadSize(const char* path, i32* outWidth, i32* outHeight)
{
    return ReadResourceFile(path, [outWidth, outHeight](Stream& file) { return ReadSize(file, outWidth, outHeight); });
}

// Moves the stream past the 14 header bytes. The outputs are written only on success, and the
// sizes are passed on without the limits that Read applies.
bool TiledImage::ReadSize(Stream& stream, i32* outWidth, i32* outHeight)
{
    KimHeader header;
    if (!ReadHeader(stream, header)) {
        return false;
    }
    *outWidth = header.width;
    *outHeight = header.height;
    return true;
}

bool TiledImage::Create(const i32 pictureWidth, const i32 pictureHeight, const bool texturesOnly)
{
    const i32 columns = TilePieceCount(pictureWidth);
    const i32 rows = TilePieceCount(pictureHeight);
    if (columns == 0 || rows == 0 || !AllocateTiles(columns * rows)) {
        FreeTiles();
        return false;
    }
    width = pictureWidth;
    height = pictureHeight;
    tilesX = columns;
    tilesY = rows;
    hasAlpha = 0;
    complete = 1;
    if (texturesOnly) {
        // The trailing parentheses null the entries, which the release loop and Upload rely on to
        // tell missing textures.
        textures.reset(new (std::nothrow) Texture*[static_cast<std::size_t>(tileCount)]());
        if (textures == nullptr) {
            FreeTiles();
            return false;
        }
    }
    for (i32 i = 0; i < tileCount; ++i) {
        tiles[i] = {TilePieceAt(width, i % tilesX), TilePieceAt(height, i / tilesX), 1};
        if (texturesOnly) {
            // Without a device the entries stay null and Create still succeeds.
            if (g_renderDevice != nullptr) {
                g_renderDevice->CreateTexture(&textures[i], tiles[i].width, tiles[i].height, textureFlags);
            }
        } else if (bitmaps[i].Create(tiles[i].width, tiles[i].height, 24)) {
            bitmaps[i].Clear();
        }
    }
    return true;
}

// Empties the bitmaps and tile records as well; an image that holds only bitmaps is left alone.
void TiledImage::ReleaseTextures()
{
    if (textures != nullptr) {
        FreeTiles();
    }
}
