// tool-libs: gui PkgConfig::FREETYPE
// fonttool: renders "KFN11" bitmap fonts from a TrueType font, and reads them back.
//   fonttool TTF SIZE OUTPUT.kfn [--extra LETTERS]
//   fonttool dump FONT.kfn [--image OUTPUT.bmp]
// The 224 glyphs of the bytes 32 to 255 are the characters of Windows-1250; LETTERS is UTF-8 text
// whose two- and three-byte letters become the font's extra glyphs. Glyphs are white on black:
// the engine takes the grey level as alpha. dump reads a font through the engine and lists it.

#include "tools/common/ToolFiles.h"
#include "compat/win32/Win32Path.h"
#include "graphics/BmpCodec.h"
#include "graphics/ImageBytes.h"
#include "gui/Font.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/Stream.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr i32 kSmallestSize = 4;
constexpr i32 kLargestSize = 128;
constexpr i32 kLargestImageSide = 4096;
// FontFile stores the number of extra glyphs in 16 bits, so a longer list would lose its high bits
// there.
constexpr std::size_t kLargestExtraCount = 0xFFFF;

// Returns the exit status 1, so that a command can print its message and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "fonttool: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: fonttool TTF SIZE OUTPUT.kfn [--extra LETTERS]\n"
                 "       fonttool dump FONT.kfn [--image OUTPUT.bmp]\n");
    return 1;
}

