#pragma once

#include "graphics/BmpCodec.h"
#include "graphics/ImageBytes.h"
#include "graphics/TiledImageWriter.h"
#include "gui/Font.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gui_test {

inline Bitmap SolidBitmap(const i32 width, const i32 height, const u32 rgb)
{
    Bitmap bitmap(width, height, 24);
    for (i32 y = 0; y < height; ++y) {
        u8* row = bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.Pitch();
        for (i32 x = 0; x < width; ++x) {
            row[3 * x] = static_cast<u8>(rgb);
            row[3 * x + 1] = static_cast<u8>(rgb >> 8);
            row[3 * x + 2] = static_cast<u8>(rgb >> 16);
        }
    }
    return bitmap;
}

inline std::string AsString(const std::vector<u8>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// A 24-bit picture whose pixel (x, y) is paint(x, y) as 0xRRGGBB.
inline Bitmap PaintedBitmap(const i32 width, const i32 height, const std::function<u32(i32, i32)>& paint)
{
    Bitmap bitmap(width, height, 24);
    for (i32 y = 0; y < height; ++y) {
        u8* row = bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.Pitch();
        for (i32 x = 0; x < width; ++x) {
            const u32 rgb = paint(x, y);
            row[3 * x] = static_cast<u8>(rgb);
            row[3 * x + 1] = static_cast<u8>(rgb >> 8);
            row[3 * x + 2] = static_cast<u8>(rgb >> 16);
        }
    }
    return bitmap;
}

// A "KIM10" picture of the bitmap, with the grey mask as its alpha when given.
inline std::string KimBytesOf(const Bitmap& picture, const Bitmap* mask = nullptr)
{
    KimImage image;
    BuildKimImage(picture, mask, 95, image);
    return AsString(image.Serialize());
}

// A "KIM10" picture of one colour (0xRRGGBB).
inline std::string KimBytes(const i32 width, const i32 height, const u32 rgb)
{
    KimImage image;
    BuildKimImage(SolidBitmap(width, height, rgb), nullptr, 100, image);
    return AsString(image.Serialize());
}

// A "KAN10" animation with one frame per colour.
inline std::string KanBytes(const i32 width, const i32 height, const u8 framesPerSecond, const std::vector<u32>& colours)
{
    KanImage animation;
    animation.width = static_cast<u16>(width);
    animation.height = static_cast<u16>(height);
    animation.framesPerSecond = framesPerSecond;
    for (const u32 rgb : colours) {
        KimImage frame;
        BuildKimImage(SolidBitmap(width, height, rgb), nullptr, 100, frame);
        animation.frames.push_back(frame.Serialize());
    }
    animation.frameCount = static_cast<u32>(animation.frames.size());
    return AsString(animation.Serialize());
}

// The glyphs of a test font: every byte glyph `width` wide unless listed, all `height` high.
struct FontDesign {
    i32 width = 8;
    i32 height = 16;
    std::vector<std::pair<u8, i32>> byteWidths;
    // Packed codes of extra glyphs and their widths.
    std::vector<std::pair<u32, i32>> extras;
};

struct GlyphRect {
    i32 x0 = 0;
    i32 y0 = 0;
    i32 x1 = 0;
    i32 y1 = 0;
};

// The rectangles of the design's glyphs, laid out in rows of a 512-pixel image, and the image height.
inline std::vector<GlyphRect> FontRects(const FontDesign& design, i32& imageHeight)
{
    std::vector<i32> widths(kSingleByteGlyphCount, design.width);
    for (const auto& [byte, width] : design.byteWidths) {
        widths[byte - kFirstGlyphByte] = width;
    }
    for (const auto& extra : design.extras) {
        widths.push_back(extra.second);
    }
    std::vector<GlyphRect> rects;
    i32 x = 0;
    i32 y = 0;
    for (const i32 width : widths) {
        if (x + width + 1 > 512) {
            x = 0;
            y += design.height + 1;
        }
        rects.push_back({x, y, x + width, y + design.height});
        x += width + 1;
    }
    imageHeight = y + design.height + 1;
    return rects;
}

// A "KFN11" file of the design.
inline std::string FontBytes(const FontDesign& design)
{
    i32 imageHeight = 0;
    const std::vector<GlyphRect> rects = FontRects(design, imageHeight);
    DataBuffer image;
    BmpCodec().Encode(image, SolidBitmap(512, imageHeight, 0xFFFFFF));
    std::vector<u8> out(kFontMagic, kFontMagic + sizeof(kFontMagic));
    AppendU32(out, image.Size());
    AppendU16(out, static_cast<u16>(design.extras.size()));
    for (const GlyphRect& rect : rects) {
        for (const i32 value : {rect.x0, rect.y0, rect.x1, rect.y1}) {
            AppendU32(out, static_cast<u32>(value));
        }
    }
    for (const auto& extra : design.extras) {
        AppendU32(out, extra.first);
    }
    AppendBytes(out, image.Data(), image.Size());
    return AsString(out);
}

// The packed code of a UTF-8 sequence: first byte in bits 0 to 7.
inline u32 PackedCode(const std::string& utf8)
{
    u32 code = 0;
    for (std::size_t index = 0; index < utf8.size(); ++index) {
        code |= static_cast<u32>(static_cast<u8>(utf8[index])) << (8 * index);
    }
    return code;
}

}  // namespace gui_test

namespace gui_test {

// A fonts file whose first `count` entries all load the same font file.
inline std::string RepeatedFontList(const i32 count, const std::string& file)
{
    std::string xml = "<fonts>";
    for (i32 index = 0; index < count; ++index) {
        xml += "<font file=\"" + file + "\"/>";
    }
    return xml + "</fonts>";
}

}  // namespace gui_test
