// tool-libs: graphics gui
// picgen: labelled pictures for the sample data, drawn so that a screenshot tells what it shows.
//   picgen picture OUTPUT --size WxH [--top R,G,B] [--bottom R,G,B] [--label TEXT] [--ink R,G,B]
//          [--border R,G,B] [--shape disc|ring|arrow|cross|hand|dot|left|right|kite|updown]
//          [--fill R,G,B] [--transparent] [--turn] [--quality Q] [--title TEXT] [DRAWING]...
//       a vertical gradient from --top to --bottom, an optional frame, shape (in --fill, else in
//       the --ink of the label), the drawings in their order, a title along the top and the
//       centred label, all turned half round with --turn (a map read from the far side of its
//       table); "|" in a label or title starts a new line. Drawings:
//         --panel X,Y,W,H,R,G,B,TEXT     a filled rectangle framed and labelled in --ink
//         --box X,Y,W,H,R,G,B[,TEXT]     a framed rectangle, its text fitted inside
//         --disc X,Y,RADIUS,R,G,B[,TEXT] a filled disc around (X, Y), its text in --ink
//         --circle X,Y,RADIUS,R,G,B      a ring two pixels thick
//         --line X1,Y1,X2,Y2,R,G,B       a line three pixels thick
//         --grid X,Y,W,H,COLUMNS,ROWS,R,G,B  the lines of an even grid over the rectangle
//         --text X,Y,SCALE,TEXT          text in --ink centred on (X, Y)
//         --keys typewriter|pressed      the on-screen typewriter's keys where its key table has
//                                        them, or their pressed looks where its key image does
//       OUTPUT ending in ".kim" is written as a
//       "KIM10" image, where --transparent leaves everything but the frame, shape and label
//       clear; ".jpg" as JPEG; anything else as a 24-bit BMP.
//   picgen cube PREFIX --name TEXT [--side N] [--hue H] [--mark FACE,X,Y,W,H,TEXT]...
//          [--sign FACE,X,Y,W,H,TEXT]... [--layer NAME,STYLE,FACE,X,Y,W,H,TEXT]...
//       the six faces PREFIX_N.bmp, _W, _S, _E, _T, _B of a panorama, each labelled with its
//       letter and TEXT ("N1" on the north face of node 1); marks frame hotspots on a face, signs
//       are writing on a dark plate; a layer is the rectangle of the bare face drawn over as a
//       mark, a sign or nothing (STYLE mark, sign or clear), written as PREFIX_NAME_FACE.bmp for
//       the panorama's overlay of that name
//   picgen recipes FILE STAGE WORK
//       every line "kim PATH ARGS", "mask PATH ARGS" (kim with --transparent) or "pano PATH ARGS"
//       of FILE: pictures go to STAGE/PATH, the faces of a panorama to WORK/<PATH with "/" and
//       "." as "_">_N.bmp and so on; blank lines and lines starting with "#" are skipped
// Labels use a built-in 5 x 7 font of capitals, digits and a few signs (with comma and apostrophe); lower-case letters are
// drawn as capitals.

#include "graphics/BmpCodec.h"
#include "graphics/JpegCodec.h"
#include "graphics/TiledImageWriter.h"
#include "gui/GuiAWriter.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr i32 kGlyphWidth = 5;
constexpr i32 kGlyphHeight = 7;
constexpr i32 kLargestSide = 4096;
constexpr i32 kDefaultQuality = 90;
constexpr i32 kThickestBorder = 6;
constexpr std::string_view kFaceLetters = "NWSETB";

struct Rgb {
    u8 red = 0;
    u8 green = 0;
    u8 blue = 0;
};

struct GlyphRows {
    char character;
    std::array<u8, kGlyphHeight> rows;  // bit 4 is the leftmost pixel
};

