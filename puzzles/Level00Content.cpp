#include "puzzles/Level00Content.h"

#include "game/LevelContent.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool g_reporting = true;

void Report(const char* const entry, const char* const problem)
{
    if (!g_reporting) {
        return;
    }
    std::fprintf(stderr, "caldrevin: content.xml: <%s> %s\n", entry, problem);
}

const TiXmlElement* FindEntry(const char* const entry)
{
    const TiXmlElement* const element = g_levelContent.Element(entry);
    if (element == nullptr) {
        Report(entry, "is missing");
    }
    return element;
}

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
    if (!XmlElementRef(&element).HasAttribute("scene")) {
        CopyBounded(out, defaultScene);
        return true;
    }
    return ReadName(element, "scene", out);
}

bool ReadPlace(const char* const entry, const char* const defaultScene, ScriptPlace& out)
{
    out = ScriptPlace{};
    const TiXmlElement* const element = FindEntry(entry);
    if (element == nullptr) {
        return false;
    }
    if (!ReadScene(*element, defaultScene, out.scene) || !ReadName(*element, "node", out.node)) {
        Report(entry, "needs a node name (and a scene name, when it has one)");
        out = ScriptPlace{};
        return false;
    }
    return true;
}

// Reports of the readers are switched off for the lifetime of a quiet read.
class ReportScope {
public:
    explicit ReportScope(const bool report) : previous(g_reporting) { g_reporting = report; }
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;
    ~ReportScope() { g_reporting = previous; }

private:
    bool previous;
};

}  // namespace

i32 ParseIntegerList(const char* const text, i32* const out, const i32 capacity)
{
    if (text == nullptr) {
        return -1;
    }
    i32 count = 0;
    const char* cursor = text;
    while (true) {
        if (count == capacity || !(*cursor == '-' || (*cursor >= '0' && *cursor <= '9'))) {
            return -1;
        }
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(cursor, &end, 10);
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

bool ReadStarContent(StarContent& out, const bool report)
{
    const ReportScope scope(report);
    out = StarContent{};
    const TiXmlElement* const element = FindEntry("star");
    if (element == nullptr) {
        return false;
    }
    std::array<i32, kStarSlotCount> angles = {};
    const i32 count = ParseIntegerList(XmlElementRef(element).Attribute("slots"), angles.data(), kStarSlotCount);
    // The first is checked before the last is compared with it plus 360.
    bool ascending = count == kStarSlotCount && angles[0] >= 0 && angles[0] < 360 &&
                     angles[kStarSlotCount - 1] == angles[0] + 360;
    for (i32 i = 1; ascending && i < kStarSlotCount; ++i) {
        ascending = angles[static_cast<std::size_t>(i)] > angles[static_cast<std::size_t>(i - 1)];
    }
    if (!ascending) {
        Report("star", "needs \"slots\": six ascending whole degrees from 0 to 359, the last the first plus 360");
        return false;
    }
    for (std::size_t i = 0; i < angles.size(); ++i) {
        out.slots[i] = static_cast<f32>(angles[i]);
    }
    return true;
}

bool ReadTvContent(TvContent& out, const bool report)
{
    const ReportScope scope(report);
    out = TvContent{};
    const TiXmlElement* const element = FindEntry("tv");
    if (element == nullptr) {
        return false;
    }
    char names[2 * kNameFieldSize] = {};
    const char* const value = XmlElementRef(element).Attribute("nodes");
    const char* const comma = value != nullptr ? std::strchr(value, ',') : nullptr;
    const bool fits = value != nullptr && std::strlen(value) < sizeof names;
    if (!ReadScene(*element, "scene_13", out.scene) || comma == nullptr || !fits ||
        std::strchr(comma + 1, ',') != nullptr) {
        Report("tv", "needs \"nodes\": the two television nodes, separated by a comma");
        out = TvContent{};
        return false;
    }
    const std::string_view first(value, static_cast<std::size_t>(comma - value));
    const std::string_view second(comma + 1);
    if (first.empty() || second.empty() || first.size() >= kNameFieldSize || second.size() >= kNameFieldSize) {
        Report("tv", "needs \"nodes\": the two television nodes, separated by a comma");
        out = TvContent{};
        return false;
    }
    for (ScriptPlace& place : out.nodes) {
        CopyBounded(place.scene, out.scene);
    }
    CopyBounded(out.nodes[0].node, first);
    CopyBounded(out.nodes[1].node, second);
    return true;
}

bool ReadRingContent(RingContent& out, const bool report)
{
    const ReportScope scope(report);
    out = RingContent{};
    if (!ReadPlace("ring", "scene_13", out.place)) {
        return false;
    }
    const TiXmlElement* const element = g_levelContent.Element("ring");
    const i32 count = ParseIntegerList(XmlElementRef(element).Attribute("answer"), out.answer.data(), kRingPositions);
    if (count != kRingPositions) {
        Report("ring", "needs \"answer\": twelve comma-separated positions; the ring cannot be solved");
        out.answer = {};
        return true;
    }
    out.hasAnswer = true;
    return true;
}

bool ReadIntercomContent(ScriptPlace& out, const bool report)
{
    const ReportScope scope(report);
    out = ScriptPlace{};
    const TiXmlElement* const element = g_levelContent.Element("intercom");
    CopyBounded(out.scene, "scene_11");
    CopyBounded(out.node, "kapucsengo");
    if (element == nullptr) {
        return true;
    }
    const bool sceneRead = ReadScene(*element, "scene_11", out.scene);
    const bool nodeRead = !XmlElementRef(element).HasAttribute("node") || ReadName(*element, "node", out.node);
    if (!sceneRead || !nodeRead) {
        Report("intercom", "has an empty or overlong scene or node name");
        out = ScriptPlace{};
        return false;
    }
    return true;
}
