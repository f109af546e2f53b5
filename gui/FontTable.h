#pragma once

#include "platform/Types.h"

#include <memory>

class Font;

// Every font of the fonts file, by index: the position among its "font" elements.
class FontTable {
public:
    FontTable();
    ~FontTable();
    FontTable(const FontTable&) = delete;
    FontTable& operator=(const FontTable&) = delete;

    // One entry per child element of the root; each "font" loads its "file" (relative to the
    // fonts file's folder) into the next entry. False when the fonts file cannot be read.
    bool Load(const char* path);
    void Free();

    // Null outside the table.
    const Font* Get(i32 index) const;
    i32 Count() const { return count; }
    // The path of the first listed font that did not load; null when every one did.
    const char* MissingFont() const { return missingFont[0] != '\0' ? missingFont : nullptr; }

private:
    std::unique_ptr<Font[]> fonts;
    i32 count = 0;
    char missingFont[kPathFieldSize] = {};
};

// Made by GuiRoot::LoadFonts, deleted by the root.
extern FontTable* g_fontTable;

// The font of the global table at the index; null without a table or outside it.
const Font* FontAt(i32 index);
