/*
 * Plays a node's sound effects and turns the player's view into pan and volume. Load adds entries,
 * Start or Play opens a slot for an entry when it first needs one, and UpdateDirection adjusts the
 * open sounds that have a direction. The slot stays with its entry through Stop and is given back
 * only by StopAll, which the destructor also calls. lastYaw, in degrees, lets an unchanged view
 * skip the work.
 */
#include "scene/SfxList.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr f32 kDegreesPerRadian = 57.2958f;
constexpr i32 kMaxPan = 254;

// Brings an angle into one turn by whole turns: 725 becomes 5 and -30 becomes 330.
f32 WrapDegrees(f32 degrees)
{
    while (degrees >= 360.0f) {
        degrees -= 360.0f;
    }
    while (degrees < 0.0f) {
        degrees += 360.0f;
    }
    return degrees;
}

bool IsTrue(const char* const text)
{
    return text != nullptr && EqualsNoCase(text, "true");
}

}  // namespace

SfxList::~SfxList()
{
    StopAll();
}

// Splits the circle into quarters of 128 pan steps. The front half keeps full volume; behind, the
// factor falls to one half at 180. So 45 gives pan 64 and factor 1, 135 gives 64 and 0.75, 225
// gives 192 and 0.75, 315 gives 192 and 1.
SfxList::Direction SfxList::DirectionFor(const f32 degrees)
{
    const auto steps = [degrees](const f32 base) {
        return static_cast<i32>((degrees - base) * (1.0f / 90.0f) * 128.0f);
    };
    Direction out;
    if (degrees <= 90.0f) {
        out.pan = 128 - steps(0.0f);
    } else if (degrees <= 180.0f) {
        const i32 t = steps(90.0f);
        out.pan = t;
        out.factor = (1.0f + static_cast<f32>(128 - t) / 128.0f) / 2.0f;
    } else if (degrees <= 270.0f) {
        const i32 t = steps(180.0f);
        out.pan = 128 + t;
        out.factor = (1.0f + static_cast<f32>(t) / 128.0f) / 2.0f;
    } else {
        out.pan = 256 - steps(270.0f);
    }
    // At 270 the sum is 128 + 128 = 256, which is cut to 254.
    out.pan = std::clamp(out.pan, 0, kMaxPan);
    return out;
}

void SfxList::Load(const TiXmlElement* const effects)
{
    if (effects == nullptr) {
        return;
    }
    for (const TiXmlElement* child = effects->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::string_view(child->Value()) != "fx") {
            continue;
        }
        const XmlElementRef ref(child);
        Entry entry;
        // Set before the "id" attribute is read, which may replace it; the third "fx" without an
        // id gets 2.
        entry.id = static_cast<i32>(entries.size());
        ref.StringAttribute("file", entry.file, sizeof entry.file);
        if (ref.HasAttribute("loop")) {
            entry.loop = IsTrue(ref.Attribute("loop"));
        }
        ref.IntAttribute("id", entry.id);
        if (ref.HasAttribute("active")) {
            entry.active = IsTrue(ref.Attribute("active"));
        }
        entry.hasDir = ref.Float3Attribute("dir", entry.dir[0], entry.dir[1], entry.dir[2]);
        entries.push_back(entry);
    }
}

// Opens at most once and reuses the slot afterwards. A slot without a sound also counts as
// failure.
bool SfxList::Open(Entry& entry)
{
    if (entry.slot == nullptr && g_game != nullptr) {
        entry.slot = g_game->OpenFxSound(entry.file);
    }
    return entry.slot != nullptr && entry.slot->sound != nullptr;
}

void SfxList::Start()
{
    for (Entry& entry : entries) {
        if (entry.active && Open(entry)) {
            entry.slot->sound->Play(entry.loop);
        }
    }
}

// With duplicate ids the first entry wins. The pointer leads into the vector, so it holds only
// until entries grows.
SfxList::Entry* SfxList::Find(const i32 id)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [id](const Entry& entry) { return entry.id == id; });
    return found != entries.end() ? &*found : nullptr;
}

void SfxList::Play(const i32 id)
{
    Entry* const entry = Find(id);
    if (entry == nullptr || !Open(*entry)) {
        return;
    }
    if (entry->hasDir) {
        const f32 previous = lastYaw;
        // Forgetting the yaw makes the same view count as new; otherwise UpdateDirection would
        // return early and the sound just opened would miss its pan and volume.
        lastYaw = -1.0f;
        UpdateDirection(previous / kDegreesPerRadian);
    }
    entry->slot->sound->Play(entry->loop);
}

void SfxList::Stop(const i32 id)
{
    Entry* const entry = Find(id);
    if (entry != nullptr && entry->slot != nullptr && entry->slot->sound != nullptr) {
        entry->slot->sound->Stop();
    }
}

void SfxList::StopAll()
{
    for (Entry& entry : entries) {
        if (entry.slot != nullptr && g_soundManager != nullptr) {
            g_soundManager->ReleaseSlot(entry.slot);
        }
        // Cleared even without a sound manager, so that the next Start or Play opens the file
        // again.
        entry.slot = nullptr;
    }
    // The sounds opened next know no view yet.
    lastYaw = -1.0f;
}

void SfxList::UpdateDirection(const f32 yawRadians)
{
    const f32 degrees = yawRadians * kDegreesPerRadian;
    if (degrees == lastYaw) {
        return;
    }
    lastYaw = degrees;
    const f32 view = WrapDegrees(degrees);
    for (const Entry& entry : entries) {
        if (entry.slot != nullptr && entry.slot->sound != nullptr && entry.hasDir) {
            // Only the second component of the direction is used, as a yaw in degrees: a view of
            // 10 and a sound at 40 give -30, wrapped to 330.
            ApplyDirection(entry, WrapDegrees(view - entry.dir[1]));
        }
    }
}

void SfxList::ApplyDirection(const Entry& entry, const f32 degrees)
{
    const Direction direction = DirectionFor(degrees);
    entry.slot->sound->SetPanning(direction.pan);
    if (g_soundManager != nullptr) {
        g_soundManager->SetSlotVolume(direction.factor, entry.slot, kSoundNoise);
    }
}