// Capitals, digits and signs, five pixels wide and seven high.
constexpr GlyphRows kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
    {'^', {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'\'', {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
};

const GlyphRows* FindGlyph(const char c)
{
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (const GlyphRows& glyph : kGlyphs) {
        if (glyph.character == upper) {
            return &glyph;
        }
    }
    return nullptr;
}

// The lines of a label: "|" separates them.
std::vector<std::string_view> SplitLines(const std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t bar = text.find('|'); bar != std::string_view::npos; bar = text.find('|', start)) {
        lines.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// From the top of one line of text to the top of the next: two glyph pixels apart.
constexpr i32 LinePitch(const i32 scale)
{
    return (kGlyphHeight + 2) * scale;
}

// A 32-bit canvas: blue, green, red, alpha per pixel.
class Canvas {
public:
    bool Create(const i32 w, const i32 h) { return bitmap.Create(w, h, 32); }
    i32 Width() const { return bitmap.Width(); }
    i32 Height() const { return bitmap.Height(); }
    const Bitmap& Pixels() const { return bitmap; }

    void Put(const i32 x, const i32 y, const Rgb colour, const u8 alpha = 255)
    {
        if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
            return;
        }
        u8* const pixel = bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.Pitch() + static_cast<std::size_t>(x) * 4;
        pixel[0] = colour.blue;
        pixel[1] = colour.green;
        pixel[2] = colour.red;
        pixel[3] = alpha;
    }

    void FillRect(const i32 x, const i32 y, const i32 w, const i32 h, const Rgb colour)
    {
        for (i32 row = y; row < y + h; ++row) {
            for (i32 column = x; column < x + w; ++column) {
                Put(column, row, colour);
            }
        }
    }

    void Frame(const i32 x, const i32 y, const i32 w, const i32 h, const i32 thickness, const Rgb colour)
    {
        FillRect(x, y, w, thickness, colour);
        FillRect(x, y + h - thickness, w, thickness, colour);
        FillRect(x, y, thickness, h, colour);
        FillRect(x + w - thickness, y, thickness, h, colour);
    }

    // This canvas filled from the same-sized rectangle of source at (left, top).
    void CopyFrom(const Canvas& source, const i32 left, const i32 top)
    {
        for (i32 y = 0; y < Height(); ++y) {
            const u8* const from = source.bitmap.Pixels() + static_cast<std::size_t>(top + y) * source.bitmap.Pitch() +
                                   static_cast<std::size_t>(left) * 4;
            std::copy_n(from, static_cast<std::size_t>(Width()) * 4,
                        bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.Pitch());
        }
    }

    void Gradient(const Rgb top, const Rgb bottom, const u8 alpha)
    {
        for (i32 y = 0; y < Height(); ++y) {
            const double t = Height() > 1 ? static_cast<double>(y) / (Height() - 1) : 0.0;
            const Rgb colour{Mix(top.red, bottom.red, t), Mix(top.green, bottom.green, t), Mix(top.blue, bottom.blue, t)};
            for (i32 x = 0; x < Width(); ++x) {
                Put(x, y, colour, alpha);
            }
        }
    }

    // Text in glyphs of scale x scale pixels, centred on (centreX, centreY); "|" starts a new line.
    void Text(const std::string_view text, const i32 centreX, const i32 centreY, const i32 scale, const Rgb ink)
    {
        const std::vector<std::string_view> lines = SplitLines(text);
        const i32 pitch = LinePitch(scale);
        i32 lineTop = centreY - (static_cast<i32>(lines.size()) * pitch - 2 * scale) / 2;
        for (const std::string_view line : lines) {
            TextLine(line, centreX, lineTop, scale, ink);
            lineTop += pitch;
        }
    }

    void Shape(const std::string_view shape, const Rgb ink)
    {
        if (shape == "kite") {
            Kite(ink);
            return;
        }
        if (shape == "updown") {
            UpDown(ink);
            return;
        }
        const i32 side = std::min(Width(), Height());
        const double centre = (side - 1) / 2.0;
        for (i32 y = 0; y < side; ++y) {
            for (i32 x = 0; x < side; ++x) {
                if (InShape(shape, x, y, side, centre)) {
                    Put(x, y, ink);
                }
            }
        }
    }

    // A kite over the whole picture: pointed at the top and at the bottom middle, widest a third
    // of the way down.
    void Kite(const Rgb ink)
    {
        const i32 waist = std::max(1, Height() / 3);
        const double middle = Width() / 2.0;
        for (i32 y = 0; y < Height(); ++y) {
            const double half = y < waist ? middle * y / waist : middle * (Height() - y) / (Height() - waist);
            for (i32 x = 0; x < Width(); ++x) {
                if (std::abs(x + 0.5 - middle) <= half) {
                    Put(x, y, ink);
                }
            }
        }
    }

    // Turns the picture by 180 degrees.
    void TurnHalfRound()
    {
        const std::size_t pixels = static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height());
        for (std::size_t index = 0; index < pixels / 2; ++index) {
            std::swap_ranges(PixelAt(index), PixelAt(index) + 4, PixelAt(pixels - 1 - index));
        }
    }

    // An arrow pointing up over the top third and one pointing down over the bottom third: the
    // two ends of a scroll bar.
    void UpDown(const Rgb ink)
    {
        const i32 third = std::max(1, Height() / 3);
        const double middle = Width() / 2.0;
        for (i32 y = 0; y < third; ++y) {
            const double half = middle * (y + 1) / third;
            for (i32 x = 0; x < Width(); ++x) {
                if (std::abs(x + 0.5 - middle) <= half) {
                    Put(x, y, ink);
                    Put(x, Height() - 1 - y, ink);
                }
            }
        }
    }

private:
    void TextLine(const std::string_view line, const i32 centreX, const i32 top, const i32 scale, const Rgb ink)
    {
        const i32 advance = (kGlyphWidth + 1) * scale;
        const i32 width = static_cast<i32>(line.size()) * advance - scale;
        i32 penX = centreX - width / 2;
        for (const char c : line) {
            DrawGlyph(c, penX, top, scale, ink);
            penX += advance;
        }
    }

    u8* PixelAt(const std::size_t index)
    {
        const std::size_t width = static_cast<std::size_t>(Width());
        return bitmap.Pixels() + (index / width) * bitmap.Pitch() + (index % width) * 4;
    }

    static u8 Mix(const u8 from, const u8 to, const double t)
    {
        return static_cast<u8>(std::lround(from + (to - from) * t));
    }

    void DrawGlyph(const char c, const i32 left, const i32 top, const i32 scale, const Rgb ink)
    {
        const GlyphRows* const glyph = FindGlyph(c);
        if (glyph == nullptr) {
            return;
        }
        for (i32 row = 0; row < kGlyphHeight; ++row) {
            for (i32 column = 0; column < kGlyphWidth; ++column) {
                if ((glyph->rows[static_cast<std::size_t>(row)] >> (kGlyphWidth - 1 - column) & 1) != 0) {
                    FillRect(left + column * scale, top + row * scale, scale, scale, ink);
                }
            }
        }
    }

    // The shapes of cursors and markers, drawn in a square of side pixels from the top left.
    static bool InShape(const std::string_view shape, const i32 x, const i32 y, const i32 side, const double centre)
    {
        const double distance = std::hypot(x - centre, y - centre);
        if (shape == "disc") {
            return distance <= side * 0.45;
        }
        if (shape == "dot") {
            return distance <= side * 0.15;
        }
        if (shape == "ring") {
            return distance <= side * 0.45 && distance >= side * 0.3;
        }
        if (shape == "cross") {
            const i32 band = std::max(1, side / 8);
            return std::abs(x - side / 2) < band || std::abs(y - side / 2) < band;
        }
        if (shape == "arrow") {
            // The point at the top left corner, where a cursor's hotspot is.
            return x <= y && x + y / 2 < side * 0.8;
        }
        if (shape == "left" || shape == "right") {
            // A triangle pointing to the side it is named after.
            const i32 across = shape == "left" ? side - 1 - x : x;
            return std::abs(y - side / 2) * 2 <= side - across - side / 8 && across >= side / 8;
        }
        if (shape == "hand") {
            const bool palm = y >= side / 2 && x >= side / 5 && x < side * 4 / 5;
            const bool finger = y < side / 2 && x >= side * 2 / 5 && x < side * 3 / 5;
            return palm || finger;
        }
        return false;
    }

    Bitmap bitmap;
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "picgen: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: picgen picture OUTPUT --size WxH [--top R,G,B] [--bottom R,G,B] [--label TEXT]\n"
                 "              [--ink R,G,B] [--border R,G,B] [--shape NAME] [--fill R,G,B]\n"
                 "              [--transparent] [--quality Q] [--title TEXT] [--box X,Y,W,H,R,G,B,TEXT]...\n"
                 "       picgen cube PREFIX --name TEXT [--side N] [--hue H] [--mark FACE,X,Y,W,H,TEXT]...\n"
                 "              [--sign FACE,X,Y,W,H,TEXT]... [--layer NAME,STYLE,FACE,X,Y,W,H,TEXT]...\n"
                 "       picgen recipes FILE STAGE WORK\n");
    return 1;
}

