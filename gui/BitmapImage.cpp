/*
 * Cuts one picture into the tiles of a tiled image. The image is created at the picture's size, x
 * and y then walk the picture in step with the tiles while CopyWindow fills each one, and the
 * upload comes last, once the pixels are in place.
 */
#include "gui/BitmapImage.h"

#include "graphics/TiledImage.h"
#include "platform/Bitmap.h"

#include <cstring>

namespace {

// Copies the picture's window at (x, y) into a 24-bit tile.
void CopyWindow(const Bitmap& picture, const i32 x, const i32 y, Bitmap& tile)
{
    // Rows are found through each bitmap's own pitch, as picture and tile differ in width.
    const std::size_t bytesPerPixel = static_cast<std::size_t>(picture.Bpp() / 8);
    const std::size_t sourcePitch = static_cast<std::size_t>(picture.Pitch());
    for (i32 row = 0; row < tile.Height(); ++row) {
        const u8* source = picture.Pixels() + static_cast<std::size_t>(y + row) * sourcePitch +
                           static_cast<std::size_t>(x) * bytesPerPixel;
        u8* target = tile.Pixels() + static_cast<std::size_t>(row) * static_cast<std::size_t>(tile.Pitch());
        for (i32 column = 0; column < tile.Width(); ++column) {
            // Both depths take three bytes; the source then steps by 3 or 4, which skips a fourth
            // byte.
            std::memcpy(target, source, 3);
            target += 3;
            source += bytesPerPixel;
        }
    }
}

}  // namespace

bool ImageFromBitmap(const Bitmap& picture, TiledImage& image)
{
    image.ReleaseTextures();
    if (!picture.HasPixels() || (picture.Bpp() != 24 && picture.Bpp() != 32) ||
        !image.Create(picture.Width(), picture.Height(), false)) {
        return false;
    }
    i32 y = 0;
    for (i32 row = 0; row < image.TilesY(); ++row) {
        i32 x = 0;
        for (i32 column = 0; column < image.TilesX(); ++column) {
            Bitmap& tile = image.TileBitmap(row * image.TilesX() + column);
            if (tile.HasPixels()) {
                CopyWindow(picture, x, y, tile);
            }
            // Advances past a tile without pixels too, or the tiles after it would copy the wrong
            // window.
            x += TilePieceAt(picture.Width(), column);
        }
        y += TilePieceAt(picture.Height(), row);
    }
    image.Upload(true);
    return true;
}
