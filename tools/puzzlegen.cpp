// tool-libs: graphics
// puzzlegen: the masks and flame frames of the sample adventure's puzzles, each read back through
// the engine's codecs after it is written.
//   puzzlegen shield OUTPUT.bmp --shape N      a 512 x 512 shield outline (first byte above 0 inside)
//   puzzlegen pattern OUTPUT.bmp --pattern N   a 512 x 512 division pattern (first byte the region)
//   puzzlegen flame FOLDER --count N --size S  FOLDER/candlelightNNNN.tga: 32-bit flame frames
//   puzzlegen table OUTPUT.bmp --width W --height H  the camera obscura's movie mask: white on its
//       round table, black around it, at the size of the movies it cuts
//   puzzlegen town OUTPUT.tga --size S         the camera obscura's still picture: the town on
//       the same round table, clear around it
// The round table is the ellipse of the camera's projection quad that shows as a circle on screen.
// Shapes 0 to 2 differ in the bottom of the shield; patterns: 0 left half region 2, right half
// region 3 above and 4 below; 1 three bands 2, 3, 4 from the top; 2 quarters 2, 3, 4 and 5.
// Errors go to standard error with exit status 1.

#include "graphics/BmpCodec.h"
#include "graphics/TgaCodec.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "tools/common/ToolFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr i32 kMaskSide = 512;
constexpr i32 kShapeCount = 3;
constexpr i32 kPatternCount = 3;
constexpr i32 kMaxFrames = 1000;
constexpr i32 kMaxFrameSide = 512;
constexpr i32 kMaxPictureSide = 1024;
// Half axes of the round table as shares of the picture's width and height: the projection quad's
// sides are about 595 and 700 pixels long on screen, so these give a circle of radius 190.
constexpr f64 kTableHalfWidth = 190.0 / 595.0;
constexpr f64 kTableHalfHeight = 190.0 / 700.0;

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "puzzlegen: %s\n", message.c_str());
    return false;
}

bool ParseNumber(const std::string_view text, i32& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// The value of "--name VALUE" among the arguments after the output; false when missing or bad.
bool Option(const std::vector<std::string_view>& args, const std::string_view name, const i32 low, const i32 high,
            i32& out)
{
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) {
            return ParseNumber(args[i + 1], out) && out >= low && out <= high;
        }
    }
    return false;
}

// A 24-bit mask of width x height whose every byte of pixel (x, y) is value(x, y).
Bitmap MaskOf(const std::function<u8(i32, i32)>& value, const i32 width = kMaskSide, const i32 height = kMaskSide)
{
    Bitmap mask(width, height, 24);
    for (i32 y = 0; y < height; ++y) {
        u8* const row = mask.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.Pitch());
        for (i32 x = 0; x < width; ++x) {
            const u8 byte = value(x, y);
            row[3 * x] = byte;
            row[3 * x + 1] = byte;
            row[3 * x + 2] = byte;
        }
    }
    return mask;
}

bool InsideShield(const i32 shape, const i32 x, const i32 y)
{
    constexpr i32 margin = 24;
    constexpr i32 straightEnd = 300;
    if (x < margin || x >= kMaskSide - margin || y < margin || y >= kMaskSide - margin) {
        return false;
    }
    if (y < straightEnd) {
        return true;
    }
    const f64 across = std::fabs(x - kMaskSide / 2.0) / (kMaskSide / 2.0 - margin);
    const f64 down = static_cast<f64>(y - straightEnd) / (kMaskSide - margin - straightEnd);
    switch (shape) {
    case 0:
        return across * across + down * down <= 1.0;
    case 1:
        return across + down <= 1.0;
    default:
        return true;
    }
}

u8 PatternRegion(const i32 pattern, const i32 x, const i32 y)
{
    constexpr i32 half = kMaskSide / 2;
    switch (pattern) {
    case 0:
        return x < half ? 2 : (y < half ? 3 : 4);
    case 1:
        return static_cast<u8>(2 + std::min(2, y * 3 / kMaskSide));
    default:
        return static_cast<u8>(2 + (x < half ? 0 : 1) + (y < half ? 0 : 2));
    }
}

bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Bpp() != b.Bpp()) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(a.Width()) * static_cast<std::size_t>(a.Bpp() / 8);
    for (i32 y = 0; y < a.Height(); ++y) {
        const u8* const rowA = a.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(a.Pitch());
        const u8* const rowB = b.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.Pitch());
        if (!std::equal(rowA, rowA + rowBytes, rowB)) {
            return false;
        }
    }
    return true;
}

bool WriteAndCheck(const std::string& path, const Bitmap& picture, const ImageCodec& writer, const ImageCodec& reader)
{
    DataBuffer bytes;
    if (!writer.Encode(bytes, picture) || !WriteFile(path, bytes.Data(), bytes.Size())) {
        return Fail("cannot write " + path);
    }
    std::vector<u8> stored;
    DataBuffer readBack;
    Bitmap decoded;
    if (!ReadFile(path, stored) || !readBack.Resize(static_cast<u32>(stored.size()))) {
        return Fail("cannot read back " + path);
    }
    std::copy(stored.begin(), stored.end(), readBack.Data());
    if (!reader.Decode(readBack, decoded) || !SamePixels(decoded, picture)) {
        return Fail(path + " does not read back as written");
    }
    return true;
}

// The engine reads TGA files only; this writes the raw 32-bit form, bottom row first.
class TgaWriter final : public ImageCodec {
public:
    bool Encode(DataBuffer& out, const Bitmap& in) const override
    {
        constexpr u32 header = 18;
        const u32 rowBytes = static_cast<u32>(in.Width()) * 4;
        if (in.Bpp() != 32 || !out.Resize(header + rowBytes * static_cast<u32>(in.Height()))) {
            return false;
        }
        u8* const bytes = out.Data();
        std::fill(bytes, bytes + header, u8{0});
        bytes[2] = 2;
        bytes[12] = static_cast<u8>(in.Width() & 0xFF);
        bytes[13] = static_cast<u8>(in.Width() >> 8);
        bytes[14] = static_cast<u8>(in.Height() & 0xFF);
        bytes[15] = static_cast<u8>(in.Height() >> 8);
        bytes[16] = 32;
        bytes[17] = 8;
        for (i32 y = 0; y < in.Height(); ++y) {
            const u8* const row = in.Pixels() + static_cast<std::size_t>(in.Height() - 1 - y) * in.Pitch();
            std::copy(row, row + rowBytes, bytes + header + rowBytes * static_cast<u32>(y));
        }
        return true;
    }
    bool Decode(const DataBuffer&, Bitmap&) const override { return false; }
};

// A flame: a bright drop whose tip sways with the frame.
Bitmap FlameFrame(const i32 side, const i32 frame, const i32 count)
{
    Bitmap picture(side, side, 32);
    const f64 phase = 2.0 * 3.14159265358979 * frame / count;
    for (i32 y = 0; y < side; ++y) {
        u8* const row = picture.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Pitch());
        const f64 v = static_cast<f64>(y) / side;
        const f64 centre = 0.5 + 0.08 * std::sin(phase * 3.0) * (1.0 - v);
        const f64 width = 0.35 * std::sin(3.14159265358979 * std::min(1.0, v * 1.1));
        for (i32 x = 0; x < side; ++x) {
            const f64 u = (static_cast<f64>(x) + 0.5) / side;
            const f64 distance = width > 0.0 ? std::fabs(u - centre) / width : 2.0;
            const f64 strength = std::max(0.0, 1.0 - distance);
            u8* const pixel = row + 4 * x;
            pixel[0] = static_cast<u8>(40 + 100 * strength);
            pixel[1] = static_cast<u8>(150 + 100 * strength);
            pixel[2] = 255;
            pixel[3] = static_cast<u8>(255 * std::min(1.0, strength * 2.0));
        }
    }
    return picture;
}

// Whether (x, y) of a width x height picture lies on the round table.
bool OnTable(const i32 x, const i32 y, const i32 width, const i32 height)
{
    const f64 across = ((x + 0.5) / width - 0.5) / kTableHalfWidth;
    const f64 down = ((y + 0.5) / height - 0.5) / kTableHalfHeight;
    return across * across + down * down <= 1.0;
}

void PutPixel(Bitmap& picture, const i32 x, const i32 y, const u8 blue, const u8 green, const u8 red, const u8 alpha)
{
    u8* const pixel = picture.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Pitch()) +
                      static_cast<std::size_t>(x) * 4;
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
    pixel[3] = alpha;
}

