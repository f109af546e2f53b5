#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <vector>

// The styles of the text box a note is laid out in.
enum NoteStyle : i32 {
    kNoteStyleText = 0,
    kNoteStyleHeading = 1,
};

// One piece appended to the note's text box.
struct NoteTextLine {
    i32 style = kNoteStyleText;
    std::string text;

    bool operator==(const NoteTextLine&) const = default;
};

// Lays out a note file: four-line records (number, time, text, marker). A marker line beginning
// with "@" starts a paragraph under the heading that follows the "@"; one beginning with "#"
// ends the paragraph, followed by an empty line for each further "#"; any other marker continues
// the paragraph. Lines end at a carriage return or a line feed (either or both); the records are
// a quarter of the line feeds, and a record cut by the end of the file reads its missing lines
// as empty. Paragraphs and headings keep whole lines, however long.
std::vector<NoteTextLine> LayOutNote(const char* bytes, std::size_t size);

// The note file read whole through the file system; nothing when it cannot be opened.
std::vector<NoteTextLine> ReadNoteFile(const char* path);
