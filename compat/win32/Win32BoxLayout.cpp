#include "compat/win32/Win32BoxLayout.h"

#include <algorithm>
#include <vector>

namespace {

// The message box as the desktop lays it out, with a generous average glyph: a line of n
// characters is taken as n glyphs wide.
constexpr int kGlyphWidth = 9;
constexpr int kLineHeight = 18;
constexpr int kTextPadding = 10;
// The button row and the space around it.
constexpr int kButtonArea = 60;
constexpr int kSmallestWidth = 200;
constexpr int kSmallestHeight = 100;
// Kept free at the display's edges.
constexpr int kDisplayMargin = 24;
// A box over its owner is wrapped to the owner's width, but never narrower than this.
constexpr int kNarrowestWrap = 320;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::size_t kNone = std::string_view::npos;

bool IsContinuation(const char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::size_t CharacterCount(const std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](const char byte) {
        return !IsContinuation(byte);
    }));
}

// The bytes of the first count characters.
std::size_t PrefixBytes(const std::string_view text, const std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (!IsContinuation(text[index])) {
            if (seen == count) {
                return index;
            }
            ++seen;
        }
    }
    return text.size();
}

// Where the first line of a text longer than width characters ends: at the last space that keeps
// it within the width, else after the last path separator within it, else at the width.
std::size_t LineEnd(const std::string_view text, const std::size_t width)
{
    const std::size_t limit = PrefixBytes(text, width);
    const std::size_t space = text.rfind(' ', limit);
    if (space != kNone && space > 0) {
        return space;
    }
    const std::size_t separator = text.find_last_of("/\\", limit - 1);
    if (separator != kNone) {
        return separator + 1;
    }
    return limit;
}

void WrapParagraph(std::string_view rest, const std::size_t width, std::vector<std::string>& lines)
{
    while (CharacterCount(rest) > width) {
        std::string_view line = rest.substr(0, LineEnd(rest, width));
        rest.remove_prefix(line.size());
        while (!line.empty() && line.back() == ' ') {
            line.remove_suffix(1);
        }
        while (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        lines.emplace_back(line);
    }
    lines.emplace_back(rest);
}

std::vector<std::string> WrapLines(const std::string_view text, const std::size_t width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        WrapParagraph(text.substr(start, end == kNone ? kNone : end - start), width, lines);
        if (end == kNone) {
            return lines;
        }
        start = end + 1;
    }
}

// The lines past the last one that fits go; the last one kept ends in an ellipsis.
void CutLines(std::vector<std::string>& lines, const std::size_t most, const std::size_t width)
{
    if (lines.size() <= most) {
        return;
    }
    lines.resize(most);
    std::string& last = lines.back();
    last.resize(PrefixBytes(last, std::min(CharacterCount(last), width - 1)));
    last += kEllipsis;
}

bool Inside(const Win32DeskRect& box, const Win32DeskRect& display)
{
    return box.x >= display.x && box.y >= display.y && box.x + box.width <= display.x + display.width &&
           box.y + box.height <= display.y + display.height;
}

// Centred across, a third of the way down, as the desktop places a box.
Win32DeskRect PlacedOn(const Win32DeskRect& area, const int width, const int height)
{
    return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 3, width, height};
}

// Moved onto the display as far as it fits.
Win32DeskRect ClampedInto(Win32DeskRect box, const Win32DeskRect& display)
{
    box.x = std::max(display.x, std::min(box.x, display.x + display.width - box.width));
    box.y = std::max(display.y, std::min(box.y, display.y + display.height - box.height));
    return box;
}

}  // namespace

Win32BoxLayout Win32LayOutBox(const std::string_view text, const Win32BoxDesk& desk)
{
    int roomWidth = desk.firstDisplay.width;
    int roomHeight = desk.firstDisplay.height;
    int wrapWidth = roomWidth;
    if (desk.owner.has_value()) {
        roomWidth = std::min(roomWidth, desk.ownerDisplay.width);
        roomHeight = std::min(roomHeight, desk.ownerDisplay.height);
        wrapWidth = std::max(desk.owner->width, kNarrowestWrap);
    }
    roomWidth -= 2 * kDisplayMargin;
    roomHeight -= 2 * kDisplayMargin;
    wrapWidth = std::min(wrapWidth, roomWidth);
    const std::size_t width = static_cast<std::size_t>(std::max(1, (wrapWidth - 2 * kTextPadding) / kGlyphWidth));
    const std::size_t most =
        static_cast<std::size_t>(std::max(1, (roomHeight - 2 * kTextPadding - kButtonArea) / kLineHeight));

    std::vector<std::string> lines = WrapLines(text, width);
    CutLines(lines, most, width);
    Win32BoxLayout layout {{}, false, {}};
    std::size_t longest = 0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index > 0) {
            layout.text += '\n';
        }
        layout.text += lines[index];
        longest = std::max(longest, CharacterCount(lines[index]));
    }
    const int boxWidth = std::max(kSmallestWidth, static_cast<int>(longest) * kGlyphWidth + 2 * kTextPadding);
    const int boxHeight =
        std::max(kSmallestHeight, static_cast<int>(lines.size()) * kLineHeight + 2 * kTextPadding + kButtonArea);

    if (desk.owner.has_value()) {
        const Win32DeskRect& owner = *desk.owner;
        const Win32DeskRect framed = PlacedOn(owner, boxWidth, boxHeight);
        // Where no frame holds the window, the desktop counts the window's position twice.
        Win32DeskRect unframed = framed;
        unframed.x += owner.x;
        unframed.y += owner.y;
        if (Inside(framed, desk.ownerDisplay) && Inside(unframed, desk.ownerDisplay)) {
            layout.overOwner = true;
            layout.box = framed;
            return layout;
        }
    }
    layout.box = ClampedInto(PlacedOn(desk.firstDisplay, boxWidth, boxHeight), desk.firstDisplay);
    return layout;
}