bool ParseInt(const std::string_view text, i32& out, const i32 low, const i32 high)
{
    i32 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// Splits at commas; the last field keeps the rest of the text when limit fields are reached.
std::vector<std::string_view> Split(const std::string_view text, const std::size_t limit)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (fields.size() + 1 < limit) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            break;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

bool ParseRgb(const std::string_view text, Rgb& out)
{
    const std::vector<std::string_view> fields = Split(text, 3);
    std::array<i32, 3> channels{};
    if (fields.size() != 3) {
        return false;
    }
    for (std::size_t index = 0; index < 3; ++index) {
        if (!ParseInt(fields[index], channels[index], 0, 255)) {
            return false;
        }
    }
    out = Rgb{static_cast<u8>(channels[0]), static_cast<u8>(channels[1]), static_cast<u8>(channels[2])};
    return true;
}

bool ParseSize(const std::string_view text, i32& width, i32& height)
{
    const std::size_t cross = text.find('x');
    return cross != std::string_view::npos && ParseInt(text.substr(0, cross), width, 1, kLargestSide) &&
           ParseInt(text.substr(cross + 1), height, 1, kLargestSide);
}

bool EndsWith(const std::string_view text, const std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool WriteBytes(const std::string& path, const DataBuffer& buffer)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
    return static_cast<bool>(file);
}

// The canvas as 24 bits: its colours, or with alpha its coverage in grey.
bool ToRgb(const Canvas& canvas, const bool alphaAsGrey, Bitmap& out)
{
    const Bitmap& in = canvas.Pixels();
    if (!out.Create(in.Width(), in.Height(), 24)) {
        return false;
    }
    for (i32 y = 0; y < in.Height(); ++y) {
        const u8* from = in.Pixels() + static_cast<std::size_t>(y) * in.Pitch();
        u8* to = out.Pixels() + static_cast<std::size_t>(y) * out.Pitch();
        for (i32 x = 0; x < in.Width(); ++x) {
            const u8* pixel = from + static_cast<std::size_t>(x) * 4;
            u8* target = to + static_cast<std::size_t>(x) * 3;
            if (alphaAsGrey) {
                std::fill(target, target + 3, pixel[3]);
            } else {
                std::copy(pixel, pixel + 3, target);
            }
        }
    }
    return true;
}

// A "KIM10" image; a transparent canvas gives its coverage as the mask.
bool SaveKim(const std::string& path, const Canvas& canvas, const bool transparent, const i32 quality)
{
    Bitmap picture;
    Bitmap mask;
    if (!ToRgb(canvas, false, picture) || (transparent && !ToRgb(canvas, true, mask))) {
        return false;
    }
    KimImage image;
    if (!BuildKimImage(picture, transparent ? &mask : nullptr, quality, image)) {
        return false;
    }
    const std::vector<u8> bytes = image.Serialize();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// A path ending in ".jpg" as JPEG, else as a 24-bit BMP.
bool Save(const std::string& path, const Canvas& canvas, const i32 quality)
{
    Bitmap out;
    if (!ToRgb(canvas, false, out)) {
        return false;
    }
    const bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
    DataBuffer buffer;
    JpegCodec jpegCodec;
    jpegCodec.SetQuality(quality);
    const bool encoded = jpeg ? jpegCodec.Encode(buffer, out) : BmpCodec().Encode(buffer, out);
    return encoded && WriteBytes(path, buffer);
}

// The largest glyph scale at which the text, all its lines, fits in the given share of the picture.
i32 FittingScale(const std::string_view text, const i32 width, const i32 height, const double share)
{
    const std::vector<std::string_view> lines = SplitLines(text);
    std::size_t longest = 0;
    for (const std::string_view line : lines) {
        longest = std::max(longest, line.size());
    }
    if (longest == 0) {
        return 1;
    }
    const i32 rows = static_cast<i32>(lines.size()) * (kGlyphHeight + 2) - 2;
    const i32 across = static_cast<i32>(width * share) / (static_cast<i32>(longest) * (kGlyphWidth + 1));
    const i32 down = static_cast<i32>(height * share) / rows;
    return std::max(1, std::min(across, down));
}

// A drawing over the picture: one of the DRAWING options with its numbers, colour and text.
struct Drawing {
    std::string option;
    std::vector<i32> numbers;
    Rgb colour;
    std::string text;
};

struct DrawingForm {
    std::string_view option;
    std::size_t numbers;
    bool coloured;
    bool textAllowed;
    bool textNeeded;
};

constexpr DrawingForm kDrawingForms[] = {
    {"--box", 4, true, true, false},      {"--disc", 3, true, true, false}, {"--circle", 3, true, false, false},
    {"--line", 4, true, false, false},    {"--grid", 6, true, false, false}, {"--text", 3, false, true, true},
};

const DrawingForm* FindDrawingForm(const std::string_view option)
{
    for (const DrawingForm& form : kDrawingForms) {
        if (form.option == option) {
            return &form;
        }
    }
    return nullptr;
}

bool ParseDrawing(const DrawingForm& form, const std::string_view value, Drawing& out)
{
    const std::size_t colourFields = form.coloured ? 3 : 0;
    const std::size_t required = form.numbers + colourFields;
    const std::vector<std::string_view> fields = Split(value, required + (form.textAllowed ? 1 : 0));
    if (fields.size() < required + (form.textNeeded ? 1 : 0)) {
        return false;
    }
    out.option = form.option;
    out.numbers.assign(form.numbers, 0);
    for (std::size_t index = 0; index < form.numbers; ++index) {
        if (!ParseInt(fields[index], out.numbers[index], -kLargestSide, kLargestSide)) {
            return false;
        }
    }
    if (form.coloured) {
        const std::string colour = std::string(fields[form.numbers]) + "," + std::string(fields[form.numbers + 1]) +
                                   "," + std::string(fields[form.numbers + 2]);
        if (!ParseRgb(colour, out.colour)) {
            return false;
        }
    }
    if (fields.size() > required) {
        out.text = fields[required];
    }
    return true;
}

void DrawDisc(Canvas& canvas, const i32 cx, const i32 cy, const i32 outer, const i32 inner, const Rgb colour)
{
    for (i32 y = cy - outer; y <= cy + outer; ++y) {
        for (i32 x = cx - outer; x <= cx + outer; ++x) {
            const double distance = std::hypot(x - cx, y - cy);
            if (distance <= outer + 0.25 && distance >= inner) {
                canvas.Put(x, y, colour);
            }
        }
    }
}

void DrawLine(Canvas& canvas, const std::vector<i32>& at, const Rgb colour)
{
    const i32 steps = std::max({std::abs(at[2] - at[0]), std::abs(at[3] - at[1]), 1});
    for (i32 step = 0; step <= steps; ++step) {
        const i32 x = at[0] + static_cast<i32>(std::lround(static_cast<double>(at[2] - at[0]) * step / steps));
        const i32 y = at[1] + static_cast<i32>(std::lround(static_cast<double>(at[3] - at[1]) * step / steps));
        canvas.FillRect(x - 1, y - 1, 3, 3, colour);
    }
}

void DrawGrid(Canvas& canvas, const std::vector<i32>& at, const Rgb colour)
{
    const i32 columns = std::max(1, at[4]);
    const i32 rows = std::max(1, at[5]);
    for (i32 column = 0; column <= columns; ++column) {
        const i32 x = at[0] + static_cast<i32>(std::lround(static_cast<double>(at[2]) * column / columns));
        canvas.FillRect(x, at[1], 1, at[3] + 1, colour);
    }
    for (i32 row = 0; row <= rows; ++row) {
        const i32 y = at[1] + static_cast<i32>(std::lround(static_cast<double>(at[3]) * row / rows));
        canvas.FillRect(at[0], y, at[2] + 1, 1, colour);
    }
}

std::string KeyLabel(const i32 code)
{
    if (code == '\n') {
        return "RETURN";
    }
    if (code == '\t') {
        return "TAB";
    }
    if (code == '\b') {
        return "<-";
    }
    return std::string(1, static_cast<char>(code));
}

// A key cap over the rectangle, a pixel clear of its neighbours.
void DrawKey(Canvas& canvas, const i32 x, const i32 y, const AWriterKey& key, const bool pressed)
{
    const Rgb cap = pressed ? Rgb{250, 200, 60} : Rgb{225, 220, 200};
    const Rgb edge = pressed ? Rgb{120, 70, 10} : Rgb{70, 70, 75};
    const Rgb ink{25, 25, 30};
    canvas.FillRect(x + 1, y + 1, key.w - 2, key.h - 2, cap);
    canvas.Frame(x + 1, y + 1, key.w - 2, key.h - 2, 1, edge);
    const std::string label = KeyLabel(key.code);
    canvas.Text(label, x + key.w / 2, y + key.h / 2, FittingScale(label, key.w, key.h, 0.6), ink);
}

void DrawKeys(Canvas& canvas, const bool pressed)
{
    for (const AWriterKey& key : GuiAWriterKeys) {
        DrawKey(canvas, pressed ? key.u : key.x, pressed ? key.v : key.y, key, pressed);
    }
}

void DrawDrawing(Canvas& canvas, const Drawing& drawing, const Rgb ink)
{
    const std::vector<i32>& at = drawing.numbers;
    if (drawing.option == "--keys") {
        DrawKeys(canvas, drawing.text == "pressed");
    } else if (drawing.option == "--box") {
        canvas.Frame(at[0], at[1], at[2], at[3], 2, drawing.colour);
        const i32 scale = FittingScale(drawing.text, at[2], at[3], 0.7);
        canvas.Text(drawing.text, at[0] + at[2] / 2, at[1] + at[3] / 2, scale, drawing.colour);
    } else if (drawing.option == "--disc" || drawing.option == "--circle") {
        const bool disc = drawing.option == "--disc";
        DrawDisc(canvas, at[0], at[1], at[2], disc ? 0 : at[2] - 2, drawing.colour);
        const i32 scale = FittingScale(drawing.text, at[2] * 2, at[2] * 2, 0.6);
        canvas.Text(drawing.text, at[0], at[1], scale, ink);
    } else if (drawing.option == "--line") {
        DrawLine(canvas, at, drawing.colour);
    } else if (drawing.option == "--grid") {
        DrawGrid(canvas, at, drawing.colour);
    } else if (drawing.option == "--text") {
        canvas.Text(drawing.text, at[0], at[1], std::clamp(at[2], 1, 64), ink);
    }
}


// A filled rectangle of the picture, framed and labelled in the label's ink (--panel).
struct Box {
    i32 x = 0;
    i32 y = 0;
    i32 w = 0;
    i32 h = 0;
    Rgb fill;
    std::string text;
};

struct PictureOptions {
    i32 width = 0;
    i32 height = 0;
    Rgb top{60, 60, 90};
    Rgb bottom{60, 60, 90};
    Rgb ink{255, 255, 255};
    Rgb fill{255, 255, 255};
    bool hasFill = false;
    Rgb border{};
    bool hasBorder = false;
    bool transparent = false;
    bool turned = false;
    std::string label;
    std::string title;
    std::string shape;
    std::vector<Box> boxes;
    i32 quality = kDefaultQuality;
    std::vector<Drawing> drawings;
};

bool ReadDrawingOption(const std::string_view option, const std::string_view value, PictureOptions& options)
{
    Drawing drawing;
    if (option == "--keys") {
        if (value != "typewriter" && value != "pressed") {
            return false;
        }
        drawing.option = option;
        drawing.text = value;
    } else {
        const DrawingForm* const form = FindDrawingForm(option);
        if (form == nullptr || !ParseDrawing(*form, value, drawing)) {
            return false;
        }
    }
    options.drawings.push_back(std::move(drawing));
    return true;
}

bool ParseBox(const std::string_view value, Box& out)
{
    const std::vector<std::string_view> fields = Split(value, 8);
    std::array<i32, 7> numbers{};
    if (fields.size() != 8) {
        return false;
    }
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        const i32 high = index < 4 ? kLargestSide : 255;
        if (!ParseInt(fields[index], numbers[index], index == 2 || index == 3 ? 1 : 0, high)) {
            return false;
        }
    }
    out = Box{numbers[0], numbers[1], numbers[2], numbers[3],
              Rgb{static_cast<u8>(numbers[4]), static_cast<u8>(numbers[5]), static_cast<u8>(numbers[6])},
              std::string(fields[7])};
    return true;
}

bool ReadPictureOption(const std::string_view option, const std::string_view value, PictureOptions& options)
{
    if (option == "--size") {
        return ParseSize(value, options.width, options.height);
    }
    if (option == "--top") {
        return ParseRgb(value, options.top);
    }
    if (option == "--bottom") {
        return ParseRgb(value, options.bottom);
    }
    if (option == "--ink") {
        return ParseRgb(value, options.ink);
    }
    if (option == "--fill") {
        options.hasFill = true;
        return ParseRgb(value, options.fill);
    }
    if (option == "--border") {
        options.hasBorder = true;
        return ParseRgb(value, options.border);
    }
    if (option == "--label") {
        options.label = value;
        return true;
    }
    if (option == "--shape") {
        options.shape = value;
        return true;
    }
    if (option == "--title") {
        options.title = value;
        return true;
    }
    if (option == "--panel") {
        Box box;
        if (!ParseBox(value, box)) {
            return false;
        }
        options.boxes.push_back(box);
        return true;
    }
    if (option == "--quality") {
        return ParseInt(value, options.quality, 1, 100);
    }
    return ReadDrawingOption(option, value, options);
}

using Arguments = std::vector<std::string>;

void DrawBox(Canvas& canvas, const Box& box, const Rgb ink)
{
    canvas.FillRect(box.x, box.y, box.w, box.h, box.fill);
    canvas.Frame(box.x, box.y, box.w, box.h, std::clamp(std::min(box.w, box.h) / 16, 1, kThickestBorder), ink);
    if (!box.text.empty()) {
        canvas.Text(box.text, box.x + box.w / 2, box.y + box.h / 2, FittingScale(box.text, box.w, box.h, 0.7), ink);
    }
}

bool Draw(const PictureOptions& options, Canvas& canvas)
{
    if (options.width == 0 || !canvas.Create(options.width, options.height)) {
        return false;
    }
    canvas.Gradient(options.top, options.bottom, options.transparent ? 0 : 255);
    if (options.hasBorder) {
        const i32 thickness = std::clamp(std::min(options.width, options.height) / 16, 1, kThickestBorder);
        canvas.Frame(0, 0, options.width, options.height, thickness, options.border);
    }
    if (!options.shape.empty()) {
        canvas.Shape(options.shape, options.hasFill ? options.fill : options.ink);
    }
    for (const Box& box : options.boxes) {
        DrawBox(canvas, box, options.ink);
    }
    for (const Drawing& drawing : options.drawings) {
        DrawDrawing(canvas, drawing, options.ink);
    }
    if (!options.title.empty()) {
        const i32 band = std::max(1, options.height / 8);
        const i32 scale = FittingScale(options.title, options.width, band, 0.8);
        canvas.Text(options.title, options.width / 2, band / 2 + band / 8, scale, options.ink);
    }
    if (!options.label.empty()) {
        const i32 scale = FittingScale(options.label, options.width, options.height, 0.8);
        canvas.Text(options.label, options.width / 2, options.height / 2, scale, options.ink);
    }
    if (options.turned) {
        canvas.TurnHalfRound();
    }
    return true;
}

int PictureCommand(const std::string& output, const Arguments& arguments)
{
    PictureOptions options;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& option = arguments[index];
        if (option == "--transparent" || option == "--turn") {
            (option == "--turn" ? options.turned : options.transparent) = true;
            continue;
        }
        if (index + 1 >= arguments.size() || !ReadPictureOption(option, arguments[index + 1], options)) {
            return Fail(output + ": bad option " + option);
        }
        ++index;
    }
    Canvas canvas;
    if (!Draw(options, canvas)) {
        return Fail(output + ": --size WxH is needed (1 to 4096 each)");
    }
    const bool written = EndsWith(output, ".kim") ? SaveKim(output, canvas, options.transparent, options.quality)
                                                  : Save(output, canvas, options.quality);
    if (!written) {
        return Fail("cannot write " + output);
    }
    return 0;
}

