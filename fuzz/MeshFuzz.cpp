// Reads arbitrary bytes as a "KMS10" mesh, then poses it as a model shows it.
#include "graphics/Mesh.h"
#include "fuzz/FuzzStream.h"



extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes stream(data, size);
    Mesh mesh;
    if (mesh.Read(stream)) {
        mesh.ApplySubMeshMatrices();
        mesh.FindSubMesh("a");
    }
    return 0;
}
