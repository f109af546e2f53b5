/*
 * Shows translated text for regions of a picture as the mouse passes over them. Init just stores
 * the folder and stem; a language message makes LoadLanguage read the texts, which create the
 * regions, and then the masks, which attach to them by id. Mouse moves and drags go through Track,
 * which tests the masks and prepares the highlight and the text box when the region changes. Draw
 * works from that prepared state, with current as the index into regions and -1 for none.
 */
#include "gui/GuiATrans.h"

#include "graphics/JpegCodec.h"
#include "graphics/RenderDevice.h"
#include "gui/BitmapImage.h"
#include "gui/TransData.h"
#include "platform/DataBuffer.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstdio>
#include <cstring>

#include <tinyxml.h>

namespace {

constexpr i32 kOverlayFont = 7;
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr u8 kHighlightLevel = 26;
constexpr i32 kBoxOffset = 16;

// format filled into a path; false when it does not fit.
template <typename... Parts>
bool FormatPath(char (&out)[kPathFieldSize], const char* const format, const Parts... parts)
{
    // snprintf returns the length the whole text needs without its terminator, so a result equal
    // to the buffer size is already one character too long.
    const int written = std::snprintf(out, sizeof(out), format, parts...);
    if (written < 0 || written >= static_cast<int>(sizeof(out))) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool MaskPixelSet(const Bitmap& mask, const i32 x, const i32 y)
{
    // The first byte of a pixel decides, and a non-zero value counts as set. With 24 bits and a
    // pitch of 96, point (5, 2) reads offset 2 * 96 + 5 * 3 = 207. The point must lie inside the
    // mask, which RegionAt checks first.
    const i32 bytesPerPixel = mask.Bpp() == 24 ? 3 : 4;
    const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.Pitch()) +
                               static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel);
    return mask.Pixels()[offset] != 0;
}

}  // namespace

GuiATrans::GuiATrans(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
    box.SetFont(kOverlayFont);
}

void GuiATrans::Load(const TiXmlElement& element, const char* const folderName)
{
    const char* name = "";
    if (const TiXmlElement* const mask = element.FirstChildElement("mask")) {
        const char* const value = XmlElementRef(mask).Attribute("name");
        name = value != nullptr ? value : "";
    }
    Init(name, folderName);
}

void GuiATrans::Init(const char* const stemName, const char* const folderName)
{
    current = -1;
    box.SetFont(kOverlayFont);
    CopyBounded(folder, folderName != nullptr ? folderName : "");
    CopyBounded(stem, stemName != nullptr ? stemName : "");
}

i32 GuiATrans::Message(const i32 msg, const intptr_t /*a*/, const intptr_t b)
{
    if (msg == kATransSetLanguage) {
        LoadLanguage(reinterpret_cast<const char*>(b));
    }
    return 0;
}

bool GuiATrans::LoadLanguage(const char* const suffix)
{
    // current indexes regions, so both are reset together, before any early return.
    regions.clear();
    current = -1;
    char path[kPathFieldSize];
    // Folder and stem are joined without a separator, so the folder must bring its own. Folder
    // "art/", stem "sign" and suffix "en" give "art/sign_en.xml".
    if (!FormatPath(path, "%s%s_%s.xml", folder, stem, suffix != nullptr ? suffix : "")) {
        return false;
    }
    ReadTexts(path);
    if (!FormatPath(path, "%s%s.ksm", folder, stem)) {
        return false;
    }
    ReadMasks(path);
    return true;
}

void GuiATrans::ReadTexts(const char* const path)
{
    FileHandle file;
    if (!file.Open(path)) {
        return;
    }
    std::vector<OverlayText> texts;
    ReadOverlayTexts(file, texts);
    regions.resize(texts.size());
    for (std::size_t index = 0; index < texts.size(); ++index) {
        regions[index].id = texts[index].id;
        regions[index].text = std::move(texts[index].text);
    }
}

