/*
 * Loads the layered cube picture of a location, draws it side by side and maps face pixels to cube
 * points. Load opens a path and hands the stream to Read, which checks the header and fills the
 * layers through ReadLayers. A failure past the header ends in Clear, so the layer array and its
 * count stay in step. Drawing goes by side first and by layer second, so overlays land on their
 * base face.
 */
#include "graphics/Panorama.h"

#include "graphics/Camera.h"
#include "graphics/ImageBytes.h"
#include "graphics/Matrix4.h"
#include "graphics/RenderDevice.h"
#include "graphics/ViewCameras.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"

#include <cstring>
#include <new>

namespace {

constexpr u8 kMagic[5] = {'K', 'P', 'N', '1', '3'};
// Five magic bytes, then the layer count as a 16-bit number at offset 5.
constexpr u32 kHeaderSize = 7;
// A name length and a layer block.
constexpr u32 kSmallestLayer = 2 + 35;
// 1 / 768.
constexpr f32 kPerFacePixel = 0.0013020834f;
constexpr f32 kFaceSide = 9.9f;

// Maps a pixel of face 0 onto the plane z = 4.95. Pixel y runs down and cube y runs up, hence the
// subtraction: (0, 0) gives (-4.95, 4.95) and (384, 384) gives the centre (0, 0).
Vec3 FacePoint(const f32 px, const f32 py)
{
    return {px * kFaceSide * kPerFacePixel - kPanoramaHalfSize, kPanoramaHalfSize - py * kFaceSide * kPerFacePixel,
            kPanoramaHalfSize};
}

bool PassesFrustum(const PanoramaFace* const face, const Frustum& frustum)
{
    return face != nullptr && frustum.ContainsBox(face->Bounds());
}

}  // namespace

void Panorama::Clear()
{
    layers.reset();
    layerCount = 0;
    loaded = 0;
}

bool Panorama::Load(const char* const path)
{
    FileHandle file;
    if (!file.Open(path, kModeRead)) {
        return false;
    }
    // Copied before Read, because the layers keep a pointer to this buffer and name the file by
    // it, also when they decode later.
    CopyBounded(source, path);
    Read(file);
    file.Close();
    return true;
}

bool Panorama::Read(Stream& stream)
{
    if (loaded != 0) {
        return true;
    }
    u8 header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) != kHeaderSize || std::memcmp(header, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    const i32 count = LoadU16(header + 5);
    // A layer takes at least 37 bytes, so a count the stream cannot hold is refused before the
    // array is allocated: 1000 layers need 37000 bytes left.
    if (u64{static_cast<u32>(count)} * kSmallestLayer > BytesLeft(stream) || !ReadLayers(stream, count)) {
        Clear();
        return false;
    }
    loaded = 1;
    return true;
}

bool Panorama::ReadLayers(Stream& stream, const i32 count)
{
    Clear();
    // No layers is a valid panorama: it counts as loaded and draws nothing.
    if (count == 0) {
        return true;
    }
    layers.reset(new (std::nothrow) PanoramaLayer[static_cast<std::size_t>(count)]);
    if (layers == nullptr) {
        return false;
    }
    layerCount = count;
    for (i32 i = 0; i < count; ++i) {
        if (!layers[i].Read(stream, i == 0, source)) {
            return false;
        }
    }
    return true;
}

void Panorama::Render(const ViewCameras& cameras)
{
    RenderWithCamera(cameras.panorama);
}

void Panorama::RenderWithCamera(const Camera& camera)
{
    if (layerCount == 0 || g_renderDevice == nullptr) {
        return;
    }
    g_renderDevice->SetVertexFormat(kSpriteVertexFormat);
    const Frustum& frustum = camera.GetFrustum();
    for (i32 side = 0; side < kPanoramaFaceCount; ++side) {
        PanoramaFace* const base = layers[0].Face(side);
        // When layer 0 has no face here or its face is out of view, the overlays of that side are
        // skipped too.
        if (!PassesFrustum(base, frustum)) {
            continue;
        }
        base->Draw();
        // Overlays are drawn in index order, so a later layer comes on top of an earlier one.
        for (i32 layer = 1; layer < layerCount; ++layer) {
            PanoramaFace* const overlay = layers[layer].Face(side);
            if (layers[layer].IsVisible() && PassesFrustum(overlay, frustum)) {
                overlay->Draw();
            }
        }
    }
}

i32 Panorama::FindLayer(const char* const layerName) const
{
    for (i32 i = 0; i < layerCount; ++i) {
        if (EqualsNoCase(layers[i].Name(), layerName)) {
            return i;
        }
    }
    return -1;
}

void Panorama::SetLayerVisible(const i32 layer, const bool visible)
{
    if (!HasLayer(layer)) {
        return;
    }
    if (visible) {
        layers[layer].Decode();
    }
    layers[layer].SetVisible(visible);
}

void Panorama::RotateLayer(const f32 angle, const i32 layer)
{
    if (!HasLayer(layer)) {
        return;
    }
    Matrix4 rotation;
    rotation.SetAxisAngle(Vec3(0.0f, 1.0f, 0.0f), angle);
    layers[layer].Turn(rotation);
}

bool Panorama::FaceRectToWorld(const i32 face, const f32 x1, const f32 y1, const f32 x2, const f32 y2,
                               Vec3 (&out)[4])
{
    if (face < 0 || face >= kPanoramaFaceCount) {
        for (Vec3& corner : out) {
            corner = Vec3();
        }
        return false;
    }
    out[0] = FacePoint(x1, y1);
    out[1] = FacePoint(x2, y1);
    out[2] = FacePoint(x2, y2);
    out[3] = FacePoint(x1, y2);
    // Face 0 already lies on the plane FacePoint uses; the other faces get the same turn that
    // places their pictures.
    if (face != 0) {
        const Matrix4& turn = PanoramaFaceMatrix(face);
        for (Vec3& corner : out) {
            corner = turn.TransformNormal(corner);
        }
    }
    return true;
}
