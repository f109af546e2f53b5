// tool-libs: graphics
// imgtool: writes "KIM10" tiled images and "KAN10" animations, and decodes pictures for viewing.
//   imgtool kim INPUT OUTPUT.kim [--mask MASK] [--quality Q]
//   imgtool kan OUTPUT.kan --fps N [--loop] [--quality Q] FRAME...
//   imgtool decode INPUT OUTPUT.bmp [--frame N]
// Inputs are BMP, TGA or JPEG files; a 32-bit input without --mask uses its alpha as the mask.
// decode writes a 32-bit BMP: alpha from the tile's mask, 255 for a tile without one, 0 over an
// absent tile.

#include "tools/common/ToolFiles.h"
#include "graphics/AnimatedImage.h"
#include "graphics/BmpCodec.h"
#include "graphics/TiledImage.h"
#include "graphics/TiledImageWriter.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/Stream.h"
#include "tools/common/PictureBytes.h"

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

// Encodes ordinary pictures as KIM10 images or KAN10 animations, and decodes these or plain
// pictures to a 32-bit BMP. main passes the words after the command to one Run function, which
// parses them and returns 1 with a message at the first failure. For encoding, a file's bytes
// become a Bitmap, BuildKim adds the mask and builds the image, and RunKan repeats this for each
// frame. For decoding, DecodeInput fills a DecodedInput and WriteDecoded streams it out row by
// row. TilesFit has to succeed before TileRow runs, because TileRow copies tiles into the row
// without checking bounds.
constexpr i32 kDefaultQuality = 90;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "imgtool: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: imgtool kim INPUT OUTPUT.kim [--mask MASK] [--quality Q]\n"
                 "       imgtool kan OUTPUT.kan --fps N [--loop] [--quality Q] FRAME...\n"
                 "       imgtool decode INPUT OUTPUT.bmp [--frame N]\n");
    return 1;
}

// The size test comes first because memcmp would read past the end of a file shorter than the
// prefix.
bool StartsWith(const std::vector<u8>& bytes, const std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Stores to out only when the whole text is a number within low to high, so a default held there
// survives a failure.
bool ParseNumber(const std::string_view text, const i32 low, const i32 high, i32& out)
{
    i32 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// A BMP, TGA or JPEG file, chosen by its first bytes.
bool DecodePicture(const std::vector<u8>& bytes, const std::string& path, Bitmap& out)
{
    DataBuffer buffer;
    if (!buffer.Resize(static_cast<u32>(bytes.size()))) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), buffer.Data());
    return DecodePictureBytes(buffer, path.c_str(), out);
}

bool LoadPicture(const std::string& path, Bitmap& out, std::string& error)
{
    std::vector<u8> bytes;
    if (!ReadFile(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    if (!DecodePicture(bytes, path, out)) {
        error = path + ": cannot be read as a BMP, TGA or JPEG picture";
        return false;
    }
    return true;
}

// The alpha channel of a 32-bit picture as a grey picture.
bool AlphaAsMask(const Bitmap& picture, Bitmap& out)
{
    if (!out.Create(picture.Width(), picture.Height(), 24)) {
        return false;
    }
    for (i32 y = 0; y < picture.Height(); ++y) {
        const u8* source = picture.Pixels() + static_cast<std::size_t>(y) * picture.Pitch();
        u8* target = out.Pixels() + static_cast<std::size_t>(y) * out.Pitch();
        for (i32 x = 0; x < picture.Width(); ++x) {
            // Repeats the alpha in all three colour bytes: alpha 128 becomes the grey 128, 128,
            // 128. The picture must be 32-bit, or the fourth byte would belong to the next pixel.
            std::memset(target + 3 * x, source[4 * x + 3], 3);
        }
    }
    return true;
}

// A mask file takes precedence over the picture's alpha channel, which is turned into a mask only
// when maskPath is empty. With neither, the image is built without a mask. On failure error holds
// the complete message.
bool BuildKim(const std::string& input, const std::string& maskPath, const i32 quality, KimImage& out,
              std::string& error)
{
    Bitmap picture;
    Bitmap mask;
    // An empty maskPath skips the second load and leaves mask without pixels, which the steps
    // below read as "no mask".
    if (!LoadPicture(input, picture, error) || (!maskPath.empty() && !LoadPicture(maskPath, mask, error))) {
        return false;
    }
    if (maskPath.empty() && picture.Bpp() == 32 && !AlphaAsMask(picture, mask)) {
        error = input + ": no memory for the mask";
        return false;
    }
    // Only a mask from a file can fail here, since one made from alpha is created at the picture's
    // own size.
    if (mask.HasPixels() && (mask.Width() != picture.Width() || mask.Height() != picture.Height())) {
        error = "the mask is " + std::to_string(mask.Width()) + " x " + std::to_string(mask.Height()) +
                ", the picture " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height());
        return false;
    }
    if (!BuildKimImage(picture, mask.HasPixels() ? &mask : nullptr, quality, out)) {
        error = input + ": the picture cannot be encoded";
        return false;
    }
    return true;
}

int RunKim(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    std::string maskPath;
    i32 quality = kDefaultQuality;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option that needs a value but stands last fails its own test, falls to the "--"
        // branch and gives the usage text.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--mask" && hasValue) {
            // Stepping i past the value keeps it from being taken as an option or a file name on
            // the next turn.
            maskPath = args[++i];
        } else if (args[i] == "--quality" && hasValue) {
            if (!ParseNumber(args[++i], 1, 100, quality)) {
                return Fail("the quality must be a number from 1 to 100");
            }
        } else if (args[i].starts_with("--")) {
            return Usage();
        } else {
            files.push_back(args[i]);
        }
    }
    // The first name is the input and the second the output; options may stand before, between or
    // after them.
    if (files.size() != 2) {
        return Usage();
    }
    KimImage image;
    std::string error;
    if (!BuildKim(files[0], maskPath, quality, image, error)) {
        return Fail(error);
    }
    const std::vector<u8> bytes = image.Serialize();
    if (!WriteFile(files[1], bytes.data(), bytes.size())) {
        return Fail("cannot write " + files[1]);
    }
    return 0;
}

