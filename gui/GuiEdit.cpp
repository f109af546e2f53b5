/*
 * Edits one line of single-byte text: characters, keys and messages change the text, the caret and
 * the view bounds, and Update then brings these into line with each other and rebuilds the text
 * line and the caret line. Draw uses only what Update prepared, so a change that skips Update does
 * not reach the screen. The view is the half-open byte range from viewStart to viewEnd, and after
 * Update the caret lies within it, both ends included.
 */
#include "gui/GuiEdit.h"

#include "graphics/RenderDevice.h"
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "platform/Xml.h"

#include <algorithm>

#include <tinyxml.h>

namespace {

constexpr char kMaskByte = '*';
// The caret line keeps this gap to the top and bottom of the field.
constexpr i32 kCaretInset = 2;

}  // namespace

GuiEdit::GuiEdit(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiTextField(x, y, w, h, id, owner)
{
}

void GuiEdit::Load(const TiXmlElement& element, const char* const /*folder*/)
{
    if (const TiXmlElement* const properties = element.FirstChildElement("properties")) {
        const XmlElementRef attributes(properties);
        ReadFieldProperties(attributes);
        attributes.BoolAttribute("password", password);
    }
    text.clear();
    text.reserve(static_cast<std::size_t>(maxLength));
    caret = 0;
    viewStart = 0;
    viewEnd = 0;
    Update();
}

i32 GuiEdit::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    // The codes kAEditSetText and kAEditGetText fall to the default here and change nothing.
    switch (msg) {
    case kEditSetText:
        SetText(reinterpret_cast<const char*>(b));
        break;
    case kEditGetText:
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

void GuiEdit::SetText(const char* const value)
{
    AssignText(value);
    // The caret and the view's end both go to the end of the text, so Update can only trim from
    // the left: a text too long for the field shows its tail.
    caret = static_cast<i32>(text.size());
    viewEnd = caret;
    viewStart = std::min(viewStart, viewEnd);
    Update();
}

void GuiEdit::OnChar(const i32 ch)
{
    if (ch == kBackspaceChar) {
        if (caret > 0 && !text.empty()) {
            text.erase(static_cast<std::size_t>(caret - 1), 1);
            --caret;
            viewEnd = std::max(viewEnd - 1, 0);
            // The view would be empty although text remains to its left, so it steps back one
            // byte. With "abcd", the caret at 4 and the view 3 to 4, Backspace leaves the caret at
            // 3 and the view 2 to 3, showing "c".
            if (!text.empty() && viewStart == viewEnd) {
                --viewStart;
            }
            viewStart = std::clamp(viewStart, 0, viewEnd);
        }
        Update();
        return;
    }
    // Control characters such as Tab and Enter are dropped, while 128 to 255 pass as bytes of the
    // code page.
    if (ch < 32 || ch > 255) {
        return;
    }
    // A full field ignores the character. Otherwise the view grows with the text, and Update cuts
    // it back to the width.
    if (static_cast<i32>(text.size()) < maxLength) {
        text.insert(static_cast<std::size_t>(caret), 1, static_cast<char>(TypedByte(ch)));
        ++caret;
        ++viewEnd;
    }
    Update();
}

void GuiEdit::OnKey(const i32 key)
{
    // Editing keys do nothing in a masked field, so its caret moves only by typing, Backspace and
    // SetText.
    if (password != 0) {
        return;
    }
    const i32 length = static_cast<i32>(text.size());
    switch (key) {
    case kEditKeyDelete:
        if (caret < length) {
            text.erase(static_cast<std::size_t>(caret), 1);
        }
        break;
    case kEditKeyLeft:
        caret = std::max(caret - 1, 0);
        break;
    case kEditKeyRight:
        caret = std::min(caret + 1, length);
        break;
    case kEditKeyHome:
        caret = 0;
        break;
    case kEditKeyEnd:
        caret = length;
        break;
    default:
        return;
    }
    Update();
}

std::string GuiEdit::ShownText() const
{
    // The mask has as many bytes as the text, so caret and view indices fit either string.
    return password != 0 ? std::string(text.size(), kMaskByte) : text;
}

i32 GuiEdit::ShownWidth(const std::string& shown, const i32 from, const i32 to) const
{
    const Font* const font = FontAt(fontIndex);
    // Without a font every range measures 0, so Update trims nothing.
    if (font == nullptr || to <= from) {
        return 0;
    }
    return font->MeasureText(shown.data() + from, to - from);
}

void GuiEdit::Update()
{
    const std::string shown = ShownText();
    const i32 length = static_cast<i32>(shown.size());
    // A deletion may leave the view past the end of the text.
    viewEnd = std::clamp(viewEnd, 0, length);
    viewStart = std::clamp(viewStart, 0, viewEnd);
    if (caret < viewStart) {
        viewStart = caret;
    }
    if (caret > viewEnd) {
        viewEnd = caret;
    }
    const i32 room = width - 1;
    if (ShownWidth(shown, viewStart, viewEnd) > room) {
        // The right end gives way first, but not past the caret; only then does the left end move
        // up, so the caret stays in view. If each byte measures 10 and room is 55, a view 0 to 10
        // with the caret at 4 becomes 0 to 5, and with the caret at 10 it becomes 5 to 10.
        while (viewEnd > caret && ShownWidth(shown, viewStart, viewEnd) > room) {
            --viewEnd;
        }
        while (viewStart < caret && ShownWidth(shown, viewStart, viewEnd) > room) {
            ++viewStart;
        }
    }
    line.SetFont(fontIndex);
    line.Build(std::string_view(shown).substr(static_cast<std::size_t>(viewStart),
                                              static_cast<std::size_t>(viewEnd - viewStart)),
               colour, static_cast<f32>(left), static_cast<f32>(top));
    const Font* const font = FontAt(fontIndex);
    i32 x = left;
    for (i32 index = viewStart; index < caret && font != nullptr; ++index) {
        const Glyph* const glyph = font->GlyphOfByte(static_cast<u8>(shown[static_cast<std::size_t>(index)]));
        x += glyph != nullptr ? glyph->width : 0;
    }
    const u32 packed = RoundedColour(colour);
    caretLine[0] = {static_cast<f32>(x), static_cast<f32>(top + kCaretInset), 0.0f, packed};
    caretLine[1] = {static_cast<f32>(x), static_cast<f32>(top + height - kCaretInset), 0.0f, packed};
}

void GuiEdit::Draw()
{
    line.Draw();
    if (hasFocus == 0 || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetTexture(nullptr);
    device.SetVertexFormat(kColourVertexFormat);
    device.DrawUP(static_cast<u32>(PrimitiveType::LineList), caretLine, 2);
}
