/*
 * Holds the notes a player can find and the list of those found, each with its day. LoadFile reads
 * the notes, indexes their ids and chains notes that share an id; LoadNames then adds display
 * names. AddNote follows such a chain and AddNoteForMovie scans all movies, but both record
 * through Find, which ignores a note already found. Saves name notes by id rather than position,
 * and ReadSection turns ids back into positions before ApplySection replaces the found list.
 */
#include "game/Notebook.h"

#include "game/IGame.h"
#include "platform/FileHandle.h"
#include "platform/ReadStop.h"
#include "platform/SaveValues.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstdio>
#include <cstring>
#include <utility>

Notebook* g_notebook = nullptr;

namespace {

constexpr const char* kNotesFile = "Level_00\\notebook.xml";

bool ReadDocument(const char* path, TiXmlDocument& document)
{
    FileHandle stream;
    return stream.Open(path) && LoadXml(stream, document);
}

}  // namespace

void Notebook::LoadFile()
{
    notes.clear();
    ids.Clear();
    nextWithSameId.clear();
    // Finds are positions in notes, so they cannot outlive the notes they point to.
    found.clear();
    TiXmlDocument document;
    if (!ReadDocument(kNotesFile, document)) {
        return;
    }
    notes.reserve(static_cast<std::size_t>(XmlCountChildren(&document)));
    // The notes are read as top-level elements of the document, not as children of a root element.
    for (const TiXmlElement* child = document.FirstChildElement("note"); child != nullptr;
         child = child->NextSiblingElement("note")) {
        const XmlElementRef element(child);
        Note& note = notes.emplace_back();
        element.StringAttribute("id", note.id);
        element.StringAttribute("subtitle", note.subtitle);
        ids.Add(note.id);
    }
    // Each note points on to the next of its id, found from the last of each id backwards.
    nextWithSameId.assign(notes.size(), NameIndex::kNone);
    std::vector<u32> laterOfId(notes.size(), NameIndex::kNone);
    // Walking backwards, laterOfId holds, under the first note of an id, the nearest later note
    // seen so far. For ids a, b, a: note 2 gets kNone, note 1 gets kNone, and note 0 gets 2.
    for (u32 index = static_cast<u32>(notes.size()); index-- > 0;) {
        const u32 first = ids.Find(notes[index].id);
        nextWithSameId[index] = laterOfId[first];
        laterOfId[first] = index;
    }
    LoadNames();
}

u32 Notebook::FirstWithId(const char* const id) const
{
    return id != nullptr ? ids.Find(id) : NameIndex::kNone;
}

void Notebook::LoadNames()
{
    // Without settings the Hungarian names are read, from "Level_00\notebook_hu.xml".
    const char* language = g_settings != nullptr ? g_settings->language : "hu";
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "Level_00\\notebook_%s.xml", language);
    TiXmlDocument document;
    if (length < 0 || length >= static_cast<int>(sizeof path) || !ReadDocument(path, document)) {
        return;
    }
    for (const TiXmlElement* child = document.FirstChildElement("note"); child != nullptr;
         child = child->NextSiblingElement("note")) {
        const XmlElementRef element(child);
        // An element without an id gives null here, which FirstWithId answers with kNone, so it is
        // skipped like an unknown id.
        if (const u32 first = FirstWithId(element.Attribute("id")); first != NameIndex::kNone) {
            element.StringAttribute("name", notes[first].name);
        }
    }
}

void Notebook::Find(const u32 noteIndex, const i32 day, const bool flash)
{
    // The first find counts: finding a note again neither changes its day nor flashes the button.
    if (Contains(noteIndex)) {
        return;
    }
    if (found.size() == found.capacity()) {
        // Asks for room for 4 finds, then 9, then 19, so that most finds need no new allocation.
        found.reserve(found.empty() ? 4 : 2 * found.size() + 1);
    }
    found.push_back({noteIndex, static_cast<u32>(day)});
    if (flash && g_game != nullptr) {
        g_game->FlashMenuButton("note");
    }
}