// Distinct light and dark tones per face, turned by the node's hue so nodes look different.
Rgb FaceTone(const i32 face, const i32 hue, const bool light)
{
    const double angle = (hue + face * 60) * 3.14159265358979 / 180.0;
    const double level = light ? 170.0 : 70.0;
    const auto channel = [&](const double shift) {
        return static_cast<u8>(std::clamp(level + 60.0 * std::cos(angle + shift), 0.0, 255.0));
    };
    return Rgb{channel(0.0), channel(2.0943951), channel(4.1887902)};
}

// How a rectangle of a face is drawn: a yellow frame and name (a place to click), white writing
// on a dark plate (a sign to read), or the bare face (what was there is gone).
enum class MarkStyle { Mark, Sign, Clear };

struct Mark {
    i32 face = 0;
    i32 x = 0;
    i32 y = 0;
    i32 w = 0;
    i32 h = 0;
    MarkStyle style = MarkStyle::Mark;
    std::string text;
    std::string layer;  // empty: drawn on the face itself
};

// FACE,X,Y,W,H,TEXT from the fields given.
bool ParseMarkFields(const std::vector<std::string_view>& fields, Mark& out)
{
    if (fields.size() != 6 || fields[0].size() != 1 || kFaceLetters.find(fields[0][0]) == std::string_view::npos) {
        return false;
    }
    out.face = static_cast<i32>(kFaceLetters.find(fields[0][0]));
    out.text = fields[5];
    return ParseInt(fields[1], out.x, 0, kLargestSide) && ParseInt(fields[2], out.y, 0, kLargestSide) &&
           ParseInt(fields[3], out.w, 1, kLargestSide) && ParseInt(fields[4], out.h, 1, kLargestSide);
}

