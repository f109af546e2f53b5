/*
 * Reads, writes, transforms and draws static triangle meshes. A stream holds the magic, two
 * counts, the sub-meshes and then the material names; reading checks counts against the bytes left
 * and indices against their targets before the mesh takes the data over. Material runs refer to
 * names by index, and those names have no material until BindMaterials looks them up, which has to
 * happen again whenever the mesh or the material list is reloaded. Edits to vertices are made in
 * place and followed by new boxes.
 */
#include "graphics/Mesh.h"

#include "graphics/BinaryFields.h"
#include "graphics/Material.h"
#include "graphics/RenderDevice.h"
#include "platform/DiskFile.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"

#include <cstring>

namespace {

// Five raw bytes with no terminating zero, so sizeof is the exact length to read, compare and
// write.
constexpr char kMeshMagic[5] = {'K', 'M', 'S', '1', '0'};
constexpr u32 kSubMeshHeadBytes = 100;
// Name length and head: the fewest bytes a sub-mesh record takes.
constexpr u32 kSubMeshMinimumBytes = 2 + kSubMeshHeadBytes;

// Byte image of the fixed part of a sub-mesh record, so the member order is the file's order: 3 *
// 4 + 3 * 4 + 3 * 4 + 16 * 4 = 100 bytes. Padding or a new member would shift everything after it.
struct SubMeshHead {
    u32 vertexCount = 0;
    u32 indexCount = 0;
    u32 rangeCount = 0;
    f32 cornerA[3] = {};
    f32 cornerB[3] = {};
    f32 matrix[16] = {};
};
static_assert(sizeof(SubMeshHead) == kSubMeshHeadBytes);

// The two corners may come in either order on each axis, so they are sorted per component.
BoundingBox BoxFromCorners(const f32 (&a)[3], const f32 (&b)[3])
{
    BoundingBox box;
    box.min = {std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])};
    box.max = {std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2])};
    return box;
}

// Checks what drawing relies on: known materials, runs that stay inside the index list and indices
// that stay inside the vertex list. Runs may cover fewer indices than there are.
bool IndicesFit(const SubMesh& subMesh, const u32 materialCount)
{
    // 64 bits, because two runs of 0x80000000 indices would add up to 0 in 32 bits and pass.
    u64 rangeTotal = 0;
    for (const MaterialRange& range : subMesh.ranges) {
        if (range.materialIndex >= materialCount) {
            return false;
        }
        rangeTotal += range.indexCount;
    }
    if (rangeTotal > subMesh.indices.size()) {
        return false;
    }
    for (const u16 index : subMesh.indices) {
        if (index >= subMesh.vertices.size()) {
            return false;
        }
    }
    return true;
}

bool ReadSubMesh(Stream& stream, SubMesh& subMesh)
{
    SubMeshHead head;
    if (!ReadCountedName(stream, subMesh.name) || stream.Read(&head, sizeof head) != sizeof head) {
        return false;
    }
    // Computed in 64 bits so that large counts cannot wrap. 3 vertices, 3 indices and 1 range need
    // 96 + 6 + 8 = 110 bytes; a record claiming more than the stream has left is refused before
    // its arrays are read.
    const u64 bodyBytes = static_cast<u64>(head.vertexCount) * sizeof(MeshVertex)
        + static_cast<u64>(head.indexCount) * sizeof(u16) + static_cast<u64>(head.rangeCount) * sizeof(MaterialRange);
    if (bodyBytes > BytesLeft(stream)) {
        return false;
    }
    subMesh.box = BoxFromCorners(head.cornerA, head.cornerB);
    std::memcpy(subMesh.matrix.m, head.matrix, sizeof head.matrix);
    // Visibility is not stored in the file, so a sub-mesh starts out shown.
    subMesh.visible = true;
    return ReadRecords(stream, subMesh.vertices, head.vertexCount)
        && ReadRecords(stream, subMesh.indices, head.indexCount)
        && ReadRecords(stream, subMesh.ranges, head.rangeCount);
}

