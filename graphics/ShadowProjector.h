#pragma once

#include "graphics/Frustum.h"
#include "graphics/Geometry.h"
#include "graphics/Matrix4.h"
#include "platform/Types.h"

#include <vector>

class Camera;
class Light;
class Mesh;
class RenderTarget;
class SceneGeometry;
class Texture;

// Casts the shadow of one mesh from one light onto scene geometry: the silhouette is rendered
// from the light into a square texture, which is then projected onto the receiver triangles that
// both the light and the viewer see, multiplying the colours below.
class ShadowProjector {
public:
    static constexpr i32 kSmallestSize = 64;
    static constexpr i32 kLargestSize = 512;

    ShadowProjector() = default;
    ShadowProjector(const ShadowProjector&) = delete;
    ShadowProjector& operator=(const ShadowProjector&) = delete;
    ~ShadowProjector();

    // Keeps the receivers (not owned) and makes the textures; the size is brought into 64..512.
    // Without a render target no shadow is ever drawn.
    void Init(SceneGeometry* receivers, i32 size, bool useRenderTarget, const f32 rgb[3], bool depthWrite);
    // Renders the silhouette and collects the receivers; false when nothing is to be drawn. A
    // directional light gets the place of its light camera as its position.
    bool Update(const Camera& camera, Light& light, const Mesh& caster);
    // Draws the polygons collected by a true Update with the viewer's transforms set.
    void Draw() const;

    // The light camera at the light looking at the caster's middle; false, with nothing changed,
    // when the light lies within the caster's bounding sphere.
    bool PlaceLightCamera(const Vec3& light, const Mesh& caster);
    // Fills the polygons from the receivers facing both the light and the camera's eye and
    // inside both frusta, clipped by the light frustum; returns their count.
    i32 CollectReceivers(const Camera& camera, const Vec3& light);

    const Matrix4& View() const { return view; }
    const Matrix4& Projection() const { return projection; }
    const Frustum& LightFrustum() const { return frustum; }
    f32 FieldOfView() const { return fieldOfView; }
    i32 Size() const { return size; }
    bool HasRenderTarget() const { return renderTarget != nullptr; }
    i32 PolygonCount() const { return polygonCount; }
    const GeometryPolygon& PolygonAt(const i32 index) const { return polygons[static_cast<std::size_t>(index)]; }

private:
    void Release();
    void CreateShadowTexture(bool useRenderTarget);
    void CreateColourTexture(const f32 rgb[3]);
    void RenderSilhouette(const Mesh& caster) const;
    void DrawDepthPass() const;
    void DrawShadowPass() const;

    Matrix4 projection;
    Matrix4 view;
    Frustum frustum;
    f32 fieldOfView = 0.0f;
    SceneGeometry* receivers = nullptr;
    std::vector<GeometryPolygon> polygons;
    i32 polygonCount = 0;
    i32 size = 0;
    Texture* colourTexture = nullptr;
    Texture* shadowTexture = nullptr;
    RenderTarget* renderTarget = nullptr;
    bool depthWrite = false;
};
