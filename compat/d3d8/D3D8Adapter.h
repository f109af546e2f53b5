#pragma once

// IDirect3D8 on SDL and OpenGL: display adapter 0, its modes, formats and capabilities.

#include "compat/d3d8/D3D8.h"

#include <vector>

class D3D8Adapter final : public IDirect3D8 {
public:
    // Null when SDL's video subsystem does not start.
    static D3D8Adapter* Create();

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    UINT GetAdapterModeCount(UINT adapter) override;
    HRESULT EnumAdapterModes(UINT adapter, UINT index, D3DDISPLAYMODE* mode) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
        D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
        D3DMULTISAMPLE_TYPE samples) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

    // While a device is full screen the adapter's mode is the device's; null returns to the desktop.
    void SetFullScreenMode(const D3DDISPLAYMODE* mode);
    bool IsDepthFormatAccepted(D3DFORMAT format) const;
    // Every check a device's present parameters must pass; D3D_OK or the failure.
    HRESULT ValidatePresentParameters(const D3DPRESENT_PARAMETERS& parameters);

private:
    struct ListedMode {
        bool readable;
        D3DDISPLAYMODE mode;
    };

    D3D8Adapter() = default;
    ~D3D8Adapter();

    std::vector<ListedMode> ListModes() const;

    ULONG references = 1;
    bool fullScreen = false;
    D3DDISPLAYMODE fullScreenMode {};
};