bool ParseMark(const std::string_view value, const MarkStyle style, Mark& out)
{
    out.style = style;
    return ParseMarkFields(Split(value, 6), out);
}

// NAME,STYLE,FACE,X,Y,W,H,TEXT: STYLE is mark, sign or clear.
bool ParseLayer(const std::string_view value, Mark& out)
{
    std::vector<std::string_view> fields = Split(value, 8);
    if (fields.size() != 8 || fields[0].empty()) {
        return false;
    }
    out.layer = fields[0];
    if (fields[1] == "mark") {
        out.style = MarkStyle::Mark;
    } else if (fields[1] == "sign") {
        out.style = MarkStyle::Sign;
    } else if (fields[1] == "clear") {
        out.style = MarkStyle::Clear;
    } else {
        return false;
    }
    fields.erase(fields.begin(), fields.begin() + 2);
    return ParseMarkFields(fields, out);
}

void DrawMark(Canvas& canvas, const Mark& mark, const i32 x, const i32 y)
{
    if (mark.style == MarkStyle::Clear) {
        return;
    }
    const bool sign = mark.style == MarkStyle::Sign;
    const Rgb ink = sign ? Rgb{245, 245, 235} : Rgb{250, 220, 40};
    if (sign) {
        canvas.FillRect(x, y, mark.w, mark.h, Rgb{35, 30, 25});
    } else {
        canvas.Frame(x, y, mark.w, mark.h, std::max(2, std::min(mark.w, mark.h) / 20), ink);
    }
    const i32 scale = FittingScale(mark.text, mark.w, mark.h, sign ? 0.85 : 0.7);
    canvas.Text(mark.text, x + mark.w / 2, y + mark.h / 2, scale, ink);
}