// One code point of UTF-8 text at the start of `text`; its byte length, 0 for bad UTF-8.
i32 DecodeUtf8(const std::string_view text, u32& codePoint)
{
    // The first byte is read unchecked: callers pass at least one byte.
    const u8 first = static_cast<u8>(text[0]);
    // A lead byte from 0x80 to 0xBF is a continuation byte out of place and falls through to
    // length 0.
    const i32 length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
    if (length == 0 || static_cast<std::size_t>(length) > text.size()) {
        return 0;
    }
    // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for three.
    // The bytes 0xC4 0x85 give 0xC4 & 0x1F = 4, then 4 << 6 | 5 = 0x105. After a bad continuation
    // byte codePoint holds a partial value, so the returned length has to be tested first.
    codePoint = length == 1 ? first : first & (0x7F >> length);
    for (i32 index = 1; index < length; ++index) {
        const u8 next = static_cast<u8>(text[static_cast<std::size_t>(index)]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    return length;
}

// The character of a Windows-1250 byte; 0 for the bytes that stand for none (and controls).
u32 CharacterOfByte(const u8 byte)
{
    const std::string utf8 = Cp1250ToUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    u32 codePoint = 0;
    // The order matters: the empty test guards DecodeUtf8, which reads a first byte, and the range
    // tests need the code point it stores. Space (0x20) and the no-break space (0xA0) pass.
    if (utf8.empty() || DecodeUtf8(utf8, codePoint) == 0 || codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) {
        return 0;
    }
    return codePoint;
}

// What one cell is made from: the font is asked for codePoint, while the file identifies an extra
// glyph by packedCode.
struct GlyphSource {
    u32 codePoint = 0;  // 0: an empty glyph
    u32 packedCode = 0; // extra glyphs: the UTF-8 bytes, first byte lowest
};

// The extra letters of the text: each two- or three-byte character once, in text order.
bool ParseExtras(const std::string_view text, std::vector<GlyphSource>& out, std::string& error)
{
    // Position is below the size here, so DecodeUtf8 gets at least one byte, and each accepted
    // character moves it on by two or three, which ends the loop.
    for (std::size_t position = 0; position < text.size();) {
        u32 codePoint = 0;
        const i32 length = DecodeUtf8(text.substr(position), codePoint);
        if (length == 0) {
            error = "--extra is not UTF-8 text";
            return false;
        }
        // ASCII letters already have their place among the single-byte glyphs. A space or comma
        // used as a separator between the letters is refused too.
        if (length == 1 || length == 4) {
            error = "--extra takes only letters of two or three UTF-8 bytes";
            return false;
        }
        // The bytes 0xC4 0x85 pack to 0x85C4; a three-byte letter fills the low 24 bits.
        u32 packed = 0;
        for (i32 index = 0; index < length; ++index) {
            packed |= static_cast<u32>(static_cast<u8>(text[position + static_cast<std::size_t>(index)])) << (8 * index);
        }
        const auto samePacking = [packed](const GlyphSource& glyph) { return glyph.packedCode == packed; };
        // A repeated letter is dropped without an error and keeps the place of its first
        // appearance.
        if (std::none_of(out.begin(), out.end(), samePacking)) {
            out.push_back({codePoint, packed});
        }
        position += static_cast<std::size_t>(length);
    }
    // Tested after the loop, so only distinct letters count towards the limit.
    if (out.size() > kLargestExtraCount) {
        error = "too many extra letters";
        return false;
    }
    return true;
}

// A rendered glyph: its cell is `advance` pixels wide and one line high.
struct RenderedGlyph {
    i32 advance = 0;
    i32 left = 0;       // bitmap offset from the cell's left edge
    i32 top = 0;        // bitmap offset from the cell's top edge
    i32 width = 0;
    i32 rows = 0;
    // One byte per pixel, in rows of exactly width bytes with no gap between them.
    std::vector<u8> coverage;
};

// Owns the FreeType library and the one face opened from it. Open has to succeed before Render or
// LineHeight is used: Render passes the face on without a test, and the line height is 0 until
// then.
class GlyphRenderer {
public:
    ~GlyphRenderer()
    {
        // The face goes first because it belongs to the library. Open can stop between its steps,
        // so each handle is tested by itself.
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }

    bool Open(const std::string& path, const i32 pixelSize, std::string& error)
    {
        if (FT_Init_FreeType(&library) != 0) {
            error = "FreeType cannot start";
            return false;
        }
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            error = path + ": not a font FreeType can read";
            return false;
        }
        // A width of 0 tells FreeType to use the height for both.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
            error = path + ": cannot be set to " + std::to_string(pixelSize) + " pixels";
            return false;
        }
        // FreeType gives these metrics in 64ths of a pixel, the descender as a negative number.
        // Both are rounded away from the baseline so that the line does not cut them: an ascender
        // of 800 becomes 863 >> 6 = 13, a descender of -200 becomes -4, and the line is 17 pixels
        // high.
        ascender = static_cast<i32>((face->size->metrics.ascender + 63) >> 6);
        lineHeight = std::max(1, ascender - static_cast<i32>(face->size->metrics.descender >> 6));
        return true;
    }

    i32 LineHeight() const { return lineHeight; }

    // An empty cell for code point 0 or a character the font lacks.
    RenderedGlyph Render(const u32 codePoint) const
    {
        RenderedGlyph glyph;
        // Index 0 is the font's missing-glyph picture. Stopping there leaves the cell empty
        // instead of drawing that picture.
        const FT_UInt index = codePoint != 0 ? FT_Get_Char_Index(face, codePoint) : 0;
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
            return glyph;
        }
        // The slot belongs to the face and the next FT_Load_Glyph overwrites it, so everything
        // needed is copied out.
        const FT_GlyphSlot slot = face->glyph;
        // Rounds to the nearest pixel: 480 64ths, or 7.5 pixels, become 512 >> 6 = 8.
        glyph.advance = static_cast<i32>((slot->advance.x + 32) >> 6);
        glyph.left = slot->bitmap_left;
        // bitmap_top counts upwards from the baseline, and the baseline lies ascender rows below
        // the cell's top. With an ascender of 13 and a bitmap_top of 10 the bitmap starts at row
        // 3.
        glyph.top = ascender - slot->bitmap_top;
        glyph.width = static_cast<i32>(slot->bitmap.width);
        glyph.rows = static_cast<i32>(slot->bitmap.rows);
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
        for (i32 row = 0; row < glyph.rows; ++row) {
            // The pitch can differ from the width, so each row is found by the pitch and only its
            // width bytes are copied.
            const u8* source = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
            std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
        }
        return glyph;
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    i32 ascender = 0;
    i32 lineHeight = 0;
};

// A cell in image pixels; x1 and y1 lie one past its last column and row.
struct Rectangle {
    i32 x0 = 0;
    i32 y0 = 0;
    i32 x1 = 0;
    i32 y1 = 0;
};

// A power of two comes back unchanged and a value below 1 gives 1; 180 gives 256.
i32 NextPowerOfTwo(const i32 value)
{
    i32 side = 1;
    while (side < value) {
        side *= 2;
    }
    return side;
}

