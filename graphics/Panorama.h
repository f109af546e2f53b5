#pragma once

#include "graphics/PanoramaLayer.h"
#include "platform/Types.h"

#include <memory>

class Camera;
class Stream;
struct Vec3;
struct ViewCameras;

// The cube picture of one panoramic location, read from a "KPN13" file: layer 0 is the base
// picture, decoded at load and always drawn; further layers are overlays, decoded when first
// shown and drawn while visible.
class Panorama {
public:
    Panorama() = default;
    Panorama(const Panorama&) = delete;
    Panorama& operator=(const Panorama&) = delete;
    ~Panorama() { Clear(); }

    // Deletes every layer; the panorama is empty and not loaded.
    void Clear();
    // Through the file system (packages first). False only when the path cannot be opened: a file
    // that Read refuses leaves the panorama empty, drawing nothing. A face picture refused for its
    // size is said by the path.
    bool Load(const char* path);
    // True at once when already loaded. False for another magic (nothing changes) and for a file
    // cut short or inconsistent (the panorama stays empty).
    bool Read(Stream& stream);

    // Draws through the panorama camera of the pair.
    void Render(const ViewCameras& cameras);
    // Per side: layer 0's face when it passes the frustum, then the same side of every visible
    // overlay that passes it. Sets the vertex format only: the caller sets the transforms (a view
    // that only turns) and switches culling, Z and lighting off.
    void RenderWithCamera(const Camera& camera);

    // The first layer of that name, ignoring ASCII case; -1 when none.
    i32 FindLayer(const char* layerName) const;
    // Showing a layer decodes it first when it never was. Nothing for an index outside the layers.
    void SetLayerVisible(i32 layer, bool visible);
    // Turns every face of the layer about the vertical axis; turns add up. Nothing for an index
    // outside the layers.
    void RotateLayer(f32 angle, i32 layer);

    // The four cube-space corners of a face's pixel rectangle ((x1, y1) top left, (x2, y2) bottom
    // right, y down) in the order top left, top right, bottom right, bottom left. False, with all
    // corners at the origin, for a face outside 0 to 5.
    static bool FaceRectToWorld(i32 face, f32 x1, f32 y1, f32 x2, f32 y2, Vec3 (&out)[4]);

    bool IsLoaded() const { return loaded != 0; }
    i32 LayerCount() const { return layerCount; }
    // The layer must be 0 to LayerCount() - 1.
    PanoramaLayer& Layer(const i32 layer) { return layers[layer]; }
    const PanoramaLayer& Layer(const i32 layer) const { return layers[layer]; }

private:
    bool HasLayer(const i32 layer) const { return layer >= 0 && layer < layerCount; }
    bool ReadLayers(Stream& stream, i32 count);

    std::unique_ptr<PanoramaLayer[]> layers;
    i32 layerCount = 0;
    u8 loaded = 0;
    // The file last loaded, by which the layers name a picture refused for its size.
    char source[kPathFieldSize] = {};
};
