#pragma once

#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "platform/DataBuffer.h"
#include "platform/Types.h"
#include "scene/SceneSaveState.h"
#include "scene/VariableTable.h"

#include <vector>

class Bitmap;
class ReadStop;
class Stream;

// The local time a save was written.
struct SaveDate {
    u16 year = 0;
    u16 month = 0;
    u16 day = 0;
    u16 hour = 0;
    u16 minute = 0;
};

// The header of a save file as stored: the thumbnail stays JPEG bytes.
struct SaveHeaderRecord {
    char levelDir[kNameFieldSize] = {};
    char scenePath[kNameFieldSize] = {};
    SaveDate date;
    DataBuffer thumbnailJpeg;
};

struct DocumentSaveEntry {
    char levelDir[kNameFieldSize] = {};
    char name[kNameFieldSize] = {};
};

// Where each section of a save file starts.
struct SaveSectionOffsets {
    u32 items = 0;
    u32 narrations = 0;
    u32 variables = 0;
    u32 documents = 0;
    u32 notebook = 0;
    u32 phone = 0;
    u32 scene = 0;
};

// A whole save file, read and checked before anything of the game changes; its lists as matched
// against the tables it was read for. The offsets let an owner read its section again.
struct SaveGameRecord {
    SaveHeaderRecord header;
    ItemSaveSection items;
    NarrationSaveSection narrations;
    VariableSaveSection variables;
    std::vector<DocumentSaveEntry> documents;
    NotebookSaveSection notebook;
    PhoneSaveSection phone;
    SceneSaveState scene;
    SaveSectionOffsets offsets;
    // Bytes past the scene section (not read by the game).
    u32 trailingBytes = 0;
};

// Where and why a file does not fit, or where its read was stopped.
struct SaveFault {
    u32 offset = 0;
    const char* section = "";
    const char* reason = "";
    // The read was stopped before its end: nothing was found wrong with the file.
    bool stopped = false;
};

// The tables a save's lists are matched against as they are read: what their entries name is
// kept, the rest is passed over. A list without its table is checked and kept empty.
struct SaveTargets {
    const ItemTable* items = nullptr;
    const NarrationTable* narrations = nullptr;
    const VariableTable* variables = nullptr;
    const Notebook* notebook = nullptr;
};

inline constexpr i32 kMaxSavedDocuments = 24;

bool WriteSaveHeaderRecord(Stream& stream, const char* levelDir, const char* scenePath, const SaveDate& date,
                           const Bitmap& thumbnail);
// False unless the magic is "SAV1" and every field reads; the thumbnail size is bounded by the
// bytes left.
bool ReadSaveHeaderRecord(Stream& stream, SaveHeaderRecord& header);
// "'07 Március 14" (code page 1250) and "09:05".
void FormatSaveDate(const SaveDate& date, char (&dateText)[kNameFieldSize], char (&timeText)[kNameFieldSize]);

// i32 count (0 to 24), then {level folder, document name} per document.
bool ReadDocumentsSection(Stream& stream, std::vector<DocumentSaveEntry>& documents);

// The header from the stream's position, checked: "SAV1", a level folder of one plain name and a
// scene path that stays inside the level's folders. On failure the fault tells where and why.
bool ReadSaveGameHeader(Stream& stream, SaveGameRecord& record, SaveFault& fault);
// The sections after the header, checked and matched against the targets; node names that could
// lead outside the level's folders are refused. stop is asked now and then, and ends the read
// when it says so (the fault then says stopped). On failure the fault tells where and why.
bool ReadSaveGameSections(Stream& stream, SaveGameRecord& record, SaveFault& fault, const SaveTargets& targets,
                          ReadStop& stop);
// The header, then the sections.
bool ReadSaveGame(Stream& stream, SaveGameRecord& record, SaveFault& fault, const SaveTargets& targets = {});
