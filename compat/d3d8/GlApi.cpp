/*
 * Makes the GL context and fills the global table of entry points that the layer calls through.
 * CreateGlContext asks for the preferred context, falls back to a less demanding request, then
 * loads the functions and checks the features, deleting the context if either step fails. Loading
 * and checking both ask the current context, so neither gives a useful answer before one exists.
 */
#include "compat/d3d8/GlApi.h"

#include "compat/d3d8/GlHeap.h"

#include <SDL.h>

#include <cstdio>

GlApi gl {};

namespace {

// A name that is not found leaves null in the table, which is how callers recognise an absent
// optional function.
template <typename Function>
bool Load(Function& function, const char* const name)
{
    function = reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

bool VersionAtLeast(const int major, const int minor)
{
    const char* const version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int haveMajor = 0;
    int haveMinor = 0;
    // Only the leading numbers are read: "4.6.0" gives 4 and 6. A null string or one that does not
    // start with two numbers counts as too old.
    if (version == nullptr || std::sscanf(version, "%d.%d", &haveMajor, &haveMinor) != 2) {
        return false;
    }
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

} // namespace

bool LoadGlApi()
{
    bool loaded = true;
    // The &= does not stop at the first failure as && would, so each entry is still looked up
    // after a miss.
    loaded &= Load(gl.ActiveTexture, "glActiveTexture");
    loaded &= Load(gl.BindBuffer, "glBindBuffer");
    loaded &= Load(gl.BindFramebuffer, "glBindFramebuffer");
    loaded &= Load(gl.BindRenderbuffer, "glBindRenderbuffer");
    loaded &= Load(gl.BindSampler, "glBindSampler");
    loaded &= Load(gl.BlendEquation, "glBlendEquation");
    loaded &= Load(gl.BlitFramebuffer, "glBlitFramebuffer");
    loaded &= Load(gl.CheckFramebufferStatus, "glCheckFramebufferStatus");
    loaded &= Load(gl.ClientActiveTexture, "glClientActiveTexture");
    loaded &= Load(gl.ClipControl, "glClipControl");
    loaded &= Load(gl.DeleteFramebuffers, "glDeleteFramebuffers");
    loaded &= Load(gl.DeleteRenderbuffers, "glDeleteRenderbuffers");
    loaded &= Load(gl.DeleteSamplers, "glDeleteSamplers");
    loaded &= Load(gl.DrawRangeElements, "glDrawRangeElements");
    loaded &= Load(gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    loaded &= Load(gl.FramebufferTexture2D, "glFramebufferTexture2D");
    loaded &= Load(gl.GenFramebuffers, "glGenFramebuffers");
    loaded &= Load(gl.GenRenderbuffers, "glGenRenderbuffers");
    loaded &= Load(gl.GenSamplers, "glGenSamplers");
    loaded &= Load(gl.MultiTexCoord4f, "glMultiTexCoord4f");
    loaded &= Load(gl.ProvokingVertex, "glProvokingVertex");
    loaded &= Load(gl.RenderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    loaded &= Load(gl.SamplerParameteri, "glSamplerParameteri");
    // Optional: without it multisampling is offered at the powers of two up to GL_MAX_SAMPLES.
    Load(gl.GetInternalformativ, "glGetInternalformativ");
    // Optional: without it each level is made by glTexImage2D without pixels.
    Load(gl.TexStorage2D, "glTexStorage2D");
    return loaded;
}

bool GlHasRequiredFeatures()
{
    if (VersionAtLeast(4, 5)) {
        return true;
    }
    // Clip control is core only from 4.5, the other two from 3.0 and 3.3. A 3.1 context therefore
    // passes with the clip control and sampler object extensions alone.
    return SDL_GL_ExtensionSupported("GL_ARB_clip_control") == SDL_TRUE
        && (VersionAtLeast(3, 0) || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") == SDL_TRUE)
        && (VersionAtLeast(3, 3) || SDL_GL_ExtensionSupported("GL_ARB_sampler_objects") == SDL_TRUE);
}

bool GlHasFogDistance()
{
    return SDL_GL_ExtensionSupported("GL_NV_fog_distance") == SDL_TRUE;
}

SDL_GLContext CreateGlContext(SDL_Window* const window)
{
    KeepHeapTopForGlDriver();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // SDL also makes the new context current, which LoadGlApi needs.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        // SDL keeps attributes between calls, so the 4.5 request has to be overwritten. Asking for
        // 1.1 without a profile leaves the driver free to give a newer compatible version, and the
        // checks below decide whether it will do.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        context = SDL_GL_CreateContext(window);
    }
    if (context == nullptr) {
        return nullptr;
    }
    // Both tests are needed: on some platforms a function address is returned even when the driver
    // does not support the function.
    if (!LoadGlApi() || !GlHasRequiredFeatures()) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}
