/*
 * Places a rectangle of a panorama face in the world and draws a movie frame or an outline there.
 * LoadMovieEffect reads the element, calls Load for the corners and then tries PlayMovie. Per
 * frame, Animate fetches the newest picture, PanoramaPass supplies the camera, and Draw needs that
 * camera to show anything. The frame pointer alone decides between picture and outline, so a movie
 * that fails to open still leaves a visible outline.
 */
#include "scene/MovieEffect.h"

#include "compat/win32/Win32Stderr.h"
#include "graphics/Camera.h"
#include "graphics/Panorama.h"
#include "graphics/RenderDevice.h"
#include "movie/MovieTexture.h"
#include "platform/Xml.h"
#include "scene/PanoHotspot.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"

namespace {

constexpr f32 kRadiansPerDegree = 0.017453292f;

struct TexturedCorner {
    Vec3 position;
    f32 u = 0.0f;
    f32 v = 0.0f;
};

// Texture coordinates of the corners: top left, top right, bottom right, bottom left.
constexpr f32 kCornerUv[MovieEffect::kCornerCount][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

}  // namespace

MovieEffect::MovieEffect() = default;

MovieEffect::MovieEffect(std::unique_ptr<MovieTexture> movieTexture)
    : movie(std::move(movieTexture))
{
}

MovieEffect::~MovieEffect() = default;

void MovieEffect::Load(const char* const side, const i32 minX, const i32 minY, const i32 maxX, const i32 maxY,
                       const f32 shiftY)
{
    // Only the first letter counts; a null side becomes face -1, which is no face.
    const i32 face = side != nullptr ? PanoFaceOfSide(side[0]) : -1;
    Panorama::FaceRectToWorld(face, static_cast<f32>(minX), static_cast<f32>(minY), static_cast<f32>(maxX),
                              static_cast<f32>(maxY), quad);
    Matrix4 turn;
    // The shift turns the finished corners about the vertical axis, so 90 degrees, or 1.5708
    // radians, moves the rectangle a quarter of the way round. The box is extended after the turn
    // so that it holds the final corners.
    turn.SetAxisAngle(Vec3(0.0f, 1.0f, 0.0f), shiftY * kRadiansPerDegree);
    box.Reset();
    for (Vec3& corner : quad) {
        corner = turn.TransformNormal(corner);
        box.Extend(corner);
    }
    // Nothing is drawn until the next PanoramaPass gives a camera.
    camera = nullptr;
}

bool MovieEffect::PlayMovie(const char* const path)
{
    // A movie texture handed to the constructor is kept; one is made here only when none exists.
    if (movie == nullptr) {
        movie = std::make_unique<MovieTexture>();
    }
    // The previous movie's frame is dropped before opening, so Draw shows the outline until
    // Animate gets a new one, also when opening fails.
    frame = nullptr;
    if (!movie->Open(path)) {
        return false;
    }
    movie->Play(true, false);
    return true;
}

void MovieEffect::Animate()
{
    if (movie != nullptr) {
        // Null from Update leaves the last picture in place, which avoids falling back to the
        // outline between frames.
        if (Texture* const latest = movie->Update(); latest != nullptr) {
            frame = latest;
        }
    }
}

bool MovieEffect::PanoramaPass(Camera* const objectCamera, Panorama* const)
{
    camera = objectCamera;
    return false;
}

void MovieEffect::Draw()
{
    if (camera == nullptr || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    // Culling is off so the corner order does not matter, and depth is off so the quadrilateral
    // covers what was drawn before it. The two helpers rely on these states and on the checks of
    // camera and device above.
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 0);
    device.SetState(RenderState::Lighting, 0);
    const Matrix4 identity;
    const Matrix4 view = camera->View();
    device.SetTransform(TransformKind::Projection, &camera->Projection());
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &view);
    if (frame != nullptr) {
        DrawFrame();
    } else {
        DrawOutline();
    }
}

void MovieEffect::DrawOutline() const
{
    RenderDevice& device = *g_renderDevice;
    device.SetTexture(nullptr);
    device.SetVertexFormat(VertexFormat::Position);
    for (i32 corner = 0; corner < kCornerCount; ++corner) {
        // The remainder closes the outline: after corner 3 comes (3 + 1) % 4 = 0.
        const Vec3 line[2] = {quad[corner], quad[(corner + 1) % kCornerCount]};
        device.DrawUP(static_cast<u32>(PrimitiveType::LineList), line, 2);
    }
}

void MovieEffect::DrawFrame() const
{
    RenderDevice& device = *g_renderDevice;
    TexturedCorner corners[kCornerCount];
    for (i32 corner = 0; corner < kCornerCount; ++corner) {
        corners[corner] = {quad[corner], kCornerUv[corner][0], kCornerUv[corner][1]};
    }
    device.SetState(RenderState::AlphaBlendEnable, 0);
    // Clamping keeps the filter from mixing in the opposite edge of the picture at the border.
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    device.SetTexture(frame);
    device.SetVertexFormat(VertexFormat::Position | VertexFormat::TexCoord1);
    // The fan makes triangles 0-1-2 and 0-2-3, so corners and texture coordinates must run round
    // the outline in the same order.
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleFan), corners, kCornerCount);
}

std::unique_ptr<SceneEffect> LoadMovieEffect(const TiXmlElement& element, const Scene& scene)
{
    const XmlElementRef attributes(&element);
    const char* const side = attributes.Attribute("side");
    if (side == nullptr) {
        SayOnStderr("caldrevin: scene: a movie face of %s without \"side\" is left out\n", scene.SceneDir());
        return nullptr;
    }
    i32 minX = 0;
    i32 minY = 0;
    i32 maxX = 0;
    i32 maxY = 0;
    f32 shiftY = 0.0f;
    attributes.Int2Attribute("min", minX, minY);
    attributes.Int2Attribute("max", maxX, maxY);
    attributes.FloatAttribute("shiftY", shiftY);
    auto effect = std::make_unique<MovieEffect>();
    effect->Load(side, minX, minY, maxX, maxY, shiftY);
    if (const char* const file = attributes.Attribute("file"); file != nullptr) {
        char path[kPathFieldSize];
        // PlayMovie is reached only with a complete path. A failure is reported, but the effect is
        // still returned and draws its outline.
        if (!JoinDiskDataPath(path, scene.SceneDir(), "", file) || !effect->PlayMovie(path)) {
            SayOnStderr("caldrevin: scene: the movie \"%s\" of a movie face of %s does not play\n", file,
                        scene.SceneDir());
        }
    }
    return effect;
}
