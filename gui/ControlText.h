#pragma once

#include "platform/Types.h"

#include <string>
#include <string_view>

class Font;
class XmlElementRef;

// An "rgba" attribute of four numbers 0 to 255 as colour channels 0 to 1; the colour is kept
// when the attribute is missing or incomplete.
void ReadColourAttribute(const XmlElementRef& element, const char* name, f32 (&colour)[4]);

// The number of bytes of the longest prefix of the text, in whole characters of the font, whose
// width is at most maxWidth. The whole text without a font.
i32 FittingPrefix(const Font* font, std::string_view text, i32 maxWidth);

// The longest prefix of the text (empty for null) that fits maxWidth.
std::string FittingText(const Font* font, const char* text, i32 maxWidth);

// The Windows-1250 capital of a small letter; every other byte as it is.
u8 UpperCase1250(u8 byte);
