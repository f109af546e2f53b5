/*
 * Starts narrations by the time passed since the last Reset. Load adds the entries, Reset must run
 * on each entry to the node to clear the played marks and take the start time, and Update is then
 * called repeatedly to hand over what is due.
 */
#include "scene/NarrationSchedule.h"

#include "game/NarrationTable.h"
#include "platform/EngineClock.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <string_view>

namespace {

constexpr f32 kStartDelay = 0.8f;

}  // namespace

f32 NarrationSchedule::StartSeconds(const char* const word)
{
    const std::string_view text = word != nullptr ? word : "";
    f32 seconds = 0.0f;
    if (EqualsNoCase(text, "fast")) {
        seconds = 2.0f;
    } else if (EqualsNoCase(text, "normal")) {
        seconds = 5.0f;
    } else if (EqualsNoCase(text, "slow")) {
        seconds = 20.0f;
    }
    // The fixed delay is added to every word: "fast" gives 2.8 seconds, "normal" 5.8, "slow" 20.8,
    // and anything else, null included, 0.8.
    return seconds + kStartDelay;
}

void NarrationSchedule::Load(const TiXmlElement* const narrations)
{
    if (narrations == nullptr) {
        return;
    }
    for (const TiXmlElement* child = narrations->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::string_view(child->Value()) != "narration") {
            continue;
        }
        const XmlElementRef ref(child);
        Entry& entry = entries.emplace_back();
        ref.StringAttribute("name", entry.name, sizeof entry.name);
        entry.start = StartSeconds(ref.Attribute("start"));
    }
}

void NarrationSchedule::Reset()
{
    for (Entry& entry : entries) {
        entry.played = false;
    }
    start = EngineClockNow();
}

void NarrationSchedule::Update()
{
    // A clock without a positive frequency cannot turn ticks into seconds.
    if (entries.empty() || g_engineClock == nullptr || g_engineClock->Frequency() <= 0) {
        return;
    }
    const f64 elapsed = EngineSecondsSince(start);
    for (Entry& entry : entries) {
        if (!entry.played && entry.start <= elapsed) {
            // Marked before the table is checked, so an entry is used up even when there is no
            // table.
            entry.played = true;
            if (g_narrationTable != nullptr) {
                g_narrationTable->Play(entry.name);
            }
        }
    }
}
