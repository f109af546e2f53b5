/*
 * Edits a short text typed only at its end and redraws it through one text line. Each change of
 * text, focus or position goes through Rebuild, which measures and lays out the text together with
 * the caret. OnChar relies on that measured width to decide whether another character fits, so a
 * change that skips Rebuild leaves both the picture and the limit out of date.
 */
#include "gui/GuiAEdit.h"

#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiEdit.h"
#include "gui/IControlParent.h"
#include "platform/Xml.h"


#include <tinyxml.h>

namespace {

constexpr char kCaret = '|';
constexpr f32 kRadiansPerDegree = 0.017453292f;

}  // namespace

GuiAEdit::GuiAEdit(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiTextField(x, y, w, h, id, owner)
{
}

void GuiAEdit::Load(const TiXmlElement& element, const char* const /*folder*/)
{
    if (const TiXmlElement* const properties = element.FirstChildElement("properties")) {
        const XmlElementRef attributes(properties);
        ReadFieldProperties(attributes);
        f32 degrees = 0.0f;
        if (attributes.FloatAttribute("rotate", degrees) != nullptr) {
            // Kept in radians: 90 degrees become about 1.5708. Without the attribute the rotation
            // stays as it was.
            rotation = degrees * kRadiansPerDegree;
        }
    }
    text.clear();
    text.reserve(static_cast<std::size_t>(maxLength) + 1);
    Rebuild();
}

i32 GuiAEdit::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    switch (msg) {
    case kAEditSetText:
        AssignText(reinterpret_cast<const char*>(b));
        Rebuild();
        break;
    case kAEditGetText:
        CopyTextOut(a, reinterpret_cast<char*>(b));
        break;
    case kEditLeave:
        LeaveFocusOrder();
        break;
    default:
        break;
    }
    return 0;
}

void GuiAEdit::OnChar(const i32 ch)
{
    if (ch == kBackspaceChar) {
        if (text.empty()) {
            if (parent != nullptr) {
                parent->FocusPrev();
            }
            return;
        }
        text.pop_back();
        Rebuild();
        return;
    }
    // Control characters and codes beyond one byte are dropped, as is anything typed into a field
    // that is already full.
    if (ch < 32 || ch > 255 || static_cast<i32>(text.size()) >= maxLength) {
        return;
    }
    const u8 byte = TypedByte(ch);
    const Font* const font = FontAt(fontIndex);
    const Glyph* const glyph = font != nullptr ? font->GlyphOfByte(byte) : nullptr;
    const i32 glyphWidth = glyph != nullptr ? glyph->width : 0;
    // While the field has focus textWidth includes the caret, so room for it is kept. With width
    // 100 and textWidth 92, a glyph 8 wide is refused and one 7 wide is taken.
    if (glyphWidth + textWidth >= width) {
        return;
    }
    text.push_back(static_cast<char>(byte));
    Rebuild();
    // Comes after Rebuild, so the last character is laid out before the focus moves on.
    if (static_cast<i32>(text.size()) >= maxLength && parent != nullptr) {
        parent->FocusNext();
    }
}

void GuiAEdit::OnSetFocus()
{
    hasFocus = 1;
    Rebuild();
}

void GuiAEdit::OnKillFocus()
{
    hasFocus = 0;
    Rebuild();
}

std::string GuiAEdit::ShownText() const
{
    // The caret is added to a copy only; text itself stays free of it, and so does its length
    // count.
    return hasFocus != 0 ? text + kCaret : text;
}

void GuiAEdit::Rebuild()
{
    const std::string shown = ShownText();
    const Font* const font = FontAt(fontIndex);
    textWidth = font != nullptr ? font->MeasureText(shown) : 0;
    line.SetFont(fontIndex);
    line.Build(shown, colour, static_cast<f32>(left), static_cast<f32>(top));
    // Follows each Build, which is given only the upright position; without this a rotated field
    // would straighten on the next key.
    if (rotation != 0.0f) {
        line.Rotate(rotation);
    }
}

void GuiAEdit::Draw()
{
    line.Draw();
}
