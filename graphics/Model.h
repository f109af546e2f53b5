#pragma once

#include "graphics/Animation.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "platform/Types.h"

#include <vector>

// One named animation of a model: its mesh file and optional animation file, relative to the
// model's folder; the animation is loaded on first use.
struct AnimRecord {
    char name[kNameFieldSize] = {};
    char meshFile[kNameFieldSize] = {};
    // Empty: the record shows the mesh without animation.
    char animFile[kNameFieldSize] = {};
    Animation animation;
};

// A 3D object that plays animations: a model description (".kmd" XML) names its records and
// materials; the model owns one mesh, loads a record's files when it is selected and plays the
// current animation on the engine clock.
class Model {
public:
    Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    ~Model();

    // Reads the description: records and materials; no mesh or animation file is read yet.
    // False when it cannot be read or parsed.
    bool Load(const char* path);
    // The description from a stream; file names stay relative to the folder of the last Load.
    bool ReadDescription(Stream& stream);
    // Loads every material's texture now.
    void LoadTextures();
    // Selects the first record of that name (ignoring ASCII case); false when none or its files
    // do not load.
    bool SetAnimation(const char* name);
    bool SetAnimationIndex(i32 index);
    // Plays the record; false when none, when it is the current animation already, or when its
    // files do not load.
    bool Play(const char* name, bool loop, bool blend);
    bool PlayIndex(i32 index, bool loop, bool blend);
    // Loads the record's animation without selecting it.
    void Preload(const char* name);
    // Advances the current animation to the engine clock.
    void Update();
    void Render();
    // Starts the current animation from time 0.
    void Start(bool loop);

    // The first record of that name, ignoring ASCII case; null when none.
    AnimRecord* FindRecord(const char* name);
    i32 RecordCount() const { return static_cast<i32>(records.size()); }
    const AnimRecord& RecordAt(const i32 index) const { return records[static_cast<std::size_t>(index)]; }
    Mesh& GetMesh() { return mesh; }
    const Mesh& GetMesh() const { return mesh; }
    const Animation* Current() const { return current; }
    const MaterialList& Materials() const { return materials; }
    const char* Dir() const { return dir; }
    bool HasMesh() const { return hasMesh != 0; }
    bool IsPlaying() const { return playing != 0; }
    bool IsLooping() const { return loop != 0; }
    const Vec3& GetScale() const { return scale; }
    void SetScale(const Vec3& newScale) { scale = newScale; }

private:
    bool SelectRecord(AnimRecord* record);
    bool PlayRecord(AnimRecord* record, bool loop, bool blend);
    bool LoadMeshFile(const char* file);
    bool LoadAnimation(AnimRecord& record) const;
    void ReadRecords(const TiXmlElement& animations);
    // Puts back the vertices the bound animation saved, when it holds them.
    void RestoreUnanimated();
    bool ReplaceMesh(const char* meshFile);
    // Scale and sub-mesh matrices into the vertices, once per unanimated state.
    void BakeRest();
    bool BindRecordAnimation(AnimRecord& record, bool keptMesh);

    i64 startTicks = 0;
    Mesh mesh;
    Animation* current = nullptr;
    // The animation last bound to the mesh: it holds the unanimated vertices, also while a
    // record without animation shows the mesh.
    Animation* bound = nullptr;
    MaterialList materials;
    std::vector<AnimRecord> records;
    char dir[kPathFieldSize] = {};
    u8 hasMesh = 0;
    u8 playing = 0;
    u8 loop = 0;
    // The mesh's rest vertices have the scale and the sub-mesh matrices in them.
    u8 restBaked = 0;
    Vec3 scale{1.0f, 1.0f, 1.0f};
};