// The bare face of a panorama: its tone, its frame and its letter and name in the middle.
bool DrawFace(Canvas& canvas, const i32 face, const i32 side, const i32 hue, const std::string& name)
{
    if (!canvas.Create(side, side)) {
        return false;
    }
    canvas.Gradient(FaceTone(face, hue, true), FaceTone(face, hue, false), 255);
    canvas.Frame(0, 0, side, side, std::max(1, side / 96), Rgb{20, 20, 20});
    const std::string label = std::string(1, kFaceLetters[static_cast<std::size_t>(face)]) + name;
    canvas.Text(label, side / 2, side / 2, FittingScale(label, side, side, 0.35), Rgb{255, 255, 255});
    return true;
}

// A layer's picture: the rectangle of the bare face it lies on, drawn over in its style, written
// as PREFIX_NAME_FACE.bmp.
int WriteLayer(const std::string& prefix, const Mark& mark, const Canvas& face)
{
    if (mark.x + mark.w > face.Width() || mark.y + mark.h > face.Height()) {
        return Fail(prefix + ": layer " + mark.layer + " does not fit its face");
    }
    Canvas picture;
    if (!picture.Create(mark.w, mark.h)) {
        return Fail("cannot make the layer " + mark.layer);
    }
    picture.CopyFrom(face, mark.x, mark.y);
    DrawMark(picture, mark, 0, 0);
    const std::string path = prefix + "_" + mark.layer + "_" + kFaceLetters[static_cast<std::size_t>(mark.face)] + ".bmp";
    if (!Save(path, picture, kDefaultQuality)) {
        return Fail("cannot write " + path);
    }
    return 0;
}