// The town seen from above on the round table: fields, a river across and blocks of red roofs.
Bitmap TownPicture(const i32 side)
{
    Bitmap picture(side, side, 32);
    for (i32 y = 0; y < side; ++y) {
        for (i32 x = 0; x < side; ++x) {
            if (!OnTable(x, y, side, side)) {
                PutPixel(picture, x, y, 0, 0, 0, 0);
                continue;
            }
            const f64 u = (x + 0.5) / side;
            const f64 v = (y + 0.5) / side;
            const bool river = std::fabs(v - 0.55 - 0.06 * std::sin(u * 18.0)) < 0.025;
            const i32 blockX = static_cast<i32>(u * 24.0);
            const i32 blockY = static_cast<i32>(v * 24.0);
            const bool roof = (blockX * 7 + blockY * 13) % 5 < 2 && std::fmod(u * 24.0, 1.0) > 0.2 &&
                              std::fmod(v * 24.0, 1.0) > 0.25;
            if (river) {
                PutPixel(picture, x, y, 200, 120, 40, 255);
            } else if (roof) {
                PutPixel(picture, x, y, 70, 110, 160, 255);
            } else {
                PutPixel(picture, x, y, 90, 150, 130, 255);
            }
        }
    }
    return picture;
}

bool RunCamera(const std::string_view kind, const std::string& output, const std::vector<std::string_view>& args)
{
    if (kind == "town") {
        i32 side = 0;
        if (!Option(args, "--size", 16, kMaxPictureSide, side)) {
            return Fail("town needs --size 16 to 1024");
        }
        return WriteAndCheck(output, TownPicture(side), TgaWriter(), TgaCodec());
    }
    i32 width = 0;
    i32 height = 0;
    if (!Option(args, "--width", 16, kMaxPictureSide, width) || !Option(args, "--height", 16, kMaxPictureSide, height)) {
        return Fail("table needs --width and --height, 16 to 1024 each");
    }
    const auto inside = [width, height](const i32 x, const i32 y) {
        return OnTable(x, y, width, height) ? u8{255} : u8{0};
    };
    return WriteAndCheck(output, MaskOf(inside, width, height), BmpCodec(), BmpCodec());
}

bool RunMask(const std::string_view kind, const std::string& output, const std::vector<std::string_view>& args)
{
    i32 number = 0;
    if (kind == "shield") {
        if (!Option(args, "--shape", 0, kShapeCount - 1, number)) {
            return Fail("shield needs --shape 0 to 2");
        }
        return WriteAndCheck(output, MaskOf([number](const i32 x, const i32 y) {
                                 return InsideShield(number, x, y) ? u8{255} : u8{0};
                             }),
                             BmpCodec(), BmpCodec());
    }
    if (!Option(args, "--pattern", 0, kPatternCount - 1, number)) {
        return Fail("pattern needs --pattern 0 to 2");
    }
    return WriteAndCheck(output, MaskOf([number](const i32 x, const i32 y) { return PatternRegion(number, x, y); }),
                         BmpCodec(), BmpCodec());
}

bool RunFlame(const std::string& folder, const std::vector<std::string_view>& args)
{
    i32 count = 0;
    i32 side = 0;
    if (!Option(args, "--count", 1, kMaxFrames, count) || !Option(args, "--size", 2, kMaxFrameSide, side)) {
        return Fail("flame needs --count 1 to 1000 and --size 2 to 512");
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (i32 frame = 0; frame < count; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/candlelight%04d.tga", frame);
        if (!WriteAndCheck(folder + name, FlameFrame(side, frame, count), TgaWriter(), TgaCodec())) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(const int argc, char** const argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: puzzlegen shield|pattern|flame|table|town OUTPUT OPTIONS...\n");
        return 1;
    }
    const std::string_view kind = argv[1];
    const std::string output = argv[2];
    const std::vector<std::string_view> args(argv + 3, argv + argc);
    bool done = false;
    if (kind == "shield" || kind == "pattern") {
        done = RunMask(kind, output, args);
    } else if (kind == "flame") {
        done = RunFlame(output, args);
    } else if (kind == "table" || kind == "town") {
        done = RunCamera(kind, output, args);
    } else {
        done = Fail("unknown kind \"" + std::string(kind) + "\"");
    }
    return done ? 0 : 1;
}
