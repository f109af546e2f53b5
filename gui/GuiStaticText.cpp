/*
 * Lays a text out into a fixed array of line objects, draws them, and can scroll the top line
 * away. Load and SetText change the text and settings and then call Layout, which rebuilds the
 * lines from scratch and cancels a running scroll. The lines from firstLine up to lineCount are
 * the ones still shown. A scroll step is only started by a message; Draw advances it by the engine
 * clock and raises firstLine when it ends.
 */
#include "gui/GuiStaticText.h"

#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiHandler.h"
#include "platform/EngineClock.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr f32 kRadiansPerDegree = 0.017453292f;
// Brings a colour channel of 0 to 255 into 0 to 1: 255 times this is 1.0.
constexpr f32 kChannelScale = 0.003921569f;
constexpr char kLineFeed = '\n';

i32 AlignNamed(const char* const name, const i32 fallback)
{
    if (name == nullptr) {
        return fallback;
    }
    if (EqualsNoCase(name, "left")) {
        return kStaticTextAlignLeft;
    }
    if (EqualsNoCase(name, "right")) {
        return kStaticTextAlignRight;
    }
    if (EqualsNoCase(name, "center")) {
        return kStaticTextAlignCentre;
    }
    return fallback;
}

// Rejects kStaticTextKeepAlign as well as unknown numbers, which is how SetText keeps the current
// alignment.
bool IsAlign(const i32 value)
{
    return value >= kStaticTextAlignLeft && value <= kStaticTextAlignCentre;
}

}  // namespace

