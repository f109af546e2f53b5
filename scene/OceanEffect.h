#pragma once

#include "graphics/ColorValue.h"
#include "graphics/Mesh.h"
#include "graphics/OwnedTexture.h"
#include "platform/PerfCounter.h"
#include "scene/SceneEffect.h"

#include <array>
#include <vector>

class Camera;
class Panorama;

// One surf sprite along the shore: it swells and fades on a ten-second cycle from its phase.
struct SurfWave {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    f32 angle = 0.0f;
    f32 intensity = 0.0f;
    f32 phase = 0.0f;
    i32 surfIndex = 0;
};

// Water in a panorama location: a surface mesh showing the panorama, captured each frame,
// through a moving ripple, and surf sprites along a shoreline, on real time.
class OceanEffect final : public SceneEffect {
public:
    static constexpr i32 kCaptureSize = 512;
    static constexpr f32 kWaveSpacing = 40.0f;
    // More surf than any shore carries; a longer line gets no more.
    static constexpr i32 kMaxWaves = 4096;

    OceanEffect();

    // The surface ("KMS10") and the shoreline (XML with "vector" children) through the file
    // system; a file that does not read leaves no water or no surf.
    void Load(const char* surfacePath, const char* shorelinePath, const ColorValue& colour);

    void Draw() override;
    void SetCamera(Camera* camera) override;
    void Animate() override;
    // Captures the panorama into the reflection texture.
    bool PanoramaPass(Camera* camera, Panorama* panorama) override;

    i32 WaveCount() const { return static_cast<i32>(waves.size()); }
    const SurfWave& WaveAt(const i32 index) const { return waves[static_cast<std::size_t>(index)]; }
    i32 ShorelineCount() const { return static_cast<i32>(shoreline.size()); }
    bool HasWater() const { return surface.SubMeshCount() > 0; }
    // The texture lookup of the water's vertex at time t: border vertices keep their rest place.
    Vec3 LookupPosition(std::size_t vertex, f32 t) const;
    const Mesh& Surface() const { return surface; }

private:
    void LoadSurface(const char* path);
    void LoadShoreline(const char* path);
    void PlaceWaves();
    void DrawWater(const Matrix4& view);
    void DrawSurf(const Matrix4& view) const;

    OwnedTexture target;
    std::array<OwnedTexture, 3> surf;
    std::vector<SurfWave> waves;
    PerfCounter clock;
    Mesh surface;
    std::vector<Vec3> rest;
    std::vector<u8> border;
    f32 restMinZ = 0.0f;
    f32 restDepth = 0.0f;
    std::vector<Vec3> shoreline;
    Camera* camera = nullptr;
    ColorValue colour{1.0f, 1.0f, 1.0f, 1.0f};
};
