/*
 * Loads a level's spoken lines, plays them one at a time with an optional subtitle, and saves
 * which have been played. Parse fills the records and a name index in the same order, then
 * LoadSubtitles adds the texts. Play owns at most one sound slot, kept after the sound ends until
 * Release or the next successful start replaces it. The flag subtitleShown links Play, Notify and
 * Release, so that a subtitle is hidden once. Loading a save has two steps: ReadSection collects
 * flags without touching the table, and ApplySection writes them.
 */
#include "game/NarrationTable.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "platform/FileHandle.h"
#include "platform/MatchedSaveList.h"
#include "platform/SaveValues.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstdio>
#include <cstring>

NarrationTable* g_narrationTable = nullptr;

namespace {

// False when the formatted path does not fit.
template <std::size_t Size, class... Arguments>
bool FormatPath(char (&path)[Size], const char* format, const Arguments... arguments)
{
    const int length = std::snprintf(path, Size, format, arguments...);
    // snprintf returns the length the whole text needs without its terminator, so a length equal
    // to Size already means a cut path: a field of 8 holds 7 characters.
    return length >= 0 && length < static_cast<int>(Size);
}

bool SubtitlesWanted(const char* language)
{
    return language != nullptr && !EqualsNoCase(language, "none") && g_settings != nullptr &&
           g_settings->subtitle != 0;
}

}  // namespace

NarrationTable::~NarrationTable()
{
    if (sound != nullptr && g_soundManager != nullptr) {
        g_soundManager->ReleaseSlot(sound);
    }
}

bool NarrationTable::LoadFile(const char* levelDir, const char* file)
{
    if (levelDir == nullptr || file == nullptr) {
        return false;
    }
    char path[kPathFieldSize];
    if (!FormatPath(path, "%s\\%s", levelDir, file)) {
        return false;
    }
    FileHandle stream;
    TiXmlDocument document;
    if (!stream.Open(path) || !LoadXml(stream, document)) {
        return false;
    }
    Parse(document.RootElement(), levelDir);
    return true;
}

// A null root returns before anything is cleared, so the earlier table stays.
void NarrationTable::Parse(const TiXmlElement* root, const char* folder)
{
    if (root == nullptr) {
        return;
    }
    // Must be set before LoadSubtitles below, which builds its path from this member, as Play does
    // later.
    CopyBounded(levelDir, folder != nullptr ? folder : "");
    records.clear();
    index.Clear();
    records.reserve(static_cast<std::size_t>(XmlCountChildren(root)));
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "narration") != 0) {
            continue;
        }
        const XmlElementRef element(child);
        Narration& narration = records.emplace_back();
        element.StringAttribute("name", narration.name);
        element.StringAttribute("file", narration.file);
        u8 single = 0;
        element.BoolAttribute("single", single);
        narration.single = single != 0;
        // Added once per record in record order, because Find uses the index's answer directly as
        // a position in records.
        index.Add(narration.name);
    }
    LoadSubtitles(g_settings != nullptr ? g_settings->language : nullptr);
}

void NarrationTable::LoadSubtitles(const char* language)
{
    // Old texts go before any of the early returns, so a language without a usable file leaves no
    // subtitles of the previous language behind.
    for (Narration& narration : records) {
        narration.subtitle.clear();
    }
    if (!SubtitlesWanted(language)) {
        return;
    }
    char path[kPathFieldSize];
    if (!FormatPath(path, "%s\\Narration\\narration_%s.xml", levelDir, language)) {
        return;
    }
    FileHandle stream;
    TiXmlDocument document;
    if (!stream.Open(path) || !LoadXml(stream, document) || document.RootElement() == nullptr) {
        return;
    }
    for (const TiXmlElement* child = document.RootElement()->FirstChildElement("subtitle"); child != nullptr;
         child = child->NextSiblingElement("subtitle")) {
        const XmlElementRef element(child);
        const char* text = element.Attribute("text");
        // A subtitle for an unknown name is passed over, as is one without a text; if a name is
        // repeated, the last text stays.
        if (Narration* narration = Find(element.Attribute("name")); narration != nullptr && text != nullptr) {
            narration->subtitle = text;
        }
    }
}

Narration* NarrationTable::Find(const char* name)
{
    return const_cast<Narration*>(static_cast<const NarrationTable*>(this)->Find(name));
}

const Narration* NarrationTable::Find(const char* name) const
{
    // A null name counts as not found. The pointer returned leads into records, which Parse clears
    // and refills, so it must not outlive that call.
    const u32 position = name != nullptr ? index.Find(name) : NameIndex::kNone;
    return position != NameIndex::kNone ? &records[position] : nullptr;
}