int RunKan(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    // Zero stands for "not given", since --fps accepts only 1 to 255. The upper limit also lets
    // the rate fit the u8 it is stored in.
    i32 framesPerSecond = 0;
    i32 quality = kDefaultQuality;
    bool loop = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--fps" && hasValue) {
            if (!ParseNumber(args[++i], 1, 255, framesPerSecond)) {
                return Fail("the frame rate must be a number from 1 to 255");
            }
        } else if (args[i] == "--quality" && hasValue) {
            if (!ParseNumber(args[++i], 1, 100, quality)) {
                return Fail("the quality must be a number from 1 to 100");
            }
        } else if (args[i] == "--loop") {
            loop = true;
        } else if (args[i].starts_with("--")) {
            return Usage();
        } else {
            files.push_back(args[i]);
        }
    }
    // The first name is the output, so at least one frame must follow it.
    if (files.size() < 2 || framesPerSecond == 0) {
        return Usage();
    }
    KanImage animation;
    animation.flag = loop ? 1 : 0;
    animation.framesPerSecond = static_cast<u8>(framesPerSecond);
    for (std::size_t i = 1; i < files.size(); ++i) {
        KimImage frame;
        std::string error;
        // Without a mask path, each 32-bit frame takes its mask from its own alpha.
        if (!BuildKim(files[i], "", quality, frame, error)) {
            return Fail(error);
        }
        // The first frame fixes the animation's size. If it is 64 x 48, a later frame of 64 x 50
        // ends the run before any output is written.
        if (i == 1) {
            animation.width = frame.width;
            animation.height = frame.height;
        } else if (frame.width != animation.width || frame.height != animation.height) {
            return Fail(files[i] + " is " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                        ", the first frame " + std::to_string(animation.width) + " x " +
                        std::to_string(animation.height));
        }
        // Frames are kept in command-line order and in serialized form, so each decoded picture
        // and its KimImage can be released before the next is loaded.
        animation.frames.push_back(frame.Serialize());
    }
    animation.frameCount = static_cast<u32>(animation.frames.size());
    const std::vector<u8> bytes = animation.Serialize();
    if (!WriteFile(files[0], bytes.data(), bytes.size())) {
        return Fail("cannot write " + files[0]);
    }
    return 0;
}

