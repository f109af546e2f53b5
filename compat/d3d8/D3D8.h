/*
 * Declares a Direct3D 8 style set of abstract interfaces, so callers depend on no implementing
 * class. Control starts at Direct3DCreate8, whose object answers questions about the adapter and
 * creates the device; the device in turn creates textures and surfaces, holds the drawing state
 * and draws. Most calls return an HRESULT and pass their result through a pointer argument, so the
 * result should be used only after a success code.
 */
#pragma once

// The Direct3D 8 objects the renderer uses, implemented on OpenGL. Objects are reference
// counted: every object handed out carries one reference for the caller.

#include "compat/d3d8/D3D8Types.h"

class IDirect3DDevice8;
class IDirect3DSurface8;
class IDirect3DTexture8;

class D3D8Unknown {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected and not virtual: deleting through an interface pointer does not compile, which
    // leaves Release as the way for a caller to give an object up.
    ~D3D8Unknown() = default;
};

class IDirect3D8 : public D3D8Unknown {
public:
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual UINT GetAdapterModeCount(UINT adapter) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, UINT index, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
        = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
        D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
        = 0;
    virtual HRESULT CheckDeviceMultiSampleType(
        UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed, D3DMULTISAMPLE_TYPE samples)
        = 0;
    // The parameters are not const, so the call can write back the values it settled on.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
        = 0;

protected:
    ~IDirect3D8() = default;
};

class IDirect3DSurface8 : public D3D8Unknown {
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // By the Direct3D contract a null rect locks the whole surface, and rows are stepped by the
    // returned pitch, not by the width: with a pitch of 512, row 3 starts at byte 1536. Each lock
    // is paired with UnlockRect.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;

protected:
    ~IDirect3DSurface8() = default;
};

class IDirect3DTexture8 : public D3D8Unknown {
public:
    virtual DWORD GetLevelCount() = 0;
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;

protected:
    ~IDirect3DTexture8() = default;
};

class IDirect3DDevice8 : public D3D8Unknown {
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion)
        = 0;
    virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) = 0;
    virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) = 0;

    // In Direct3D, 0 levels asks for the full mipmap chain: a 256 x 256 texture gets 9, down to 1
    // x 1.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
        IDirect3DTexture8** texture)
        = 0;
    virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) = 0;
    // The count covers both arrays. A destination is only a corner, so nothing is scaled: a 16 x 8
    // rectangle sent to (32, 4) ends at (48, 12).
    virtual HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
        IDirect3DSurface8* destination, const POINT* destPoints)
        = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD rectCount, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
        = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL8* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT8* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
    // States that are floats in Direct3D, such as the fog distances, travel as their bit pattern:
    // 1.0f is passed as 0x3F800000.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
    // Takes a vertex format code that tells later draws how to read their vertices, so it must
    // agree with the data and stride given to them.
    virtual HRESULT SetVertexShader(DWORD vertexFormat) = 0;

    // Counts primitives, not vertices: 10 triangles read 30 vertices as a list but 12 as a strip.
    virtual HRESULT DrawPrimitiveUP(
        D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT vertexStride)
        = 0;
    // The indices count from the start of vertices, and the range states which of them are used: a
    // minimum of 4 with a count of 8 covers 4 to 11.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
        UINT primitiveCount, const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT vertexStride)
        = 0;

protected:
    ~IDirect3DDevice8() = default;
};

// Null when SDL's video subsystem cannot start or the version is not D3D_SDK_VERSION.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
