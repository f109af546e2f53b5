#include "game/Notebook.h"

#include "game/IGame.h"
#include "platform/FileHandle.h"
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
    found.clear();
    TiXmlDocument document;
    if (!ReadDocument(kNotesFile, document)) {
        return;
    }
    notes.reserve(static_cast<std::size_t>(XmlCountChildren(&document)));
    for (const TiXmlElement* child = document.FirstChildElement("note"); child != nullptr;
         child = child->NextSiblingElement("note")) {
        const XmlElementRef element(child);
        Note& note = notes.emplace_back();
        element.StringAttribute("id", note.id);
        element.StringAttribute("subtitle", note.subtitle);
    }
    LoadNames();
}

void Notebook::LoadNames()
{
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
        const char* id = element.Attribute("id");
        for (Note& note : notes) {
            if (id != nullptr && EqualsNoCase(note.id, id)) {
                element.StringAttribute("name", note.name);
                break;
            }
        }
    }
}

void Notebook::Find(const u32 noteIndex, const i32 day, const bool flash)
{
    if (Contains(noteIndex)) {
        return;
    }
    if (found.size() == found.capacity()) {
        found.reserve(found.empty() ? 4 : 2 * found.size() + 1);
    }
    found.push_back({noteIndex, static_cast<u32>(day)});
    if (flash && g_game != nullptr) {
        g_game->FlashMenuButton("note");
    }
}

void Notebook::AddNote(const char* const id, const i32 day, const bool flash)
{
    if (id == nullptr) {
        return;
    }
    for (u32 index = 0; index < notes.size(); ++index) {
        if (EqualsNoCase(notes[index].id, id)) {
            Find(index, day, flash);
        }
    }
}

void Notebook::AddNoteForMovie(const char* const movieName, const i32 day)
{
    // A note without a movie is never found by one.
    if (movieName == nullptr || movieName[0] == '\0') {
        return;
    }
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
        const char* id = entry.noteIndex < notes.size() ? notes[entry.noteIndex].id : "";
        if (!WriteSaveText(stream, id) || !WriteU32(stream, entry.day)) {
            return false;
        }
    }
    return true;
}

bool Notebook::ReadSection(Stream& stream, NotebookSaveSection& section)
{
    constexpr u32 kSmallestEntry = 2 + 1 + 4;
    u32 version = 0;
    if (!ReadU32(stream, version)) {
        return false;
    }
    NotebookSaveSection read;
    read.knownVersion = version == kSaveVersion;
    if (!read.knownVersion) {
        section = std::move(read);
        return true;
    }
    u32 count = 0;
    if (!ReadU32(stream, count) || count > BytesLeft(stream) / kSmallestEntry) {
        return false;
    }
    read.notes.resize(count);
    for (NoteSaveEntry& note : read.notes) {
        if (!ReadSaveText(stream, note.id) || !ReadU32(stream, note.day)) {
            return false;
        }
    }
    section = std::move(read);
    return true;
}

void Notebook::ApplySection(const NotebookSaveSection& section)
{
    Clear();
    for (const NoteSaveEntry& note : section.notes) {
        AddNote(note.id, static_cast<i32>(note.day), false);
    }
}

bool Notebook::Load(Stream& stream)
{
    NotebookSaveSection section;
    if (!ReadSection(stream, section)) {
        return false;
    }
    ApplySection(section);
    return true;
}