// Cells in rows of an image `width` wide, one free pixel right of and below each cell (the engine
// samples one row below a glyph's rectangle). The image height, 0 when it would pass the limit.
i32 LayOut(const std::vector<RenderedGlyph>& glyphs, const i32 lineHeight, const i32 width, std::vector<Rectangle>& cells)
{
    // Render tries several widths with the same vector, so the cells of the previous attempt have
    // to go.
    cells.clear();
    i32 x = 0;
    i32 y = 0;
    for (const RenderedGlyph& glyph : glyphs) {
        // The free column counts as part of the need. In a 256-pixel image at x = 250, an advance
        // of 5 still fits (256), while an advance of 8 needs 259 and starts a new row. An empty
        // glyph has advance 0 and still takes one column.
        if (x + glyph.advance + 1 > width) {
            x = 0;
            y += lineHeight + 1;
        }
        cells.push_back({x, y, x + glyph.advance, y + lineHeight});
        x += glyph.advance + 1;
    }
    // The last row gets its free pixel row too. With a line height of 17, ten rows end at 162 + 18
    // = 180, which makes the image 256 high.
    const i32 height = NextPowerOfTwo(y + lineHeight + 1);
    return height <= kLargestImageSide ? height : 0;
}

// The grey image of the glyphs: every glyph's coverage clipped to its cell.
Bitmap PaintImage(const std::vector<RenderedGlyph>& glyphs, const std::vector<Rectangle>& cells, const i32 width,
                  const i32 height, const i32 lineHeight)
{
    Bitmap image(width, height, 24);
    // Whatever no glyph covers has to be black, since the engine reads grey as alpha; this
    // includes the free pixels between cells.
    image.Clear();
    for (std::size_t index = 0; index < glyphs.size(); ++index) {
        const RenderedGlyph& glyph = glyphs[index];
        const Rectangle& cell = cells[index];
        for (i32 row = 0; row < glyph.rows; ++row) {
            const i32 y = glyph.top + row;
            for (i32 column = 0; column < glyph.width; ++column) {
                const i32 x = glyph.left + column;
                // A bitmap may reach over its cell, for example with a negative left. Without this
                // test those pixels would land in a neighbour's cell.
                if (x < 0 || x >= glyph.advance || y < 0 || y >= lineHeight) {
                    continue;
                }
                const u8 grey = glyph.coverage[static_cast<std::size_t>(row * glyph.width + column)];
                u8* pixel = image.Pixels() + static_cast<std::size_t>(cell.y0 + y) * image.Pitch() + 3 * (cell.x0 + x);
                // The three channels are equal, so their order in the 24-bit pixel does not
                // matter.
                pixel[0] = pixel[1] = pixel[2] = std::max(pixel[0], grey);
            }
        }
    }
    return image;
}

// Lays out the file: magic, image size, number of extras, four 32-bit values for each cell, the
// extras' codes, then the BMP. Cells carry no code of their own and are matched by position, so
// they must hold the single-byte glyphs first and then the extras in the order of the extras list.
std::vector<u8> FontFile(const std::vector<Rectangle>& cells, const std::vector<GlyphSource>& extras,
                         const DataBuffer& image)
{
    std::vector<u8> out(kFontMagic, kFontMagic + sizeof(kFontMagic));
    AppendU32(out, image.Size());
    AppendU16(out, static_cast<u16>(extras.size()));
    for (const Rectangle& cell : cells) {
        for (const i32 value : {cell.x0, cell.y0, cell.x1, cell.y1}) {
            AppendU32(out, static_cast<u32>(value));
        }
    }
    for (const GlyphSource& extra : extras) {
        AppendU32(out, extra.packedCode);
    }
    AppendBytes(out, image.Data(), image.Size());
    return out;
}

