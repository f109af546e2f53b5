#pragma once

#include "platform/Types.h"

#include <vector>

class TiXmlElement;

// One dialogue of the level: its id and where its file lies below "<level>\Dialogue".
struct DialogueEntry {
    char name[kNameFieldSize] = {};
    char dir[kNameFieldSize] = {};
    char file[kNameFieldSize] = {};
};

// The level's dialogue files by dialogue id, from "<level>\Dialogue\dialogues.xml".
class DialogueIndex {
public:
    // Keeps the folder and replaces the entries by those of its index file; false (and no
    // entries) when the file is missing or does not parse.
    bool Load(const char* levelDir);
    // One entry per "dialogue" child of the root: its "name", "dir" and "file".
    void Parse(const TiXmlElement* root);

    // The first entry whose name equals it without regard to ASCII case, or null.
    const DialogueEntry* Find(const char* name) const;
    // "<level>\Dialogue\<dir>\<file>" of the entry in out; null for an unknown id, or when the
    // entry's folder or file would leave the dialogue folder, or the path does not fit.
    const char* GetPath(char (&out)[kPathFieldSize], const char* name) const;

    i32 Count() const { return static_cast<i32>(records.size()); }
    const char* LevelDir() const { return levelDir; }

private:
    char levelDir[kNameFieldSize] = {};
    std::vector<DialogueEntry> records;
};

// The current level's index, set when an adventure starts.
extern DialogueIndex* g_dialogueIndex;
