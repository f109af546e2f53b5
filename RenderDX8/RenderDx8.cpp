/*
 * Brings the device up and carries it through resets. Init obtains the Direct3D interface;
 * SetDisplay then creates the device or resets the existing one and stores the capabilities that
 * texture creation reads. CheckDevice polls the device and calls SetDisplay with the stored mode
 * once a reset is possible. Around a reset, OnDeviceLost has the registered resources let go and
 * saves the light, material and ambient state, and OnDeviceReset puts it all back. Without a prior
 * Init, SetDisplay and FindDisplayMode return false.
 */
#include "RenderDX8/RenderDx8.h"

#include "RenderDX8/Dx8ErrorText.h"
#include "RenderDX8/Dx8Formats.h"
#include "platform/Window.h"
#include "platform/Exception.h"

#include <iterator>
#include <vector>

namespace {

// Tried from the front, so D16 is taken wherever the device accepts it.
constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32};
constexpr D3DFORMAT kDepthStencilFormats[] = {D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24S8};
constexpr UINT kMaxSamples = 16;

} // namespace

RenderDx8::~RenderDx8()
{
    // The device goes before the interface that created it.
    if (device != nullptr) {
        device->Release();
        device = nullptr;
    }
    if (direct3d != nullptr) {
        direct3d->Release();
        direct3d = nullptr;
    }
    window = nullptr;
    windowHandle = nullptr;
}

u32 RenderDx8::MakeColor(const u8 r, const u8 g, const u8 b, const u8 a)
{
    return PackArgb(r, g, b, a);
}

u32 RenderDx8::GetMultiSampleMask()
{
    return multiSampleMask;
}

bool RenderDx8::Init(Window* const newWindow)
{
    window = newWindow;
    return InitWithHandle(newWindow != nullptr ? newWindow->GetHandle() : nullptr);
}

// The interface is created once. A later call only replaces the handle, which takes effect at the
// next SetDisplay.
bool RenderDx8::InitWithHandle(const HWND handle)
{
    windowHandle = handle;
    if (direct3d == nullptr) {
        direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    }
    return direct3d != nullptr;
}

const char* RenderDx8::GetLastErrorText()
{
    return lastError;
}

void RenderDx8::SetErrorText(const HRESULT result)
{
    lastError = Dx8ErrorText(result);
}

// Reads backBufferFormat, so SetDisplay must have set it first. A candidate has to exist as a
// depth surface and also match the back buffer; parameters stay unchanged when none does. Any
// stencilBits above 0 selects the stencil list, without comparing the number of bits.
bool RenderDx8::ChooseDepthFormat(const DisplayMode& mode, D3DPRESENT_PARAMETERS& parameters)
{
    const std::span<const D3DFORMAT> candidates
        = mode.stencilBits > 0 ? std::span<const D3DFORMAT>(kDepthStencilFormats) : std::span<const D3DFORMAT>(kDepthFormats);
    for (const D3DFORMAT candidate : candidates) {
        if (SUCCEEDED(direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, backBufferFormat,
                D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, candidate))
            && SUCCEEDED(direct3d->CheckDepthStencilMatch(
                D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, backBufferFormat, backBufferFormat, candidate))) {
            parameters.EnableAutoDepthStencil = TRUE;
            parameters.AutoDepthStencilFormat = candidate;
            return true;
        }
    }
    return false;
}

