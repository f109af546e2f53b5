/*
 * Asks the driver for its limits and for the sample counts of each render-target format, and keeps
 * the answer for the rest of the run. Probe borrows the current context or makes a temporary one,
 * and ReadCapabilities does the queries. If no context can be had, the defaults remain, with
 * usable false and zero limits.
 */
#include "compat/d3d8/GlCapabilities.h"

#include "compat/d3d8/D3D8Formats.h"
#include "compat/d3d8/GlApi.h"

#include <SDL.h>

#include <iterator>

namespace {

constexpr int kMaxSamples = 16;

std::uint32_t ReadSampleMask(const GLenum internalFormat)
{
    std::uint32_t mask = 0;
    if (gl.GetInternalformativ != nullptr) {
        GLint count = 0;
        gl.GetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &count);
        GLint samples[32] = {};
        // Keeps the second query within the array.
        count = count < 32 ? count : 32;
        if (count > 0) {
            gl.GetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, count, samples);
        }
        for (int i = 0; i < count; ++i) {
            if (samples[i] >= 2 && samples[i] <= kMaxSamples) {
                // A count of 4 sets bit 3, which is 0x8. A count of 1 is left out, as it is not
                // multisampling.
                mask |= 1u << (samples[i] - 1);
            }
        }
        return mask;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A limit of 8 gives 2, 4 and 8 samples, so bits 1, 3 and 7: mask 0x8A.
    for (int samples = 2; samples <= maxSamples && samples <= kMaxSamples; samples *= 2) {
        mask |= 1u << (samples - 1);
    }
    return mask;
}

void ReadCapabilities(GlCapabilities& capabilities)
{
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &capabilities.maxTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &capabilities.maxTextureUnits);
    for (std::size_t i = 0; i < std::size(kRenderTargetFormats); ++i) {
        // The same index serves both arrays, so the format list must not outgrow sampleMasks, and
        // FindFormatInfo has to know each listed format.
        capabilities.sampleMasks[i] = ReadSampleMask(FindFormatInfo(kRenderTargetFormats[i])->internalFormat);
    }
    // Clears errors the queries may have raised, so that later checks do not take them for their
    // own.
    while (glGetError() != GL_NO_ERROR) {
    }
    capabilities.usable = capabilities.maxTextureSize > 0 && GlHasRequiredFeatures();
}

GlCapabilities Probe()
{
    GlCapabilities capabilities;
    if (SDL_GL_GetCurrentContext() != nullptr) {
        ReadCapabilities(capabilities);
        return capabilities;
    }
    SDL_Window* const window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        return capabilities;
    }
    SDL_GLContext const context = CreateGlContext(window);
    if (context != nullptr) {
        ReadCapabilities(capabilities);
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    return capabilities;
}

} // namespace

const GlCapabilities& GetGlCapabilities()
{
    // The first call settles the answer, even when it is a failure.
    static const GlCapabilities capabilities = Probe();
    return capabilities;
}

std::uint32_t GlSampleMask(const D3DFORMAT format)
{
    for (std::size_t i = 0; i < std::size(kRenderTargetFormats); ++i) {
        if (kRenderTargetFormats[i] == format) {
            return GetGlCapabilities().sampleMasks[i];
        }
    }
    return 0;
}
