/*
 * Shows a thumbnail and three centred lines of text, with a frame behind them while highlighted.
 * Show marks the slot empty, so the owner has to send the contents after each Show. SetContents
 * works out the positions once, from the control's place and size at that moment, and Draw only
 * replays the result. The mouse and press handlers all go through SetHighlighted, which keeps the
 * frame and the text colour in step.
 */
#include "gui/GuiASlot.h"

#include "gui/BitmapImage.h"
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiHandler.h"
#include "platform/Bitmap.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <string_view>

namespace {

constexpr i32 kSlotFont = 5;
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

constexpr f32 Channel(const i32 value)
{
    return static_cast<f32>(value) / 255.0f;
}

// The values follow the field order of SlotStyle: frame at (2, 77), size not taken from the frame,
// thumbnail at (2, 2), first line at 81, then the idle and highlight colours.
constexpr SlotStyle kSlotStyle = {
    2, 77, false, 2, 2, 81, {Channel(1), Channel(2), Channel(69), 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
};

constexpr SlotStyle kSlot2Style = {
    0,
    0,
    true,
    4,
    5,
    86,
    {Channel(78), Channel(75), Channel(61), 1.0f},
    {Channel(232), Channel(232), Channel(223), 1.0f},
};

}  // namespace

GuiASlot::GuiASlot(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiASlot(x, y, w, h, id, owner, kSlotStyle)
{
}

// The style is kept by reference, so it must outlive the slot; the two constants above last as
// long as the program.
GuiASlot::GuiASlot(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner,
                   const SlotStyle& style)
    : GuiControl(x, y, w, h, id, owner), style(style)
{
}

GuiASlot2::GuiASlot2(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiASlot(x, y, w, h, id, owner, kSlot2Style)
{
}

void GuiASlot::Load(const TiXmlElement& element, const char* const folder)
{
    if (const TiXmlElement* const image = element.FirstChildElement("image")) {
        if (const char* const name = XmlElementRef(image).Attribute("src")) {
            frame.Load(name, folder);
        }
    }
    for (const TiXmlElement* sound = element.FirstChildElement("sound"); sound != nullptr;
         sound = sound->NextSiblingElement("sound")) {
        const XmlElementRef attributes(sound);
        const char* const type = attributes.Attribute("type");
        if (type != nullptr && EqualsNoCase(type, "focus")) {
            // Reset before reading, so with several focus sounds the last one counts.
            focusSound = -1;
            attributes.IntAttribute("id", focusSound);
        }
    }
}

i32 GuiASlot::Message(const i32 msg, const intptr_t /*a*/, const intptr_t b)
{
    if (msg == kASlotSetContents) {
        SetContents(reinterpret_cast<const SlotContents*>(b));
    }
    return 0;
}

bool GuiASlot::SetContents(const SlotContents* const contents)
{
    // Without contents nothing is touched: whatever the slot held before stays, as does its empty
    // flag.
    if (contents == nullptr) {
        return false;
    }
    for (TextLine& line : lines) {
        line.SetFont(kSlotFont);
    }
    const Font* const font = FontAt(kSlotFont);
    const i32 lineHeight = font != nullptr ? font->LineHeight() : 0;
    const char* const texts[kASlotLines] = {contents->line1, contents->line2, contents->line3};
    // The pointer may already be over the slot when contents arrive, so the colour follows the
    // present highlight.
    const f32 (&colour)[4] = highlighted != 0 ? style.highlightColour : style.idleColour;
    for (i32 index = 0; index < kASlotLines; ++index) {
        const std::string_view text = texts[index] != nullptr ? std::string_view(texts[index]) : std::string_view();
        // Without the font both width and line height count as 0, and the three lines share one
        // position.
        const i32 textWidth = font != nullptr ? font->MeasureText(text) : 0;
        // In a slot 200 wide, a text 120 wide starts 40 from the left edge; one 220 wide starts 10
        // before it.
        const i32 x = left + (width - textWidth) / 2;
        const i32 y = top + style.firstLineY + index * lineHeight;
        lines[index].Build(text, colour, static_cast<f32>(x), static_cast<f32>(y));
    }
    FillThumbnail(contents->thumbnail);
    empty = 0;
    return true;
}

void GuiASlot::FillThumbnail(const Bitmap* const picture)
{
    // The textures of the thumbnail shown before go first.
    thumbnail.ReleaseTextures();
    if (picture == nullptr || !ImageFromBitmap(*picture, thumbnail)) {
        return;
    }
    // The sprite is built at the origin and then moved to its place in the slot.
    thumbnailSprite.Build(thumbnail, false, 0.0f, kWhite);
    thumbnailSprite.Translate(static_cast<f32>(left + style.thumbnailX), static_cast<f32>(top + style.thumbnailY),
                              0.0f);
}

void GuiASlot::Show()
{
    empty = 1;
    highlighted = 0;
    frame.Restore();
    frame.Attach(left + style.frameX, top + style.frameY, frameSprite);
    // Without a loaded frame there is no size to take, and the control keeps the one it had.
    if (style.fitToFrame && frame.IsLoaded()) {
        SetSize(frame.Width(), frame.Height());
    }
}

void GuiASlot::Hide()
{
    frame.Invalidate();
    thumbnail.ReleaseTextures();
}

void GuiASlot::Draw()
{
    // The frame is drawn first, so the contents lie over it, and an empty slot still shows its
    // highlight.
    if (highlighted != 0) {
        frame.Draw(frameSprite);
    }
    if (empty != 0) {
        return;
    }
    thumbnail.Draw(thumbnailSprite);
    for (const TextLine& line : lines) {
        line.Draw();
    }
}

void GuiASlot::SetHighlighted(const bool on)
{
    highlighted = on ? 1 : 0;
    // The lines are already built, so their colour has to be changed here as well as the flag.
    for (TextLine& line : lines) {
        line.SetColor(on ? style.highlightColour : style.idleColour);
    }
}

void GuiASlot::OnPress()
{
    SetHighlighted(false);
}

void GuiASlot::OnRelease()
{
    SetHighlighted(false);
}

void GuiASlot::OnMouseLeave()
{
    SetHighlighted(false);
}

void GuiASlot::OnClick()
{
    // OnPress and OnRelease switch the highlight off, so a click turns it on again, before the
    // owner hears of it.
    SetHighlighted(true);
    ReportEvent(kGuiEventClick);
}

void GuiASlot::OnMouseEnter()
{
    SetHighlighted(true);
    RequestSound(focusSound);
}
