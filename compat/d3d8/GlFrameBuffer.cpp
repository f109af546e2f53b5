/*
 * Builds the device's frame out of renderbuffers and, for a multisampled frame, a second
 * colour-only framebuffer to resolve into. Create makes and checks the parts and leaves the
 * drawing framebuffer bound; on failure it undoes everything through Destroy. Destroy sets all
 * names back to 0, so calling it again does nothing. A current GL context is needed whenever there
 * is a frame to create, resolve or destroy.
 */
#include "compat/d3d8/GlFrameBuffer.h"

namespace {

GLuint MakeRenderbuffer(const GLenum internalFormat, const UINT samples, const UINT width, const UINT height)
{
    GLuint buffer = 0;
    gl.GenRenderbuffers(1, &buffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, buffer);
    // With 0 samples this call gives ordinary single-sampled storage, so one path serves both
    // kinds.
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), internalFormat,
        static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    return buffer;
}

// Leaves the new framebuffer bound; Create depends on that for its completeness checks.
GLuint MakeFramebuffer(const GLuint color, const GLuint depth, const bool stencil)
{
    GLuint framebuffer = 0;
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth != 0) {
        gl.FramebufferRenderbuffer(
            GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    return framebuffer;
}

} // namespace

GlFrameBuffer::~GlFrameBuffer()
{
    Destroy();
}

HRESULT GlFrameBuffer::Create(const UINT frameWidth, const UINT frameHeight, const D3D8FormatInfo& color,
    const D3D8FormatInfo* const depth, const UINT samples)
{
    Destroy();
    // Drops older errors, so that the glGetError below speaks only for this call.
    while (glGetError() != GL_NO_ERROR) {
    }
    width = frameWidth;
    height = frameHeight;
    stencil = depth != nullptr && depth->hasStencil;
    colorBuffer = MakeRenderbuffer(color.internalFormat, samples, width, height);
    if (depth != nullptr) {
        depthBuffer = MakeRenderbuffer(depth->internalFormat, samples, width, height);
    }
    framebuffer = MakeFramebuffer(colorBuffer, depthBuffer, stencil);
    bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples > 0) {
        // The copy needs no depth, because only colour is resolved.
        resolveBuffer = MakeRenderbuffer(color.internalFormat, 0, width, height);
        resolveFramebuffer = MakeFramebuffer(resolveBuffer, 0, false);
        complete = complete && gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Making the resolve framebuffer moved the binding, and drawing has to go to the main one.
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLenum error = glGetError();
    if (!complete || error != GL_NO_ERROR) {
        Destroy();
        // The error was read before Destroy made further GL calls. A frame that is incomplete
        // without running out of memory is reported as not available.
        return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

void GlFrameBuffer::Destroy()
{
    if (framebuffer == 0) {
        return;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint framebuffers[] = {framebuffer, resolveFramebuffer};
    gl.DeleteFramebuffers(resolveFramebuffer != 0 ? 2 : 1, framebuffers);
    const GLuint buffers[] = {colorBuffer, depthBuffer, resolveBuffer};
    // GL ignores names that are 0, so absent depth and resolve buffers may stay in the list.
    gl.DeleteRenderbuffers(3, buffers);
    framebuffer = colorBuffer = depthBuffer = resolveFramebuffer = resolveBuffer = 0;
    width = height = 0;
    stencil = false;
}

// A multisampled frame is resolved again at each call, so the result shows what has been drawn so
// far. The draw binding is put back afterwards, while the read binding stays on the multisampled
// framebuffer.
GLuint GlFrameBuffer::ResolvedFramebuffer() const
{
    if (resolveFramebuffer == 0) {
        return framebuffer;
    }
    GLint drawBinding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
    const GLint right = static_cast<GLint>(width);
    const GLint bottom = static_cast<GLint>(height);
    // Source and destination rectangles are equal because GL does not scale while resolving
    // samples.
    gl.BlitFramebuffer(0, 0, right, bottom, 0, 0, right, bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    return resolveFramebuffer;
}
