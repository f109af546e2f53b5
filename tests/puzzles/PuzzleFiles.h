#pragma once

#include "graphics/BmpCodec.h"
#include "graphics/Mesh.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/Text.h"
#include "tests/graphics/model/ModelFixtures.h"

#include <string>

// Files the puzzle tests write: masks, flame frames and box meshes.
namespace puzzle_test {

// A 24-bit BMP file of the bitmap.
inline std::string BmpBytes(const Bitmap& bitmap)
{
    DataBuffer buffer;
    BmpCodec().Encode(buffer, bitmap);
    return {reinterpret_cast<const char*>(buffer.Data()), buffer.Size()};
}

// A closed box of twelve triangles, its one material "Paint".
inline std::string BoxMeshBytes(const Vec3& low, const Vec3& high)
{
    Mesh mesh;
    model_test::SetMaterialNames(mesh, {"Paint"});
    SubMesh box;
    CopyBounded(box.name, "Box");
    for (int corner = 0; corner < 8; ++corner) {
        MeshVertex vertex;
        vertex.SetPosition({corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z});
        vertex.SetNormal({0.0f, 1.0f, 0.0f});
        box.vertices.push_back(vertex);
    }
    box.indices = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                   2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
    box.ranges = {{0, 0, 36}};
    box.RecomputeBox();
    mesh.SubMeshes().push_back(std::move(box));
    return model_test::MeshBytes(mesh);
}

// A raw 32-bit TGA picture of one colour (blue, green, red, alpha bytes).
inline std::string TgaBytes(const int width, const int height, const std::string& bgra = std::string("\x20\x80\xF0\xFF", 4))
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 8;
    for (int i = 0; i < width * height; ++i) {
        bytes += bgra;
    }
    return bytes;
}

}  // namespace puzzle_test
