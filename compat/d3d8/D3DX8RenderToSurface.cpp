/*
 * Points the device's drawing at one level of a texture through a framebuffer object that is made
 * at the first successful check in BeginScene and kept for later scenes. BeginScene checks the
 * surface, attaches it, saves the device's state and only then switches over; EndScene puts that
 * state back, marks the texture level as changed and drops the surface. The surface pointer
 * doubles as the sign that a scene is open, so the two calls have to alternate.
 */
#include "compat/d3d8/D3DX8RenderToSurface.h"

#include "compat/d3d8/D3D8Texture.h"

#include <new>

D3DX8RenderToSurface::D3DX8RenderToSurface(
    D3D8Device& owner, const UINT surfaceWidth, const UINT surfaceHeight, const D3DFORMAT surfaceFormat)
    : device(owner)
    , width(surfaceWidth)
    , height(surfaceHeight)
    , format(surfaceFormat)
{
    device.AddRef();
}

D3DX8RenderToSurface::~D3DX8RenderToSurface()
{
    // A scene still open at the last Release is ended here; the device would otherwise go on using
    // the framebuffer deleted next.
    if (surface != nullptr) {
        EndScene();
    }
    if (framebuffer != 0) {
        gl.DeleteFramebuffers(1, &framebuffer);
    }
    device.Release();
}

ULONG D3DX8RenderToSurface::AddRef()
{
    return ++references;
}

ULONG D3DX8RenderToSurface::Release()
{
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT D3DX8RenderToSurface::BeginScene(IDirect3DSurface8* const target, const D3DVIEWPORT8* const viewport)
{
    D3D8Surface* const ours = static_cast<D3D8Surface*>(target);
    // The kind is tested before the cast below relies on it, and a non-null surface means a scene
    // is already open. Size and format have to equal those given at creation.
    if (surface != nullptr || ours == nullptr || ours->GetKind() != D3D8Surface::Kind::TextureLevel
        || ours->Desc().Width != width || ours->Desc().Height != height || ours->Desc().Format != format) {
        return D3DERR_INVALIDCALL;
    }
    D3D8TextureSurface* const level = static_cast<D3D8TextureSurface*>(ours);
    if (framebuffer == 0) {
        gl.GenFramebuffers(1, &framebuffer);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, level->Texture().Name(),
        static_cast<GLint>(level->Level()));
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The device's own framebuffer is bound again before the result is used, so a refused surface
    // leaves drawing where it was.
    gl.BindFramebuffer(GL_FRAMEBUFFER, device.RenderTarget().framebuffer);
    if (!complete) {
        return D3DERR_INVALIDCALL;
    }

    savedTarget = device.RenderTarget();
    device.GetViewport(&savedViewport);
    device.SetRenderTarget({framebuffer, width, height, false, false});
    const D3DVIEWPORT8 whole {0, 0, width, height, 0.0f, 1.0f};
    if (FAILED(device.SetViewport(viewport != nullptr ? viewport : &whole)) || FAILED(device.BeginScene())) {
        device.SetRenderTarget(savedTarget);
        device.SetViewport(&savedViewport);
        return D3DERR_INVALIDCALL;
    }
    // Taken only when nothing can fail any more, so the error returns above have no reference to
    // give back.
    level->AddRef();
    surface = level;
    return D3D_OK;
}

HRESULT D3DX8RenderToSurface::EndScene()
{
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT ended = device.EndScene();
    device.SetRenderTarget(savedTarget);
    device.SetViewport(&savedViewport);
    // Comes before the Release, which may drop the last reference to the surface.
    surface->Texture().MarkChanged(surface->Level());
    surface->Release();
    surface = nullptr;
    return ended;
}

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice8* const device, const UINT width, const UINT height,
    const D3DFORMAT format, const BOOL depthStencil, const D3DFORMAT, ID3DXRenderToSurface** const renderToSurface)
{
    const D3D8FormatInfo* const info = FindFormatInfo(format);
    if (device == nullptr || renderToSurface == nullptr || depthStencil != FALSE || info == nullptr
        || !info->renderTarget || width == 0 || height == 0) {
        return D3DERR_INVALIDCALL;
    }
    D3DX8RenderToSurface* const created
        = new (std::nothrow) D3DX8RenderToSurface(*static_cast<D3D8Device*>(device), width, height, format);
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    *renderToSurface = created;
    return D3D_OK;
}
