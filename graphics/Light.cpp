/*
 * Holds the lights of a scene and hands them to the renderer. Load turns XML elements into lights
 * by slot; nothing reaches the renderer until Apply sends the ambient colour and the lights, or
 * sends null to switch those slots off again. Clearing a set also switches its slots off, so a set
 * that goes away does not leave its lights burning.
 */
#include "graphics/Light.h"

#include "compat/win32/Win32Stderr.h"
#include "graphics/Matrix4.h"
#include "graphics/Quaternion.h"
#include "graphics/RenderDevice.h"
#include "platform/Numeric.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

const ColorValue kNoColour;

// Times 255, clamped to 0..255 and rounded to the nearest, halves to even.
u8 RoundedByte(const f32 channel)
{
    // A channel of 0.5 gives 127.5, which goes to the even 128; 1.2 gives 306 and is held at 255.
    return ChannelFromFloat(std::nearbyintf(std::clamp(channel * 255.0f, 0.0f, 255.0f)));
}

// "color" times "intensity" (1 when absent), alpha 0.
ColorValue LightColour(const XmlElementRef& element)
{
    f32 rgb[3] = {1.0f, 1.0f, 1.0f};
    element.Float3Attribute("color", rgb[0], rgb[1], rgb[2]);
    f32 intensity = 1.0f;
    element.FloatAttribute("intensity", intensity);
    return {rgb[0] * intensity, rgb[1] * intensity, rgb[2] * intensity, 0.0f};
}

// (0, 0, -1) turned by the normalised "rot" quaternion, else "lnorm" as given.
Vec3 LightDirection(const XmlElementRef& element)
{
    Quaternion rotation;
    if (element.Float4Attribute("rot", rotation.x, rotation.y, rotation.z, rotation.w)) {
        Matrix4 turn;
        // Normalising makes the length of "rot" irrelevant: (0, 0, 0, 2) turns the same way as (0,
        // 0, 0, 1).
        turn.SetQuaternion(rotation.Normalized());
        return turn.TransformNormal({0.0f, 0.0f, -1.0f}).Normalized();
    }
    Vec3 direction;
    element.Float3Attribute("lnorm", direction.x, direction.y, direction.z);
    return direction;
}

}  // namespace

Light::Light(const u32 index) : deviceIndex(index) {}

// Changes this object alone; the renderer sees it at the next Apply. Position, range and shadow
// flag keep their values.
void Light::SetDirectional(const ColorValue& ambientColour, const ColorValue& diffuseColour,
                           const ColorValue& specularColour, const Vec3& lightDirection, const f32 att0,
                           const f32 att1, const f32 att2)
{
    type = kLightDirectional;
    ambient = ambientColour;
    diffuse = diffuseColour;
    specular = specularColour;
    direction = lightDirection;
    attenuation[0] = att0;
    attenuation[1] = att1;
    attenuation[2] = att2;
}

// Leaves range as it is, which is why Load can read the range into the light before calling this.
void Light::SetPoint(const ColorValue& ambientColour, const ColorValue& diffuseColour,
                     const ColorValue& specularColour, const Vec3& lightPosition, const f32 att0, const f32 att1,
                     const f32 att2)
{
    type = kLightPoint;
    ambient = ambientColour;
    diffuse = diffuseColour;
    specular = specularColour;
    position = lightPosition;
    attenuation[0] = att0;
    attenuation[1] = att1;
    attenuation[2] = att2;
}

// The fields stay as they are, so a later Apply can switch the same light on again.
void Light::Disable() const
{
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetLight(deviceIndex, nullptr);
    }
}

LightSet::~LightSet()
{
    Clear();
}

void LightSet::Clear()
{
    for (std::unique_ptr<Light>& light : lights) {
        if (light != nullptr) {
            // Must come before the reset, because the renderer slot to switch off is stored in the
            // light.
            light->Disable();
            light.reset();
        }
    }
}

void LightSet::Load(const TiXmlElement& element)
{
    const XmlElementRef set(&element);
    set.Float3Attribute("ambient", ambient.r, ambient.g, ambient.b);
    ambient.a = 0.0f;
    i32 slot = 0;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string_view kind = child->Value();
        if (kind != "dir" && kind != "point") {
            continue;
        }
        // Checked after the kind filter, so other elements behind the eighth light do not set off
        // the message.
        if (slot >= kSlotCount) {
            SayOnStderr("caldrevin: lights: a set holds %d lights; the rest are ignored\n", kSlotCount);
            break;
        }
        const XmlElementRef attributes(child);
        auto light = std::make_unique<Light>(static_cast<u32>(slot));
        const ColorValue colour = LightColour(attributes);
        attributes.BoolAttribute("shadow", light->castShadow);
        if (kind == "dir") {
            const Vec3 direction = LightDirection(attributes);
            // A direction equal to a default Vec3 is what counts as none.
            if (direction == Vec3()) {
                SayOnStderr("caldrevin: lights: directional light %d has no direction and is left out\n", slot);
                // A refused light still uses up its slot, so later lights keep the slot of their
                // place in the file: a point light after one refused first light lands in slot 1.
                ++slot;
                continue;
            }
            light->SetDirectional(kNoColour, colour, kNoColour, direction, 1.0f, 0.0f, 0.0f);
        } else {
            Vec3 position;
            attributes.Float3Attribute("pos", position.x, position.y, position.z);
            attributes.FloatAttribute("range", light->range);
            light->SetPoint(kNoColour, colour, kNoColour, position, 1.0f, 0.0f, 0.0f);
        }
        lights[static_cast<std::size_t>(slot)] = std::move(light);
        ++slot;
    }
}

void LightSet::SetAmbient(const f32 r, const f32 g, const f32 b, const f32 a)
{
    ambient = {r, g, b, a};
}

void LightSet::SetLight(const i32 index, const Light& source)
{
    if (index < 0 || index >= kSlotCount) {
        return;
    }
    ambient = kNoColour;
    // The copy is made before the slot is overwritten, so the source may be the light already held
    // there.
    auto light = std::make_unique<Light>(source);
    // The copy brings the source's index along. Without this, a light taken from slot 5 into slot
    // 2 would still drive renderer slot 5, since Apply goes by deviceIndex.
    light->deviceIndex = static_cast<u32>(index);
    lights[static_cast<std::size_t>(index)] = std::move(light);
}

void LightSet::Apply(const bool on) const
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr) {
        return;
    }
    if (on) {
        device->SetState(RenderState::Ambient, device->MakeColor(RoundedByte(ambient.r), RoundedByte(ambient.g),
                                                                 RoundedByte(ambient.b), RoundedByte(ambient.a)));
    }
    // Empty slots are skipped, not switched off, so a light another set left on there stays on.
    // When changing sets, switch the old one off before the new one on; the other way round would
    // put out the slots they share.
    for (const std::unique_ptr<Light>& light : lights) {
        if (light != nullptr) {
            device->SetLight(light->deviceIndex, on ? light.get() : nullptr);
        }
    }
}

// The set keeps ownership: the pointer holds until the slot is replaced or the set is destroyed.
// Edits made through it reach the renderer with the next Apply.
Light* LightSet::LightAt(const i32 index) const
{
    if (index < 0 || index >= kSlotCount) {
        return nullptr;
    }
    return lights[static_cast<std::size_t>(index)].get();
}