// Has to write the fields in the order ReadSubMesh takes them: name, head, vertices, indices,
// ranges.
bool WriteSubMesh(Stream& stream, const SubMesh& subMesh)
{
    SubMeshHead head;
    head.vertexCount = static_cast<u32>(subMesh.vertices.size());
    head.indexCount = static_cast<u32>(subMesh.indices.size());
    head.rangeCount = static_cast<u32>(subMesh.ranges.size());
    const Vec3& a = subMesh.box.min;
    const Vec3& b = subMesh.box.max;
    const f32 cornerA[3] = {a.x, a.y, a.z};
    const f32 cornerB[3] = {b.x, b.y, b.z};
    std::memcpy(head.cornerA, cornerA, sizeof cornerA);
    std::memcpy(head.cornerB, cornerB, sizeof cornerB);
    std::memcpy(head.matrix, subMesh.matrix.m, sizeof head.matrix);
    return WriteCountedName(stream, subMesh.name) && stream.Write(&head, sizeof head) == sizeof head
        && WriteRecords(stream, subMesh.vertices.data(), subMesh.vertices.size())
        && WriteRecords(stream, subMesh.indices.data(), subMesh.indices.size())
        && WriteRecords(stream, subMesh.ranges.data(), subMesh.ranges.size());
}

}  // namespace

void SubMesh::RecomputeBox()
{
    box.Reset();
    for (const MeshVertex& vertex : vertices) {
        box.Extend(vertex.Position());
    }
}

Mesh::Mesh() = default;
Mesh::~Mesh() = default;

bool Mesh::Load(const char* const path)
{
    FileHandle file;
    return file.Open(path, kModeRead) && Read(file);
}

bool Mesh::LoadFile(const char* const path)
{
    DiskFile file;
    return file.Open(path, kModeRead) && Read(file);
}

// Everything is read into locals and moved into the members only after the last check, which is
// how a failure leaves the mesh as it was.
bool Mesh::Read(Stream& stream)
{
    char magic[sizeof kMeshMagic] = {};
    u32 subMeshCount = 0;
    u32 materialNameCount = 0;
    if (stream.Read(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kMeshMagic, sizeof magic) != 0
        || !ReadU32(stream, subMeshCount) || !ReadU32(stream, materialNameCount)) {
        return false;
    }
    // Bounds the count before the vector is allocated: 1000 sub-meshes need at least 102000 bytes.
    if (static_cast<u64>(subMeshCount) * kSubMeshMinimumBytes > BytesLeft(stream)) {
        return false;
    }
    std::vector<SubMesh> readSubMeshes(subMeshCount);
    // Grows from the box the mesh already has, which in a new mesh is the single point (0, 0, 0).
    BoundingBox readBox = box;
    for (SubMesh& subMesh : readSubMeshes) {
        if (!ReadSubMesh(stream, subMesh)) {
            return false;
        }
        readBox.Extend(subMesh.box.min);
        readBox.Extend(subMesh.box.max);
    }
    // Each name takes at least its two length bytes.
    if (static_cast<u64>(materialNameCount) * sizeof(u16) > BytesLeft(stream)) {
        return false;
    }
    std::vector<MaterialRef> readRefs(materialNameCount);
    for (MaterialRef& ref : readRefs) {
        if (!ReadCountedName(stream, ref.name)) {
            return false;
        }
    }
    // RenderPlain draws without checks of its own, so content from a file depends on this pass.
    for (const SubMesh& subMesh : readSubMeshes) {
        if (!IndicesFit(subMesh, materialNameCount)) {
            return false;
        }
    }
    // Pointers handed out by FindSubMesh end here, and the new references have null materials
    // until BindMaterials runs.
    subMeshes = std::move(readSubMeshes);
    materialRefs = std::move(readRefs);
    box = readBox;
    return true;
}

// Sets the device state it needs and does not put the earlier state back.
void Mesh::Render()
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr) {
        return;
    }
    device->SetState(RenderState::CullMode, static_cast<u32>(CullMode::CounterClockwise));
    device->SetState(RenderState::ZWriteEnable, 1);
    device->SetState(RenderState::ZEnable, 1);
    device->SetState(RenderState::Lighting, lighting);
    device->SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Wrap));
    // Clears what earlier drawing left, so runs ahead of the first bound material do not pick up a
    // foreign texture.
    device->SetTexture(nullptr);
    device->SetVertexFormat(kMeshVertexFormat);
    device->SetTransform(TransformKind::World, &world);
    for (const SubMesh& subMesh : subMeshes) {
        if (!subMesh.visible) {
            continue;
        }
        // Start of the current run in the index list: runs of 6 and 3 indices start at 0 and 6.
        // The check below keeps offset within the list size, so the subtraction cannot wrap.
        u32 offset = 0;
        for (const MaterialRange& range : subMesh.ranges) {
            // Meshes made in code are not checked as files are.
            if (range.indexCount > subMesh.indices.size() - offset) {
                // Later runs start where this one ends, so the rest of the sub-mesh is given up
                // too.
                break;
            }
            // A run whose name found no material is still drawn.
            Material* const material =
                range.materialIndex < materialRefs.size() ? materialRefs[range.materialIndex].material : nullptr;
            if (material != nullptr) {
                material->Bind();
            }
            device->DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleList), subMesh.vertices.data(),
                                  static_cast<u32>(subMesh.vertices.size()), subMesh.indices.data() + offset,
                                  range.indexCount);
            offset += range.indexCount;
        }
    }
}

