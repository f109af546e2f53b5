/*
 * Reads materials from XML and gives each one a texture for drawing. A colour becomes a small
 * one-colour texture during parsing, while a texture file is just noted as a path and loaded by
 * the first Bind that needs it. A material releases its texture on destruction, and MaterialList
 * owns its materials in one array that the next Load replaces.
 */
#include "graphics/Material.h"

#include "compat/win32/Win32Stderr.h"
#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "graphics/Texture.h"
#include "platform/Bitmap.h"
#include "platform/DataPath.h"
#include "platform/Numeric.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// r, g, b of "r,g,b,a", each 1 when missing and clamped to 0..1; the fourth is not used.
void ParseRgb(const char* const text, f32 (&rgb)[3])
{
    const char* cursor = text;
    // "0.5,,2" gives 0.5, 1 and 1: the empty part keeps the default and the 2 is clamped. Text
    // that is not a number reads as 0, not 1.
    for (f32& channel : rgb) {
        channel = 1.0f;
        if (cursor == nullptr) {
            continue;
        }
        const char* const comma = std::strchr(cursor, ',');
        const std::string_view part(cursor, comma != nullptr ? static_cast<std::size_t>(comma - cursor)
                                                             : std::strlen(cursor));
        if (part.find_first_not_of(" \t") != std::string_view::npos) {
            channel = std::clamp(static_cast<f32>(std::atof(std::string(part).c_str())), 0.0f, 1.0f);
        }
        // Null marks the end of the text, so the channels still to come get 1.
        cursor = comma != nullptr ? comma + 1 : nullptr;
    }
}

// outputSize must be at least 1, or the subtraction wraps. Capping the used length at outputSize -
// 1 leaves at least one byte for the copy: with 8 bytes holding "abc", 5 remain.
void AppendBounded(char* const output, const std::size_t outputSize, const char* const text)
{
    const std::size_t used = strnlen(output, outputSize - 1);
    CopyBounded(output + used, outputSize - used, text);
}

}  // namespace

Material::~Material()
{
    ReleaseTexture();
}

void Material::ReleaseTexture()
{
    if (texture != nullptr) {
        texture->Release();
        // Cleared so that a second call does not release the same reference again.
        texture = nullptr;
    }
}

void Material::Parse(const TiXmlElement& element, const char* const dir)
{
    const XmlElementRef ref(&element);
    // Read first because the refusal message below prints the name.
    ref.StringAttribute("name", name, sizeof name);
    // The file name is appended straight to this folder with no separator between, so dir has to
    // end with its own.
    CopyBounded(texturePath, dir != nullptr ? dir : "");
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string_view childName = child->Value();
        if (childName == "texture") {
            const char* const file = XmlElementRef(child).Attribute("file");
            if (file != nullptr && file[0] != '\0' && !IsContainedDataPath(file)) {
                SayOnStderr("caldrevin: material \"%s\": the texture \"%s\" leaves the data folder; refused\n",
                            name, file);
            } else if (file != nullptr) {
                AppendBounded(texturePath, sizeof texturePath, file);
            }
        } else if (childName == "color") {
            const char* const rgba = XmlElementRef(child).Attribute("rgba");
            if (rgba != nullptr) {
                MakeColourTexture(rgba);
            }
        }
    }
}

void Material::MakeColourTexture(const char* const rgba)
{
    ReleaseTexture();
    if (g_renderDevice == nullptr) {
        return;
    }
    f32 rgb[3];
    ParseRgb(rgba, rgb);
    Texture* made = nullptr;
    if (g_renderDevice->CreateTexture(&made, kColourTextureSide, kColourTextureSide, 0) < 0 || made == nullptr) {
        return;
    }
    // Stored before the bitmap is made, so the material owns the texture and releases it even if
    // the steps below fail.
    texture = made;
    Bitmap bitmap;
    if (!bitmap.Create(kColourTextureSide, kColourTextureSide, 24)) {
        return;
    }
    // The bitmap stores blue first, so a colour of "1,0,0" becomes the bytes 0, 0, 255.
    const u8 bgr[3] = {ChannelFromFloat(rgb[2] * 255.0f), ChannelFromFloat(rgb[1] * 255.0f),
                       ChannelFromFloat(rgb[0] * 255.0f)};
    for (i32 y = 0; y < kColourTextureSide; ++y) {
        // Each row starts from the pitch, since rows can be longer than three bytes a pixel.
        u8* row = bitmap.Pixels() + y * bitmap.Pitch();
        for (i32 x = 0; x < kColourTextureSide; ++x, row += 3) {
            std::memcpy(row, bgr, sizeof bgr);
        }
    }
    texture->Upload(bitmap);
}

void Material::Bind()
{
    // A texture made from a colour counts as loaded, so the path is then ignored. A failed load is
    // remembered and not repeated at each draw, but a missing resource manager is not a failure
    // and a later Bind tries again.
    if (texture == nullptr && !loadFailed && texturePath[0] != '\0' && g_resourceManager != nullptr) {
        texture = g_resourceManager->LoadTexture(texturePath, TextureFlags::MipChain);
        loadFailed = texture == nullptr;
    }
    if (g_renderDevice != nullptr) {
        // Sent even when null, so the texture of the material bound before does not stay in use.
        g_renderDevice->SetTexture(texture);
    }
}

void MaterialList::Load(const TiXmlElement& element, const char* const folder)
{
    CopyBounded(dir, folder != nullptr ? folder : "");
    const i32 children = XmlCountChildren(&element);
    // One entry per child is an upper bound; children of other kinds leave unused entries past
    // count. Replacing the array destroys the old materials, so pointers from an earlier Find no
    // longer hold.
    items = std::make_unique<Material[]>(static_cast<std::size_t>(children));
    count = 0;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr && count < children;
         child = child->NextSiblingElement()) {
        if (std::string_view(child->Value()) == "material") {
            items[static_cast<std::size_t>(count)].Parse(*child, dir);
            ++count;
        }
    }
}

// Loads by binding, so the renderer is left with the last material's texture set.
void MaterialList::LoadAll()
{
    for (i32 i = 0; i < count; ++i) {
        items[static_cast<std::size_t>(i)].Bind();
    }
}

// Ignores case, and the first of several materials with the same name wins.
Material* MaterialList::Find(const char* const materialName) const
{
    for (i32 i = 0; i < count; ++i) {
        Material& material = items[static_cast<std::size_t>(i)];
        if (EqualsNoCase(material.Name(), materialName)) {
            return &material;
        }
    }
    return nullptr;
}
