/*
 * Keeps the material and lights as Direct3D values and translates them for OpenGL. The setters
 * check their input, store it and send colours, attenuation and cone at once. Positions and
 * directions wait for IssuePositions, because GL transforms them by the model-view matrix loaded
 * at the time of the call; until then positionsDirty is set. The colorMaterial flag mirrors
 * GL_COLOR_MATERIAL and decides whether the stored diffuse or the vertex colour is in force.
 */
#include "compat/d3d8/GlLighting.h"

#include "compat/d3d8/GlApi.h"

#include <algorithm>
#include <numbers>

namespace {

// GL rejects a shininess outside 0 to 128.
constexpr float kMaxShininess = 128.0f;
// The special GL cutoff for a light that shines in all directions; any other cutoff has to lie
// between 0 and 90 degrees.
constexpr float kPointCutoff = 180.0f;
constexpr float kMaxSpotCutoff = 90.0f;

GLenum LightName(const DWORD index)
{
    // GL numbers its light names consecutively, so slot 3 is GL_LIGHT3.
    return GL_LIGHT0 + index;
}

void Material(const GLenum name, const D3DCOLORVALUE& color)
{
    const GLfloat values[] = {color.r, color.g, color.b, color.a};
    glMaterialfv(GL_FRONT_AND_BACK, name, values);
}

void LightColor(const GLenum light, const GLenum name, const D3DCOLORVALUE& color)
{
    const GLfloat values[] = {color.r, color.g, color.b, color.a};
    glLightfv(light, name, values);
}

// What a slot holds when it is enabled without ever being set: a white light shining along +z.
D3DLIGHT8 DefaultLight()
{
    D3DLIGHT8 light {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

bool IsValidLight(const D3DLIGHT8& light)
{
    switch (light.Type) {
    case D3DLIGHT_POINT:
    case D3DLIGHT_SPOT:
        return true;
    case D3DLIGHT_DIRECTIONAL:
        // A directional light is nothing but its direction, so a zero vector is refused.
        return light.Direction.x != 0.0f || light.Direction.y != 0.0f || light.Direction.z != 0.0f;
    default:
        return false;
    }
}

} // namespace

void GlLighting::Reset()
{
    state.material = {};
    state.material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    // Cleared before ApplyMaterial, which would otherwise hold the diffuse colour back.
    colorMaterial = false;
    glDisable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    ApplyMaterial();
    for (DWORD i = 0; i < kLightCount; ++i) {
        state.slots[i] = {};
        glDisable(LightName(i));
    }
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // Adds the specular part after texturing, so the texture does not darken highlights.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    positionsDirty = true;
}

HRESULT GlLighting::SetMaterial(const D3DMATERIAL8* const newMaterial)
{
    if (newMaterial == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    state.material = *newMaterial;
    ApplyMaterial();
    return D3D_OK;
}

HRESULT GlLighting::GetMaterial(D3DMATERIAL8* const out) const
{
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = state.material;
    return D3D_OK;
}

HRESULT GlLighting::SetLight(const DWORD index, const D3DLIGHT8* const light)
{
    if (index >= kLightCount || light == nullptr || !IsValidLight(*light)) {
        return D3DERR_INVALIDCALL;
    }
    // The enabled flag is left alone, so a light that is on changes in place. A refused light
    // leaves the slot as it was.
    state.slots[index].defined = TRUE;
    state.slots[index].light = *light;
    ApplyLight(index);
    positionsDirty = true;
    return D3D_OK;
}

HRESULT GlLighting::GetLight(const DWORD index, D3DLIGHT8* const light) const
{
    if (index >= kLightCount || light == nullptr || state.slots[index].defined == FALSE) {
        return D3DERR_INVALIDCALL;
    }
    *light = state.slots[index].light;
    return D3D_OK;
}

HRESULT GlLighting::LightEnable(const DWORD index, const BOOL enable)
{
    if (index >= kLightCount) {
        return D3DERR_INVALIDCALL;
    }
    Slot& slot = state.slots[index];
    // Even a call that disables an unset slot defines it, and GetLight succeeds from then on.
    if (slot.defined == FALSE) {
        slot.defined = TRUE;
        slot.light = DefaultLight();
        ApplyLight(index);
    }
    // Any non-zero value is stored as TRUE, which keeps equal states equal byte for byte.
    slot.enabled = enable != FALSE ? TRUE : FALSE;
    ApplyEnabled(index);
    // IssuePositions skips lights that are off, so one just switched on may still have an old
    // position in GL.
    positionsDirty = true;
    return D3D_OK;
}

void GlLighting::ApplyEnabled(const DWORD index) const
{
    if (state.slots[index].enabled != FALSE) {
        glEnable(LightName(index));
    } else {
        glDisable(LightName(index));
    }
}

void GlLighting::Restore(const State& saved)
{
    state = saved;
    // Both the flag and the GL switch go off before ApplyMaterial, so that the restored diffuse is
    // really sent and taken.
    colorMaterial = false;
    glDisable(GL_COLOR_MATERIAL);
    ApplyMaterial();
    for (DWORD i = 0; i < kLightCount; ++i) {
        ApplyLight(i);
        ApplyEnabled(i);
    }
    positionsDirty = true;
}

HRESULT GlLighting::GetLightEnable(const DWORD index, BOOL* const enable) const
{
    if (index >= kLightCount || enable == nullptr || state.slots[index].defined == FALSE) {
        return D3DERR_INVALIDCALL;
    }
    *enable = state.slots[index].enabled;
    return D3D_OK;
}

void GlLighting::SetAmbient(const D3DCOLOR ambient) const
{
    // The colour is packed as alpha, red, green, blue from the top byte down: 0xFF804020 gives red
    // 0.502, green 0.251, blue 0.125 and alpha 1.
    const GLfloat values[] = {static_cast<float>((ambient >> 16) & 0xFF) / 255.0f,
        static_cast<float>((ambient >> 8) & 0xFF) / 255.0f, static_cast<float>(ambient & 0xFF) / 255.0f,
        static_cast<float>(ambient >> 24) / 255.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, values);
}

void GlLighting::SetColorMaterial(const bool on)
{
    if (on == colorMaterial) {
        return;
    }
    colorMaterial = on;
    if (on) {
        glEnable(GL_COLOR_MATERIAL);
        return;
    }
    glDisable(GL_COLOR_MATERIAL);
    // While colour material was on, vertex colours overwrote the diffuse in GL, so the stored one
    // has to be sent again.
    Material(GL_DIFFUSE, state.material.Diffuse);
}

void GlLighting::ApplyMaterial() const
{
    // With colour material on, the diffuse belongs to the vertex colours; SetColorMaterial sends
    // the stored value when it goes off.
    if (!colorMaterial) {
        Material(GL_DIFFUSE, state.material.Diffuse);
    }
    Material(GL_AMBIENT, state.material.Ambient);
    Material(GL_SPECULAR, state.material.Specular);
    Material(GL_EMISSION, state.material.Emissive);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(state.material.Power, 0.0f, kMaxShininess));
}

void GlLighting::ApplyLight(const DWORD index) const
{
    const D3DLIGHT8& light = state.slots[index].light;
    const GLenum name = LightName(index);
    LightColor(name, GL_DIFFUSE, light.Diffuse);
    LightColor(name, GL_SPECULAR, light.Specular);
    LightColor(name, GL_AMBIENT, light.Ambient);
    glLightf(name, GL_CONSTANT_ATTENUATION, light.Attenuation0);
    glLightf(name, GL_LINEAR_ATTENUATION, light.Attenuation1);
    glLightf(name, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
    float cutoff = kPointCutoff;
    if (light.Type == D3DLIGHT_SPOT) {
        // Phi is the whole cone in radians, GL wants half of it in degrees: a Phi of pi / 2 gives
        // 45.
        cutoff = std::clamp(light.Phi * 0.5f * 180.0f / std::numbers::pi_v<float>, 0.0f, kMaxSpotCutoff);
    }
    glLightf(name, GL_SPOT_CUTOFF, cutoff);
    // Exponent 0 lights the cone evenly from its axis to its edge.
    glLightf(name, GL_SPOT_EXPONENT, 0.0f);
}

void GlLighting::IssuePositions()
{
    for (DWORD i = 0; i < kLightCount; ++i) {
        const Slot& slot = state.slots[i];
        if (slot.enabled == FALSE) {
            continue;
        }
        const D3DLIGHT8& light = slot.light;
        if (light.Type == D3DLIGHT_DIRECTIONAL) {
            // Direct3D gives the way the light travels, GL the way towards the light, with w = 0
            // for infinitely far. A light shining down, (0, -1, 0), becomes (0, 1, 0, 0).
            const GLfloat position[] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
            glLightfv(LightName(i), GL_POSITION, position);
            continue;
        }
        const GLfloat position[] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
        glLightfv(LightName(i), GL_POSITION, position);
        const GLfloat direction[] = {light.Direction.x, light.Direction.y, light.Direction.z};
        // Point lights get a direction too, which their cutoff of 180 makes irrelevant.
        glLightfv(LightName(i), GL_SPOT_DIRECTION, direction);
    }
    positionsDirty = false;
}