// Ignores the visible flag and draws the whole index list at once, including indices no run
// covers. Depth state and texture are left as the caller set them.
void Mesh::RenderPlain() const
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr) {
        return;
    }
    device->SetState(RenderState::CullMode, static_cast<u32>(CullMode::CounterClockwise));
    device->SetState(RenderState::Lighting, 0);
    device->SetVertexFormat(kMeshVertexFormat);
    device->SetTransform(TransformKind::World, &world);
    for (const SubMesh& subMesh : subMeshes) {
        device->DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleList), subMesh.vertices.data(),
                              static_cast<u32>(subMesh.vertices.size()), subMesh.indices.data(),
                              static_cast<u32>(subMesh.indices.size()));
    }
}

// The matrices stay in place afterwards, so a second call would move the vertices again;
// Model::BakeRest guards against that with restBaked.
void Mesh::ApplySubMeshMatrices()
{
    for (SubMesh& subMesh : subMeshes) {
        for (MeshVertex& vertex : subMesh.vertices) {
            const Vec4 moved = subMesh.matrix.Transform(vertex.Position());
            vertex.SetPosition({moved.x, moved.y, moved.z});
            // Directions must not pick up the translation. The result is not normalised, so a
            // scale in the matrix shows in its length.
            vertex.SetNormal(subMesh.matrix.TransformNormal(vertex.Normal()));
        }
        subMesh.RecomputeBox();
    }
    RecomputeBounds();
}

void Mesh::Scale(const f32 sx, const f32 sy, const f32 sz)
{
    for (SubMesh& subMesh : subMeshes) {
        for (MeshVertex& vertex : subMesh.vertices) {
            vertex.x *= sx;
            vertex.y *= sy;
            vertex.z *= sz;
        }
        subMesh.RecomputeBox();
    }
    RecomputeBounds();
}

// Goes through the vertices rather than the sub-mesh boxes, so it holds even where those boxes are
// out of date; it does not update them. Hidden sub-meshes count too.
void Mesh::RecomputeBounds()
{
    box.Reset();
    for (const SubMesh& subMesh : subMeshes) {
        for (const MeshVertex& vertex : subMesh.vertices) {
            box.Extend(vertex.Position());
        }
    }
}

SubMesh* Mesh::FindSubMesh(const char* const subMeshName)
{
    if (subMeshName == nullptr) {
        return nullptr;
    }
    for (SubMesh& subMesh : subMeshes) {
        if (EqualsNoCase(subMesh.name, subMeshName)) {
            return &subMesh;
        }
    }
    return nullptr;
}

// Returns the sub-mesh it changed, or null when the name is unknown.
SubMesh* Mesh::SetSubMeshVisible(const char* const subMeshName, const bool visible)
{
    SubMesh* const subMesh = FindSubMesh(subMeshName);
    if (subMesh != nullptr) {
        subMesh->visible = visible;
    }
    return subMesh;
}

// The references keep plain pointers into the list, so they are stale once the list is loaded
// again.
void Mesh::BindMaterials(const MaterialList& list)
{
    for (MaterialRef& ref : materialRefs) {
        ref.material = list.Find(ref.name);
    }
}

// A null name becomes an empty one. Model stores the mesh file name here to tell whether a mesh
// can be kept.
void Mesh::SetName(const char* const newName)
{
    CopyBounded(name, newName != nullptr ? newName : "");
}

// Mirrors Mesh::Read: counts first, then sub-meshes, with the material names last. A failure part
// way leaves the stream partly written.
bool WriteMesh(Stream& stream, const Mesh& mesh)
{
    if (stream.Write(kMeshMagic, sizeof kMeshMagic) != sizeof kMeshMagic
        || !WriteU32(stream, static_cast<u32>(mesh.SubMeshCount()))
        || !WriteU32(stream, static_cast<u32>(mesh.MaterialNameCount()))) {
        return false;
    }
    for (i32 i = 0; i < mesh.SubMeshCount(); ++i) {
        if (!WriteSubMesh(stream, mesh.SubMeshAt(i))) {
            return false;
        }
    }
    for (i32 i = 0; i < mesh.MaterialNameCount(); ++i) {
        if (!WriteCountedName(stream, mesh.MaterialRefAt(i).name)) {
            return false;
        }
    }
    return true;
}
