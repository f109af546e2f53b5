/*
 * Declares the renderer that the engine drives through RenderDevice and that textures and render
 * targets use directly for the device, its limits and the resource list. Most limits and formats
 * below hold placeholder values until SetDisplay has succeeded. Drawing state lives mainly in the
 * Direct3D device; the class keeps what it needs to build draw calls and to repeat a display
 * setup.
 */
#pragma once

#include "compat/d3d8/D3D8.h"
#include "graphics/DeviceResource.h"
#include "graphics/RenderDevice.h"
#include "platform/RefObject.h"

// RenderDevice over Direct3D 8 on the first adapter's hardware device. Keeps the resources that
// must survive a device reset; saves and restores lights, material and ambient around it.
class RenderDx8 final : public RenderDevice, public RefObject, public DeviceResourceList {
public:
    RenderDx8() = default;

    u32 MakeColor(u8 r, u8 g, u8 b, u8 a) override;
    u32 GetMultiSampleMask() override;
    bool Init(Window* window) override;
    bool SetDisplay(const DisplayMode* mode) override;
    bool FindDisplayMode(DisplayMode* mode, bool sameSize) override;
    const char* GetLastErrorText() override;
    i32 Present() override;
    void Clear(f32 r, f32 g, f32 b) override;
    void ClearDepth(f32 z) override;
    void ClearStencil(u32 value) override;
    void Reserved11(u32, u32, u32) override;
    i32 CreateTexture(Texture** out, i32 width, i32 height, u32 flags) override;
    void SetTexture(Texture* texture) override;
    void CreateRenderTarget(RenderTarget** out, Texture* target) override;
    void CopyBackBuffer(i32 x, i32 y, i32 w, i32 h, Texture* target) override;
    void ReadBackBuffer(i32 x, i32 y, i32 w, i32 h, Bitmap* out) override;
    void SetMaterial(const MaterialColors* material) override;
    void SetLight(u32 index, const Light* light) override;
    void SetAmbient(const ColorValue* color) override;
    void SetFog(const FogParams* fog) override;
    void SetState(u32 id, u32 value) override;
    void SetTextureMode(u32 kind, u32 value) override;
    void SetAlphaTest(u32 func, u32 reference) override;
    void SetBlend(u32 src, u32 dst) override;
    bool CheckDevice() override;
    void Reserved26() override;
    void BeginScene() override;
    void EndScene() override;
    void SetViewport(const f32 rect[4]) override;
    void GetViewport(f32 rect[4]) override;
    void SetTransform(u32 kind, const Matrix4* matrix) override;
    void GetTransform(u32 kind, Matrix4* matrix) override;
    void SetVertexFormat(u32 flags) override;
    void DrawIndexedUP32(u32 type, const void* vertices, u32 vertexCount, const u32* indices, u32 indexCount) override;
    void DrawIndexedUP(u32 type, const void* vertices, u32 vertexCount, const u16* indices, u32 indexCount) override;
    void DrawUP(u32 type, const void* vertices, u32 vertexCount) override;

    void Add(DeviceResource* resource) override;
    void Remove(DeviceResource* resource) override;

    // Init with the native handle alone, for callers that make the window through the Win32 layer.
    bool InitWithHandle(HWND handle);

    // Both interface pointers are lent without an added reference. Direct3D is null before Init,
    // and Device is null until SetDisplay has created one.
    IDirect3D8* Direct3D() const { return direct3d; }
    IDirect3DDevice8* Device() const { return device; }
    D3DFORMAT BackBufferFormat() const { return backBufferFormat; }
    i32 MaxTextureWidth() const { return maxTextureWidth; }
    i32 MaxTextureHeight() const { return maxTextureHeight; }
    bool SquareTexturesOnly() const { return squareTexturesOnly != FALSE; }
    i32 ScreenBits() const { return screenBits; }
    // Head of the list, newest first; follow next to reach the others.
    DeviceResource* FirstResource() const { return resources; }

private:
    // The light is read back only for an enabled slot. When enabled is FALSE, its contents may be
    // left from an earlier reset and are not used.
    struct SavedLight {
        BOOL enabled = FALSE;
        D3DLIGHT8 light {};
    };

    // Private, so the object cannot be deleted or placed on the stack from outside;
    // DestroyRenderDevice goes through Release.
    ~RenderDx8() override;

    void SetErrorText(HRESULT result);
    bool ChooseDepthFormat(const DisplayMode& mode, D3DPRESENT_PARAMETERS& parameters);
    void SetFixedStates();
    void OnDeviceLost();
    void OnDeviceReset();
    void Draw(u32 type, const void* vertices, u32 vertexCount, const void* indices, u32 indexCount,
        D3DFORMAT indexFormat);

    // Full screen this is the requested depth; in a window it comes from the desktop format and is
    // 0 for an unlisted one.
    i32 screenBits = 0;
    i32 screenWidth = 0;
    i32 screenHeight = 0;
    // Bytes per vertex, set by SetVertexFormat and used by each later draw call.
    u32 vertexStride = 0;
    i32 maxTextureWidth = 0;
    i32 maxTextureHeight = 0;
    BOOL squareTexturesOnly = TRUE;
    u32 maxSimultaneousTextures = 0;
    // Bit n - 1 is set when n samples are supported with the current back buffer, so it may change
    // with each SetDisplay.
    u32 multiSampleMask = 0;
    Window* window = nullptr;
    HWND windowHandle = nullptr;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    // The mode of the last successful SetDisplay, repeated by CheckDevice after a loss.
    DisplayMode displayMode;
    // Not owned and not freed, so it must point at text that outlives the renderer. Success does
    // not clear it.
    const char* lastError = "Unknown Error";
    DeviceResource* resources = nullptr;
    // Slots 0 to 7 are the ones carried over a reset.
    SavedLight savedLights[8];
    D3DMATERIAL8 savedMaterial {};
    DWORD savedAmbient = 0;
    // Set between the backup before a reset and the restore after a successful one, so that a
    // failed reset followed by another does not back the resources up twice.
    bool resourcesLost = false;
};
