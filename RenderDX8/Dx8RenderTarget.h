#pragma once

#include "compat/d3d8/D3DX8.h"
#include "graphics/RenderTarget.h"

class Dx8Texture;
class RenderDx8;

// Draws into level 0 of a render-target texture through D3DX's render-to-surface object.
class Dx8RenderTarget final : public RenderTarget {
public:
    // Registered with the renderer; Begin fails when the surface could not be taken.
    static Dx8RenderTarget* Create(RenderDx8& renderer, Dx8Texture& target);

    bool Begin() override;
    void End() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;

private:
    Dx8RenderTarget(RenderDx8& renderer, Dx8Texture& target);
    ~Dx8RenderTarget() override;

    void Acquire();
    void ReleaseSurface();

    RenderDx8& renderer;
    IDirect3DSurface8* surface = nullptr;
    ID3DXRenderToSurface* renderToSurface = nullptr;
    // Not referenced: its owner keeps it alive longer than the target.
    Dx8Texture& target;
};
