/*
 * Keeps a scroll position within a range and turns it into a thumb rectangle, and turns button
 * clicks and thumb drags back into positions. Load fixes the track from the bar's size and the
 * button heights, and UpdateThumb rebuilds the four vertices that drawing and hit testing both
 * use. Anything that changes the range, page size, position or colour must therefore be followed
 * by UpdateThumb. Changes by message are silent, while clicks that move the position and active
 * drags are reported to the owner.
 */
#include "gui/GuiScroll.h"

#include "graphics/RenderDevice.h"
#include "gui/ControlText.h"
#include "gui/TextLine.h"
#include "platform/Xml.h"

#include <algorithm>
#include <limits>

#include <tinyxml.h>

namespace {

// The thumb is never shorter than this, in pixels.
constexpr f32 kShortestThumb = 10.0f;
// The buttons sit this far inside the bar; the track keeps this gap to each button.
constexpr i32 kButtonInset = 1;
constexpr i32 kTrackGap = 2;

struct ButtonSpec {
    const char* source = nullptr;
    i32 height = 0;
};

// A missing child leaves the source null and the height 0, so the track simply takes up the room
// that button would have had.
ButtonSpec ReadButton(const TiXmlElement& element, const char* const name)
{
    ButtonSpec spec;
    if (const TiXmlElement* const child = element.FirstChildElement(name)) {
        const XmlElementRef attributes(child);
        spec.source = attributes.Attribute("src");
        attributes.PixelAttribute("height", spec.height);
    }
    return spec;
}

}  // namespace

GuiScroll::GuiScroll(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiContainer(x, y, w, h, id, owner)
{
}

void GuiScroll::Load(const TiXmlElement& element, const char* const folder)
{
    SetFolder(folder);
    const ButtonSpec up = ReadButton(element, "up");
    const ButtonSpec down = ReadButton(element, "down");
    if (const TiXmlElement* const properties = element.FirstChildElement("properties")) {
        const XmlElementRef attributes(properties);
        attributes.IntAttribute("min", min);
        attributes.IntAttribute("max", max);
        attributes.IntAttribute("pos", position);
        attributes.IntAttribute("size", pageSize);
        attributes.BoolAttribute("autohide", autohide);
        ReadColourAttribute(attributes, "rgba", colour);
    }
    thumbX = left + kButtonInset;
    thumbWidth = width - 2 * kButtonInset;
    trackTop = top + up.height + kTrackGap;
    // With a height of 100 and two buttons of 16, the track is 100 - 16 - 16 - 4 = 64 pixels long
    // and starts 18 below the top.
    trackLength = height - up.height - down.height - 2 * kTrackGap;
    AddSystemButton(kButtonInset, kButtonInset, kScrollUpButton, up.source);
    AddSystemButton(kButtonInset, height - down.height - kButtonInset, kScrollDownButton, down.source);
    UpdateThumb();
}

i32 GuiScroll::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    switch (msg) {
    case kScrollSetPosition:
        position = static_cast<i32>(b);
        break;
    case kScrollGetPosition:
        return position;
    case kScrollSetRange:
        min = static_cast<i32>(a);
        max = static_cast<i32>(b);
        break;
    case kScrollSetPageSize:
        pageSize = static_cast<i32>(b);
        break;
    default:
        return 0;
    }
    UpdateThumb();
    return 0;
}

// A click moves the position by one and stops at the ends: with min 0, max 100 and a page of 20,
// the down button does nothing from 80 on. A click that changes nothing is not reported.
void GuiScroll::OnEvent(const i32 controlId, const i32 code)
{
    if (code != kGuiEventClick) {
        return;
    }
    bool changed = false;
    if (controlId == kScrollUpButton && position > min) {
        --position;
        changed = true;
    } else if (controlId == kScrollDownButton && position < LastPosition()) {
        ++position;
        changed = true;
    }
    if (changed) {
        // The thumb is rebuilt after the report, so a position the owner sets during that call is
        // the one shown.
        ReportPosition();
    }
    UpdateThumb();
}

i64 GuiScroll::LastPosition() const
{
    return std::min(static_cast<i64>(min) + Travel(), static_cast<i64>(std::numeric_limits<i32>::max()));
}

// With autohide set, the thumb shows only when the range exceeds one page: a page of 20 over a
// range of 20 hides it.
bool GuiScroll::ShowsThumb() const
{
    return autohide == 0 || pageSize < Range();
}

void GuiScroll::OnDrawSelf()
{
    if (!ShowsThumb() || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetTexture(nullptr);
    device.SetVertexFormat(kColourVertexFormat);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleFan), thumb, 4);
}

void GuiScroll::OnMouseDownSelf(const i32 /*x*/, const i32 y)
{
    // The thumb's vertices are in screen coordinates but y is relative to the bar, so top is added
    // before comparing.
    const f32 screenY = static_cast<f32>(y + top);
    if (screenY >= thumb[0].y && screenY <= thumb[2].y) {
        dragging = 1;
        dragStartY = y;
        dragStartPosition = position;
    }
}

void GuiScroll::OnMouseDragSelf(const i32 /*x*/, const i32 y)
{
    // Travel() must be positive for the clamp below, which needs its lower bound not to exceed its
    // upper one.
    if (dragging == 0 || Travel() <= 0) {
        return;
    }
    if (trackLength > 0) {
        // Movement is measured from where the drag began, not from the last event, so rounding
        // does not build up. On a 200 pixel track over a range of 100, moving 10 pixels shifts the
        // position by 5.
        const f64 moved = (static_cast<f64>(y) - dragStartY) * static_cast<f64>(Range()) / trackLength;
        // The whole result is truncated toward zero, after clamping to the positions that exist.
        const f64 target = std::clamp(static_cast<f64>(dragStartPosition) + moved, static_cast<f64>(min),
                                      static_cast<f64>(LastPosition()));
        position = static_cast<i32>(target);
    }
    ReportPosition();
    UpdateThumb();
}

void GuiScroll::OnMouseUpSelf(const i32 /*x*/, const i32 /*y*/)
{
    dragging = 0;
}

void GuiScroll::UpdateThumb()
{
    const i64 range = Range();
    const f32 track = static_cast<f32>(trackLength);
    f32 length = track;
    f32 offset = 0.0f;
    // This test also guards both divisions' meaning: a page smaller than the range makes Travel()
    // positive. Otherwise the thumb fills the track.
    if (pageSize < range) {
        length = std::max(static_cast<f32>(pageSize) / static_cast<f32>(range) * track, kShortestThumb);
        // The thumb covers only the track left beside it. For a range of 100, a page of 20 and a
        // 200 pixel track the length is 40, and position 40 from min 0 gives 160 * 40 / 80 = 80.
        offset = (track - length) * static_cast<f32>(static_cast<i64>(position) - min) / static_cast<f32>(Travel());
    }
    const u32 packed = RoundedColour(colour);
    const f32 x0 = static_cast<f32>(thumbX);
    const f32 x1 = static_cast<f32>(thumbX + thumbWidth);
    const f32 y0 = static_cast<f32>(trackTop) + offset;
    const f32 y1 = y0 + length;
    // The corners run round the rectangle from the top left, as the triangle fan needs; the hit
    // test reads the top from vertex 0 and the bottom from vertex 2.
    thumb[0] = {x0, y0, 0.0f, packed};
    thumb[1] = {x1, y0, 0.0f, packed};
    thumb[2] = {x1, y1, 0.0f, packed};
    thumb[3] = {x0, y1, 0.0f, packed};
}

void GuiScroll::ReportPosition() const
{
    ReportEvent(position);
}