// The texts must be read first: a mask is kept just for a region whose id is already there. A
// record that cannot be decoded changes nothing in its region.
void GuiATrans::ReadMasks(const char* const path)
{
    FileHandle file;
    std::vector<MaskRecord> records;
    if (regions.empty() || !file.Open(path) || !ReadMaskSet(file, records)) {
        return;
    }
    JpegCodec codec;
    codec.SetPictureName(path);
    for (const MaskRecord& record : records) {
        for (TransRegion& region : regions) {
            if (region.id != record.id) {
                continue;
            }
            DataBuffer bytes;
            if (bytes.Resize(static_cast<u32>(record.image.size())) && !record.image.empty()) {
                std::memcpy(bytes.Data(), record.image.data(), record.image.size());
            }
            Bitmap mask;
            if (!record.image.empty() && codec.Decode(bytes, mask) && mask.HasPixels()) {
                region.mask = std::move(mask);
                region.x = record.x;
                region.y = record.y;
                // Derived from the decoded mask, not from the record: x 40 and a width of 30 give
                // right 70, so columns 40 to 69 can be hit.
                region.right = region.x + region.mask.Width();
                region.bottom = region.y + region.mask.Height();
            }
            // The first region with the id takes the mask; a later region with the same id stays
            // without one.
            break;
        }
    }
}

i32 GuiATrans::CurrentRegion() const
{
    return current >= 0 ? static_cast<i32>(regions[static_cast<std::size_t>(current)].id) : -1;
}

void GuiATrans::Hide()
{
    // Draw returns early while current is -1, so the released textures are not used; the next hit
    // builds them again through MakeCurrent.
    current = -1;
    highlight.ReleaseTextures();
}

i32 GuiATrans::RegionAt(const i32 x, const i32 y) const
{
    for (std::size_t index = 0; index < regions.size(); ++index) {
        const TransRegion& region = regions[index];
        if (!region.mask.HasPixels() || x < region.x || x >= region.right || y < region.y || y >= region.bottom) {
            continue;
        }
        if (MaskPixelSet(region.mask, x - region.x, y - region.y)) {
            return static_cast<i32>(index);
        }
    }
    return -1;
}

void GuiATrans::Track(const i32 x, const i32 y)
{
    // Stored before the early return below, so the text box follows the mouse inside one region.
    mouseX = left + x;
    mouseY = top + y;
    const i32 index = RegionAt(x, y);
    if (index == current) {
        return;
    }
    if (index == -1) {
        current = -1;
        return;
    }
    MakeCurrent(index);
}

void GuiATrans::MakeCurrent(const i32 index)
{
    current = index;
    const TransRegion& region = regions[static_cast<std::size_t>(index)];
    if (ImageFromBitmap(region.mask, highlight)) {
        highlightSprite.Build(highlight, false, 0.0f, kWhite);
        highlightSprite.Translate(static_cast<f32>(left + region.x), static_cast<f32>(top + region.y), 0.0f);
        highlightSprite.SetColour(PackArgb(kHighlightLevel, kHighlightLevel, kHighlightLevel, kHighlightLevel));
    }
    box.Layout(region.text.c_str());
}

void GuiATrans::OnMouseMove(const i32 x, const i32 y)
{
    Track(x, y);
}

void GuiATrans::OnMouseDrag(const i32 x, const i32 y)
{
    Track(x, y);
}

void GuiATrans::OnMouseLeave()
{
    current = -1;
}

void GuiATrans::Draw()
{
    if (current < 0 || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::AlphaBlendEnable, 1);
    // One plus One adds the dim highlight to what is already drawn; the usual alpha blend is set
    // again before the box.
    device.SetBlend(BlendFactor::One, BlendFactor::One);
    highlight.Draw(highlightSprite);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    i32 x = mouseX + kBoxOffset;
    i32 y = mouseY + kBoxOffset;
    if (x + box.BoxWidth() > width) {
        x = width - box.BoxWidth();
    }
    if (y + box.BoxHeight() > height) {
        y = height - box.BoxHeight();
    }
    box.DrawAt(x, y);
}
