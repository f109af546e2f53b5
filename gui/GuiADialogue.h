#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"
#include "gui/TextLine.h"

// Control message of the choice list: a = number of choices, b = their texts (const char* const*).
// At most kADialogueMaxLines are kept.
inline constexpr i32 kADialogueSetChoices = 0;
inline constexpr i32 kADialogueMaxLines = 70;
inline constexpr i32 kADialogueVisibleLines = 3;

// The player's choices in a dialogue ("adialogue"): three lines shown at a time, the upper and
// lower halves of "scroll.kim" at the right scroll by one line, the line under the mouse
// highlighted; a click reports (id, index of the chosen choice).
class GuiADialogue : public GuiControl {
public:
    GuiADialogue(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // The scroll picture "scroll.kim" of the screen file's folder.
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void OnMoved() override;
    void Draw() override;
    void OnMouseDown(i32 x, i32 y) override;
    void OnMouseMove(i32 x, i32 y) override;
    void OnClick() override;

    void SetChoices(i32 count, const char* const* texts);

    i32 LineCount() const { return lineCount; }
    i32 FirstLine() const { return firstLine; }
    // The visible row under the mouse, 0..2, or -1.
    i32 HoveredLine() const { return hoveredLine; }
    const TextLine& Line(i32 index) const { return lines[index]; }

private:
    bool OnScrollPicture(i32 x) const;
    void Scroll(i32 step);
    void PlaceVisibleLines();
    void PlaceScrollPicture();
    void SetRowColour(i32 row, const f32 (&rgba)[4]);
    i32 RowAt(i32 x, i32 y) const;

    TextLine lines[kADialogueMaxLines];
    i32 lineCount = 0;
    Picture scrollPicture;
    Sprite scrollSprite;
    i32 firstLine = 0;
    i32 hoveredLine = -1;
    i32 lineHeight = 0;
};
