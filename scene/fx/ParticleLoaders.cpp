/*
 * Turns XML elements into particle effects that are placed and ready to run. The smoke, light
 * smoke, vapour and flame loaders share LoadPuff and differ in the effect type and the preset they
 * pass, with light smoke also reading its wind from the element. LoadVapour2 and LoadCampfire set
 * up emitters of other classes through their Init. The caller owns the effect returned, and the
 * scene argument is not used.
 */
#include "scene/fx/ParticleLoaders.h"

#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "platform/Xml.h"
#include "scene/fx/CampfireEmitter.h"
#include "scene/fx/PuffEmitter.h"
#include "scene/fx/VapourEmitter.h"

#include <cmath>

namespace {

constexpr const char* kSmokeTexture = "system\\fx\\smoke.jpg";
constexpr const char* kFlameTexture = "system\\fx\\flame.jpg";
constexpr const char* kFireTexture = "system\\fx\\fire.jpg";

// The values a puff element writes over the emitter's defaults.
struct PuffPreset {
    // The presets below fill these fields by position, so a field added or moved here has to be
    // added or moved in each of them.
    const char* texture;
    BlendFactor source;
    BlendFactor destination;
    u32 scheme;
    f32 rate;
    PuffEmitter::Spread speed;
    f32 spreadA;
    f32 spreadB;
    PuffEmitter::Spread size;
    PuffEmitter::Spread life;
    f32 damping;
    Vec3 wind;
};

constexpr f32 kFlameDamping = 0.058333334f;

// Zero with InvSrcColor multiplies the picture by one minus the texel, so this smoke darkens what
// is behind it: a source of 0.25 leaves 0.75 of the background. The other presets use One with One
// and brighten it instead.
const PuffPreset kSmokePreset{kSmokeTexture, BlendFactor::Zero, BlendFactor::InvSrcColor, PuffEmitter::kSmokeScheme,
                              40.0f, {7.5f, 5.0f}, 0.05f, 0.01f, {2.5f, 0.75f}, {5.5f, 0.0f}, 1.0f,
                              Vec3(-4.0f, 0.0f, 0.0f)};
const PuffPreset kLightSmokePreset{kSmokeTexture, BlendFactor::One, BlendFactor::One, PuffEmitter::kSmokeScheme,
                                   20.0f, {7.5f, 5.0f}, 0.05f, 0.025f, {5.0f, 1.5f}, {2.75f, 0.0f}, 1.0f, Vec3()};
// Differs from kLightSmokePreset only in having half the size values and a life of 5.0 in place of
// 2.75.
const PuffPreset kVapourPreset{kSmokeTexture, BlendFactor::One, BlendFactor::One, PuffEmitter::kSmokeScheme,
                               20.0f, {7.5f, 5.0f}, 0.05f, 0.025f, {2.5f, 0.75f}, {5.0f, 0.0f}, 1.0f, Vec3()};
// Serves both LoadFlame and LoadLFlame, so a change here shows in both effects.
const PuffPreset kFlamePreset{kFlameTexture, BlendFactor::One, BlendFactor::One, PuffEmitter::kFlameScheme,
                              10.0f, {2.5f, 0.41666666f}, 0.02f, 0.2f, {0.41666666f, 0.125f},
                              {0.45833334f, 0.083333336f}, kFlameDamping, Vec3()};
// Has half the speed and size values of kFlamePreset, a slightly lower rate and another colour
// scheme; the spreads, life and damping are the same.
const PuffPreset kFlame2Preset{kFlameTexture, BlendFactor::One, BlendFactor::One, PuffEmitter::kSecondFlameScheme,
                               8.75f, {1.25f, 0.20833333f}, 0.02f, 0.2f, {0.20833333f, 0.0625f},
                               {0.45833334f, 0.083333336f}, kFlameDamping, Vec3()};

Vec3 ReadPosition(const XmlElementRef& attributes)
{
    Vec3 position;
    attributes.Float3Attribute("pos", position.x, position.y, position.z);
    return position;
}

// Effect has to offer the setters and public fields written here and convert to SceneEffect. The
// preset is copied field by field, so the emitter keeps no tie to it and a loader may change
// values afterwards, as LoadLightSmoke does.
template <class Effect>
std::unique_ptr<SceneEffect> LoadPuff(const TiXmlElement& element, const PuffPreset& preset)
{
    const XmlElementRef attributes(&element);
    auto emitter = std::make_unique<Effect>();
    // Without a resource manager the emitter is still made, only with no texture.
    emitter->SetTexture(g_resourceManager != nullptr ? g_resourceManager->LoadTexture(preset.texture, 0) : nullptr);
    emitter->Timer().Start();
    emitter->SetBlend(static_cast<u32>(preset.source), static_cast<u32>(preset.destination));
    emitter->SetColourScheme(preset.scheme);
    emitter->rate = preset.rate;
    emitter->speed = preset.speed;
    emitter->spreadA = preset.spreadA;
    emitter->spreadB = preset.spreadB;
    emitter->size = preset.size;
    emitter->life = preset.life;
    emitter->damping = preset.damping;
    emitter->wind = preset.wind;
    emitter->PlaceAt(ReadPosition(attributes));
    return emitter;
}

}  // namespace

