#include "game/Notebook.h"

#include "platform/SaveValues.h"

#include <utility>

Notebook* g_notebook = nullptr;

void Notebook::AddNote(const char* /*id*/, i32 /*day*/, bool /*flash*/) {}

bool Notebook::Save(Stream& stream) const
{
    constexpr u32 kFoundNotes = 0;
    return WriteU32(stream, kSaveVersion) && WriteU32(stream, kFoundNotes);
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