bool RenderDx8::SetDisplay(const DisplayMode* const mode)
{
    if (direct3d == nullptr || mode == nullptr) {
        return false;
    }
    screenWidth = mode->width;
    screenHeight = mode->height;
    D3DDISPLAYMODE adapterMode {};
    HRESULT result = direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &adapterMode);
    if (FAILED(result)) {
        SetErrorText(result);
        return false;
    }

    // A depth of 0 bits asks for a window. The back buffer then follows the desktop's format,
    // while full screen derives it from the requested depth.
    const bool windowed = mode->bitsPerPixel == 0;
    D3DPRESENT_PARAMETERS parameters {};
    parameters.BackBufferWidth = static_cast<UINT>(mode->width);
    parameters.BackBufferHeight = static_cast<UINT>(mode->height);
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = windowHandle;
    parameters.Windowed = windowed ? TRUE : FALSE;
    if (windowed) {
        backBufferFormat = adapterMode.Format;
        screenBits = WindowedScreenBits(backBufferFormat);
    } else {
        backBufferFormat = FullScreenFormat(mode->bitsPerPixel);
        parameters.FullScreen_RefreshRateInHz = static_cast<UINT>(mode->refreshRate);
        screenBits = mode->bitsPerPixel;
    }
    parameters.BackBufferFormat = backBufferFormat;

    D3DCAPS8 caps {};
    result = direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    if (FAILED(result)) {
        SetErrorText(result);
        ThrowSoftwareException("RenderDx8::SetDisplay", "Unable to Get Device Capabilities");
    }

    // Done before the device is touched, so a missing depth format leaves an existing device
    // running and its resources in place.
    if (mode->depthBuffer != 0 && !ChooseDepthFormat(*mode, parameters)) {
        lastError = "Unable to Locate Z-Buffer";
        return false;
    }

    const D3DMULTISAMPLE_TYPE samples = static_cast<D3DMULTISAMPLE_TYPE>(mode->multiSampleType);
    // An unsupported sample type is no error: MultiSampleType keeps its zero, which means no
    // multisampling.
    if (SUCCEEDED(direct3d->CheckDeviceMultiSampleType(
            D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, backBufferFormat, parameters.Windowed, samples))) {
        parameters.MultiSampleType = samples;
    }

    if (device != nullptr) {
        // After a failed reset the resources are already backed up and released. Saving again
        // would read the state of a device that has not been reset and overwrite the good copy.
        if (!resourcesLost) {
            OnDeviceLost();
        }
        result = device->Reset(&parameters);
        if (FAILED(result)) {
            SetErrorText(result);
            return false;
        }
        // Defaults go first, so that the saved material, ambient and lights written by
        // OnDeviceReset have the last word.
        SetDefaultRenderStates(this);
        OnDeviceReset();
    } else {
        const DWORD processing = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0
            ? D3DCREATE_HARDWARE_VERTEXPROCESSING
            : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        result = direct3d->CreateDevice(
            D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, windowHandle, processing, &parameters, &device);
        if (FAILED(result)) {
            device = nullptr;
            SetErrorText(result);
            return false;
        }
    }

    // Stored only on success, so CheckDevice returns to the last mode that worked. When
    // CheckDevice made this call, mode points at displayMode itself and the assignment changes
    // nothing.
    displayMode = *mode;
    maxTextureWidth = static_cast<i32>(caps.MaxTextureWidth);
    maxTextureHeight = static_cast<i32>(caps.MaxTextureHeight);
    squareTexturesOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0 ? TRUE : FALSE;
    maxSimultaneousTextures = caps.MaxSimultaneousTextures;
    multiSampleMask = 0;
    for (UINT count = 1; count <= kMaxSamples; ++count) {
        if (SUCCEEDED(direct3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, backBufferFormat,
                parameters.Windowed, static_cast<D3DMULTISAMPLE_TYPE>(count)))) {
            // Bit count - 1 stands for that many samples: support for 2 and 4 gives binary 1010,
            // which is 10.
            multiSampleMask |= 1u << (count - 1);
        }
    }
    SetFixedStates();
    return true;
}

// A reset puts render and texture stage states back to Direct3D's defaults, so these are written
// after every successful SetDisplay. Stage 0 multiplies the texture with the current colour and
// alpha, which at that stage are the lit vertex values.
void RenderDx8::SetFixedStates()
{
    device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
}

