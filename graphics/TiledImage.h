#pragma once

#include "platform/Bitmap.h"
#include "platform/Types.h"

#include <memory>

class JpegCodec;
class Sprite;
class Stream;
class Texture;

// Tiles have power-of-two sides of at most this many pixels.
inline constexpr i32 kLargestTileSide = 512;

// The next piece of the tiling rule: the largest power of two not above 512 nor above the rest
// of the side (0 for a rest of 0 or less).
i32 TilePiece(i32 rest);
// The number of pieces a side of that length is cut into.
i32 TilePieceCount(i32 length);
// The size of piece `index` of a side of that length; 0 past the last piece.
i32 TilePieceAt(i32 length, i32 index);

struct TileInfo {
    i32 width = 0;
    i32 height = 0;
    // 0: the tile has a size but no pixels and is never drawn.
    u8 present = 0;
};

// A picture cut into tiles, row by row from the top, one texture per tile.
class TiledImage {
public:
    TiledImage() = default;
    TiledImage(const TiledImage&) = delete;
    TiledImage& operator=(const TiledImage&) = delete;
    ~TiledImage();

    // A "KIM10" image. False, with the image unchanged, for another magic, tile counts that
    // cannot fit the picture, or a picture past kMostPicturePixels (said on standard error by
    // name; null: "a picture"). A stream that ends early still reads: the tiles read so far
    // stay, the rest are absent (or keep no alpha), and IsComplete tells the damage. Tiles that
    // would decode to more pixels than the picture holds are absent.
    bool Read(Stream& stream, const char* name = nullptr);
    // False after a read that ran out of bytes before the last record.
    bool IsComplete() const { return complete != 0; }
    // Through the file system (packages first).
    bool Load(const char* path);
    // From a plain disk file.
    bool LoadFile(const char* path);
    // Only the header: through the file system when the resource manager reads packages, else
    // from disk. False when the file cannot be opened or is not a "KIM10" image.
    static bool ReadSize(const char* path, i32* width, i32* height);
    // The same from the stream's next bytes.
    static bool ReadSize(Stream& stream, i32* width, i32* height);

    // An empty picture cut by the tiling rule, every tile present, no alpha: with texturesOnly one
    // empty texture per tile, else one cleared 24-bit bitmap per tile.
    bool Create(i32 pictureWidth, i32 pictureHeight, bool texturesOnly);
    // Makes or refreshes the texture of every present tile from its bitmap; freeBitmaps frees the
    // bitmaps afterwards (IsOpaqueAt needs them).
    void Upload(bool freeBitmaps);
    // Releases the textures and empties the image (tile count 0); nothing without textures.
    void ReleaseTextures();
    // Copies the frame's window at each tile's place into the tile textures.
    void CopyFromBitmap(const Bitmap& frame) const;
    // The same from a frame of twice the height, taking every other row.
    void CopyFromBitmapInterlaced(const Bitmap& frame) const;

    // Clamped addressing, blending (SrcAlpha, InvSrcAlpha) switched on when the picture has alpha
    // and left on, then one fan per present tile.
    void Draw(const Sprite& sprite) const;
    // Only the part left of the sprite's first x plus visibleWidth.
    void DrawCropped(const Sprite& sprite, i32 visibleWidth) const;
    // False outside the picture and on absent tiles; on a 32-bit tile bitmap, alpha above 5.
    bool IsOpaqueAt(i32 x, i32 y) const;

    i32 TileCount() const { return tileCount; }
    i32 TilesX() const { return tilesX; }
    i32 TilesY() const { return tilesY; }
    i32 Width() const { return width; }
    i32 Height() const { return height; }
    bool HasAlpha() const { return hasAlpha != 0; }
    const TileInfo& Tile(i32 index) const { return tiles[index]; }
    const Bitmap& TileBitmap(i32 index) const { return bitmaps[index]; }
    // For pictures drawn by code: fill the tiles, then Upload.
    Bitmap& TileBitmap(i32 index) { return bitmaps[index]; }
    // Null for absent tiles and before the first upload.
    Texture* TileTexture(i32 index) const { return textures != nullptr ? textures[index] : nullptr; }
    u32 TextureFlags() const { return textureFlags; }
    // Extra texture flags for the textures made next.
    void SetTextureFlags(u32 flags) { textureFlags = flags; }

private:
    bool AllocateTiles(i32 count);
    void FreeTiles();
    void ReleaseTextureArray();
    bool ReadColourPass(Stream& stream);
    void LimitToTile(JpegCodec& codec, i32 index) const;
    bool ReadMaskPass(Stream& stream);
    void MarkAbsent(i32 index);
    void CopyIntoTextures(const Bitmap& frame, i32 rowScale) const;
    void DrawTiles(const Sprite& sprite, const float* limit) const;

    i32 tileCount = 0;
    i32 tilesX = 0;
    i32 tilesY = 0;
    i32 width = 0;
    i32 height = 0;
    std::unique_ptr<Bitmap[]> bitmaps;
    std::unique_ptr<Texture*[]> textures;
    std::unique_ptr<TileInfo[]> tiles;
    u32 textureFlags = 0;
    u8 hasAlpha = 0;
    u8 complete = 1;
};