void Notebook::AddNote(const char* const id, const i32 day, const bool flash)
{
    for (u32 index = FirstWithId(id); index != NameIndex::kNone; index = NextWithSameId(index)) {
        Find(index, day, flash);
    }
}

void Notebook::AddNoteForMovie(const char* const movieName, const i32 day)
{
    // A note without a movie is never found by one.
    if (movieName == nullptr || movieName[0] == '\0') {
        return;
    }
    // Several notes may name the same movie, so the scan does not stop at the first match.
    for (u32 index = 0; index < notes.size(); ++index) {
        if (EqualsNoCase(notes[index].subtitle, movieName)) {
            Find(index, day, true);
        }
    }
}

bool Notebook::Contains(const u32 noteIndex) const
{
    for (const NoteEntry& entry : found) {
        if (entry.noteIndex == noteIndex) {
            return true;
        }
    }
    return false;
}

bool Notebook::Save(Stream& stream) const
{
    if (!WriteU32(stream, kSaveVersion) || !WriteU32(stream, static_cast<u32>(found.size()))) {
        return false;
    }
    for (const NoteEntry& entry : found) {
        // The count is already written, so an entry has to follow for every find, even one whose
        // position lies outside the notes.
        const char* id = entry.noteIndex < notes.size() ? notes[entry.noteIndex].id : "";
        if (!WriteSaveText(stream, id) || !WriteU32(stream, entry.day)) {
            return false;
        }
    }
    return true;
}

bool Notebook::ReadEntries(Stream& stream, bool& knownVersion, const std::function<bool(const NoteSaveEntry&)>& take)
{
    constexpr u32 kSmallestEntry = 2 + 1 + 4;
    u32 version = 0;
    if (!ReadU32(stream, version)) {
        return false;
    }
    knownVersion = version == kSaveVersion;
    // An unknown version is a successful read with no entries. After Load this means an emptied
    // found list, not the earlier one.
    if (!knownVersion) {
        return true;
    }
    u32 count = 0;
    // Refuses a count the remaining bytes cannot hold before any entry is read: with 15 bytes
    // left, 15 / 7 allows 2 entries, so 3 fails.
    if (!ReadU32(stream, count) || count > BytesLeft(stream) / kSmallestEntry) {
        return false;
    }
    NoteSaveEntry entry;
    for (u32 read = 0; read < count; ++read) {
        if (!ReadSaveText(stream, entry.id) || !ReadU32(stream, entry.day) || !take(entry)) {
            return false;
        }
    }
    return true;
}

bool Notebook::ReadSection(Stream& stream, NotebookSaveSection& section, ReadStop& stop) const
{
    NotebookSaveSection read;
    // An id met once has found every note of it.
    std::vector<bool> idMet(notes.size(), false);
    const bool whole = ReadEntries(stream, read.knownVersion, [&](const NoteSaveEntry& entry) {
        // The first entry of an id sets the day for all its notes; later entries of that id are
        // passed over, which agrees with Find keeping the first day.
        if (const u32 first = FirstWithId(entry.id); first != NameIndex::kNone && !idMet[first]) {
            idMet[first] = true;
            for (u32 index = first; index != NameIndex::kNone; index = NextWithSameId(index)) {
                read.found.push_back({index, entry.day});
            }
        }
        // Asked after every entry, including those that matched no note, so a long run of unknown
        // ids can be stopped too.
        return !stop.AfterEntry();
    });
    if (!whole) {
        return false;
    }
    // The caller's section is replaced only after a complete read; on failure it keeps its earlier
    // content.
    section = std::move(read);
    return true;
}

void Notebook::ApplySection(const NotebookSaveSection& section)
{
    Clear();
    for (const NoteEntry& entry : section.found) {
        // Positions date from when the section was read, so they are checked against the notes
        // held now.
        if (entry.noteIndex < notes.size()) {
            Find(entry.noteIndex, static_cast<i32>(entry.day), false);
        }
    }
}

bool Notebook::Load(Stream& stream)
{
    NotebookSaveSection section;
    ReadStop never;
    if (!ReadSection(stream, section, never)) {
        return false;
    }
    ApplySection(section);
    return true;
}