int Cube(const std::string& prefix, const Arguments& arguments)
{
    std::string name;
    i32 side = 768;
    i32 hue = 0;
    std::vector<Mark> marks;
    if (arguments.size() % 2 != 0) {
        return Fail(prefix + ": every option takes a value");
    }
    for (std::size_t index = 0; index < arguments.size(); index += 2) {
        const std::string& option = arguments[index];
        const std::string& value = arguments[index + 1];
        Mark mark;
        bool read = false;
        if (option == "--name") {
            name = value;
            read = true;
        } else if (option == "--side") {
            read = ParseInt(value, side, 8, kLargestSide);
        } else if (option == "--hue") {
            read = ParseInt(value, hue, 0, 359);
        } else if ((option == "--mark" && ParseMark(value, MarkStyle::Mark, mark)) ||
                   (option == "--sign" && ParseMark(value, MarkStyle::Sign, mark)) ||
                   (option == "--layer" && ParseLayer(value, mark))) {
            marks.push_back(mark);
            read = true;
        }
        if (!read) {
            return Fail(prefix + ": bad option " + option);
        }
    }
    for (i32 face = 0; face < static_cast<i32>(kFaceLetters.size()); ++face) {
        Canvas bare;
        Canvas canvas;
        if (!DrawFace(bare, face, side, hue, name) || !DrawFace(canvas, face, side, hue, name)) {
            return Fail("cannot make a face of " + std::to_string(side) + " pixels");
        }
        for (const Mark& mark : marks) {
            if (mark.face != face) {
                continue;
            }
            if (!mark.layer.empty()) {
                if (const int status = WriteLayer(prefix, mark, bare); status != 0) {
                    return status;
                }
                continue;
            }
            DrawMark(canvas, mark, mark.x, mark.y);
        }
        const std::string path = prefix + "_" + kFaceLetters[static_cast<std::size_t>(face)] + ".bmp";
        if (!Save(path, canvas, kDefaultQuality)) {
            return Fail("cannot write " + path);
        }
    }
    return 0;
}

