#pragma once

#include "platform/Types.h"

#include <memory>

class Texture;
class TiXmlElement;

// What a mesh's index run is drawn with: a name the mesh's references match and one texture,
// loaded from a file beside the model description or made from a flat colour.
class Material {
public:
    static constexpr i32 kTexturePathSize = 256;
    static constexpr i32 kColourTextureSide = 4;

    Material() = default;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;
    ~Material();

    // Name, texture path (the folder and each "texture" file appended) and colour texture of
    // one "material" element.
    void Parse(const TiXmlElement& element, const char* dir);
    // Loads the texture on first use and makes it current; a load that failed is not retried.
    void Bind();

    const char* Name() const { return name; }
    const char* TexturePath() const { return texturePath; }
    Texture* GetTexture() const { return texture; }

private:
    void MakeColourTexture(const char* rgba);
    void ReleaseTexture();

    char name[kNameFieldSize] = {};
    char texturePath[kTexturePathSize] = {};
    Texture* texture = nullptr;
    bool loadFailed = false;
};

// The materials of one model, from its description's "materials" element.
class MaterialList {
public:
    // Replaces the list with the "material" children of the element; texture names are
    // relative to dir (ending with a backslash).
    void Load(const TiXmlElement& element, const char* dir);
    // Binds every material in order, loading their textures now.
    void LoadAll();
    // The first material of that name, ignoring ASCII case; null when none.
    Material* Find(const char* name) const;

    i32 Count() const { return count; }
    Material& At(const i32 index) const { return items[static_cast<std::size_t>(index)]; }
    const char* Dir() const { return dir; }

private:
    std::unique_ptr<Material[]> items;
    i32 count = 0;
    char dir[kPathFieldSize] = {};
};