void NarrationTable::ResetPlayed()
{
    for (Narration& narration : records) {
        narration.played = false;
    }
}

f32 NarrationTable::Play(const char* name)
{
    Narration* const narration = Find(name);
    // A line still sounding is never interrupted: the new one is refused, and the caller gets 0
    // seconds.
    if (narration == nullptr || (narration->single && narration->played) || IsPlaying() ||
        g_soundManager == nullptr) {
        return 0.0f;
    }
    // A finished sound still holds its slot here. Releasing it before the new subtitle is shown
    // matters, since Release hides whatever subtitle is still marked as shown.
    Release();
    char path[kPathFieldSize];
    if (!FormatPath(path, "%s\\Narration\\%s", levelDir, narration->file)) {
        return 0.0f;
    }
    sound = g_soundManager->OpenFile(path, kSoundSpeech, false);
    if (sound == nullptr) {
        return 0.0f;
    }
    if (!narration->subtitle.empty()) {
        if (g_game != nullptr) {
            g_game->ShowSubtitle(narration->subtitle.c_str());
        }
        // Set before playback starts, because Notify does nothing while the flag is false. A line
        // without a subtitle needs no notification and is played directly.
        subtitleShown = true;
        g_soundManager->PlayAndNotify(sound, this, nullptr);
    } else {
        sound->sound->Play(false);
    }
    // Reached only once the sound has been opened, so a missing file does not use up a single
    // narration.
    narration->played = true;
    return sound->sound->GetDuration();
}

bool NarrationTable::IsPlaying() const
{
    return sound != nullptr && sound->sound != nullptr && sound->sound->IsPlaying();
}

void NarrationTable::Stop()
{
    if (IsPlaying()) {
        sound->sound->Stop();
    }
}

void NarrationTable::Release()
{
    if (sound != nullptr && g_soundManager != nullptr) {
        g_soundManager->ReleaseSlot(sound);
    }
    // Cleared so that neither the destructor nor a second Release gives the same slot back again.
    sound = nullptr;
    // The slot's completion was dropped with it: the subtitle would stay forever.
    if (subtitleShown) {
        Notify(nullptr);
    }
}

void NarrationTable::Notify(void*)
{
    if (!subtitleShown) {
        return;
    }
    // Cleared first, so a further call finds nothing to hide. After LeaveSubtitle the flag is
    // already false, and the other line stays on the panel.
    subtitleShown = false;
    if (g_game != nullptr) {
        g_game->HideSubtitle();
    }
}

bool NarrationTable::Save(Stream& stream) const
{
    if (!WriteI32(stream, Count())) {
        return false;
    }
    for (const Narration& narration : records) {
        if (!WriteSaveText(stream, narration.name) || !WriteU8(stream, narration.played ? 1 : 0)) {
            return false;
        }
    }
    return true;
}

bool NarrationTable::ReadEntries(Stream& stream, const std::function<bool(const NarrationSaveEntry&)>& take)
{
    // The least bytes one entry takes, its last byte being the played flag. It bounds the count
    // before any entry is read: with 10 bytes left, 10 / 4 allows 2 entries, and a count of 3 is
    // refused.
    constexpr u32 kSmallestEntry = 2 + 1 + 1;
    i32 count = 0;
    if (!ReadI32(stream, count) || count < 0 || static_cast<u32>(count) > BytesLeft(stream) / kSmallestEntry) {
        return false;
    }
    NarrationSaveEntry entry;
    for (i32 read = 0; read < count; ++read) {
        u8 played = 0;
        if (!ReadSaveText(stream, entry.name) || !ReadU8(stream, played)) {
            return false;
        }
        entry.played = played != 0;
        if (!take(entry)) {
            return false;
        }
    }
    return true;
}

bool NarrationTable::ReadSection(Stream& stream, NarrationSaveSection& section, ReadStop& stop) const
{
    // The three functions supply the entries, the table position for an entry's name and the flag
    // to keep.
    return ReadMatchedValues(
        records.size(), stop, [&](const auto& take) { return ReadEntries(stream, take); },
        [this](const NarrationSaveEntry& entry) { return index.Find(entry.name); },
        [](const NarrationSaveEntry& entry) { return entry.played; }, section.played);
}

void NarrationTable::ApplySection(const NarrationSaveSection& section)
{
    ApplyMatchedValues(section.played, records, &Narration::played);
}

bool NarrationTable::Load(Stream& stream)
{
    NarrationSaveSection section;
    ReadStop never;
    // The whole section is read into a local before anything is applied, so a section that breaks
    // off halfway leaves every played flag as it was.
    if (!ReadSection(stream, section, never)) {
        return false;
    }
    ApplySection(section);
    return true;
}