GuiStaticText::GuiStaticText(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id,
                             IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

// Text, font, rotation, wrapping and alignment go back to their defaults first, so attributes that
// are absent do not keep values from an earlier load. The colour is not reset and changes only
// when "rgba" is read.
void GuiStaticText::Load(const TiXmlElement& element, const char* const /*folder*/)
{
    text[0] = '\0';
    fontIndex = 0;
    rotation = 0.0f;
    wordWrap = 0;
    align = kStaticTextAlignLeft;
    const TiXmlElement* const properties = element.FirstChildElement("properties");
    if (properties != nullptr) {
        const XmlElementRef attributes(properties);
        if (const char* const value = attributes.Attribute("text")) {
            CopyBounded(text, value);
        }
        attributes.IntAttribute("font", fontIndex);
        attributes.BoolAttribute("word_wrap", wordWrap);
        f32 degrees = 0.0f;
        if (attributes.FloatAttribute("rotate", degrees) != nullptr) {
            rotation = degrees * kRadiansPerDegree;
        }
        align = AlignNamed(attributes.Attribute("align"), align);
        f32 rgba[4] = {};
        if (attributes.Float4Attribute("rgba", rgba[0], rgba[1], rgba[2], rgba[3])) {
            for (i32 channel = 0; channel < 4; ++channel) {
                colour[channel] = rgba[channel] * kChannelScale;
            }
        }
    }
    Layout();
}

void GuiStaticText::SetText(const std::string_view value, const i32 newAlign)
{
    if (IsAlign(newAlign)) {
        align = newAlign;
    }
    const std::size_t length = std::min<std::size_t>(value.size(), kStaticTextCapacity);
    // An empty view may hold a null pointer, as the one Message builds does, and memmove must not
    // be given one.
    if (length > 0) {
        // The text may be a part of this control's own.
        std::memmove(text, value.data(), length);
    }
    text[length] = '\0';
    Layout();
}

i32 GuiStaticText::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    switch (msg) {
    case kStaticTextSetText: {
        const char* const value = reinterpret_cast<const char*>(b);
        SetText(value != nullptr ? std::string_view(value) : std::string_view(), static_cast<i32>(a));
        return 0;
    }
    case kStaticTextLinesLeft:
        return lineCount - firstLine;
    case kStaticTextScrollStep:
        // Past the last line there is nothing left to scroll away.
        if (firstLine < lineCount && g_engineClock != nullptr) {
            scrolling = 1;
            scrollStart = g_engineClock->Now();
        }
        return 0;
    case kStaticTextCentreVertically: {
        const i32 lineHeight = LineHeight();
        // Three lines of 20 in a height of 100 leave 40, so the first starts 20 below the top.
        const i32 firstY = top + (height - lineCount * lineHeight) / 2;
        for (i32 index = 0; index < lineCount; ++index) {
            TextLine& line = lines[index];
            // An empty line is passed over because its first vertex is read for the x to keep,
            // though it still takes up its row.
            if (!line.IsEmpty()) {
                line.MoveTo(static_cast<i32>(line.Vertices()[0].x), firstY + index * lineHeight);
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

i32 GuiStaticText::LineHeight() const
{
    const Font* const font = FontAt(fontIndex);
    return font != nullptr ? font->LineHeight() : 0;
}

// Without a font the control ends up with no lines and draws nothing. The whole text is tried
// first, so one that fits becomes a single line whatever wordWrap says.
void GuiStaticText::Layout()
{
    scrolling = 0;
    firstLine = 0;
    lineCount = 0;
    const Font* const font = FontAt(fontIndex);
    if (font == nullptr) {
        return;
    }
    for (TextLine& line : lines) {
        line.UseFont(font);
    }
    const std::string_view all(text);
    if (font->MeasureText(all) <= width) {
        AddLine(*font, all, top);
        return;
    }
    if (wordWrap == 0) {
        // The full length is already known to be too wide, so the search starts one byte shorter.
        // For an empty text that is -1, which the max below turns into 0 before the cast to an
        // unsigned size.
        i32 length = static_cast<i32>(all.size()) - 1;
        while (length > 0 && font->MeasureText(text, length) > width) {
            --length;
        }
        AddLine(*font, all.substr(0, static_cast<std::size_t>(std::max(length, 0))), top);
        return;
    }
    LayoutWrapped(*font, all);
}

void GuiStaticText::LayoutWrapped(const Font& font, std::string_view all)
{
    const i32 lineHeight = font.LineHeight();
    // Stops at the array's capacity or at the last line that fits whole; the remaining text is
    // dropped. With top 0, bottom 50 and a line height of 20, two lines fit, since a third would
    // end at 60.
    for (i32 index = 0; index < kStaticTextMaxLines && !all.empty() && top + (index + 1) * lineHeight <= bottom;
         ++index) {
        i32 skip = 0;
        const i32 length = WrappedLineLength(font, all, skip);
        AddLine(font, all.substr(0, static_cast<std::size_t>(length)), top + index * lineHeight);
        all.remove_prefix(static_cast<std::size_t>(length + skip));
    }
}

// Walks forward until a line feed, the end, or a prefix wider than the control, noting the last
// space on the way. If "one two three" becomes too wide at 9 bytes, the last space is at 7: the
// line is "one two", skip is 1 and the next line starts with "three".
i32 GuiStaticText::WrappedLineLength(const Font& font, const std::string_view rest, i32& skip) const
{
    const i32 size = static_cast<i32>(rest.size());
    i32 lastSpace = -1;
    i32 position = 0;
    while (position < size && rest[static_cast<std::size_t>(position)] != kLineFeed) {
        if (font.MeasureText(rest.data(), position) > width) {
            break;
        }
        if (rest[static_cast<std::size_t>(position)] == ' ') {
            lastSpace = position;
        }
        ++position;
    }
    if (position == size) {
        skip = 0;
        return size;
    }
    // A line feed at the very start gives length 0 with skip 1, so a blank line still uses up a
    // byte and the caller moves on.
    if (rest[static_cast<std::size_t>(position)] == kLineFeed) {
        skip = 1;
        return position;
    }
    // A space at position 0 does not count, as breaking there would give an empty line. Without a
    // usable space the word itself is split and nothing is skipped.
    if (lastSpace > 0) {
        skip = 1;
        return lastSpace;
    }
    skip = 0;
    return position;
}

void GuiStaticText::AddLine(const Font& font, const std::string_view line, const i32 y)
{
    const i32 lineWidth = font.MeasureText(line);
    i32 x = left;
    if (align == kStaticTextAlignRight) {
        x = left + width - lineWidth;
    } else if (align == kStaticTextAlignCentre) {
        x = left + (width - lineWidth) / 2;
    }
    TextLine& textLine = lines[lineCount];
    textLine.Build(line, colour, static_cast<f32>(x), static_cast<f32>(y));
    if (rotation != 0.0f) {
        textLine.Rotate(rotation);
    }
    ++lineCount;
}

void GuiStaticText::OnMoved()
{
    PlaceLinesFrom(firstLine);
}

void GuiStaticText::PlaceLinesFrom(const i32 first)
{
    const i32 lineHeight = LineHeight();
    for (i32 index = first; index < lineCount; ++index) {
        lines[index].MoveTo(left, top + (index - first) * lineHeight);
    }
}

// Without a usable clock this answers a full second, so Draw finishes the step at once instead of
// leaving it running.
f64 GuiStaticText::ScrollSeconds() const
{
    if (g_engineClock == nullptr || g_engineClock->Frequency() <= 0) {
        return 1.0;
    }
    return EngineSecondsSince(scrollStart);
}

void GuiStaticText::Draw()
{
    if (scrolling != 0) {
        const f64 seconds = ScrollSeconds();
        if (seconds < 1.0) {
            DrawScrollStep(static_cast<f32>(seconds));
            return;
        }
        scrolling = 0;
        // The finished step drops exactly one line; the others are put at their resting places and
        // drawn in this same frame, so no frame is blank.
        ++firstLine;
        PlaceLinesFrom(firstLine);
    }
    for (i32 index = firstLine; index < lineCount; ++index) {
        lines[index].Draw();
    }
}

// Needs a valid firstLine, which holds because a step starts only with lines left and Layout
// cancels it. Places are computed from the elapsed time, not added up per frame.
void GuiStaticText::DrawScrollStep(const f32 seconds)
{
    const f32 remaining = 1.0f - seconds;
    const f32 faded[4] = {colour[0], colour[1], colour[2], colour[3] * remaining};
    lines[firstLine].SetColor(faded);
    lines[firstLine].Draw();
    const i32 lineHeight = LineHeight();
    // After 0.25 seconds with a line height of 20, the slide is 15: the second line is drawn at
    // top + 15 and the third at top + 35, while the first keeps 75% of its alpha.
    const i32 slide = static_cast<i32>(static_cast<f32>(lineHeight) * remaining);
    for (i32 index = firstLine + 1; index < lineCount; ++index) {
        lines[index].MoveTo(left, top + slide + (index - firstLine - 1) * lineHeight);
        lines[index].Draw();
    }
}

void GuiStaticText::OnClick()
{
    // A text with id -1 reports no clicks to its owner.
    if (id != -1) {
        ReportEvent(kGuiEventClick);
    }
}
