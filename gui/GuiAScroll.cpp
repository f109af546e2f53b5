#include "gui/GuiAScroll.h"

#include "gui/GuiHandler.h"
#include "platform/Numeric.h"
#include "platform/Xml.h"

#include <algorithm>
#include <limits>

namespace {

// The knob hangs this many pixels under the bar; the bar keeps this margin at each end.
constexpr i32 kKnobGap = 2;
constexpr i32 kBarMargin = 2;

}  // namespace

GuiAScroll::GuiAScroll(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

void GuiAScroll::Load(const TiXmlElement& element, const char* const folder)
{
    if (const TiXmlElement* const image = element.FirstChildElement("image")) {
        const XmlElementRef attributes(image);
        if (const char* const name = attributes.Attribute("slider")) {
            slider.Load(name, folder);
        }
        if (const char* const name = attributes.Attribute("stripe")) {
            stripe.Load(name, folder);
        }
    }
    if (const TiXmlElement* const properties = element.FirstChildElement("properties")) {
        const XmlElementRef attributes(properties);
        attributes.IntAttribute("min", min);
        attributes.IntAttribute("max", max);
        attributes.IntAttribute("pos", value);
    }
}

i32 GuiAScroll::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    switch (msg) {
    case kAScrollSetValue:
        value = static_cast<i32>(a);
        Place();
        return 0;
    case kAScrollGetValue:
        return value;
    case kAScrollSetRange:
        min = static_cast<i32>(a);
        max = static_cast<i32>(b);
        Place();
        return 0;
    default:
        return 0;
    }
}

void GuiAScroll::Show()
{
    stripe.Restore();
    slider.Restore();
    SetSize(stripe.Width(), slider.Height() + kKnobGap + stripe.Height());
    Place();
}

void GuiAScroll::Hide()
{
    stripe.Invalidate();
    slider.Invalidate();
}

void GuiAScroll::Draw()
{
    slider.Draw(sliderSprite);
    stripe.DrawCropped(stripeSprite, fillWidth);
}

f32 GuiAScroll::Fraction() const
{
    if (max == min) {
        return 0.0f;
    }
    // In floating point: the range of a file's min and max can pass that of an integer.
    return (static_cast<f32>(value) - static_cast<f32>(min)) / (static_cast<f32>(max) - static_cast<f32>(min));
}

void GuiAScroll::Place()
{
    const f32 fraction = Fraction();
    stripe.Attach(left, top, stripeSprite);
    const f32 knobX = static_cast<f32>(left - slider.Width() / 2) +
                      static_cast<f32>(stripe.Width() - 2 * kBarMargin) * fraction + static_cast<f32>(kBarMargin);
    // A value set far outside the range puts the knob off the screen, not past an integer.
    constexpr i32 kLowest = std::numeric_limits<i32>::min();
    constexpr i32 kHighest = std::numeric_limits<i32>::max();
    slider.Attach(ClampedInt(knobX, kLowest, kHighest), top + stripe.Height() + kKnobGap, sliderSprite);
    fillWidth = ClampedInt(static_cast<f32>(width) * fraction, kLowest, kHighest);
}

void GuiAScroll::SetFromPosition(const i32 x)
{
    if (width <= 0) {
        value = min;
    } else {
        const f32 along = static_cast<f32>(std::clamp(x, 0, width)) / static_cast<f32>(width);
        // The range in floating point, as a file's min and max can span more than an integer; the
        // rounded result is kept inside them before it becomes one.
        const f32 position = along * (static_cast<f32>(max) - static_cast<f32>(min)) + static_cast<f32>(min);
        value = ClampedInt(position, std::min(min, max), std::max(min, max));
    }
    Place();
    ReportEvent(kGuiEventClick);
}

void GuiAScroll::OnMouseDown(const i32 x, const i32 /*y*/)
{
    SetFromPosition(x);
}

void GuiAScroll::OnMouseDrag(const i32 x, const i32 /*y*/)
{
    SetFromPosition(x);
}
