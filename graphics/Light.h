#pragma once

#include "graphics/ColorValue.h"
#include "graphics/Vector.h"
#include "platform/Types.h"

#include <array>
#include <memory>

class TiXmlElement;

enum LightType : u32 {
    kLightPoint = 1,
    kLightSpot = 2,
    kLightDirectional = 3,
};

// One light of the renderer's eight slots, as RenderDevice::SetLight reads it.
class Light {
public:
    // sqrt of the largest float: the range of a light that reaches everything.
    static constexpr f32 kUnlimitedRange = 1.8446744e19f;

    explicit Light(u32 deviceIndex);

    void SetDirectional(const ColorValue& ambient, const ColorValue& diffuse, const ColorValue& specular,
                        const Vec3& direction, f32 att0, f32 att1, f32 att2);
    void SetPoint(const ColorValue& ambient, const ColorValue& diffuse, const ColorValue& specular,
                  const Vec3& position, f32 att0, f32 att1, f32 att2);
    // Switches the renderer's slot off.
    void Disable() const;

    u32 type = kLightPoint;
    Vec3 position;
    // Where a directional light travels.
    Vec3 direction;
    f32 range = kUnlimitedRange;
    f32 attenuation[3] = {};
    f32 spotTheta = 0.0f;
    f32 spotPhi = 0.0f;
    ColorValue diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    ColorValue ambient{1.0f, 1.0f, 1.0f, 1.0f};
    ColorValue specular{1.0f, 1.0f, 1.0f, 1.0f};
    u32 deviceIndex = 0;
    u8 castShadow = 0;
};

// One lighting situation: an ambient colour and up to eight directional or point lights, slot i
// holding the light of renderer slot i.
class LightSet {
public:
    static constexpr i32 kSlotCount = 8;

    LightSet() = default;
    LightSet(const LightSet&) = delete;
    LightSet& operator=(const LightSet&) = delete;
    // Switches every light of the set off.
    ~LightSet();

    // The "ambient" attribute and the "dir" and "point" children of a "set" element; lights
    // past the eighth are ignored, a directional light without a direction is refused.
    void Load(const TiXmlElement& element);
    void SetAmbient(f32 r, f32 g, f32 b, f32 a);
    // A copy of the light into slot index (0 to 7; others are ignored); clears the ambient colour.
    void SetLight(i32 index, const Light& source);
    // On: the ambient state and every light; off: every light switched off, ambient left.
    void Apply(bool on) const;

    const ColorValue& Ambient() const { return ambient; }
    // Null for an empty slot or an index outside 0 to 7.
    Light* LightAt(i32 index) const;

private:
    void Clear();

    ColorValue ambient{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<std::unique_ptr<Light>, kSlotCount> lights;
};
