#pragma once

#include "graphics/Sprite.h"
#include "graphics/TiledImage.h"
#include "gui/GuiControl.h"
#include "gui/HintBox.h"
#include "platform/Bitmap.h"

#include <string>
#include <vector>

// Control message of a translation overlay: b = the language suffix; texts and masks are read
// again for it.
inline constexpr i32 kATransSetLanguage = 0;

struct TransRegion {
    u32 id = 0;
    // Control-local; right and bottom are the first pixels outside.
    i32 x = 0;
    i32 y = 0;
    i32 right = 0;
    i32 bottom = 0;
    std::string text;
    // Without pixels the region is never hit.
    Bitmap mask;
};

// Invisible hot regions over a picture of foreign writing ("atrans"): while the mouse is over a
// region's mask, the region is brightened and a box at the mouse shows its text in the player's
// language. Masks come from the "KSM10" set "<folder><stem>.ksm", texts from
// "<folder><stem>_<suffix>.xml".
class GuiATrans : public GuiControl {
public:
    GuiATrans(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "mask" (name): the stem of the data files.
    void Load(const TiXmlElement& element, const char* folder) override;
    // The same from code.
    void Init(const char* stem, const char* folder);
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Hide() override;
    void Draw() override;
    void OnMouseMove(i32 x, i32 y) override;
    void OnMouseDrag(i32 x, i32 y) override;
    void OnMouseLeave() override;

    // False when the names of the data files do not fit a path.
    bool LoadLanguage(const char* suffix);

    i32 RegionCount() const { return static_cast<i32>(regions.size()); }
    const TransRegion& Region(i32 index) const { return regions[static_cast<std::size_t>(index)]; }
    // Id of the region under the mouse, -1 for none.
    i32 CurrentRegion() const;
    const HintBox& TextBox() const { return box; }
    const Sprite& HighlightSprite() const { return highlightSprite; }

private:
    void ReadTexts(const char* path);
    void ReadMasks(const char* path);
    // The index of the first region whose mask is set under the local point, -1 for none.
    i32 RegionAt(i32 x, i32 y) const;
    void Track(i32 x, i32 y);
    void MakeCurrent(i32 index);

    std::vector<TransRegion> regions;
    HintBox box;
    char stem[kNameFieldSize] = {};
    char folder[kPathFieldSize] = {};
    i32 current = -1;
    i32 mouseX = 0;
    i32 mouseY = 0;
    TiledImage highlight;
    Sprite highlightSprite;
};
