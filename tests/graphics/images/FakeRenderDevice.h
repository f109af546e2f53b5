/*
 * Stands in for a real device in tests of 2D drawing: calls are recorded instead of drawn, and
 * tests read the records from public fields. CreateTexture hands out FakeTexture objects, which
 * remember their own uploads and copies and also report to counters held by the device. SetTexture
 * picks the current texture, and DrawUP stores that pointer with a copy of the vertices. The
 * device is reached through g_renderDevice from its construction to its destruction. Textures
 * write to the device's counters when they are destroyed, so they have to be released before the
 * device goes.
 */
#pragma once

#include "graphics/RenderDevice.h"
#include "graphics/Sprite.h"
#include "graphics/Texture.h"
#include "platform/Bitmap.h"

#include <cstring>
#include <utility>
#include <vector>

// What the textures of one device did, kept beyond their lifetimes.
struct TextureCounters {
    // Raised by the constructor of a texture and lowered by its destructor, so 0 means that all of
    // them were released.
    i32 live = 0;
    i32 uploads = 0;
};

// A texture that keeps what was uploaded into it.
class FakeTexture final : public Texture {
public:
    FakeTexture(const i32 width, const i32 height, const u32 flags, TextureCounters& counters)
        : width(width), height(height), flags(flags), counters(counters)
    {
        ++counters.live;
    }

    void Upload(const Bitmap& bitmap) override
    {
        ++uploads;
        ++counters.uploads;
        uploadedBpp = bitmap.Bpp();
        uploadedWidth = bitmap.Width();
        uploadedHeight = bitmap.Height();
        // Keeps 3 bytes for a 24-bit bitmap and 4 for a 32-bit one, enough to tell which picture
        // arrived. The bitmap must have at least one pixel.
        firstPixel.assign(bitmap.Pixels(), bitmap.Pixels() + bitmap.Bpp() / 8);
    }
    // Only the source position and the row flag are recorded; the bitmap itself is not read.
    void CopyFromBitmap(const i32 srcX, const i32 srcY, const Bitmap& /*bitmap*/, const bool everyOtherRow) override
    {
        copies.push_back({srcX, srcY, everyOtherRow});
    }
    void Reserved3() override {}
    void OnDeviceLost() override {}
    void OnDeviceReset() override {}

    struct Copy {
        i32 srcX;
        i32 srcY;
        bool everyOtherRow;
    };

    const i32 width;
    const i32 height;
    const u32 flags;
    // Uploads into this texture alone, while the shared counter adds up those of all textures of
    // the device.
    i32 uploads = 0;
    i32 uploadedBpp = 0;
    i32 uploadedWidth = 0;
    i32 uploadedHeight = 0;
    std::vector<u8> firstPixel;
    std::vector<Copy> copies;

private:
    // Private, so a test cannot put a FakeTexture on the stack or delete it by this type;
    // destruction has to come through the Texture interface.
    ~FakeTexture() override { --counters.live; }

    // Refers to the device's own field, which is why a texture must not outlive its device.
    TextureCounters& counters;
};

// A render device that records the calls 2D drawing makes. Installs itself as g_renderDevice.
class FakeRenderDevice final : public RenderDevice {
public:
    // One DrawUP call. The vertices are a copy, but the texture is a plain pointer that dangles
    // once the texture is released.
    struct Draw {
        Texture* texture;
        u32 type;
        std::vector<SpriteVertex> vertices;
    };

    FakeRenderDevice() { g_renderDevice = this; }
    FakeRenderDevice(const FakeRenderDevice&) = delete;
    FakeRenderDevice& operator=(const FakeRenderDevice&) = delete;
    // Clears the global whichever device it points to, so tests should keep one fake device at a
    // time.
    ~FakeRenderDevice() override { g_renderDevice = nullptr; }

