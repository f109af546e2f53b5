// Reads arbitrary bytes as a "KSA10"/"KSA11" animation, then plays it on a small mesh.
#include "fuzz/FuzzStream.h"
#include "graphics/Animation.h"
#include "graphics/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes stream(data, size);
    Animation animation;
    if (!animation.Read(stream)) {
        return 0;
    }
    Mesh mesh;
    for (i32 i = 0; i < 2; ++i) {
        SubMesh& subMesh = mesh.SubMeshes().emplace_back();
        subMesh.vertices.resize(4);
    }
    animation.BindMesh(&mesh);
    for (const f32 t : {0.25f, 1.0f, 0.5f}) {
        animation.Evaluate(t);
        animation.ApplyToMesh();
    }
    animation.BlendFrom(animation);
    animation.ResetKeys();
    animation.RestoreMesh();
    return 0;
}
