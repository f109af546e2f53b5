#pragma once

// The device's own frame: a framebuffer object with colour and optional depth, plus a
// single-sampled copy that multisampled frames are resolved into before they are read.

#include "compat/d3d8/D3D8Formats.h"

class GlFrameBuffer {
public:
    GlFrameBuffer() = default;
    GlFrameBuffer(const GlFrameBuffer&) = delete;
    GlFrameBuffer& operator=(const GlFrameBuffer&) = delete;
    ~GlFrameBuffer();

    // depth null: no depth buffer. samples 0: single-sampled.
    HRESULT Create(UINT width, UINT height, const D3D8FormatInfo& color, const D3D8FormatInfo* depth, UINT samples);
    void Destroy();

    GLuint DrawFramebuffer() const { return framebuffer; }
    // The finished picture, single-sampled; binds nothing.
    GLuint ResolvedFramebuffer() const;

    UINT Width() const { return width; }
    UINT Height() const { return height; }
    bool HasDepth() const { return depthBuffer != 0; }
    bool HasStencil() const { return stencil; }

private:
    GLuint framebuffer = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    GLuint resolveFramebuffer = 0;
    GLuint resolveBuffer = 0;
    UINT width = 0;
    UINT height = 0;
    bool stencil = false;
};