// Words separated by blanks; double quotes keep blanks inside a word.
Arguments SplitWords(const std::string_view line)
{
    Arguments words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

// The work name of a recipe path: "a/b.kpn" gives "a_b_kpn".
std::string WorkStem(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '_');
    std::replace(path.begin(), path.end(), '.', '_');
    return path;
}

int RunRecipe(const Arguments& words, const fs::path& stage, const fs::path& work)
{
    if (words.size() < 2) {
        return Fail("a recipe needs a kind and a path");
    }
    const std::string& kind = words[0];
    Arguments arguments(words.begin() + 2, words.end());
    const fs::path output = stage / words[1];
    std::error_code error;
    if (kind == "pano") {
        fs::create_directories(work, error);
        return Cube((work / WorkStem(words[1])).string(), arguments);
    }
    fs::create_directories(output.parent_path(), error);
    if (kind == "mask") {
        arguments.emplace_back("--transparent");
    } else if (kind != "kim") {
        return Fail("unknown recipe kind " + kind);
    }
    return PictureCommand(output.string(), arguments);
}

int Recipes(const std::string& path, const fs::path& stage, const fs::path& work)
{
    std::ifstream in(path);
    if (!in) {
        return Fail("cannot read " + path);
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        const int status = RunRecipe(SplitWords(line), stage, work);
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    const std::string_view command = argv[1];
    const Arguments rest(argv + 3, argv + argc);
    if (command == "picture") {
        return PictureCommand(argv[2], rest);
    }
    if (command == "cube") {
        return Cube(argv[2], rest);
    }
    if (command == "recipes" && argc == 5) {
        return Recipes(argv[2], argv[3], argv[4]);
    }
    return Usage();
}
