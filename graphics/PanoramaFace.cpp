/*
 * Reads one face record and puts its picture on the cube. ReadPicture creates the still image or
 * the animation and builds the sprite from it, then Place moves that sprite's vertices from pixels
 * to cube units and turns them onto the side. Placement and later turns change the vertices
 * themselves, so each ends by recomputing the bounds that Panorama tests against the frustum.
 */
#include "graphics/PanoramaFace.h"

#include "graphics/AnimatedImage.h"
#include "graphics/ImageBytes.h"
#include "graphics/Matrix4.h"
#include "graphics/TiledImage.h"
#include "platform/Stream.h"

#include <array>
#include <new>
#include <numbers>

namespace {

// One byte of kind, then left and top as 16-bit pixel offsets.
constexpr u32 kRecordHeadSize = 5;
constexpr u8 kStillPicture = 0;
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Sides 1 to 3 are quarter turns about the vertical axis, 4 and 5 quarter turns up and down. Entry
// 0 is not set here: Place and Panorama::FaceRectToWorld skip the turn for face 0.
std::array<Matrix4, kPanoramaFaceCount> BuildFaceMatrices()
{
    constexpr f32 pi = std::numbers::pi_v<f32>;
    const Vec3 vertical(0.0f, 1.0f, 0.0f);
    const Vec3 across(1.0f, 0.0f, 0.0f);
    std::array<Matrix4, kPanoramaFaceCount> matrices;
    matrices[1].SetAxisAngle(vertical, pi / 2.0f);
    matrices[2].SetAxisAngle(vertical, pi);
    matrices[3].SetAxisAngle(vertical, 3.0f * pi / 2.0f);
    matrices[4].SetAxisAngle(across, pi / 2.0f);
    matrices[5].SetAxisAngle(across, -pi / 2.0f);
    return matrices;
}

}  // namespace

const Matrix4& PanoramaFaceMatrix(const i32 face)
{
    // Built once, on the first call, and shared by all faces.
    static const std::array<Matrix4, kPanoramaFaceCount> matrices = BuildFaceMatrices();
    return matrices[static_cast<std::size_t>(face)];
}

// Constructor and destructor are defined here because the header only declares the image classes,
// and unique_ptr needs the full type to delete one.
PanoramaFace::PanoramaFace() = default;

PanoramaFace::~PanoramaFace() = default;

bool PanoramaFace::Read(Stream& stream, const i32 face, const char* const name)
{
    u8 head[kRecordHeadSize];
    if (stream.Read(head, kRecordHeadSize) != kRecordHeadSize || !ReadPicture(stream, head[0], name)) {
        return false;
    }
    Place(face, LoadU16(head + 1), LoadU16(head + 3));
    return true;
}

bool PanoramaFace::ReadPicture(Stream& stream, const u8 kind, const char* const name)
{
    // Any kind other than 0 is read as an animation. The new object goes into its member only
    // after its read succeeds, so a failure leaves the face empty.
    if (kind == kStillPicture) {
        std::unique_ptr<TiledImage> picture(new (std::nothrow) TiledImage);
        if (picture == nullptr || !picture->Read(stream, name)) {
            return false;
        }
        picture->Upload(true);
        sprite.Build(*picture, true, kPanoramaHalfSize, kWhite);
        image = std::move(picture);
        return true;
    }
    std::unique_ptr<AnimatedImage> frames(new (std::nothrow) AnimatedImage);
    if (frames == nullptr || !frames->Read(stream, name)) {
        return false;
    }
    sprite.BuildFromAnimation(*frames, true, kPanoramaHalfSize, kWhite);
    animation = std::move(frames);
    animated = 1;
    return true;
}

// The order matters: shift in pixels, scale to cube units, move to the face's top left corner,
// then turn. With left 384 and top 192, a vertex at (0, 0) goes to (384, -192), then (4.95,
// -2.475), then (0, 2.475).
void PanoramaFace::Place(const i32 face, const u16 left, const u16 top)
{
    if (left != 0 || top != 0) {
        sprite.Translate(static_cast<f32>(left), -static_cast<f32>(top), 0.0f);
    }
    sprite.Scale(kPanoramaUnitsPerPixel, kPanoramaUnitsPerPixel, 1.0f);
    sprite.Translate(-kPanoramaHalfSize, kPanoramaHalfSize, 0.0f);
    if (face != 0) {
        sprite.Transform3x3(PanoramaFaceMatrix(face));
    }
    ComputeBounds();
}

void PanoramaFace::Turn(const Matrix4& rotation)
{
    sprite.Transform3x3(rotation);
    ComputeBounds();
}

void PanoramaFace::ComputeBounds()
{
    bounds.Reset();
    const SpriteVertex* const vertices = sprite.Vertices();
    for (i32 i = 0; i < sprite.VertexCount(); ++i) {
        bounds.Extend(Vec3(vertices[i].x, vertices[i].y, vertices[i].z));
    }
}

void PanoramaFace::Draw()
{
    if (animation != nullptr) {
        animation->Draw(sprite);
    } else if (image != nullptr) {
        image->Draw(sprite);
    }
}
