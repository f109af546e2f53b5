#pragma once

#include "graphics/Vector.h"
#include "scene/SceneEffect.h"

#include <memory>

class MovieTexture;
class Scene;
class Texture;
class TiXmlElement;

// A quadrilateral marked on a panorama face, in cube space like the panorama hotspots: drawn as
// its outline, or covered by a movie looping on it when one is given.
class MovieEffect final : public SceneEffect {
public:
    static constexpr i32 kCornerCount = 4;

    MovieEffect();
    // With a movie texture of the caller's (its decoder and clock).
    explicit MovieEffect(std::unique_ptr<MovieTexture> movie);
    ~MovieEffect() override;

    // The face of the side letter (first letter only), the rectangle in face pixels, turned
    // about the vertical axis by shiftY degrees. An unknown letter leaves every corner at the origin.
    void Load(const char* side, i32 minX, i32 minY, i32 maxX, i32 maxY, f32 shiftY);
    // Starts the movie file (a disk path) looping on the quadrilateral; false when it does not open.
    bool PlayMovie(const char* path);

    void Draw() override;
    void SetCamera(Camera*) override {}
    // Takes the movie's newest frame.
    void Animate() override;
    // Keeps the panorama's object camera, which Draw uses.
    bool PanoramaPass(Camera* camera, Panorama* panorama) override;

    const Vec3& Corner(const i32 index) const { return quad[index]; }
    // The movie frame drawn now; null while the outline is drawn.
    Texture* Frame() const { return frame; }

private:
    void DrawOutline() const;
    void DrawFrame() const;

    Camera* camera = nullptr;
    Vec3 quad[kCornerCount];
    std::unique_ptr<MovieTexture> movie;
    Texture* frame = nullptr;
};

// The "movie" element: "side", "min", "max", "shiftY" and an optional "file" (a movie of the
// scene folder). Null, with a message, without "side".
std::unique_ptr<SceneEffect> LoadMovieEffect(const TiXmlElement& element, const Scene& scene);
