/*
 * Answers Direct3D 8 queries about one display and the hardware device type, and creates devices
 * for them. Mode queries come from SDL, or from the mode a full-screen device handed in through
 * SetFullScreenMode. Capability and format checks combine the GL capabilities and the format table
 * with D3D8Overrides, which can narrow or replace the answers. ValidatePresentParameters reuses
 * those checks for CreateDevice and for the device's Reset. The object lives by its reference
 * count and holds SDL's video subsystem until the count reaches zero.
 */
#include "compat/d3d8/D3D8Adapter.h"

#include "compat/d3d8/D3D8Device.h"
#include "compat/d3d8/D3D8Formats.h"
#include "compat/d3d8/D3D8Testing.h"
#include "compat/d3d8/GlCapabilities.h"

#include <SDL.h>

#include <algorithm>
#include <new>

namespace {

// ListModes adds this mode when SDL does not report one of the same size in X8R8G8B8, so the mode
// list is never empty.
constexpr UINT kAlwaysOfferedWidth = 800;
constexpr UINT kAlwaysOfferedHeight = 600;
constexpr UINT kAlwaysOfferedRefresh = 60;
constexpr int kDisplay = 0;

// The full set of depth formats; an override can narrow it but not extend it.
constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D24S8};

bool IsAdapterAndType(const UINT adapter, const D3DDEVTYPE type)
{
    return adapter == D3DADAPTER_DEFAULT && type == D3DDEVTYPE_HAL;
}

} // namespace

D3D8Adapter* D3D8Adapter::Create()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    D3D8Adapter* const adapter = new (std::nothrow) D3D8Adapter();
    if (adapter == nullptr) {
        // Balances the successful SDL_InitSubSystem, since no destructor will run to do it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return adapter;
}

D3D8Adapter::~D3D8Adapter()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ULONG D3D8Adapter::AddRef()
{
    return ++references;
}

ULONG D3D8Adapter::Release()
{
    // The count is kept in a local because the object may be gone by the time it is returned.
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT D3D8Adapter::GetAdapterDisplayMode(const UINT adapter, D3DDISPLAYMODE* const mode)
{
    if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // While a device is full screen its own mode is reported, although SDL's desktop mode has not
    // changed.
    if (fullScreen) {
        *mode = fullScreenMode;
        return D3D_OK;
    }
    SDL_DisplayMode desktop {};
    if (SDL_GetDesktopDisplayMode(kDisplay, &desktop) != 0) {
        return D3DERR_NOTAVAILABLE;
    }
    const D3D8TestOverrides& overrides = D3D8Overrides();
    *mode = {static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h), static_cast<UINT>(desktop.refresh_rate),
        overrides.adapterFormat.value_or(FormatFromSdl(desktop.format))};
    return D3D_OK;
}

// Builds the list afresh on each call. A mode SDL cannot read keeps its place, marked unreadable,
// so positions match SDL's own indexes.
std::vector<D3D8Adapter::ListedMode> D3D8Adapter::ListModes() const
{
    std::vector<ListedMode> modes;
    // SDL reports failure as a negative count, which is treated as no modes.
    const int count = std::max(SDL_GetNumDisplayModes(kDisplay), 0);
    bool offered = false;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode {};
        const bool readable = SDL_GetDisplayMode(kDisplay, i, &mode) == 0 && mode.w > 0 && mode.h > 0;
        const D3DDISPLAYMODE listed {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
            static_cast<UINT>(mode.refresh_rate), FormatFromSdl(mode.format)};
        // The refresh rate is left out of the test: 800x600 at 75 Hz in X8R8G8B8 counts as
        // offered, and no 60 Hz entry is added.
        offered = offered
            || (readable && listed.Width == kAlwaysOfferedWidth && listed.Height == kAlwaysOfferedHeight
                && listed.Format == D3DFMT_X8R8G8B8);
        modes.push_back({readable, listed});
    }
    if (!offered) {
        modes.push_back(
            {true, {kAlwaysOfferedWidth, kAlwaysOfferedHeight, kAlwaysOfferedRefresh, D3DFMT_X8R8G8B8}});
    }
    return modes;
}

