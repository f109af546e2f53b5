#pragma once

// The fixed-function state of the device in Direct3D's terms: render states, texture stage 0,
// transforms, vertex format and the bound texture, applied to OpenGL as they are set; the
// model-view matrix, light positions and vertex arrays are brought up to date before each draw.

#include "compat/d3d8/D3D8Types.h"
#include "compat/d3d8/GlApi.h"
#include "compat/d3d8/GlLighting.h"

class GlPipeline {
public:
    // Everything set through the device but lights and material (GlLighting::State), without
    // padding, so that equal states have equal bytes.
    struct State {
        DWORD renderStates[D3DRS_STATECOUNT] = {};
        DWORD stageStates[D3DTSS_STATECOUNT] = {};
        D3DMATRIX transforms[3] = {};
        DWORD vertexFormat = D3DFVF_XYZ;
        GLuint texture = 0;
        float pixelShiftX = 0.0f;
        float pixelShiftY = 0.0f;
    };

    GlPipeline() = default;
    GlPipeline(const GlPipeline&) = delete;
    GlPipeline& operator=(const GlPipeline&) = delete;
    ~GlPipeline();

    // Makes the sampler object; the context must be current.
    void Create();
    void Destroy();
    // Direct3D's initial values, applied to GL. The depth test starts on with a depth buffer.
    void Reset(bool depthBuffer);

    // Whether the target Direct3D draws into has a depth and a stencil buffer. The window's own
    // framebuffer always holds both; without them Direct3D tests neither, so GL must not either.
    void SetTargetBuffers(bool depth, bool stencil);

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
    HRESULT SetVertexFormat(DWORD vertexFormat);
    // Direct3D samples pixels at whole coordinates, GL at halves: what is drawn moves half a
    // pixel of the viewport right and down.
    void SetViewportSize(UINT width, UINT height);

    // Bytes of one vertex of the current format.
    UINT VertexSize() const;

    void BindTexture(GLuint texture);
    GLuint BoundTexture() const { return current.texture; }

    GlLighting& Lighting() { return lighting; }
    const GlLighting& Lighting() const { return lighting; }

    bool DepthWriteEnabled() const { return RenderState(D3DRS_ZWRITEENABLE) != FALSE; }
    DWORD StencilWriteMask() const { return RenderState(D3DRS_STENCILWRITEMASK); }

    const State& Current() const { return current; }
    // Puts states taken before back, in GL too.
    void Restore(const State& saved, const GlLighting::State& savedLighting);

    // Vertex arrays over caller memory and everything a draw reads.
    void PrepareDraw(const void* vertices, UINT stride);

private:
    void Apply(D3DRENDERSTATETYPE state);
    void ApplyStencil() const;
    void ApplyBlend() const;
    void ApplyFog() const;
    void ApplyAlphaTest() const;
    void ApplyCulling() const;
    void ApplySampler() const;
    void UpdateModelView();
    void LoadProjection() const;
    void BindVertexArrays(const unsigned char* vertices, UINT stride);

    void ApplyAll();
    DWORD RenderState(const D3DRENDERSTATETYPE state) const { return current.renderStates[state]; }

    State current;
    GlLighting lighting;
    GLuint sampler = 0;
    bool modelViewDirty = true;
    bool fogDistance = false;
    bool targetDepth = true;
    bool targetStencil = true;
};
