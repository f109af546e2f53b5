/*
 * Turns attributes of the level's content entries into checked structures. Each Read function
 * looks its entry up through ReadEntry and passes it to the matching Parse function, which checks
 * the whole value before reporting success; the intercom alone can do without an entry. The
 * parsers clear their output first, so nothing from an earlier read survives.
 */
#include "puzzles/Level00Content.h"

#include "game/ContentEntry.h"
#include "game/LevelContent.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The attribute into a name field; false when it is absent, empty or too long.
bool ReadName(const TiXmlElement& element, const char* const attribute, char (&out)[kNameFieldSize])
{
    const char* const value = XmlElementRef(&element).Attribute(attribute);
    if (value == nullptr || value[0] == '\0' || std::strlen(value) >= sizeof out) {
        return false;
    }
    CopyBounded(out, value);
    return true;
}

// The entry's scene, else the scene it has in the original level layout.
bool ReadScene(const TiXmlElement& element, const char* const defaultScene, char (&out)[kNameFieldSize])
{
    // Only an absent attribute takes the default; one that is present but empty or overlong fails
    // in ReadName.
    if (!XmlElementRef(&element).HasAttribute("scene")) {
        CopyBounded(out, defaultScene);
        return true;
    }
    return ReadName(element, "scene", out);
}

bool ReadPlace(const TiXmlElement& element, const char* const entry, const char* const defaultScene, ScriptPlace& out)
{
    if (!ReadScene(element, defaultScene, out.scene) || !ReadName(element, "node", out.node)) {
        return MalformedContentEntry(entry, "needs a node name (and a scene name, when it has one)", out);
    }
    return true;
}

// The level's entry of that name read by the reader; a missing entry is said and reads as empty.
template <typename Entry>
bool ReadEntry(const char* const name, const ContentEntryReader<Entry> read, Entry& out, const bool report)
{
    // Lives to the end of the function, so it covers the parser's own reports as well as the
    // missing entry.
    const ContentReportScope scope(!report);
    out = Entry{};
    const TiXmlElement* const element = g_levelContent.Element(name);
    if (element == nullptr) {
        ReportContentEntry(name, "is missing");
        return false;
    }
    return read(*element, out);
}

}  // namespace

// "10,-5" gives 2 and fills two values. Empty text, a trailing comma or a space gives -1, and so
// does "1,2,3" with room for two. On -1 the output may already hold the leading numbers, so
// callers must not use it.
i32 ParseIntegerList(const char* const text, i32* const out, const i32 capacity)
{
    if (text == nullptr) {
        return -1;
    }
    i32 count = 0;
    const char* cursor = text;
    while (true) {
        // Testing the first character keeps out the leading blanks and plus signs that strtol
        // would accept. The capacity test comes first, before another value could be written past
        // the end.
        if (count == capacity || !(*cursor == '-' || (*cursor >= '0' && *cursor <= '9'))) {
            return -1;
        }
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old error would
        // otherwise reject a good number.
        errno = 0;
        const long value = std::strtol(cursor, &end, 10);
        // A lone minus sign passes the character test and is caught by end == cursor. The range
        // test matters where long is wider than 32 bits.
        if (end == cursor || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
            return -1;
        }
        out[count++] = static_cast<i32>(value);
        if (*end == '\0') {
            return count;
        }
        if (*end != ',') {
            return -1;
        }
        cursor = end + 1;
    }
}

bool ParseStarContent(const TiXmlElement& element, StarContent& out)
{
    out = {};
    std::array<i32, kStarSlotCount> angles = {};
    const i32 count = ParseIntegerList(XmlElementRef(&element).Attribute("slots"), angles.data(), kStarSlotCount);
    // The first is checked before the last is compared with it plus 360.
    bool ascending = count == kStarSlotCount && angles[0] >= 0 && angles[0] < 360 &&
                     angles[kStarSlotCount - 1] == angles[0] + 360;
    for (i32 i = 1; ascending && i < kStarSlotCount; ++i) {
        // Strictly greater, so two equal angles are refused.
        ascending = angles[static_cast<std::size_t>(i)] > angles[static_cast<std::size_t>(i - 1)];
    }
    if (!ascending) {
        return MalformedContentEntry(
            "star", "needs \"slots\": six ascending whole degrees from 0 to 359, the last the first plus 360", out);
    }
    for (std::size_t i = 0; i < angles.size(); ++i) {
        out.slots[i] = static_cast<f32>(angles[i]);
    }
    return true;
}

