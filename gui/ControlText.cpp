/*
 * Stateless helpers for the text and colours of controls. FittingText cuts what FittingPrefix
 * measures, and FittingPrefix walks the text by the font's DecodeGlyph, so the cut falls between
 * characters and not inside a multi-byte one.
 */
#include "gui/ControlText.h"

#include "gui/Font.h"
#include "platform/Xml.h"

namespace {

constexpr f32 kChannelScale = 1.0f / 255.0f;

// Small letters of Windows-1250 outside a..z and 0xE0..0xFE, with their capitals.
constexpr u8 kExtraCases[][2] = {
    {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
    {0xB3, 0xA3}, {0xB9, 0xA5}, {0xBA, 0xAA}, {0xBE, 0xBC}, {0xBF, 0xAF},
};
// Lies among the small letters but is no letter; subtracting 0x20 would turn it into the
// multiplication sign 0xD7.
constexpr u8 kDivisionSign = 0xF7;

}  // namespace

void ReadColourAttribute(const XmlElementRef& element, const char* const name, f32 (&colour)[4])
{
    // Read into a local array first, so an incomplete attribute cannot leave the caller's colour
    // half changed.
    f32 rgba[4] = {};
    if (!element.Float4Attribute(name, rgba[0], rgba[1], rgba[2], rgba[3])) {
        return;
    }
    for (i32 channel = 0; channel < 4; ++channel) {
        colour[channel] = rgba[channel] * kChannelScale;
    }
}

i32 FittingPrefix(const Font* const font, const std::string_view text, const i32 maxWidth)
{
    if (font == nullptr || font->IsEmpty()) {
        return static_cast<i32>(text.size());
    }
    i32 used = 0;
    i32 width = 0;
    while (static_cast<std::size_t>(used) < text.size() && text[used] != '\0') {
        const GlyphStep step = font->DecodeGlyph(text.substr(static_cast<std::size_t>(used)));
        // A step of length 0 would repeat this loop forever.
        if (step.length <= 0) {
            break;
        }
        const i32 glyphWidth = step.glyph != nullptr ? step.glyph->width : 0;
        // With glyphs 5 wide and maxWidth 12, two fit (10) and the third (15) ends the prefix.
        if (width + glyphWidth > maxWidth) {
            break;
        }
        width += glyphWidth;
        used += step.length;
    }
    return used;
}

std::string FittingText(const Font* const font, const char* const text, const i32 maxWidth)
{
    // A string_view must not be built from a null pointer, so null becomes an empty view.
    const std::string_view whole = text != nullptr ? std::string_view(text) : std::string_view();
    return std::string(whole.substr(0, static_cast<std::size_t>(FittingPrefix(font, whole, maxWidth))));
}

u8 UpperCase1250(const u8 byte)
{
    if (byte >= 'a' && byte <= 'z') {
        return static_cast<u8>(byte - 'a' + 'A');
    }
    if (byte >= 0xE0 && byte <= 0xFE && byte != kDivisionSign) {
        // For example 0xE1 becomes 0xC1.
        return static_cast<u8>(byte - 0x20);
    }
    for (const auto& pair : kExtraCases) {
        if (pair[0] == byte) {
            return pair[1];
        }
    }
    return byte;
}
