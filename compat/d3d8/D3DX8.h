#pragma once

// The D3DX 8 render-to-surface helper: drawing into a texture's surface.

#include "compat/d3d8/D3D8.h"

class ID3DXRenderToSurface : public D3D8Unknown {
public:
    // Saves the device's target and viewport, then draws into the surface (viewport: the whole
    // surface when null) inside a scene.
    virtual HRESULT BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport) = 0;
    // Ends the scene and gives the device its target and viewport back.
    virtual HRESULT EndScene() = 0;

protected:
    ~ID3DXRenderToSurface() = default;
};

// Keeps a reference to the device. Only depthStencil FALSE is supported.
HRESULT D3DXCreateRenderToSurface(IDirect3DDevice8* device, UINT width, UINT height, D3DFORMAT format,
    BOOL depthStencil, D3DFORMAT depthStencilFormat, ID3DXRenderToSurface** renderToSurface);
