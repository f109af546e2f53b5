/*
 * Keeps what has to last from BeginScene to EndScene.
 */
#pragma once

// Render-to-surface: a framebuffer object on a texture level, without depth.

#include "compat/d3d8/D3D8Device.h"
#include "compat/d3d8/D3DX8.h"

class D3DX8RenderToSurface final : public ID3DXRenderToSurface {
public:
    D3DX8RenderToSurface(D3D8Device& device, UINT width, UINT height, D3DFORMAT format);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport) override;
    HRESULT EndScene() override;

private:
    // Private, so that owners have to go through Release.
    ~D3DX8RenderToSurface();

    D3D8Device& device;
    UINT width;
    UINT height;
    D3DFORMAT format;
    // 0 until a first surface passes the checks, then reused.
    GLuint framebuffer = 0;
    // Non-null exactly while a scene is open, with a counted reference.
    D3D8TextureSurface* surface = nullptr;
    D3D8RenderTarget savedTarget;
    D3DVIEWPORT8 savedViewport {};
    // The creator owns the first reference.
    ULONG references = 1;
};