// A 32-bit BMP of width x height written a row at a time, from the bottom up: fillRow(y, row)
// gives row y (top first) as blue, green, red and alpha, so that no second picture is held.
template <typename FillRow>
bool WriteBmp32(const std::string& path, const i32 width, const i32 height, FillRow&& fillRow)
{
    u8 headers[kBmpHeadersSize];
    // The headers are made before the file is opened, so a size they cannot describe leaves an
    // existing output untouched.
    if (!WriteBmpHeaders(headers, width, height, 32)) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(headers), sizeof headers);
    // Rows of four-byte pixels always end on a multiple of four, so they need none of the padding
    // BMP rows can require: width 5 gives 20 bytes.
    std::vector<u8> row(4 * static_cast<std::size_t>(width));
    // BMP stores its bottom row first, so a height of 3 asks for rows 2, 1 and 0. Testing out
    // stops the work at the first failed write.
    for (i32 y = height - 1; y >= 0 && out; --y) {
        fillRow(y, row.data());
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

// Every tile lies inside the picture.
bool TilesFit(const TiledImage& image, std::string& error)
{
    i32 top = 0;
    for (i32 row = 0; row < image.TilesY(); ++row) {
        i32 left = 0;
        for (i32 column = 0; column < image.TilesX(); ++column) {
            const i32 index = row * image.TilesX() + column;
            const TileInfo& tile = image.Tile(index);
            // Positions are running sums of tile sizes. In a picture 100 wide, a second tile after
            // one of 64 may be 36 wide, ending at 100; with 37 it would end at 101 and be refused.
            if (left + tile.width > image.Width() || top + tile.height > image.Height()) {
                error = "tile " + std::to_string(index) + " (" + std::to_string(tile.width) + " x " +
                        std::to_string(tile.height) + " at " + std::to_string(left) + ", " + std::to_string(top) +
                        ") does not fit the picture";
                return false;
            }
            left += tile.width;
        }
        // The first tile of a row sets where the next row starts. TileRow places rows by the same
        // rule, and the two must stay alike for this check to cover what it copies.
        top += image.Tile(row * image.TilesX()).height;
    }
    return true;
}

// Row y of the tiles placed in the picture: the tiles' alpha, 255 for a tile without a mask and
// 0 (black) where no present tile lies.
void TileRow(const TiledImage& image, const i32 y, u8* const out)
{
    // Clearing the whole row first is what makes gaps, absent tiles and space below short tiles
    // transparent black, as the loops below write only where a present tile lies.
    std::memset(out, 0, 4 * static_cast<std::size_t>(image.Width()));
    i32 top = 0;
    i32 row = 0;
    while (row < image.TilesY() && y >= top + image.Tile(row * image.TilesX()).height) {
        top += image.Tile(row * image.TilesX()).height;
        ++row;
    }
    i32 left = 0;
    for (i32 column = 0; row < image.TilesY() && column < image.TilesX(); ++column) {
        const i32 index = row * image.TilesX() + column;
        const TileInfo& tile = image.Tile(index);
        const Bitmap& bitmap = image.TileBitmap(index);
        // A tile may be shorter than the first one in its row; its lines past the end are left
        // clear instead of being read beyond its bitmap.
        if (tile.present != 0 && y - top < tile.height) {
            const u8* source = bitmap.Pixels() + static_cast<std::size_t>(y - top) * bitmap.Pitch();
            for (i32 x = 0; x < tile.width; ++x) {
                // Tiles of 24 and 32 bits can occur side by side, so the pixel step is taken from
                // each bitmap.
                const u8* pixel = source + bitmap.Bpp() / 8 * x;
                u8* target = out + 4 * static_cast<std::size_t>(left + x);
                std::memcpy(target, pixel, 3);
                target[3] = bitmap.Bpp() == 32 ? pixel[3] : 255;
            }
        }
        // Also done for an absent tile, whose width still holds its place; otherwise the tiles
        // after it would shift left.
        left += tile.width;
    }
}

// Row y of a 24- or 32-bit picture, alpha 255 for a 24-bit one.
void PictureRow(const Bitmap& picture, const i32 y, u8* const out)
{
    const u8* source = picture.Pixels() + static_cast<std::size_t>(y) * picture.Pitch();
    const i32 step = picture.Bpp() / 8;
    for (i32 x = 0; x < picture.Width(); ++x) {
        std::memcpy(out + 4 * x, source + step * x, 3);
        out[4 * x + 3] = step == 4 ? source[step * x + 3] : 255;
    }
}

bool DecodeAnimationFrame(const std::vector<u8>& bytes, const std::string& input, const i32 frame,
                          TiledImage& out, std::string& error)
{
    ByteStream stream(bytes);
    AnimatedImage animation;
    if (!animation.Read(stream, input.c_str())) {
        error = "not read as a KAN10 animation: its rate, frame count or frame sizes do not fit the file, or it is "
                "too large";
        return false;
    }
    // Frames count from 0, so an animation of 10 accepts 0 to 9. Negative numbers are already
    // refused when --frame is parsed.
    if (frame >= animation.FrameCount()) {
        error = "frame " + std::to_string(frame) + " is past the " + std::to_string(animation.FrameCount()) +
                " frames";
        return false;
    }
    // A successful read is not enough, because an image whose last tile records are missing can be
    // read and still be incomplete.
    if (!animation.ReadFrame(frame, out) || !out.IsComplete()) {
        error = "frame " + std::to_string(frame) + " is not a valid KIM10 image";
        return false;
    }
    // A frame carries its own size, which has to agree with the one the animation declares.
    if (out.Width() != animation.Width() || out.Height() != animation.Height()) {
        error = "frame " + std::to_string(frame) + " is " + std::to_string(out.Width()) + " x " +
                std::to_string(out.Height()) + ", the animation " + std::to_string(animation.Width()) + " x " +
                std::to_string(animation.Height());
        return false;
    }
    return true;
}

// An input decoded: a plain picture, or the tiles of a KIM10 image or KAN10 frame.
struct DecodedInput {
    Bitmap picture;
    TiledImage tiles;
    // Tells which member holds the result: tiles when true, picture when false. DecodeInput sets
    // it before decoding, so it says nothing about success.
    bool tiled = false;
};

bool DecodeInput(const std::vector<u8>& bytes, const std::string& input, const i32 frame, DecodedInput& out,
                 std::string& error)
{
    // The two signatures are tested first and plain pictures are the fallback, since a TGA file
    // has no signature at its start to test for. The tiles are checked only after the frame has
    // been decoded, as TilesFit needs their sizes.
    if (StartsWith(bytes, "KAN10")) {
        out.tiled = true;
        return DecodeAnimationFrame(bytes, input, frame, out.tiles, error) && TilesFit(out.tiles, error);
    }
    if (StartsWith(bytes, "KIM10")) {
        out.tiled = true;
        ByteStream stream(bytes);
        if (!out.tiles.Read(stream, input.c_str())) {
            error = "not read as a KIM10 image: its tile counts do not fit the picture, or it is too large";
            return false;
        }
        if (!out.tiles.IsComplete()) {
            error = "KIM10 image cut short: its last tile records are missing";
            return false;
        }
        return TilesFit(out.tiles, error);
    }
    if (!DecodePicture(bytes, input, out.picture)) {
        error = "cannot be read as a KIM10, KAN10, BMP, TGA or JPEG picture";
        return false;
    }
    return true;
}

bool WriteDecoded(const DecodedInput& decoded, const std::string& output)
{
    if (decoded.tiled) {
        const TiledImage& image = decoded.tiles;
        // The lambda may hold image by reference because WriteBmp32 calls it only before
        // returning.
        return WriteBmp32(output, image.Width(), image.Height(),
                          [&image](const i32 y, u8* const row) { TileRow(image, y, row); });
    }
    const Bitmap& picture = decoded.picture;
    return WriteBmp32(output, picture.Width(), picture.Height(),
                      [&picture](const i32 y, u8* const row) { PictureRow(picture, y, row); });
}

int RunDecode(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    // The first frame is the default. The number matters only for KAN10 input; DecodeInput ignores
    // it for other pictures.
    i32 frame = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--frame" && i + 1 < args.size()) {
            // The upper limit is the largest i32, so anything that fits the type passes here and
            // is compared with the real frame count later.
            if (!ParseNumber(args[++i], 0, 0x7FFFFFFF, frame)) {
                return Fail("the frame must be a number from 0");
            }
        } else if (args[i].starts_with("--")) {
            return Usage();
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        return Usage();
    }
    std::vector<u8> bytes;
    if (!ReadFile(files[0], bytes)) {
        return Fail("cannot read " + files[0]);
    }
    DecodedInput decoded;
    std::string error;
    // Decoding and its checks finish before the output is opened, so a bad input does not truncate
    // an existing file.
    if (!DecodeInput(bytes, files[0], frame, decoded, error)) {
        return Fail(files[0] + ": " + error);
    }
    if (!WriteDecoded(decoded, files[1])) {
        return Fail("cannot write " + files[1]);
    }
    return 0;
}

}  // namespace

int main(const int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    // The argc test above keeps argv + 2 from passing argv + argc. With only a command the list is
    // empty, and each Run function answers with the usage text for want of file names.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "kim") {
        return RunKim(args);
    }
    if (command == "kan") {
        return RunKan(args);
    }
    if (command == "decode") {
        return RunDecode(args);
    }
    return Usage();
}
