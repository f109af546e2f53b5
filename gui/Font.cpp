/*
 * Loads a bitmap font and turns byte text into glyphs and widths. Load opens the file, Read checks
 * it and fills the glyph and code tables, and Load then makes the texture from the decoded image.
 * DecodeGlyph finds the glyph at the start of a text, and MeasureText advances by the length it
 * returns. The extra glyphs follow the 224 single-byte ones in the same array, in the order of
 * extraCodes.
 */
#include "gui/Font.h"

#include "graphics/BmpCodec.h"
#include "graphics/ImageBytes.h"
#include "graphics/ResourceManager.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/FileHandle.h"

#include <cstring>
#include <new>

namespace {

// Five magic bytes, the image size as four bytes at offset 5 and the number of extra glyphs as two
// bytes at offset 9.
constexpr u32 kHeaderSize = 11;
constexpr u32 kRectangleSize = 16;
constexpr u32 kFontTextureFlags = TextureFlags::Alpha | TextureFlags::LuminanceAlpha;

// Tests the top bit only, so any byte from 0x80 up passes, a single-byte letter included. The
// font's list of codes decides whether a sequence is one character.
bool IsContinuation(const char byte)
{
    return (static_cast<u8>(byte) & 0x80) != 0;
}

// Width, height and texture coordinates of a glyph rectangle; false, with the glyph unchanged,
// when it lies outside the image.
bool GlyphFromRectangle(const u8* const bytes, const Bitmap& image, Glyph& glyph)
{
    const i32 x0 = LoadI32(bytes);
    const i32 y0 = LoadI32(bytes + 4);
    const i32 x1 = LoadI32(bytes + 8);
    const i32 y1 = LoadI32(bytes + 12);
    // The right and bottom edges are exclusive, so x1 may equal the image width, and an empty
    // rectangle is accepted.
    if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 > image.Width() || y1 > image.Height()) {
        return false;
    }
    const f32 width = static_cast<f32>(image.Width());
    const f32 height = static_cast<f32>(image.Height());
    // For x0 = 16 and x1 = 24 in an image 256 wide, the width is 8, uMin 0.0625 and uMax 0.09375.
    glyph.width = x1 - x0;
    glyph.height = y1 - y0;
    glyph.uMin = static_cast<f32>(x0) / width;
    glyph.vMin = static_cast<f32>(y0) / height;
    glyph.uMax = static_cast<f32>(x1) / width;
    glyph.vMax = static_cast<f32>(y1 + 1) / height;
    return true;
}

}  // namespace

Font::Font() = default;

Font::~Font()
{
    Clear();
}

void Font::Clear()
{
    glyphs.reset();
    extraCodes.reset();
    extraCount = 0;
    // The font holds a reference to its texture through a plain pointer; setting it to null keeps
    // a second Clear from releasing it again.
    if (texture != nullptr) {
        texture->Release();
        texture = nullptr;
    }
}

bool Font::Load(const char* const path)
{
    Clear();
    FileHandle file;
    if (!file.Open(path)) {
        return false;
    }
    Bitmap image;
    if (!Read(file, image)) {
        return false;
    }
    texture = ResourceManager::CreateTexture(image, kFontTextureFlags);
    // Read has already filled the glyphs, so they are dropped again to leave the font empty.
    if (texture == nullptr) {
        Clear();
        return false;
    }
    return true;
}

