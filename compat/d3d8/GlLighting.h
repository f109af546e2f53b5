#pragma once

// The eight light slots and the material of the device, kept in Direct3D's terms and applied to
// OpenGL's fixed-function lights. Lights are in world space: their positions are issued again
// under the view matrix before a lit draw whose view or lights changed.

#include "compat/d3d8/D3D8Types.h"

class GlLighting {
public:
    static constexpr DWORD kLightCount = 8;

    struct Slot {
        BOOL defined = FALSE;
        BOOL enabled = FALSE;
        D3DLIGHT8 light {};
    };
    // Everything set through the device, without padding, so that equal states have equal bytes.
    struct State {
        D3DMATERIAL8 material {};
        Slot slots[kLightCount];
    };

    // The initial state: white diffuse material, no light set, every GL light off.
    void Reset();

    HRESULT SetMaterial(const D3DMATERIAL8* material);
    HRESULT GetMaterial(D3DMATERIAL8* material) const;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light);
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) const;
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable) const;

    void SetAmbient(D3DCOLOR ambient) const;
    // The material's diffuse follows the vertex colours while on; off puts the material's back.
    void SetColorMaterial(bool on);

    bool PositionsDirty() const { return positionsDirty; }
    void MarkPositionsDirty() { positionsDirty = true; }
    // With the view loaded as the model-view matrix.
    void IssuePositions();

    const State& Current() const { return state; }
    // Puts a state taken before back, in GL too; colour material starts off.
    void Restore(const State& saved);

private:
    void ApplyMaterial() const;
    void ApplyLight(DWORD index) const;
    void ApplyEnabled(DWORD index) const;

    State state;
    bool colorMaterial = false;
    bool positionsDirty = true;
};
