/*
 * Draws six distinguishable cube face pictures, runs command line tools on them and offers their
 * bytes as a stream. FacePicture combines a style and a glyph into a Picture; WriteFacePictures
 * saves all six and returns their quoted paths, ready to go into the arguments of RunTool. RunTool
 * hands back the exit status and the captured output. BytesStream lets bytes held in memory be
 * read through the Stream interface.
 */
#pragma once

// Labelled face pictures and panoramas written with pantool, shared by the panorama tests.

#include "platform/Stream.h"
#include "platform/Types.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ShellQuoted.h"
#include "tests/support/TempFolder.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace pano_test {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Each face has its own colour: full in its top left quadrant, half elsewhere, and its letter
// in black at the centre, so that a turned or mirrored face shows.
struct FaceStyle {
    Rgb colour;
    char letter;
};

// The index is the face number used by FacePicture and in the file names, so the order of the
// entries matters.
inline constexpr std::array<FaceStyle, 6> kFaceStyles = {{
    {{220, 40, 40}, 'N'},
    {{40, 200, 40}, 'W'},
    {{40, 40, 220}, 'S'},
    {{220, 220, 40}, 'E'},
    {{220, 40, 220}, 'T'},
    {{40, 220, 220}, 'B'},
}};

inline Rgb Dimmed(const Rgb& colour)
{
    // Integer halves: {220, 40, 40} becomes {110, 20, 20}.
    return {colour.r / 2, colour.g / 2, colour.b / 2};
}

// 5 x 7 glyphs, top row first.
inline const char* const* Glyph(const char letter)
{
    // Static, so the returned pointers stay valid after the call.
    static const char* const n[] = {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"};
    static const char* const w[] = {"X...X", "X...X", "X...X", "X.X.X", "X.X.X", "XX.XX", "X...X"};
    static const char* const s[] = {".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."};
    static const char* const e[] = {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"};
    static const char* const t[] = {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."};
    static const char* const b[] = {"XXXX.", "X...X", "X...X", "XXXX.", "X...X", "X...X", "XXXX."};
    switch (letter) {
    case 'N':
        return n;
    case 'W':
        return w;
    case 'S':
        return s;
    case 'E':
        return e;
    case 'T':
        return t;
    // Takes 'B' and any letter without a glyph of its own.
    default:
        return b;
    }
}

inline constexpr int kFaceSide = 768;
inline constexpr int kGlyphScale = 16;

// Blue-green-red pixels, top row first, unpadded.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<u8> pixels;

    // The pixels are sized before Fill runs, since Fill writes straight into them and uses the
    // stored width for its row step.
    Picture(const int w, const int h, const Rgb& fill) : width(w), height(h), pixels(static_cast<std::size_t>(w * h * 3))
    {
        Fill(0, 0, w, h, fill);
    }

    // Nothing is clipped, so the rectangle must lie within the picture.
    void Fill(const int left, const int top, const int w, const int h, const Rgb& colour)
    {
        for (int y = top; y < top + h; ++y) {
            for (int x = left; x < left + w; ++x) {
                u8* const pixel = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
                pixel[0] = static_cast<u8>(colour.b);
                pixel[1] = static_cast<u8>(colour.g);
                pixel[2] = static_cast<u8>(colour.r);
            }
        }
    }

    bool Save(const std::filesystem::path& path) const
    {
        // Rows follow each other without padding, so the step from row to row is width * 3 bytes.
        return WriteBmp(path.string(), width, height, pixels.data(), width * 3, 3);
    }
};

inline Picture FacePicture(const int face)
{
    const FaceStyle& style = kFaceStyles[static_cast<std::size_t>(face)];
    Picture picture(kFaceSide, kFaceSide, Dimmed(style.colour));
    picture.Fill(0, 0, kFaceSide / 2, kFaceSide / 2, style.colour);
    const char* const* glyph = Glyph(style.letter);
    // The glyph is 5 * 16 = 80 wide and 7 * 16 = 112 high, which puts its corner at ((768 - 80) /
    // 2, (768 - 112) / 2) = (344, 328). It goes on after the bright quadrant, which ends at 384
    // and would otherwise cover part of it.
    const int left = (kFaceSide - 5 * kGlyphScale) / 2;
    const int top = (kFaceSide - 7 * kGlyphScale) / 2;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
            if (glyph[row][column] == 'X') {
                picture.Fill(left + column * kGlyphScale, top + row * kGlyphScale, kGlyphScale, kGlyphScale, {});
            }
        }
    }
    return picture;
}

inline std::string Quoted(const std::filesystem::path& path)
{
    return ShellQuoted(path);
}

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a tool of the build with the arguments, its output caught in files of the folder.
inline ToolResult RunTool(const TempFolder& folder, const std::string& tool, const std::string& arguments)
{
    const std::filesystem::path out = folder.Path() / "tool.out";
    const std::filesystem::path err = folder.Path() / "tool.err";
    // The shell splits the arguments, so paths among them have to be quoted already. Each run in
    // the same folder overwrites the two output files.
    const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/" + tool + " " + arguments + " >" +
                                Quoted(out) + " 2>" + Quoted(err);
    const int status = std::system(command.c_str());
    // The status from system is packed, so the exit code is taken out of it; a tool that ended in
    // another way, such as by a signal, gives -1. The output is read back at once, before a later
    // run can replace it.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
}

// Writes face0.bmp to face5.bmp into the folder; the six paths as pantool arguments.
inline std::string WriteFacePictures(const TempFolder& folder)
{
    std::string arguments;
    for (int face = 0; face < 6; ++face) {
        const std::filesystem::path path = folder.Path() / ("face" + std::to_string(face) + ".bmp");
        FacePicture(face).Save(path);
        // The space before each path both separates the six and lets the result follow an earlier
        // argument directly.
        arguments += ' ';
        arguments += Quoted(path);
    }
    return arguments;
}

// A read-only stream over bytes.
class BytesStream : public Stream {
public:
    explicit BytesStream(std::string content) : bytes(std::move(content)) {}

    bool Open(const char*, i32) override { return false; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        // Cut to what is left: of 10 bytes at position 8, a request for 4 moves 2. The position
        // stays within the size, so the unsigned subtraction cannot wrap.
        const u32 moved = std::min(count, GetSize() - position);
        std::memcpy(buffer, bytes.data() + position, moved);
        position += moved;
        return moved;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(bytes.size()); }
    u32 Seek(const i32 offset, const i32 origin) override
    {
        // An origin other than the current position or the end counts from the start. The sum is
        // made in 64 bits so that a negative offset does not wrap.
        const i64 base = origin == kSeekFromCurrent ? position : (origin == kSeekFromEnd ? GetSize() : 0);
        // Seeking past either end stops there: from position 8, an offset of -20 gives -12 and so
        // 0. Read depends on this limit.
        position = static_cast<u32>(std::clamp<i64>(base + offset, 0, GetSize()));
        return position;
    }

private:
    std::string bytes;
    u32 position = 0;
};

}  // namespace pano_test