UINT D3D8Adapter::GetAdapterModeCount(const UINT adapter)
{
    if (adapter != D3DADAPTER_DEFAULT) {
        return 0;
    }
    // Counts unreadable entries too, so that every index EnumAdapterModes can fill lies below this
    // number.
    return static_cast<UINT>(ListModes().size());
}

HRESULT D3D8Adapter::EnumAdapterModes(const UINT adapter, const UINT index, D3DDISPLAYMODE* const mode)
{
    if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const std::vector<ListedMode> modes = ListModes();
    if (index >= modes.size() || !modes[index].readable) {
        return D3DERR_INVALIDCALL;
    }
    *mode = modes[index].mode;
    return D3D_OK;
}

HRESULT D3D8Adapter::GetDeviceCaps(const UINT adapter, const D3DDEVTYPE type, D3DCAPS8* const caps)
{
    if (!IsAdapterAndType(adapter, type) || caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const D3D8TestOverrides& overrides = D3D8Overrides();
    // This forced failure stays until the override is changed, unlike the one in CreateDevice,
    // which is used up by one call.
    if (FAILED(overrides.capsResult)) {
        return overrides.capsResult;
    }
    const GlCapabilities& gl = GetGlCapabilities();
    if (!gl.usable) {
        return D3DERR_NOTAVAILABLE;
    }
    // Zero in the override means none is set, and the GL limit applies.
    const DWORD maxSide = overrides.maxTextureSize != 0 ? overrides.maxTextureSize : static_cast<DWORD>(gl.maxTextureSize);
    *caps = {};
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps->TextureCaps = overrides.squareTexturesOnly ? D3DPTEXTURECAPS_SQUAREONLY : 0;
    caps->MaxTextureWidth = maxSide;
    caps->MaxTextureHeight = maxSide;
    caps->MaxSimultaneousTextures = static_cast<DWORD>(std::max(gl.maxTextureUnits, 1));
    return D3D_OK;
}

// With an override, a format must be in both lists: an override of D16 and R5G6B5 accepts only
// D16.
bool D3D8Adapter::IsDepthFormatAccepted(const D3DFORMAT format) const
{
    const D3D8TestOverrides& overrides = D3D8Overrides();
    if (overrides.depthFormats.has_value()) {
        const std::vector<D3DFORMAT>& accepted = *overrides.depthFormats;
        return std::find(accepted.begin(), accepted.end(), format) != accepted.end()
            && std::find(std::begin(kDepthFormats), std::end(kDepthFormats), format) != std::end(kDepthFormats);
    }
    return std::find(std::begin(kDepthFormats), std::end(kDepthFormats), format) != std::end(kDepthFormats);
}

// The adapter format is ignored. Usage is compared as a whole value, so a combination of flags
// matches no case and ends in D3DERR_NOTAVAILABLE.
HRESULT D3D8Adapter::CheckDeviceFormat(const UINT adapter, const D3DDEVTYPE type, const D3DFORMAT,
    const DWORD usage, const D3DRESOURCETYPE resourceType, const D3DFORMAT checkFormat)
{
    if (!IsAdapterAndType(adapter, type)) {
        return D3DERR_INVALIDCALL;
    }
    const D3D8FormatInfo* const info = FindFormatInfo(checkFormat);
    if (info == nullptr) {
        return D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_SURFACE && usage == D3DUSAGE_DEPTHSTENCIL) {
        return IsDepthFormatAccepted(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_TEXTURE && usage == 0) {
        return info->texture ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_TEXTURE && usage == D3DUSAGE_RENDERTARGET) {
        return info->renderTarget ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    return D3DERR_NOTAVAILABLE;
}

// Pairs are not restricted: any accepted depth format goes with any format that can be a render
// target.
HRESULT D3D8Adapter::CheckDepthStencilMatch(const UINT adapter, const D3DDEVTYPE type, const D3DFORMAT,
    const D3DFORMAT renderTargetFormat, const D3DFORMAT depthStencilFormat)
{
    if (!IsAdapterAndType(adapter, type)) {
        return D3DERR_INVALIDCALL;
    }
    const D3D8FormatInfo* const target = FindFormatInfo(renderTargetFormat);
    if (target == nullptr || !target->renderTarget || !IsDepthFormatAccepted(depthStencilFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT D3D8Adapter::CheckDeviceMultiSampleType(const UINT adapter, const D3DDEVTYPE type,
    const D3DFORMAT surfaceFormat, const BOOL, const D3DMULTISAMPLE_TYPE samples)
{
    if (!IsAdapterAndType(adapter, type)) {
        return D3DERR_INVALIDCALL;
    }
    if (samples == D3DMULTISAMPLE_NONE) {
        return D3D_OK;
    }
    // The bounds also keep the shift below within the mask's 32 bits.
    if (samples < 2 || samples > 16) {
        return D3DERR_NOTAVAILABLE;
    }
    // Bit n-1 of the mask stands for n samples: 4 samples test bit 3, value 8.
    return (GlSampleMask(surfaceFormat) & (1u << (samples - 1))) != 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// An unusable back buffer format gives D3DERR_NOTAVAILABLE, the later checks D3DERR_INVALIDCALL. A
// width or height of zero passes, because the device fills it in from the window.
HRESULT D3D8Adapter::ValidatePresentParameters(const D3DPRESENT_PARAMETERS& parameters)
{
    const D3D8FormatInfo* const color = FindFormatInfo(parameters.BackBufferFormat);
    if (color == nullptr || !color->renderTarget) {
        return D3DERR_NOTAVAILABLE;
    }
    if (parameters.BackBufferCount > 1 || parameters.BackBufferWidth > 16384 || parameters.BackBufferHeight > 16384) {
        return D3DERR_INVALIDCALL;
    }
    if (parameters.EnableAutoDepthStencil && !IsDepthFormatAccepted(parameters.AutoDepthStencilFormat)) {
        return D3DERR_INVALIDCALL;
    }
    if (FAILED(CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, parameters.BackBufferFormat,
            parameters.Windowed, parameters.MultiSampleType))) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT D3D8Adapter::CreateDevice(const UINT adapter, const D3DDEVTYPE type, const HWND focusWindow,
    const DWORD behaviorFlags, D3DPRESENT_PARAMETERS* const parameters, IDirect3DDevice8** const device)
{
    if (!IsAdapterAndType(adapter, type) || parameters == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3D8TestOverrides& overrides = D3D8Overrides();
    // A forced failure is cleared as it is returned, so the next call goes through normally.
    if (FAILED(overrides.nextCreateDeviceResult)) {
        const HRESULT forced = overrides.nextCreateDeviceResult;
        overrides.nextCreateDeviceResult = D3D_OK;
        return forced;
    }
    const HRESULT valid = ValidatePresentParameters(*parameters);
    if (FAILED(valid)) {
        return valid;
    }
    D3D8Device* created = nullptr;
    // The record and the caller's pointer are touched only after success. The record takes the
    // parameters as passed in, with zero sizes not yet filled in.
    const HRESULT result = D3D8Device::Create(this, focusWindow, behaviorFlags, *parameters, &created);
    if (FAILED(result)) {
        return result;
    }
    D3D8TestRecord& record = D3D8Record();
    record.presentParameters = *parameters;
    record.behaviorFlags = behaviorFlags;
    ++record.createCount;
    *device = created;
    return D3D_OK;
}

// Keeps a copy, so the caller may pass a local as D3D8Device::ApplyWindow does.
void D3D8Adapter::SetFullScreenMode(const D3DDISPLAYMODE* const mode)
{
    fullScreen = mode != nullptr;
    fullScreenMode = mode != nullptr ? *mode : D3DDISPLAYMODE {};
}

IDirect3D8* Direct3DCreate8(const UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
    return D3D8Adapter::Create();
}
