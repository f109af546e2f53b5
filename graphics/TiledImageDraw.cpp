/*
 * Carries a tiled image from bitmaps to the screen and answers hit tests on it. Upload makes the
 * textures that the frame copies and the drawing need; before it, or a texture-only Create, both
 * leave the picture undrawn. Drawing pairs tile i with vertices 4i to 4i + 3 of the sprite, so the
 * sprite must be built in the same tile order. Hit tests read the bitmaps instead of the textures.
 */
#include "graphics/TiledImage.h"

#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <cmath>
#include <new>

void TiledImage::Upload(const bool freeBitmaps)
{
    if (tileCount == 0) {
        return;
    }
    if (textures == nullptr) {
        textures.reset(new (std::nothrow) Texture*[static_cast<std::size_t>(tileCount)]());
        if (textures == nullptr) {
            return;
        }
    }
    // The flags matter only for textures made in this call; existing ones are refreshed as they
    // are.
    const u32 flags = textureFlags | (hasAlpha != 0 ? TextureFlags::Alpha : 0);
    for (i32 i = 0; i < tileCount; ++i) {
        // Tiles whose bitmaps were freed by an earlier Upload are skipped and keep their textures.
        if (tiles[i].present == 0 || !bitmaps[i].HasPixels()) {
            continue;
        }
        if (textures[i] != nullptr) {
            textures[i]->Upload(bitmaps[i]);
        } else {
            textures[i] = ResourceManager::CreateTexture(bitmaps[i], flags);
        }
    }
    if (freeBitmaps) {
        for (i32 i = 0; i < tileCount; ++i) {
            bitmaps[i].Free();
        }
    }
}

// Walks the grid adding up tile sizes to find each tile's corner in the frame. With rowScale 2
// only the vertical start doubles: a tile at row 256 reads from frame row 512 and takes every
// second row.
void TiledImage::CopyIntoTextures(const Bitmap& frame, const i32 rowScale) const
{
    if (textures == nullptr) {
        return;
    }
    i32 top = 0;
    for (i32 row = 0; row < tilesY; ++row) {
        i32 left = 0;
        for (i32 column = 0; column < tilesX; ++column) {
            const i32 index = row * tilesX + column;
            if (textures[index] != nullptr) {
                textures[index]->CopyFromBitmap(left, top * rowScale, frame, rowScale == 2);
            }
            // Tiles without a texture still take up their width, or those to the right would copy
            // the wrong window.
            left += tiles[index].width;
        }
        top += tiles[row * tilesX].height;
    }
}

void TiledImage::CopyFromBitmap(const Bitmap& frame) const
{
    CopyIntoTextures(frame, 1);
}

void TiledImage::CopyFromBitmapInterlaced(const Bitmap& frame) const
{
    CopyIntoTextures(frame, 2);
}

void TiledImage::Draw(const Sprite& sprite) const
{
    DrawTiles(sprite, nullptr);
}

void TiledImage::DrawCropped(const Sprite& sprite, const i32 visibleWidth) const
{
    if (sprite.VertexCount() == 0) {
        return;
    }
    const f32 limit = sprite.Vertices()[0].x + static_cast<f32>(visibleWidth);
    DrawTiles(sprite, &limit);
}

// A null limit draws whole tiles. Otherwise the limit is an x in the sprite's own coordinates, and
// the crop assumes quads with upright sides, as it reads x from the top two corners only.
void TiledImage::DrawTiles(const Sprite& sprite, const f32* limit) const
{
    if (g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    device.SetVertexFormat(kSpriteVertexFormat);
    if (hasAlpha != 0) {
        device.SetState(RenderState::AlphaBlendEnable, 1);
        device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    }
    if (textures == nullptr) {
        return;
    }
    // A sprite built for fewer tiles ends the loop early: 20 vertices draw at most 5 tiles.
    const i32 drawable = std::min(tileCount, sprite.VertexCount() / kVerticesPerTile);
    for (i32 i = 0; i < drawable; ++i) {
        if (tiles[i].present == 0 || textures[i] == nullptr) {
            continue;
        }
        const SpriteVertex* quad = sprite.Vertices() + kVerticesPerTile * i;
        const f32 left = quad[0].x;
        const f32 right = quad[1].x;
        SpriteVertex cropped[kVerticesPerTile];
        if (limit != nullptr) {
            if (left >= *limit) {
                continue;
            }
            if (right > *limit) {
                // Works on a copy so the sprite keeps its full quads for later draws.
                std::copy_n(quad, kVerticesPerTile, cropped);
                // The visible share of the tile: left 512, right 640 and limit 576 give 64 / 128 =
                // 0.5. Since left < limit < right here, the divisor is above 0.
                const f32 u = std::fabs((*limit - left) / (right - left));
                cropped[1].x = *limit - 1.0f;
                cropped[2].x = *limit - 1.0f;
                cropped[1].u = u;
                cropped[2].u = u;
                quad = cropped;
            }
        }
        device.SetTexture(textures[i]);
        device.DrawUP(static_cast<u32>(PrimitiveType::TriangleFan), quad, kVerticesPerTile);
    }
}

bool TiledImage::IsOpaqueAt(const i32 x, const i32 y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height || tileCount == 0) {
        return false;
    }
    i32 row = 0;
    i32 top = 0;
    // Finds the row by the height of its first tile. With row heights 256 and 128, y = 300 stops
    // at row 1 with top 256, so localY is 44.
    while (row < tilesY && y >= top + tiles[row * tilesX].height) {
        top += tiles[row * tilesX].height;
        ++row;
    }
    // Sizes of absent tiles come from the stream and may add up to less than the picture, so the
    // walk can run off the grid.
    if (row == tilesY) {
        return false;
    }
    i32 index = row * tilesX;
    i32 left = 0;
    while (index < (row + 1) * tilesX && x >= left + tiles[index].width) {
        left += tiles[index].width;
        ++index;
    }
    if (index == (row + 1) * tilesX || tiles[index].present == 0) {
        return false;
    }
    const Bitmap& tile = bitmaps[index];
    // Without an alpha channel the whole tile counts as opaque.
    if (tile.Bpp() != 32) {
        return true;
    }
    const i32 localX = x - left;
    const i32 localY = y - top;
    if (localX >= tile.Width() || localY >= tile.Height()) {
        return false;
    }
    constexpr u8 kOpaqueAbove = 5;
    // Four bytes per pixel, with alpha in the last.
    return tile.Pixels()[static_cast<std::size_t>(localY) * tile.Pitch() + 4 * localX + 3] > kOpaqueAbove;
}
