#pragma once

// OpenGL for the Direct3D 8 layer: the 1.1 functions from libGL, every later one loaded through
// SDL once a context is current.

#include <GL/gl.h>
#include <GL/glext.h>

struct GlApi {
    decltype(&glActiveTexture) ActiveTexture;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
    PFNGLBINDSAMPLERPROC BindSampler;
    PFNGLBLENDEQUATIONPROC BlendEquation;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
    decltype(&glClientActiveTexture) ClientActiveTexture;
    PFNGLCLIPCONTROLPROC ClipControl;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
    PFNGLDELETESAMPLERSPROC DeleteSamplers;
    PFNGLDRAWRANGEELEMENTSPROC DrawRangeElements;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
    PFNGLGENSAMPLERSPROC GenSamplers;
    PFNGLGETINTERNALFORMATIVPROC GetInternalformativ;
    decltype(&glMultiTexCoord4f) MultiTexCoord4f;
    PFNGLPROVOKINGVERTEXPROC ProvokingVertex;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample;
    PFNGLSAMPLERPARAMETERIPROC SamplerParameteri;
    // Null where the driver lacks immutable texture storage.
    PFNGLTEXSTORAGE2DPROC TexStorage2D;
};

extern GlApi gl;

// Loads the entry points from the current context. False when one the layer needs is missing.
bool LoadGlApi();
// GL 4.5 or the extensions for clip control, framebuffer objects and sampler objects.
bool GlHasRequiredFeatures();
// The fog distance control of NV_fog_distance is present.
bool GlHasFogDistance();

struct SDL_Window;
using SDL_GLContext = void*;

// A 4.5 compatibility context on the window (any context with the required features where 4.5
// is refused), made current with its entry points loaded; null when none is usable.
SDL_GLContext CreateGlContext(SDL_Window* window);