bool ParseTvContent(const TiXmlElement& element, TvContent& out)
{
    out = {};
    const char* const problem = "needs \"nodes\": the two television nodes, separated by a comma";
    char names[2 * kNameFieldSize] = {};
    const char* const value = XmlElementRef(&element).Attribute("nodes");
    const char* const comma = value != nullptr ? std::strchr(value, ',') : nullptr;
    const bool fits = value != nullptr && std::strlen(value) < sizeof names;
    // Exactly one comma is allowed. The null test on comma stands before the search that starts
    // behind it, so an absent attribute ends here.
    if (!ReadScene(element, "scene_13", out.scene) || comma == nullptr || !fits ||
        std::strchr(comma + 1, ',') != nullptr) {
        return MalformedContentEntry("tv", problem, out);
    }
    const std::string_view first(value, static_cast<std::size_t>(comma - value));
    const std::string_view second(comma + 1);
    // A name as long as the field is refused, because its terminator would not fit.
    if (first.empty() || second.empty() || first.size() >= kNameFieldSize || second.size() >= kNameFieldSize) {
        return MalformedContentEntry("tv", problem, out);
    }
    // Both nodes lie in the entry's one scene; copying it makes each place complete by itself.
    for (ScriptPlace& place : out.nodes) {
        CopyBounded(place.scene, out.scene);
    }
    CopyBounded(out.nodes[0].node, first);
    CopyBounded(out.nodes[1].node, second);
    return true;
}

bool ParseRingContent(const TiXmlElement& element, RingContent& out)
{
    out = {};
    if (!ReadPlace(element, "ring", "scene_13", out.place)) {
        return false;
    }
    const i32 count = ParseIntegerList(XmlElementRef(&element).Attribute("answer"), out.answer.data(), kRingPositions);
    if (count != kRingPositions) {
        ReportContentEntry("ring", "needs \"answer\": twelve comma-separated positions; the ring cannot be solved");
        // A short or broken list may have left its first numbers here. The entry still succeeds
        // with hasAnswer false, so that the place stays usable.
        out.answer = {};
        return true;
    }
    out.hasAnswer = true;
    return true;
}

bool ParseIntercomContent(const TiXmlElement& element, ScriptPlace& out)
{
    out = {};
    CopyBounded(out.scene, "scene_11");
    CopyBounded(out.node, "kapucsengo");
    const bool sceneRead = ReadScene(element, "scene_11", out.scene);
    // An absent node keeps the default copied above, while a present but empty one is an error.
    const bool nodeRead = !XmlElementRef(&element).HasAttribute("node") || ReadName(element, "node", out.node);
    if (!sceneRead || !nodeRead) {
        return MalformedContentEntry("intercom", "has an empty or overlong scene or node name", out);
    }
    return true;
}

bool ReadStarContent(StarContent& out, const bool report)
{
    return ReadEntry("star", ParseStarContent, out, report);
}

bool ReadTvContent(TvContent& out, const bool report)
{
    return ReadEntry("tv", ParseTvContent, out, report);
}

bool ReadRingContent(RingContent& out, const bool report)
{
    return ReadEntry("ring", ParseRingContent, out, report);
}

bool ReadIntercomContent(ScriptPlace& out, const bool report)
{
    if (g_levelContent.Element("intercom") == nullptr) {
        // Optional: without the entry the intercom is where the original level has it.
        return ParseIntercomContent(TiXmlElement("intercom"), out);
    }
    return ReadEntry("intercom", ParseIntercomContent, out, report);
}