bool ParseNumber(const std::string_view text, const i32 low, const i32 high, i32& out)
{
    i32 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text such as "12px"; empty text already fails in from_chars.
    // On failure out keeps its value.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

int Render(const std::vector<std::string>& args)
{
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--extra")) {
        return Usage();
    }
    i32 pixelSize = 0;
    if (!ParseNumber(args[1], kSmallestSize, kLargestSize, pixelSize)) {
        return Fail("SIZE must be a number of pixels from " + std::to_string(kSmallestSize) + " to " +
                    std::to_string(kLargestSize));
    }
    std::string error;
    std::vector<GlyphSource> extras;
    if (args.size() == 5 && !ParseExtras(args[4], extras, error)) {
        return Fail(error);
    }
    GlyphRenderer renderer;
    if (!renderer.Open(args[0], pixelSize, error)) {
        return Fail(error);
    }
    std::vector<RenderedGlyph> glyphs;
    // Every byte gets a cell, even one without a character, because a cell's position stands for
    // its byte: 0x41 is cell 65 - 32 = 33. The extras have to follow in list order for FontFile.
    for (i32 byte = kFirstGlyphByte; byte < kFirstGlyphByte + kSingleByteGlyphCount; ++byte) {
        glyphs.push_back(renderer.Render(CharacterOfByte(static_cast<u8>(byte))));
    }
    for (const GlyphSource& extra : extras) {
        glyphs.push_back(renderer.Render(extra.codePoint));
    }
    std::vector<Rectangle> cells;
    i32 width = 256;
    i32 height = 0;
    // Takes the first width whose layout is no higher than it is wide, so the image may be wider
    // than high. At the break, cells holds the layout of that width; if none fits, width has
    // doubled past the limit, which the test below relies on.
    for (; width <= kLargestImageSide; width *= 2) {
        height = LayOut(glyphs, renderer.LineHeight(), width, cells);
        if (height != 0 && height <= width) {
            break;
        }
    }
    if (width > kLargestImageSide) {
        return Fail("the glyphs do not fit a " + std::to_string(kLargestImageSide) + "-pixel image");
    }
    DataBuffer image;
    if (!BmpCodec().Encode(image, PaintImage(glyphs, cells, width, height, renderer.LineHeight()))) {
        return Fail("cannot encode the glyph image");
    }
    const std::vector<u8> bytes = FontFile(cells, extras, image);
    // The engine's own reader must accept the bytes before anything is written, so a refused font
    // leaves an existing output file as it was. The stream only refers to bytes, which has to
    // outlive it.
    ByteStream check(bytes);
    Font font;
    Bitmap decoded;
    if (!font.Read(check, decoded)) {
        return Fail("the written font does not read back");
    }
    if (!WriteFile(args[2], bytes.data(), bytes.size())) {
        return Fail("cannot write " + args[2]);
    }
    std::printf("%s: %d + %d glyphs, line height %d, image %d x %d\n", args[2].c_str(), kSingleByteGlyphCount,
                font.ExtraCount(), font.LineHeight(), decoded.Width(), decoded.Height());
    return 0;
}

void PrintGlyph(const char* label, const Glyph& glyph)
{
    std::printf("%s width %d height %d u %.6f..%.6f v %.6f..%.6f\n", label, glyph.width, glyph.height, glyph.uMin,
                glyph.uMax, glyph.vMin, glyph.vMax);
}

int Dump(const std::vector<std::string>& args)
{
    if (args.size() != 1 && !(args.size() == 3 && args[1] == "--image")) {
        return Usage();
    }
    std::vector<u8> bytes;
    if (!ReadFile(args[0], bytes)) {
        return Fail("cannot read " + args[0]);
    }
    ByteStream stream(bytes);
    Font font;
    Bitmap image;
    if (!font.Read(stream, image)) {
        return Fail(args[0] + ": not a readable KFN11 font");
    }
    std::printf("KFN11 image %d x %d, %d + %d glyphs, line height %d\n", image.Width(), image.Height(),
                kSingleByteGlyphCount, font.ExtraCount(), font.LineHeight());
    for (i32 byte = kFirstGlyphByte; byte < kFirstGlyphByte + kSingleByteGlyphCount; ++byte) {
        char label[32];
        std::snprintf(label, sizeof(label), "byte 0x%02X", byte);
        // Glyphs are looked up by byte here, and by index for the extras below.
        PrintGlyph(label, *font.GlyphOfByte(static_cast<u8>(byte)));
    }
    for (i32 index = 0; index < font.ExtraCount(); ++index) {
        char label[32];
        // The code is printed packed, first byte lowest: the letter with the bytes 0xC4 0x85 shows
        // as 0x0085C4.
        std::snprintf(label, sizeof(label), "extra 0x%06X", font.ExtraCode(index));
        PrintGlyph(label, font.ExtraGlyph(index));
    }
    if (args.size() == 3) {
        DataBuffer encoded;
        // The listing is already printed by now, yet a failure here still makes the whole command
        // fail.
        if (!BmpCodec().Encode(encoded, image) || !WriteFile(args[2], encoded.Data(), encoded.Size())) {
            return Fail("cannot write " + args[2]);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage();
    }
    // The first word decides the command, so a font file called just "dump" has to be given with a
    // path, such as ./dump.
    if (args[0] == "dump") {
        return Dump(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    return Render(args);
}
