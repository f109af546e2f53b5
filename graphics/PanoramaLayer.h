#pragma once

#include "graphics/PanoramaFace.h"
#include "platform/MemoryFile.h"
#include "platform/Types.h"

#include <memory>

class Stream;
struct Matrix4;

// One named picture of a panorama on up to six faces: the base picture (layer 0) or an overlay
// whose face records stay undecoded until it is first shown.
class PanoramaLayer {
public:
    PanoramaLayer() = default;
    PanoramaLayer(const PanoramaLayer&) = delete;
    PanoramaLayer& operator=(const PanoramaLayer&) = delete;
    ~PanoramaLayer() = default;

    // The name, the layer block and the face records: decoded at once with decodeNow (the layer
    // is then visible), else kept as bytes. False when the layer is cut short, its face data do
    // not fit the stream, or (decoding now) the face records are bad or do not fill exactly the
    // face data size. A face picture refused for its size, now or when decoded, is said by
    // source (the panorama's file, kept by the panorama; empty: "a picture").
    bool Read(Stream& stream, bool decodeNow, const char* source);
    // Decodes the kept face records, once. A face whose record is bad stays empty, and so do the
    // faces after it.
    void Decode();
    // Turns every face by the matrix's rotation part.
    void Turn(const Matrix4& rotation);

    const char* Name() const { return name; }
    bool IsVisible() const { return visible != 0; }
    void SetVisible(const bool shown) { visible = shown ? 1 : 0; }
    bool IsDecoded() const { return decoded != 0; }
    // Null where the layer has no face on that side; the face must be 0 to 5.
    PanoramaFace* Face(const i32 face) const { return faces[face].get(); }
    // The face records kept for decoding.
    const MemoryFile& Pending() const { return pending; }

private:
    bool ReadName(Stream& stream);
    bool ReadFaces(Stream& stream);

    char name[kNameFieldSize] = {};
    std::unique_ptr<PanoramaFace> faces[kPanoramaFaceCount];
    MemoryFile pending;
    const char* source = nullptr;
    u8 visible = 0;
    u8 decoded = 0;
};