bool RenderDx8::FindDisplayMode(DisplayMode* const mode, const bool sameSize)
{
    if (direct3d == nullptr || mode == nullptr) {
        return false;
    }
    std::vector<AdapterMode> modes;
    const UINT count = direct3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE listed {};
        if (FAILED(direct3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &listed))) {
            // Modes that cannot be read are left out, so positions in the vector need not match
            // the adapter's mode numbers.
            continue;
        }
        modes.push_back({static_cast<i32>(listed.Width), static_cast<i32>(listed.Height),
            static_cast<i32>(listed.RefreshRate), ModeBitDepth(listed.Format), ModeDepthWrittenBack(listed.Format)});
    }
    // The leading :: is needed, since the member of the same name would otherwise hide the free
    // function that does the search.
    return ::FindDisplayMode(modes, mode, sameSize);
}

// True does not mean that drawing works: a device that is still lost also gives true, and nothing
// is tried until it reports that it can be reset.
bool RenderDx8::CheckDevice()
{
    if (device == nullptr) {
        return false;
    }
    const HRESULT level = device->TestCooperativeLevel();
    if (SUCCEEDED(level) || level == D3DERR_DEVICELOST) {
        return true;
    }
    if (level == D3DERR_DEVICENOTRESET) {
        return SetDisplay(&displayMode);
    }
    return false;
}

// Runs before Reset. The walk reads next after each callback, so a resource must not leave the
// list from within OnDeviceLost; the same holds for OnDeviceReset.
void RenderDx8::OnDeviceLost()
{
    for (DeviceResource* resource = resources; resource != nullptr; resource = resource->next) {
        resource->OnDeviceLost();
    }
    for (DWORD i = 0; i < std::size(savedLights); ++i) {
        SavedLight& saved = savedLights[i];
        // Cleared first, so a slot whose state cannot be read counts as off and is not restored
        // with an old light.
        saved.enabled = FALSE;
        if (SUCCEEDED(device->GetLightEnable(i, &saved.enabled)) && saved.enabled != FALSE) {
            device->GetLight(i, &saved.light);
        }
    }
    device->GetMaterial(&savedMaterial);
    device->GetRenderState(D3DRS_AMBIENT, &savedAmbient);
    resourcesLost = true;
}

// Needs a device that was reset successfully, because the resources create their Direct3D objects
// anew here. Clearing resourcesLost at the end lets the next reset save again.
void RenderDx8::OnDeviceReset()
{
    for (DeviceResource* resource = resources; resource != nullptr; resource = resource->next) {
        resource->OnDeviceReset();
    }
    device->SetMaterial(&savedMaterial);
    device->SetRenderState(D3DRS_AMBIENT, savedAmbient);
    for (DWORD i = 0; i < std::size(savedLights); ++i) {
        const SavedLight& saved = savedLights[i];
        if (saved.enabled != FALSE) {
            device->SetLight(i, &saved.light);
        }
        device->LightEnable(i, saved.enabled);
    }
    resourcesLost = false;
}

// Links the resource in at the head without allocating. A render target made after its texture
// therefore comes before it, and gives up its surface before the texture is released.
void RenderDx8::Add(DeviceResource* const resource)
{
    resource->owner = this;
    resource->prev = nullptr;
    resource->next = resources;
    if (resources != nullptr) {
        resources->prev = resource;
    }
    resources = resource;
}

// A resource of another owner, or one already removed, is ignored, so a second call does no harm
// to the links.
void RenderDx8::Remove(DeviceResource* const resource)
{
    if (resource->owner != this) {
        return;
    }
    if (resource->prev != nullptr) {
        resource->prev->next = resource->next;
    } else {
        resources = resource->next;
    }
    if (resource->next != nullptr) {
        resource->next->prev = resource->prev;
    }
    resource->prev = nullptr;
    resource->next = nullptr;
    resource->owner = nullptr;
}

i32 RenderDx8::Present()
{
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return device->Present(nullptr, nullptr, nullptr, nullptr);
}

void RenderDx8::Reserved11(u32, u32, u32)
{
}

void RenderDx8::Reserved26()
{
}
