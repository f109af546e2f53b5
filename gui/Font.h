#pragma once

#include "platform/Types.h"

#include <memory>
#include <string_view>

class Bitmap;
class Stream;
class Texture;

// Glyphs of the byte values 32 to 255 come first; extra glyphs of multi-byte characters follow.
inline constexpr i32 kFirstGlyphByte = 32;
inline constexpr i32 kSingleByteGlyphCount = 224;
inline constexpr char kFontMagic[5] = {'K', 'F', 'N', '1', '1'};

struct Glyph {
    i32 width = 0;
    i32 height = 0;
    f32 uMin = 0.0f;
    f32 vMin = 0.0f;
    f32 uMax = 0.0f;
    f32 vMax = 0.0f;
};

// One decoded character of a text: its glyph and the bytes it takes.
struct GlyphStep {
    const Glyph* glyph = nullptr;
    i32 length = 0;
};

// A bitmap font from a "KFN11" file: a white texture whose alpha is the glyph images, and the
// glyph rectangles. An empty font (not loaded) measures 0 and draws nothing.
class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Through the file system. False, with the font empty, when the file is missing or bad or its
    // texture cannot be made.
    bool Load(const char* path);
    // The glyph table and codes of a "KFN11" stream, and its decoded image (24 bits). False, with
    // the font empty, for bad data: another magic, a short file, rectangles outside the image.
    bool Read(Stream& stream, Bitmap& image);

    // The character at the start of the text (which holds no zero byte): an extra glyph when the
    // font lists the two- or three-byte sequence there, else the glyph of the first byte (bytes
    // below 32 as the space). An empty font or text gives no glyph and length 0.
    GlyphStep DecodeGlyph(std::string_view text) const;
    // Sum of the glyph widths of the first byteCount bytes, up to a zero byte.
    i32 MeasureText(const char* text, i32 byteCount) const;
    i32 MeasureText(std::string_view text) const;

    bool IsEmpty() const { return glyphs == nullptr; }
    // The space glyph's height: the line height of text in this font; 0 when empty.
    i32 LineHeight() const;
    // Null for an empty font.
    const Glyph* GlyphOfByte(u8 byte) const;
    i32 ExtraCount() const { return extraCount; }
    u32 ExtraCode(i32 index) const { return extraCodes[index]; }
    const Glyph& ExtraGlyph(i32 index) const { return glyphs[kSingleByteGlyphCount + index]; }
    Texture* GetTexture() const { return texture; }

private:
    void Clear();
    const Glyph* FindExtra(u32 code) const;

    std::unique_ptr<Glyph[]> glyphs;
    std::unique_ptr<u32[]> extraCodes;
    i32 extraCount = 0;
    Texture* texture = nullptr;
};

// Zero-terminated text, cut at the first zero byte.
std::string_view TextUpToZero(const char* text, i32 byteCount);