bool Font::Read(Stream& stream, Bitmap& image)
{
    Clear();
    u8 header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) != kHeaderSize || std::memcmp(header, kFontMagic, sizeof(kFontMagic)) != 0) {
        return false;
    }
    const u32 imageSize = LoadU32(header + 5);
    const i32 extras = LoadU16(header + 9);
    const u32 glyphCount = static_cast<u32>(kSingleByteGlyphCount + extras);
    // Summed in 64 bits, because a large image size from the file could wrap a 32-bit sum and pass
    // the check below. Two extras give 226 * 16 + 2 * 4 = 3624 bytes.
    const u64 tableSize = static_cast<u64>(glyphCount) * kRectangleSize + static_cast<u64>(extras) * 4;
    // Checked before the buffers are read, so a size the stream cannot supply is refused early.
    if (tableSize + imageSize > BytesLeft(stream)) {
        return false;
    }
    DataBuffer table;
    DataBuffer imageBytes;
    if (!table.Read(stream, static_cast<u32>(tableSize)) || !imageBytes.Read(stream, imageSize)) {
        return false;
    }
    if (!BmpCodec().Decode(imageBytes, image)) {
        return false;
    }
    std::unique_ptr<Glyph[]> newGlyphs(new (std::nothrow) Glyph[glyphCount]);
    // The additional element keeps the array from having length zero when there are no extras.
    std::unique_ptr<u32[]> newCodes(new (std::nothrow) u32[static_cast<std::size_t>(extras) + 1]);
    if (newGlyphs == nullptr || newCodes == nullptr) {
        return false;
    }
    // A glyph whose rectangle lies outside the image is skipped: it stays empty, measuring 0.
    for (u32 index = 0; index < glyphCount; ++index) {
        GlyphFromRectangle(table.Data() + index * kRectangleSize, image, newGlyphs[index]);
    }
    // The codes start right after the last rectangle, one for each extra glyph.
    const u8* const codes = table.Data() + glyphCount * kRectangleSize;
    for (i32 index = 0; index < extras; ++index) {
        newCodes[index] = LoadU32(codes + 4 * index);
    }
    // The members are set only after every step that can fail, so a failed Read leaves the font as
    // Clear left it.
    glyphs = std::move(newGlyphs);
    extraCodes = std::move(newCodes);
    extraCount = extras;
    return true;
}

const Glyph* Font::FindExtra(const u32 code) const
{
    // The position of a code is also the position of its glyph among the extras; the first match
    // wins.
    for (i32 index = 0; index < extraCount; ++index) {
        if (extraCodes[index] == code) {
            return &ExtraGlyph(index);
        }
    }
    return nullptr;
}

GlyphStep Font::DecodeGlyph(const std::string_view text) const
{
    if (glyphs == nullptr || text.empty()) {
        return {};
    }
    const u8 first = static_cast<u8>(text[0]);
    if (first >= 0xC0 && text.size() >= 2 && IsContinuation(text[1])) {
        // The code is the raw bytes with the first one lowest, not a Unicode code point: 0xC3 0xA9
        // gives 0xA9C3.
        const u32 code = first | static_cast<u32>(static_cast<u8>(text[1])) << 8;
        if (const Glyph* const glyph = FindExtra(code)) {
            return {glyph, 2};
        }
    }
    // Reached when no two-byte code matched, so a listed pair takes precedence over a longer
    // sequence that starts with it.
    if (first >= 0xE0 && text.size() >= 3 && IsContinuation(text[1]) && IsContinuation(text[2])) {
        const u32 code = first | static_cast<u32>(static_cast<u8>(text[1])) << 8 |
                         static_cast<u32>(static_cast<u8>(text[2])) << 16;
        if (const Glyph* const glyph = FindExtra(code)) {
            return {glyph, 3};
        }
    }
    // Length 1 even for an unlisted sequence, so a caller's loop always moves on.
    return {GlyphOfByte(first), 1};
}

i32 Font::MeasureText(const char* const text, const i32 byteCount) const
{
    return MeasureText(TextUpToZero(text, byteCount));
}

i32 Font::MeasureText(std::string_view text) const
{
    // DecodeGlyph expects text without a zero byte, so the text is cut first.
    text = TextUpToZero(text.data(), static_cast<i32>(text.size()));
    i32 width = 0;
    while (!text.empty()) {
        const GlyphStep step = DecodeGlyph(text);
        if (step.glyph == nullptr) {
            break;
        }
        width += step.glyph->width;
        text.remove_prefix(static_cast<std::size_t>(step.length));
    }
    return width;
}

i32 Font::LineHeight() const
{
    return glyphs != nullptr ? glyphs[0].height : 0;
}

const Glyph* Font::GlyphOfByte(const u8 byte) const
{
    if (glyphs == nullptr) {
        return nullptr;
    }
    // Byte 65 gives index 33, and byte 255 gives 223, the last single-byte glyph.
    return byte < kFirstGlyphByte ? &glyphs[0] : &glyphs[byte - kFirstGlyphByte];
}

std::string_view TextUpToZero(const char* const text, const i32 byteCount)
{
    if (text == nullptr || byteCount <= 0) {
        return {};
    }
    // The search stays within byteCount, so the text needs no terminating zero when it is at least
    // that long.
    const void* const zero = std::memchr(text, '\0', static_cast<std::size_t>(byteCount));
    if (zero == nullptr) {
        return {text, static_cast<std::size_t>(byteCount)};
    }
    return {text, static_cast<std::size_t>(static_cast<const char*>(zero) - text)};
}
