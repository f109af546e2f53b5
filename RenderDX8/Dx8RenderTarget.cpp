/*
 * Lets the engine draw into a texture by pairing its level 0 surface with a D3DX render-to-surface
 * object. Both are held together or not at all, and Begin reports false while they are missing.
 * They are dropped before a device reset and taken again after it, once the texture exists again.
 */
#include "RenderDX8/Dx8RenderTarget.h"

#include "RenderDX8/Dx8Texture.h"
#include "RenderDX8/RenderDx8.h"

#include <new>

Dx8RenderTarget::Dx8RenderTarget(RenderDx8& owner, Dx8Texture& targetTexture)
    : renderer(owner)
    , target(targetTexture)
{
    Acquire();
    renderer.Add(this);
}

Dx8RenderTarget::~Dx8RenderTarget()
{
    // Add sets owner and Remove clears it, so a target that has already left the list is not
    // unlinked twice.
    if (owner != nullptr) {
        owner->Remove(this);
    }
    ReleaseSurface();
}

Dx8RenderTarget* Dx8RenderTarget::Create(RenderDx8& renderer, Dx8Texture& target)
{
    return new (std::nothrow) Dx8RenderTarget(renderer, target);
}

// Expects both pointers to be null on entry, since it overwrites them without releasing.
void Dx8RenderTarget::Acquire()
{
    IDirect3DTexture8* const texture = target.DeviceTexture();
    if (texture == nullptr || FAILED(texture->GetSurfaceLevel(0, &surface))) {
        surface = nullptr;
        return;
    }
    D3DSURFACE_DESC desc {};
    if (FAILED(surface->GetDesc(&desc))
        || FAILED(D3DXCreateRenderToSurface(renderer.Device(), desc.Width, desc.Height, desc.Format, FALSE,
            D3DFMT_UNKNOWN, &renderToSurface))) {
        // Cleared so that ReleaseSurface drops the surface alone and does not touch a pointer from
        // a failed call.
        renderToSurface = nullptr;
        ReleaseSurface();
    }
}

void Dx8RenderTarget::ReleaseSurface()
{
    if (renderToSurface != nullptr) {
        renderToSurface->Release();
        renderToSurface = nullptr;
    }
    if (surface != nullptr) {
        surface->Release();
        surface = nullptr;
    }
}

bool Dx8RenderTarget::Begin()
{
    return renderToSurface != nullptr && SUCCEEDED(renderToSurface->BeginScene(surface, nullptr));
}

void Dx8RenderTarget::End()
{
    if (renderToSurface != nullptr) {
        renderToSurface->EndScene();
    }
}

void Dx8RenderTarget::OnDeviceLost()
{
    ReleaseSurface();
}

void Dx8RenderTarget::OnDeviceReset()
{
    // The target may come before its texture in the renderer's list, so it has the texture
    // restored first. The texture's own turn then finds no backup and does nothing.
    target.OnDeviceReset();
    ReleaseSurface();
    Acquire();
}
