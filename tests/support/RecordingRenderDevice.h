#pragma once

#include "graphics/Light.h"
#include "graphics/Matrix4.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// What became of one texture the recording device made; it outlives the texture.
struct TextureRecord {
    i32 width = 0;
    i32 height = 0;
    u32 flags = 0;
    // The last bitmap uploaded, top row first, as it came (bpp 24 or 32).
    std::vector<u8> pixels;
    i32 bpp = 0;
    i32 pitch = 0;
    i32 uploads = 0;
    bool released = false;

    // Packed ARGB of the last upload at (x, y); alpha 255 for 24-bit bitmaps, 0 outside.
    u32 PixelAt(i32 x, i32 y) const;
};

// One draw call with the states in force.
struct DrawRecord {
    u32 type = 0;
    u32 vertexFormat = 0;
    // Null for untextured draws.
    std::shared_ptr<const TextureRecord> texture;
    std::vector<u8> vertexBytes;
    u32 vertexCount = 0;
    std::vector<u16> indices;
    u32 alphaBlend = 0;
    u32 blendSource = 0;
    u32 blendDestination = 0;
    u32 textureFilter = 0;
    u32 textureAddress = 0;
    u32 fogEnable = 0;

    // The vertices as records of the draw's layout (SpriteVertex for 0x15, {x, y, z, colour} for 0x05).
    template <class Vertex>
    std::vector<Vertex> VerticesAs() const
    {
        std::vector<Vertex> out(vertexCount);
        if (!out.empty() && vertexBytes.size() >= out.size() * sizeof(Vertex)) {
            std::memcpy(out.data(), vertexBytes.data(), out.size() * sizeof(Vertex));
        }
        return out;
    }
};

// One SetLight call: the slot and a copy of the light, none when the slot was switched off.
struct LightCall {
    u32 index = 0;
    std::optional<Light> light;
};

// A render device that draws nothing and records draws, states, transforms and textures.
// Install() makes it g_renderDevice for its lifetime.
class RecordingRenderDevice : public RenderDevice {
public:
    RecordingRenderDevice() = default;
    ~RecordingRenderDevice() override;
    RecordingRenderDevice(const RecordingRenderDevice&) = delete;
    RecordingRenderDevice& operator=(const RecordingRenderDevice&) = delete;

    // Sets g_renderDevice to this device until destruction.
    void Install();

    const std::vector<DrawRecord>& Draws() const { return draws; }
    void ClearDraws() { draws.clear(); }
    const std::vector<LightCall>& LightCalls() const { return lightCalls; }
    void ClearLightCalls() { lightCalls.clear(); }
    const std::vector<std::shared_ptr<TextureRecord>>& Textures() const { return textures; }
    // Forgets every draw, light call and texture record; live textures keep their own records.
    void ClearRecords()
    {
        draws.clear();
        lightCalls.clear();
        textures.clear();
    }
    u32 State(RenderState state) const { return states[static_cast<u32>(state)]; }
    u32 TextureFilterMode() const { return textureFilter; }
    u32 TextureAddressMode() const { return textureAddress; }
    const Matrix4& Transform(TransformKind kind) const { return transforms[static_cast<u32>(kind)]; }
    // The answer of GetMultiSampleMask, and every mode SetDisplay was given.
    u32 multiSampleMask = 0;
    std::vector<DisplayMode> displaysSet;
    // Later CreateTexture calls fail.
    void FailTextureCreation(bool fail) { failTextures = fail; }

    u32 MakeColor(u8 r, u8 g, u8 b, u8 a) override;
    u32 GetMultiSampleMask() override { return multiSampleMask; }
    bool Init(Window*) override { return true; }
    bool SetDisplay(const DisplayMode* mode) override
    {
        if (mode != nullptr) {
            displaysSet.push_back(*mode);
        }
        return true;
    }
    bool FindDisplayMode(DisplayMode*, bool) override { return false; }
    const char* GetLastErrorText() override { return "Unknown Error"; }
    i32 Present() override { return 0; }
    void Clear(f32, f32, f32) override {}
    void ClearDepth(f32) override {}
    void ClearStencil(u32) override {}
    void Reserved11(u32, u32, u32) override {}
    i32 CreateTexture(Texture** out, i32 width, i32 height, u32 flags) override;
    void SetTexture(Texture* texture) override;
    void CreateRenderTarget(RenderTarget**, Texture*) override {}
    void CopyBackBuffer(i32, i32, i32, i32, Texture*) override {}
    void ReadBackBuffer(i32, i32, i32, i32, Bitmap*) override {}
    void SetMaterial(const MaterialColors*) override {}
    void SetLight(u32 index, const Light* light) override;
    void SetAmbient(const ColorValue*) override {}
    void SetFog(const FogParams* params) override
    {
        if (params != nullptr) {
            fog = *params;
        }
    }
    // The last fog parameters given.
    const FogParams& Fog() const { return fog; }
    void SetState(u32 id, u32 value) override;
    void SetTextureMode(u32 kind, u32 value) override;
    void SetAlphaTest(u32, u32) override {}
    void SetBlend(u32 src, u32 dst) override;
    bool CheckDevice() override { return true; }
    void Reserved26() override {}
    void BeginScene() override {}
    void EndScene() override {}
    void SetViewport(const f32[4]) override {}
    void GetViewport(f32 rect[4]) override;
    void SetTransform(u32 kind, const Matrix4* matrix) override;
    void GetTransform(u32 kind, Matrix4* matrix) override;
    void SetVertexFormat(u32 flags) override { vertexFormat = flags; }
    void DrawIndexedUP32(u32 type, const void* vertices, u32 vertexCount, const u32* indices, u32 indexCount) override;
    void DrawIndexedUP(u32 type, const void* vertices, u32 vertexCount, const u16* indices, u32 indexCount) override;
    void DrawUP(u32 type, const void* vertices, u32 vertexCount) override;

    using RenderDevice::SetBlend;
    using RenderDevice::SetState;
    using RenderDevice::SetTextureMode;
    using RenderDevice::SetTransform;

private:
    DrawRecord& Record(u32 type, const void* vertices, u32 vertexCount);

    std::vector<DrawRecord> draws;
    std::vector<LightCall> lightCalls;
    std::vector<std::shared_ptr<TextureRecord>> textures;
    std::shared_ptr<const TextureRecord> boundTexture;
    u32 states[kRenderStateCount] = {};
    u32 textureFilter = 0;
    u32 textureAddress = 0;
    u32 blendSource = 1;
    u32 blendDestination = 0;
    u32 vertexFormat = 0;
    Matrix4 transforms[3];
    FogParams fog;
    bool failTextures = false;
    bool installed = false;
    RenderDevice* previousDevice = nullptr;
};

// Bytes of one vertex of the format.
u32 VertexStride(u32 format);
