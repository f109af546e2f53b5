/*
 * Gives the Direct3D 8 renderer its texture, render-target and back-buffer copy operations.
 * Creation and binding are passed on to Dx8Texture and Dx8RenderTarget, and the generic Texture
 * pointers are cast to Dx8Texture without a check, so they must come from this renderer. One
 * back-buffer function copies into a texture's top level, the other goes through a temporary image
 * surface into a Bitmap.
 */
#include "RenderDX8/RenderDx8.h"

#include "RenderDX8/Dx8Formats.h"
#include "RenderDX8/Dx8RenderTarget.h"
#include "RenderDX8/Dx8Texture.h"
#include "platform/Bitmap.h"

#include <algorithm>
#include <cstdint>

i32 RenderDx8::CreateTexture(Texture** const out, const i32 width, const i32 height, const u32 flags)
{
    return Dx8Texture::Create(*this, width, height, flags, out);
}

void RenderDx8::SetTexture(Texture* const texture)
{
    if (device != nullptr) {
        device->SetTexture(0, texture != nullptr ? static_cast<Dx8Texture*>(texture)->DeviceTexture() : nullptr);
    }
}

// A null argument or a failed creation leaves the caller's pointer unchanged.
void RenderDx8::CreateRenderTarget(RenderTarget** const out, Texture* const target)
{
    if (out == nullptr || target == nullptr) {
        return;
    }
    Dx8RenderTarget* const created = Dx8RenderTarget::Create(*this, *static_cast<Dx8Texture*>(target));
    if (created != nullptr) {
        *out = created;
    }
}

void RenderDx8::CopyBackBuffer(const i32 x, const i32 y, const i32 w, const i32 h, Texture* const target)
{
    if (device == nullptr || target == nullptr) {
        return;
    }
    IDirect3DTexture8* const texture = static_cast<Dx8Texture*>(target)->DeviceTexture();
    const i64 left = std::max<i64>(x, 0);
    const i64 top = std::max<i64>(y, 0);
    // The sum is taken in 64 bits, so a large x plus w cannot wrap before it is clipped to the
    // screen.
    const i64 right = std::min<i64>(static_cast<i64>(x) + w, screenWidth);
    const i64 bottom = std::min<i64>(static_cast<i64>(y) + h, screenHeight);
    if (texture == nullptr || right <= left || bottom <= top) {
        return;
    }
    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DSurface8* level = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))
        && SUCCEEDED(texture->GetSurfaceLevel(0, &level))) {
        const RECT rect {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
            static_cast<LONG>(bottom)};
        // What is cut off at the left or top shifts the destination by as much: x = -10 with w =
        // 100 copies screen columns 0 to 89 to texture columns 10 to 99.
        const POINT point {static_cast<LONG>(left - x), static_cast<LONG>(top - y)};
        device->CopyRects(backBuffer, &rect, 1, level, &point);
    }
    if (level != nullptr) {
        level->Release();
    }
    if (backBuffer != nullptr) {
        backBuffer->Release();
    }
}

void RenderDx8::ReadBackBuffer(const i32 x, const i32 y, const i32 w, const i32 h, Bitmap* const out)
{
    if (out == nullptr) {
        return;
    }
    out->Free();
    D3DDEVICE_CREATION_PARAMETERS creation {};
    D3DDISPLAYMODE adapterMode {};
    const i64 right = static_cast<i64>(x) + w;
    const i64 bottom = static_cast<i64>(y) + h;
    // RECT holds 32-bit edges, so a right or bottom beyond INT32_MAX is refused before the casts
    // below.
    if (device == nullptr || w <= 0 || h <= 0 || right > INT32_MAX || bottom > INT32_MAX
        || FAILED(device->GetCreationParameters(&creation))
        || FAILED(direct3d->GetAdapterDisplayMode(creation.AdapterOrdinal, &adapterMode))) {
        return;
    }
    IDirect3DSurface8* image = nullptr;
    IDirect3DSurface8* backBuffer = nullptr;
    const RECT rect {x, y, static_cast<LONG>(right), static_cast<LONG>(bottom)};
    const POINT origin {0, 0};
    D3DLOCKED_RECT locked {};
    // CopyRects does not convert between formats, so the image is made in the adapter's display
    // format. The chain stops at the first failure, and the surfaces obtained by then are released
    // below.
    if (SUCCEEDED(device->CreateImageSurface(static_cast<UINT>(w), static_cast<UINT>(h), adapterMode.Format, &image))
        && SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))
        && SUCCEEDED(device->CopyRects(backBuffer, &rect, 1, image, &origin))
        && SUCCEEDED(image->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        ConvertScreenPixels(static_cast<const u8*>(locked.pBits), locked.Pitch, w, h,
            ScreenFormatOf(adapterMode.Format), *out);
        image->UnlockRect();
    }
    if (backBuffer != nullptr) {
        backBuffer->Release();
    }
    if (image != nullptr) {
        image->Release();
    }
}