std::unique_ptr<SceneEffect> LoadSmoke(const TiXmlElement& element, const Scene&)
{
    return LoadPuff<SmokeEffect>(element, kSmokePreset);
}

std::unique_ptr<SceneEffect> LoadLightSmoke(const TiXmlElement& element, const Scene&)
{
    std::unique_ptr<SceneEffect> effect = LoadPuff<LightSmokeEffect>(element, kLightSmokePreset);
    // The cast holds because LoadPuff has just made a LightSmokeEffect, which is a PuffEmitter.
    // The wind is read after LoadPuff, as the preset would otherwise overwrite it.
    PuffEmitter& emitter = static_cast<PuffEmitter&>(*effect);
    XmlElementRef(&element).Float3Attribute("wind", emitter.wind.x, emitter.wind.y, emitter.wind.z);
    return effect;
}

std::unique_ptr<SceneEffect> LoadVapour(const TiXmlElement& element, const Scene&)
{
    return LoadPuff<VapourEffect>(element, kVapourPreset);
}

std::unique_ptr<SceneEffect> LoadVapour2(const TiXmlElement& element, const Scene&)
{
    // This emitter takes no preset: the element gives its position, and the texture is the only
    // value passed to Init.
    auto emitter = std::make_unique<VapourEmitter>();
    emitter->Init(kSmokeTexture);
    emitter->PlaceAt(ReadPosition(XmlElementRef(&element)));
    return emitter;
}

std::unique_ptr<SceneEffect> LoadFlame(const TiXmlElement& element, const Scene&)
{
    return LoadPuff<FlameEffect>(element, kFlamePreset);
}

std::unique_ptr<SceneEffect> LoadFlame2(const TiXmlElement& element, const Scene&)
{
    return LoadPuff<Flame2Effect>(element, kFlame2Preset);
}

std::unique_ptr<SceneEffect> LoadLFlame(const TiXmlElement& element, const Scene&)
{
    return LoadPuff<LFlameEffect>(element, kFlamePreset);
}

std::unique_ptr<SceneEffect> LoadCampfire(const TiXmlElement& element, const Scene&)
{
    const XmlElementRef attributes(&element);
    auto campfire = std::make_unique<CampfireEmitter>();
    // The place has to be set before Init, which adds the origin into the position of each flame.
    campfire->PlaceAt(ReadPosition(attributes));
    f32 width = 0.0f;
    f32 height = 0.0f;
    f32 minRadius = 0.0f;
    f32 maxRadius = 0.0f;
    f32 count = 0.0f;
    attributes.FloatAttribute("width", width);
    attributes.FloatAttribute("height", height);
    attributes.FloatAttribute("min", minRadius);
    attributes.FloatAttribute("max", maxRadius);
    attributes.FloatAttribute("num", count);
    const f32 flames = std::trunc(count);
    // The number is read as a float and limited before the cast, since a value that does not fit
    // an i32 makes the conversion undefined. 12.9 gives 12 flames, 5000 gives 1000, and 0.5, a
    // negative number or NaN gives none.
    const i32 made = !(flames > 0.0f) ? 0 : (flames > static_cast<f32>(CampfireEmitter::kMaxFlames)
                                                 ? CampfireEmitter::kMaxFlames : static_cast<i32>(flames));
    campfire->Init(kFireTexture, width, height, minRadius, maxRadius, made);
    return campfire;
}
