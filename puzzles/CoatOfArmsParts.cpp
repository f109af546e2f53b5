/*
 * Holds the pictures of the decorative parts and of the figures, and loads them lazily. The Load
 * methods read only names and positions from the XML; LoadPuzzleImage fetches a picture when it is
 * first asked for, and the entry that asked keeps owning it. For a part, Show prepares the
 * sprites, Next and Previous go through Show, and Draw paints what Show left ready.
 */
#include "puzzles/CoatOfArmsParts.h"

#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/SceneLoader.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

std::unique_ptr<TiledImage> LoadPuzzleImage(const char* const nodeDir, const char* const file)
{
    if (file == nullptr || file[0] == '\0' || !IsContainedDataPath(file)) {
        return nullptr;
    }
    char path[kPathFieldSize];
    // No separator is added, so nodeDir has to end with one. snprintf returns the length it
    // needed, so a result of the buffer size or more means the path was cut.
    const int length = std::snprintf(path, sizeof path, "%s%s", nodeDir, file);
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        return nullptr;
    }
    auto image = std::make_unique<TiledImage>();
    if (!image->Load(path)) {
        return nullptr;
    }
    image->Upload(true);
    return image;
}

void PlaceSprite(Sprite& sprite, const TiledImage& image, const f32 x, const f32 y)
{
    sprite.Build(image, false, 0.0f, kWhite);
    sprite.MoveTo(x, y, 0.0f);
}

bool CoatOfArmsPart::Load(const TiXmlElement& element, const char* const nodeDir)
{
    const XmlElementRef attributes(&element);
    if (!attributes.Int2Attribute("pos", x, y)) {
        return false;
    }
    attributes.StringAttribute("name", name);
    CopyBounded(dir, nodeDir);
    attributes.IntAttribute("duplicate", duplicateOffset);
    // The order of the "image" elements gives the index that Show and Current use.
    for (const TiXmlElement* child = element.FirstChildElement("image"); child != nullptr;
         child = child->NextSiblingElement("image")) {
        const XmlElementRef imageAttributes(child);
        CoatOfArmsPartImage entry;
        imageAttributes.StringAttribute("file", entry.file);
        imageAttributes.Int2Attribute("shift", entry.shiftX, entry.shiftY);
        images.push_back(std::move(entry));
    }
    return true;
}

// A failed load leaves the entry empty, so the next Show of that picture tries again.
const TiledImage* CoatOfArmsPart::LoadedImage(CoatOfArmsPartImage& entry) const
{
    if (entry.image == nullptr) {
        entry.image = LoadPuzzleImage(dir, entry.file);
    }
    return entry.image.get();
}

void CoatOfArmsPart::Show(const i32 index)
{
    // current keeps a valid index even if its picture fails to load, so stepping still moves on
    // from there.
    current = index >= 0 && index < ImageCount() ? index : -1;
    shown = nullptr;
    if (current < 0) {
        return;
    }
    CoatOfArmsPartImage& entry = images[static_cast<std::size_t>(current)];
    shown = LoadedImage(entry);
    if (shown == nullptr) {
        return;
    }
    PlaceSprite(sprite, *shown, static_cast<f32>(x + entry.shiftX), static_cast<f32>(y + entry.shiftY));
    if (duplicateOffset != 0) {
        // The copy is taken before the sprite itself moves. With x = 100 and an offset of 30, the
        // duplicate lands at 130 and the sprite at 70.
        duplicate.CopyFrom(sprite);
        duplicate.Translate(static_cast<f32>(duplicateOffset), 0.0f, 0.0f);
        sprite.Translate(static_cast<f32>(-duplicateOffset), 0.0f, 0.0f);
    }
}

void CoatOfArmsPart::Next()
{
    // With three pictures, going forward runs -1, 0, 1, 2, -1.
    Show(current + 1 < ImageCount() ? current + 1 : -1);
}

void CoatOfArmsPart::Previous()
{
    // From 0 this passes -1, which shows nothing; without pictures it is -1 as well.
    Show(current < 0 ? ImageCount() - 1 : current - 1);
}

void CoatOfArmsPart::Draw() const
{
    if (shown == nullptr) {
        return;
    }
    shown->Draw(sprite);
    if (duplicateOffset != 0) {
        shown->Draw(duplicate);
    }
}

void CoatOfArmsFigure::Load(const TiXmlElement& element, const char* const nodeDir)
{
    const XmlElementRef attributes(&element);
    CopyBounded(dir, nodeDir);
    attributes.StringAttribute("icon", iconFile);
    attributes.StringAttribute("image", imageFile);
}

const TiledImage* CoatOfArmsFigure::Loaded(const char* const file, std::unique_ptr<TiledImage>& slot) const
{
    if (slot == nullptr) {
        slot = LoadPuzzleImage(dir, file);
    }
    return slot.get();
}
