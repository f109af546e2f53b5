#pragma once

#include "graphics/Sprite.h"
#include "graphics/TiledImage.h"
#include "platform/Types.h"

#include <memory>
#include <vector>

class TiXmlElement;

// One picture of a part, loaded when it is first shown.
struct CoatOfArmsPartImage {
    std::unique_ptr<TiledImage> image;
    char file[kNameFieldSize] = {};
    i32 shiftX = 0;
    i32 shiftY = 0;
};

// A decorative part around the shield (helmet, crest, mantling, ...): the player cycles through
// its pictures; with a duplicate offset it is drawn twice, shifted left and right.
class CoatOfArmsPart {
public:
    // A "part" element; false without a "pos" pair.
    bool Load(const TiXmlElement& element, const char* nodeDir);
    // -1 shows nothing.
    void Show(i32 index);
    // Forward: none after the last. Back: the last before the first (from none).
    void Next();
    void Previous();
    void Draw() const;

    const char* Name() const { return name; }
    i32 Current() const { return current; }
    i32 ImageCount() const { return static_cast<i32>(images.size()); }

private:
    const TiledImage* LoadedImage(CoatOfArmsPartImage& entry) const;

    char name[kNameFieldSize] = {};
    char dir[kPathFieldSize] = {};
    std::vector<CoatOfArmsPartImage> images;
    i32 current = -1;
    i32 x = 0;
    i32 y = 0;
    i32 duplicateOffset = 0;
    Sprite sprite;
    Sprite duplicate;
    const TiledImage* shown = nullptr;
};

// A figure (charge): the chooser's icon and the picture placed on the shield, loaded on first use.
class CoatOfArmsFigure {
public:
    void Load(const TiXmlElement& element, const char* nodeDir);
    const TiledImage* Icon() { return Loaded(iconFile, icon); }
    const TiledImage* Image() { return Loaded(imageFile, image); }

private:
    const TiledImage* Loaded(const char* file, std::unique_ptr<TiledImage>& slot) const;

    char dir[kPathFieldSize] = {};
    char iconFile[kNameFieldSize] = {};
    char imageFile[kNameFieldSize] = {};
    std::unique_ptr<TiledImage> icon;
    std::unique_ptr<TiledImage> image;
};

// An image of the node's folder loaded and uploaded (the pixels freed); null when it does not load.
std::unique_ptr<TiledImage> LoadPuzzleImage(const char* nodeDir, const char* file);
// A sprite of the whole image in white, its top-left corner at (x, y).
void PlaceSprite(Sprite& sprite, const TiledImage& image, f32 x, f32 y);
