#pragma once

#include "graphics/BoundingBox.h"
#include "graphics/Matrix4.h"
#include "graphics/Object3D.h"
#include "platform/Types.h"

#include <vector>

class Material;
class MaterialList;
class Stream;

// Position, normal and one texture coordinate pair: the renderer's vertex format 0x13.
struct MeshVertex {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    f32 nx = 0.0f;
    f32 ny = 0.0f;
    f32 nz = 0.0f;
    f32 u = 0.0f;
    f32 v = 0.0f;

    Vec3 Position() const { return {x, y, z}; }
    Vec3 Normal() const { return {nx, ny, nz}; }
    void SetPosition(const Vec3& p)
    {
        x = p.x;
        y = p.y;
        z = p.z;
    }
    void SetNormal(const Vec3& n)
    {
        nx = n.x;
        ny = n.y;
        nz = n.z;
    }
};
static_assert(sizeof(MeshVertex) == 32);

inline constexpr u32 kMeshVertexFormat = 0x13;

// A run of indices drawn with one material; the runs of a sub-mesh follow each other.
struct MaterialRange {
    u16 materialIndex = 0;
    u16 unused = 0;
    u32 indexCount = 0;
};
static_assert(sizeof(MaterialRange) == 8);

struct MaterialRef {
    char name[kNameFieldSize] = {};
    // Bound by Mesh::BindMaterials; not owned.
    Material* material = nullptr;
};

struct SubMesh {
    char name[kNameFieldSize] = {};
    BoundingBox box;
    std::vector<MeshVertex> vertices;
    std::vector<u16> indices;
    std::vector<MaterialRange> ranges;
    Matrix4 matrix;
    bool visible = true;

    void RecomputeBox();
};

// Static triangle geometry read from a "KMS10" file: named sub-meshes with their own vertices,
// 16-bit indices and material runs, and the material names the runs refer to.
class Mesh : public Object3D {
public:
    static constexpr u32 kMaxSubMeshes = 65535;

    Mesh();
    ~Mesh() override;

    // Through the file system; false when the file cannot be opened or does not read.
    bool Load(const char* path);
    // The same from a file on disk.
    bool LoadFile(const char* path);
    // Replaces the content with the stream's. False, with nothing changed, on a wrong magic, a
    // count the bytes left cannot hold, a material index, a run or a vertex index out of range.
    bool Read(Stream& stream);

    // Every visible sub-mesh, each run with its bound material.
    virtual void Render();
    // Every sub-mesh without materials or lighting: shadow casters and reflections.
    void RenderPlain() const;
    // Bakes each sub-mesh's matrix into its vertices and recomputes the boxes.
    virtual void ApplySubMeshMatrices();
    void Scale(f32 sx, f32 sy, f32 sz);
    // The box of every vertex of every sub-mesh.
    void RecomputeBounds();

    // First sub-mesh of that name, ignoring ASCII case; null when none.
    SubMesh* FindSubMesh(const char* name);
    SubMesh* SetSubMeshVisible(const char* name, bool visible);
    // Each reference gets the first material of its name (ignoring ASCII case), else null.
    void BindMaterials(const MaterialList& list);

    const BoundingBox& Box() const { return box; }
    const char* Name() const { return name; }
    void SetName(const char* newName);
    i32 SubMeshCount() const { return static_cast<i32>(subMeshes.size()); }
    SubMesh& SubMeshAt(const i32 index) { return subMeshes[static_cast<std::size_t>(index)]; }
    const SubMesh& SubMeshAt(const i32 index) const { return subMeshes[static_cast<std::size_t>(index)]; }
    i32 MaterialNameCount() const { return static_cast<i32>(materialRefs.size()); }
    const MaterialRef& MaterialRefAt(const i32 index) const { return materialRefs[static_cast<std::size_t>(index)]; }
    u8 Lighting() const { return lighting; }
    void SetLighting(const u8 on) { lighting = on; }

    // For writers and tests: the content as it is to be stored.
    std::vector<SubMesh>& SubMeshes() { return subMeshes; }
    std::vector<MaterialRef>& MaterialRefs() { return materialRefs; }

private:
    BoundingBox box{Vec3(), Vec3()};
    char name[kNameFieldSize] = {};
    std::vector<SubMesh> subMeshes;
    std::vector<MaterialRef> materialRefs;
    u8 lighting = 0;
};

// Writes the mesh as a "KMS10" file (names cut to 99 characters); false when a write fails.
bool WriteMesh(Stream& stream, const Mesh& mesh);