    u32 MakeColor(const u8 r, const u8 g, const u8 b, const u8 a) override { return PackArgb(r, g, b, a); }
    u32 GetMultiSampleMask() override { return 0; }
    bool Init(Window* /*window*/) override { return true; }
    bool SetDisplay(const DisplayMode* /*mode*/) override { return true; }
    bool FindDisplayMode(DisplayMode* /*mode*/, bool /*sameSize*/) override { return false; }
    const char* GetLastErrorText() override { return "Unknown Error"; }
    i32 Present() override { return 0; }
    void Clear(f32, f32, f32) override {}
    void ClearDepth(f32) override {}
    void ClearStencil(u32) override {}
    void Reserved11(u32, u32, u32) override {}
    i32 CreateTexture(Texture** out, const i32 width, const i32 height, const u32 flags) override
    {
        // A refused request leaves the caller's pointer and the list of created textures as they
        // were.
        if (refuseTextures) {
            return -1;
        }
        FakeTexture* texture = new FakeTexture(width, height, flags, counters);
        created.push_back(texture);
        *out = texture;
        return 0;
    }
    void SetTexture(Texture* texture) override { bound = texture; }
    void CreateRenderTarget(RenderTarget** /*out*/, Texture* /*target*/) override {}
    void CopyBackBuffer(i32, i32, i32, i32, Texture*) override {}
    void ReadBackBuffer(i32 /*x*/, i32 /*y*/, const i32 w, const i32 h, Bitmap* out) override
    {
        // The flag is tested first, so an unreadable back buffer leaves the caller's bitmap
        // untouched.
        if (!backBufferReadable || !out->Create(w, h, 24)) {
            return;
        }
        for (i32 y = 0; y < h; ++y) {
            for (i32 x = 0; x < w; ++x) {
                // Writes a pattern that depends on the position inside the copied area, not on the
                // requested corner: pixel (3, 2) becomes 3, 2, 5. Values wrap at 256.
                u8* pixel = out->Pixels() + y * out->Pitch() + 3 * x;
                pixel[0] = static_cast<u8>(x);
                pixel[1] = static_cast<u8>(y);
                pixel[2] = static_cast<u8>(x + y);
            }
        }
    }
    void SetMaterial(const MaterialColors*) override {}
    void SetLight(u32, const Light*) override {}
    void SetAmbient(const ColorValue*) override {}
    void SetFog(const FogParams*) override {}
    // Calls are appended rather than merged, so a test can check their order and repeats.
    void SetState(const u32 id, const u32 value) override { states.emplace_back(id, value); }
    void SetTextureMode(const u32 kind, const u32 value) override { textureModes.emplace_back(kind, value); }
    void SetAlphaTest(u32, u32) override {}
    void SetBlend(const u32 src, const u32 dst) override { blends.emplace_back(src, dst); }
    bool CheckDevice() override { return true; }
    void Reserved26() override {}
    void BeginScene() override {}
    void EndScene() override {}
    void SetViewport(const f32[4]) override {}
    void GetViewport(f32[4]) override {}
    void SetTransform(u32, const Matrix4*) override {}
    void GetTransform(u32, Matrix4*) override {}
    void SetVertexFormat(const u32 flags) override { vertexFormat = flags; }
    void DrawIndexedUP32(u32, const void*, u32, const u32*, u32) override {}
    void DrawIndexedUP(u32, const void*, u32, const u16*, u32) override {}
    void DrawUP(const u32 type, const void* vertices, const u32 vertexCount) override
    {
        // The data is read as SpriteVertex whatever format was set, so callers must pass that
        // layout. It is copied, as the caller may reuse its array after the call.
        const auto* first = static_cast<const SpriteVertex*>(vertices);
        draws.push_back({bound, type, std::vector<SpriteVertex>(first, first + vertexCount)});
    }

    TextureCounters counters;
    // Set to true to make CreateTexture fail with -1.
    bool refuseTextures = false;
    bool backBufferReadable = true;
    // Textures made so far; those released are dangling.
    std::vector<FakeTexture*> created;
    Texture* bound = nullptr;
    u32 vertexFormat = 0;
    std::vector<std::pair<u32, u32>> states;
    std::vector<std::pair<u32, u32>> textureModes;
    std::vector<std::pair<u32, u32>> blends;
    std::vector<Draw> draws;
};
