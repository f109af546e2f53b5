#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"

#include <memory>

// Control message of a picture sequence: b = picture number (1-based, 0 = none), a != 0 cross-fades
// from the picture shown to the new one in one second. Numbers outside the sequence are ignored.
inline constexpr i32 kAStaticShowPicture = 0;

// A sequence of pictures of which one is shown ("astatic"); all share the first picture's quads.
class GuiAStatic : public GuiControl {
public:
    GuiAStatic(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "images" with "image" children (src), numbered 1, 2, ... in file order.
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void OnMoved() override;
    void Draw() override;

    // False for a number outside 0..PictureCount().
    bool ShowPicture(i32 number, bool fade);

    i32 PictureCount() const { return pictureCount; }
    // 0 when none is shown.
    i32 CurrentNumber() const;
    bool IsFading() const { return fading != 0; }

private:
    void Attach();
    void DrawWithAlpha(const Picture* picture, u8 alpha);

    std::unique_ptr<Picture[]> pictures;
    i32 pictureCount = 0;
    Sprite sprite;
    const Picture* current = nullptr;
    const Picture* previous = nullptr;
    i64 fadeStart = 0;
    u8 fading = 0;
};
