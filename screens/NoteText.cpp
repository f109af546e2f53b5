/*
 * Turns the four-line records of a note file into styled pieces for a text box. ReadNoteFile loads
 * the bytes and LayOutNote walks them with LineReader, handing each record's text and marker to
 * LayOutRecord. NoteLayout gathers text in one open paragraph until a marker, or the end of the
 * file, moves it to the list of lines.
 */
#include "screens/NoteText.h"

#include "platform/DataBuffer.h"
#include "platform/FileHandle.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <string_view>

namespace {

// The lines of the file one by one, never past its end.
class LineReader {
public:
    explicit LineReader(const std::string_view bytes) : bytes(bytes) {}

    bool AtEnd() const { return position >= bytes.size(); }

    std::string_view Next()
    {
        const std::size_t start = std::min(position, bytes.size());
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        // At most one carriage return and then one line feed are taken, so "\r\n" ends one line
        // while "\n\n" leaves an empty line between its two ends.
        position = end;
        if (position < bytes.size() && bytes[position] == '\r') {
            ++position;
        }
        if (position < bytes.size() && bytes[position] == '\n') {
            ++position;
        }
        return bytes.substr(start, end - start);
    }

private:
    std::string_view bytes;
    std::size_t position = 0;
};

class NoteLayout {
public:
    void Continue(const std::string_view text)
    {
        // The space joins two pieces of text only; an empty text line adds no stray blank at
        // either end.
        if (!paragraph.empty() && !text.empty()) {
            paragraph += ' ';
        }
        paragraph += text;
    }

    void FinishParagraph()
    {
        if (!paragraph.empty()) {
            Append(kNoteStyleText, paragraph);
            paragraph.clear();
        }
    }

    void Heading(const std::string_view heading, const bool first)
    {
        // Text still open belongs under the previous heading, so it goes out first.
        FinishParagraph();
        if (!first) {
            Append(kNoteStyleHeading, {});
        }
        Append(kNoteStyleHeading, heading);
    }

    // Copies the text, so the result does not depend on the file's bytes, which ReadNoteFile frees
    // on return.
    void Append(const i32 style, const std::string_view text) { lines.push_back({style, std::string(text)}); }

    std::vector<NoteTextLine> Take()
    {
        // Saves the last paragraph when no "#" marker closed it. The lines are moved out, so this
        // is the final call on a layout.
        FinishParagraph();
        return std::move(lines);
    }

private:
    std::string paragraph;
    std::vector<NoteTextLine> lines;
};

void LayOutRecord(NoteLayout& layout, const std::string_view text, const std::string_view marker, const bool first)
{
    if (marker.starts_with('@')) {
        // The heading goes out before this record's text, which opens the new paragraph under it.
        layout.Heading(marker.substr(1), first);
        layout.Continue(text);
    } else if (marker.starts_with('#')) {
        layout.Continue(text);
        layout.FinishParagraph();
        // A marker of signs alone makes the search return npos, which the minimum cuts to the
        // marker's length. "###" gives 3 signs and so two empty lines; a single "#" gives none.
        const std::size_t signs = std::min(marker.find_first_not_of('#'), marker.size());
        for (std::size_t sign = 1; sign < signs; ++sign) {
            layout.Append(kNoteStyleText, {});
        }
    } else {
        layout.Continue(text);
    }
}

}  // namespace

std::vector<NoteTextLine> LayOutNote(const char* const bytes, const std::size_t size)
{
    if (bytes == nullptr) {
        return {};
    }
    const std::string_view file(bytes, size);
    // Rounded down: 9 line feeds make 2 records, and what follows the eighth is not laid out.
    const std::size_t records = static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')) / 4;
    LineReader reader(file);
    NoteLayout layout;
    for (std::size_t record = 0; record < records && !reader.AtEnd(); ++record) {
        reader.Next();
        reader.Next();
        const std::string_view text = reader.Next();
        const std::string_view marker = reader.Next();
        LayOutRecord(layout, text, marker, record == 0);
    }
    return layout.Take();
}

std::vector<NoteTextLine> ReadNoteFile(const char* const path)
{
    FileHandle file;
    DataBuffer bytes;
    if (path == nullptr || !file.Open(path)) {
        return {};
    }
    // A file cut short is laid out as far as it came.
    ReadWhole(file, path, bytes);
    return LayOutNote(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}
