/*
 * Keeps the device's render states, stage states, transforms, vertex format and texture as
 * Direct3D values and turns them into fixed-function OpenGL state. Most setters store a value and
 * update GL at once. The view and world matrices wait for UpdateModelView, and whatever depends on
 * the vertex layout waits for BindVertexArrays; PrepareDraw runs both and has to precede a draw.
 * Create has to come before Reset, which binds the sampler. Reset and Restore fill the stored
 * state first, then send it through the same Apply functions as the setters.
 */
#include "compat/d3d8/GlPipeline.h"

#include <bit>

namespace {

// The parts of a vertex in the order they lie in memory: three floats, three floats, one packed
// colour, and two floats for each texture coordinate set.
constexpr UINT kPositionBytes = 12;
constexpr UINT kNormalBytes = 12;
constexpr UINT kColorBytes = 4;
constexpr UINT kTexCoordBytes = 8;

// Half a pixel, less 1/1024: a pixel centre then lies just inside the texel a picture placed on
// whole coordinates shows there (Direct3D 8 hardware resolves that tie to it), too little to
// weigh in bilinear filtering of a picture placed at x.5.
constexpr float kPixelShift = 0.5f - 1.0f / 1024.0f;

constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

GLenum CompareFunction(const DWORD value)
{
    switch (value) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum StencilOperation(const DWORD value)
{
    switch (value) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    // Direct3D's INCR and DECR wrap round, so 255 + 1 gives 0 in an 8-bit stencil buffer. Plain
    // GL_INCR would stop at 255.
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum BlendFactor(const DWORD value)
{
    switch (value) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

void Enable(const GLenum capability, const bool on)
{
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// Splits a colour packed as 0xAARRGGBB: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 0.502.
void ColorOf(const D3DCOLOR color, GLfloat out[4])
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>(color >> 24) / 255.0f;
}

void InitialStates(DWORD states[], const bool depthBuffer)
{
    // Depth testing starts on only when the device has a depth buffer.
    states[D3DRS_ZENABLE] = depthBuffer ? TRUE : FALSE;
    states[D3DRS_ZWRITEENABLE] = TRUE;
    states[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    states[D3DRS_STENCILENABLE] = FALSE;
    states[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    states[D3DRS_STENCILREF] = 0;
    states[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    states[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    states[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    states[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    states[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    states[D3DRS_ALPHATESTENABLE] = FALSE;
    states[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    states[D3DRS_ALPHAREF] = 0;
    states[D3DRS_DITHERENABLE] = FALSE;
    states[D3DRS_ALPHABLENDENABLE] = FALSE;
    states[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    states[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    states[D3DRS_LIGHTING] = TRUE;
    states[D3DRS_AMBIENT] = 0;
    states[D3DRS_CULLMODE] = D3DCULL_CCW;
    states[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    states[D3DRS_FILLMODE] = D3DFILL_SOLID;
    states[D3DRS_FOGENABLE] = FALSE;
    states[D3DRS_FOGCOLOR] = 0;
    states[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    states[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
    // Fog distances are floats carried bit for bit in a DWORD, so 1.0f is stored as 0x3F800000.
    // ApplyFog turns them back the same way; a numeric conversion would give other distances.
    states[D3DRS_FOGSTART] = std::bit_cast<DWORD>(0.0f);
    states[D3DRS_FOGEND] = std::bit_cast<DWORD>(1.0f);
    states[D3DRS_RANGEFOGENABLE] = FALSE;
    states[D3DRS_COLORVERTEX] = TRUE;
    states[D3DRS_SPECULARENABLE] = FALSE;
    states[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    states[D3DRS_NORMALIZENORMALS] = FALSE;
}

void InitialStageStates(DWORD stageStates[])
{
    stageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stageStates[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stageStates[D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
    stageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stageStates[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    stageStates[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    stageStates[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    stageStates[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    stageStates[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    stageStates[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
}

// GL packs both filters into one value: LINEAR within a level and POINT between levels give
// GL_LINEAR_MIPMAP_NEAREST. Without a mip filter only the base level is sampled.
GLint MinificationFilter(const DWORD minFilter, const DWORD mipFilter)
{
    const bool linear = minFilter == D3DTEXF_LINEAR;
    switch (mipFilter) {
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

GLint AddressMode(const DWORD value)
{
    // GL_CLAMP_TO_EDGE keeps the border colour out of filtered edges. Modes other than CLAMP
    // repeat.
    return value == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

} // namespace

GlPipeline::~GlPipeline()
{
    Destroy();
}

void GlPipeline::Create()
{
    if (sampler == 0) {
        gl.GenSamplers(1, &sampler);
    }
    // Remembered because ApplyFog may use the NV fog setting only where the extension exists;
    // elsewhere GL would raise an error.
    fogDistance = GlHasFogDistance();
}

void GlPipeline::Destroy()
{
    // After a first Destroy the destructor makes no GL call here, so the pipeline can be torn down
    // while the context is still current.
    if (sampler != 0) {
        gl.BindSampler(0, 0);
        gl.DeleteSamplers(1, &sampler);
        sampler = 0;
    }
}

// The pixel shift and the target's buffer flags are not reset; they change through SetViewportSize
// and SetTargetBuffers.
void GlPipeline::Reset(const bool depthBuffer)
{
    InitialStates(current.renderStates, depthBuffer);
    InitialStageStates(current.stageStates);
    for (D3DMATRIX& matrix : current.transforms) {
        matrix = kIdentity;
    }
    current.vertexFormat = D3DFVF_XYZ;

    // BindVertexArrays passes plain memory addresses. With a buffer bound, GL would take them for
    // offsets into that buffer.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.ClientActiveTexture(GL_TEXTURE0);
    // A bound sampler overrides the filter and wrap settings of the texture itself, so the stage
    // states hold for whichever texture is bound.
    gl.BindSampler(0, sampler);
    // Multiplies texture and vertex colour, which matches the initial MODULATE of texture and
    // current.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    BindTexture(0);
    // Rows are tightly packed. Under GL's default alignment of 4, a row of five 16-bit pixels
    // would be taken as 12 bytes instead of 10.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Flat shading takes its colour from the first vertex in Direct3D, from the last by default in
    // GL.
    gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl.BlendEquation(GL_FUNC_ADD);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_MULTISAMPLE);
    glHint(GL_FOG_HINT, GL_NICEST);
    // Fog follows the depth of the fragment, not a fog coordinate supplied with the vertices.
    glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
    LoadProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&kIdentity.m[0][0]);
    modelViewDirty = true;

    lighting.Reset();
    ApplyAll();
}

void GlPipeline::ApplyAll()
{
    // States that share a GL call send it several times. The order does not matter, because the
    // shared functions read all their values from the stored state, which is complete by now.
    for (UINT index = 0; index < D3DRS_STATECOUNT; ++index) {
        Apply(static_cast<D3DRENDERSTATETYPE>(index));
    }
    ApplySampler();
}

void GlPipeline::Restore(const State& saved, const GlLighting::State& savedLighting)
{
    // Comes first, since everything below reads from current, the pixel shift in LoadProjection
    // included.
    current = saved;
    LoadProjection();
    modelViewDirty = true;
    lighting.Restore(savedLighting);
    ApplyAll();
    // Sets the GL binding and the texturing switch, which copying the state alone does not do.
    BindTexture(saved.texture);
}

// The requested states stay stored while the target lacks a buffer. With ZENABLE set, a target
// without depth turns GL_DEPTH_TEST off, and the next target with depth turns it on again without
// a new SetRenderState.
void GlPipeline::SetTargetBuffers(const bool depth, const bool stencil)
{
    targetDepth = depth;
    targetStencil = stencil;
    Apply(D3DRS_ZENABLE);
    Apply(D3DRS_STENCILENABLE);
}

HRESULT GlPipeline::SetRenderState(const D3DRENDERSTATETYPE state, const DWORD value)
{
    if (state >= D3DRS_STATECOUNT) {
        return D3DERR_INVALIDCALL;
    }
    current.renderStates[state] = value;
    Apply(state);
    return D3D_OK;
}

HRESULT GlPipeline::GetRenderState(const D3DRENDERSTATETYPE state, DWORD* const value) const
{
    if (state >= D3DRS_STATECOUNT || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = current.renderStates[state];
    return D3D_OK;
}

void GlPipeline::Apply(const D3DRENDERSTATETYPE state)
{
    const DWORD value = RenderState(state);
    switch (state) {
    case D3DRS_ZENABLE:
        Enable(GL_DEPTH_TEST, value != FALSE && targetDepth);
        break;
    case D3DRS_ZWRITEENABLE:
        // GL's depth clear obeys this mask as well, so depth is cleared only while writing is on.
        // The stencil write mask below acts on stencil clears in the same way.
        glDepthMask(value != FALSE ? GL_TRUE : GL_FALSE);
        break;
    case D3DRS_ZFUNC:
        glDepthFunc(CompareFunction(value));
        break;
    case D3DRS_STENCILENABLE:
        Enable(GL_STENCIL_TEST, value != FALSE && targetStencil);
        break;
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
        // GL takes function, reference and mask in one call and the three operations in another,
        // so a change to one resends the group.
        ApplyStencil();
        break;
    case D3DRS_STENCILWRITEMASK:
        glStencilMask(value);
        break;
    case D3DRS_ALPHATESTENABLE:
        Enable(GL_ALPHA_TEST, value != FALSE);
        break;
    case D3DRS_ALPHAFUNC:
    case D3DRS_ALPHAREF:
        ApplyAlphaTest();
        break;
    case D3DRS_DITHERENABLE:
        Enable(GL_DITHER, value != FALSE);
        break;
    case D3DRS_ALPHABLENDENABLE:
        Enable(GL_BLEND, value != FALSE);
        break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        ApplyBlend();
        break;
    case D3DRS_LIGHTING:
        Enable(GL_LIGHTING, value != FALSE);
        break;
    case D3DRS_AMBIENT:
        lighting.SetAmbient(value);
        break;
    case D3DRS_CULLMODE:
        ApplyCulling();
        break;
    case D3DRS_SHADEMODE:
        glShadeModel(value == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        break;
    case D3DRS_FILLMODE:
        glPolygonMode(GL_FRONT_AND_BACK,
            value == D3DFILL_POINT ? GL_POINT : (value == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL));
        break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_RANGEFOGENABLE:
        ApplyFog();
        break;
    // Nothing is sent here. BindVertexArrays looks at COLORVERTEX and NORMALIZENORMALS for each
    // draw, because their effect depends on what the vertices contain.
    case D3DRS_COLORVERTEX:
    case D3DRS_SPECULARENABLE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_STATECOUNT:
        break;
    }
}

void GlPipeline::ApplyStencil() const
{
    glStencilFunc(CompareFunction(RenderState(D3DRS_STENCILFUNC)), static_cast<GLint>(RenderState(D3DRS_STENCILREF)),
        RenderState(D3DRS_STENCILMASK));
    glStencilOp(StencilOperation(RenderState(D3DRS_STENCILFAIL)), StencilOperation(RenderState(D3DRS_STENCILZFAIL)),
        StencilOperation(RenderState(D3DRS_STENCILPASS)));
}

void GlPipeline::ApplyBlend() const
{
    glBlendFunc(BlendFactor(RenderState(D3DRS_SRCBLEND)), BlendFactor(RenderState(D3DRS_DESTBLEND)));
}

void GlPipeline::ApplyAlphaTest() const
{
    // Only the low byte of the reference counts, scaled to GL's 0 to 1 range: 0x80 becomes 0.502.
    glAlphaFunc(
        CompareFunction(RenderState(D3DRS_ALPHAFUNC)), static_cast<float>(RenderState(D3DRS_ALPHAREF) & 0xFF) / 255.0f);
}

void GlPipeline::ApplyCulling() const
{
    const DWORD mode = RenderState(D3DRS_CULLMODE);
    // Any mode but the two windings draws both sides.
    if (mode != D3DCULL_CCW && mode != D3DCULL_CW) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    // The back face is the one culled in both modes; the mode only decides which winding counts as
    // front.
    glCullFace(GL_BACK);
    // Clip space is upside down: the winding seen on screen is the opposite in GL's terms.
    glFrontFace(mode == D3DCULL_CCW ? GL_CCW : GL_CW);
}

void GlPipeline::ApplyFog() const
{
    // The table mode wins over the vertex mode when both are set. Only linear fog is turned on:
    // table NONE with vertex LINEAR gives fog, while an exponential table mode switches it off.
    const DWORD mode = RenderState(D3DRS_FOGTABLEMODE) != D3DFOG_NONE ? RenderState(D3DRS_FOGTABLEMODE)
                                                                       : RenderState(D3DRS_FOGVERTEXMODE);
    Enable(GL_FOG, RenderState(D3DRS_FOGENABLE) != FALSE && mode == D3DFOG_LINEAR);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, std::bit_cast<float>(RenderState(D3DRS_FOGSTART)));
    glFogf(GL_FOG_END, std::bit_cast<float>(RenderState(D3DRS_FOGEND)));
    GLfloat color[4];
    ColorOf(RenderState(D3DRS_FOGCOLOR), color);
    glFogfv(GL_FOG_COLOR, color);
    if (fogDistance) {
        // Range fog measures the straight distance to the eye, the other mode only the depth along
        // the view axis, so objects do not change their fog at the screen's edge when range fog is
        // on and the camera turns.
        glFogi(GL_FOG_DISTANCE_MODE_NV,
            RenderState(D3DRS_RANGEFOGENABLE) != FALSE ? GL_EYE_RADIAL_NV : GL_EYE_PLANE_ABSOLUTE_NV);
    }
}

HRESULT GlPipeline::SetTextureStageState(const DWORD stage, const D3DTEXTURESTAGESTATETYPE state, const DWORD value)
{
    // Only texture stage 0 exists here, and the state index has to fit the stored array.
    if (stage != 0 || state >= D3DTSS_STATECOUNT) {
        return D3DERR_INVALIDCALL;
    }
    current.stageStates[state] = value;
    ApplySampler();
    return D3D_OK;
}

void GlPipeline::ApplySampler() const
{
    gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
        current.stageStates[D3DTSS_MAGFILTER] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
        MinificationFilter(current.stageStates[D3DTSS_MINFILTER], current.stageStates[D3DTSS_MIPFILTER]));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(current.stageStates[D3DTSS_ADDRESSU]));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(current.stageStates[D3DTSS_ADDRESSV]));
}

HRESULT GlPipeline::SetTransform(const D3DTRANSFORMSTATETYPE state, const D3DMATRIX* const matrix)
{
    // D3DTS_WORLD is the highest index accepted, which keeps the access inside the transforms
    // array.
    if (state > D3DTS_WORLD || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    current.transforms[state] = *matrix;
    // The projection has a GL matrix stack of its own and can be loaded at once. View and world
    // share the model-view matrix and are combined at the next draw.
    if (state == D3DTS_PROJECTION) {
        LoadProjection();
        return D3D_OK;
    }
    modelViewDirty = true;
    // Lights are placed in world space, so a new view moves them relative to the eye and a new
    // world matrix does not.
    if (state == D3DTS_VIEW) {
        lighting.MarkPositionsDirty();
    }
    return D3D_OK;
}

void GlPipeline::SetViewportSize(const UINT width, const UINT height)
{
    // Both sizes have to be above zero. At 640 by 480 the shifts are about 0.00156 and -0.00208;
    // with y pointing up in Direct3D's clip space, the picture moves right and down by just under
    // half a pixel.
    const float shiftX = kPixelShift * 2.0f / static_cast<float>(width);
    const float shiftY = -kPixelShift * 2.0f / static_cast<float>(height);
    if (shiftX == current.pixelShiftX && shiftY == current.pixelShiftY) {
        return;
    }
    current.pixelShiftX = shiftX;
    current.pixelShiftY = shiftY;
    LoadProjection();
}

// Clip space is turned upside down, the device's clip origin turns it back: the origin decides
// which edge through a pixel centre owns the pixel, and Direct3D's top edge must. A pixel is
// 2 / size of clip space; the translation scales with w, so it holds after the divide.
void GlPipeline::LoadProjection() const
{
    // GL multiplies each new matrix on the right, so a vertex meets them in reverse: first the
    // Direct3D projection, then the shift, then the flip.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(current.pixelShiftX, current.pixelShiftY, 0.0f);
    // Direct3D stores rows for row vectors and GL columns for column vectors, which is the same
    // order in memory, so the matrix needs no transposing.
    glMultMatrixf(&current.transforms[D3DTS_PROJECTION].m[0][0]);
    glMatrixMode(GL_MODELVIEW);
}

HRESULT GlPipeline::GetTransform(const D3DTRANSFORMSTATETYPE state, D3DMATRIX* const matrix) const
{
    if (state > D3DTS_WORLD || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = current.transforms[state];
    return D3D_OK;
}

HRESULT GlPipeline::SetVertexFormat(const DWORD format)
{
    // A position is required because VertexSize and BindVertexArrays count on one at the start of
    // each vertex.
    if ((format & D3DFVF_XYZ) == 0) {
        return D3DERR_INVALIDCALL;
    }
    current.vertexFormat = format;
    return D3D_OK;
}

// Has to agree with the offsets in BindVertexArrays. Position, normal and one texture coordinate
// set make 12 + 12 + 8 = 32 bytes.
UINT GlPipeline::VertexSize() const
{
    UINT size = kPositionBytes;
    if ((current.vertexFormat & D3DFVF_NORMAL) != 0) {
        size += kNormalBytes;
    }
    if ((current.vertexFormat & D3DFVF_DIFFUSE) != 0) {
        size += kColorBytes;
    }
    size += ((current.vertexFormat & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) * kTexCoordBytes;
    return size;
}

void GlPipeline::BindTexture(const GLuint name)
{
    current.texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // Name 0 turns texturing off, so the vertex colour comes through alone.
    Enable(GL_TEXTURE_2D, name != 0);
}

void GlPipeline::UpdateModelView()
{
    const bool lit = RenderState(D3DRS_LIGHTING) != FALSE;
    // Dirty light positions do not matter to an unlit draw; the flag stays set until the next lit
    // one.
    if (!modelViewDirty && !(lit && lighting.PositionsDirty())) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&current.transforms[D3DTS_VIEW].m[0][0]);
    // The lights go in between the two matrices. GL transforms them by what is loaded now, so
    // after the world matrix they would move along with the object being drawn.
    if (lit) {
        lighting.IssuePositions();
    }
    glMultMatrixf(&current.transforms[D3DTS_WORLD].m[0][0]);
    modelViewDirty = false;
}

// The offset walks through the vertex and grows only by the parts the format contains. GL keeps
// the addresses and not the data, so the vertices have to stay in place until the draw has read
// them.
void GlPipeline::BindVertexArrays(const unsigned char* const vertices, const UINT stride)
{
    const GLsizei step = static_cast<GLsizei>(stride);
    const bool lit = RenderState(D3DRS_LIGHTING) != FALSE;
    UINT offset = 0;
    glVertexPointer(3, GL_FLOAT, step, vertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    offset += kPositionBytes;

    if ((current.vertexFormat & D3DFVF_NORMAL) != 0) {
        glNormalPointer(GL_FLOAT, step, vertices + offset);
        glEnableClientState(GL_NORMAL_ARRAY);
        Enable(GL_NORMALIZE, RenderState(D3DRS_NORMALIZENORMALS) != FALSE);
        offset += kNormalBytes;
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisable(GL_NORMALIZE);
        // With a zero normal, the light's angle term is 0, so vertices without normals get no
        // diffuse light. GL keeps the last normal otherwise, and the previous draw's would light
        // them.
        glNormal3f(0.0f, 0.0f, 0.0f);
    }

    const bool diffuse = (current.vertexFormat & D3DFVF_DIFFUSE) != 0;
    // Has to come before the glColor4ub below: with colour material still on, that white would
    // replace the material's diffuse.
    lighting.SetColorMaterial(lit && diffuse && RenderState(D3DRS_COLORVERTEX) != FALSE);
    if (diffuse) {
        // A packed Direct3D colour lies in little-endian memory as blue, green, red, alpha, which
        // GL_BGRA reads without conversion.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, step, vertices + offset);
        glEnableClientState(GL_COLOR_ARRAY);
        offset += kColorBytes;
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        // The current colour is undefined after a draw from a colour array, so it is set each
        // time. Opaque white leaves the texture's colours unchanged.
        glColor4ub(255, 255, 255, 255);
    }

    if ((current.vertexFormat & D3DFVF_TEXCOUNT_MASK) != 0) {
        // Only the first coordinate set is used; further sets count in the vertex size alone.
        glTexCoordPointer(2, GL_FLOAT, step, vertices + offset);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // Without coordinates each vertex samples the texture at (0, 0), whatever an earlier draw
        // left behind.
        gl.MultiTexCoord4f(GL_TEXTURE0, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

void GlPipeline::PrepareDraw(const void* const vertices, const UINT stride)
{
    UpdateModelView();
    BindVertexArrays(static_cast<const unsigned char*>(vertices), stride);
}
