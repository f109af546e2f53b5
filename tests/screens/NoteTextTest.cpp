/*
 * Checks how the bytes of a note file become styled lines. Each case builds a file from four-line
 * records, passes it to the layout function as pointer and length, and compares the complete list
 * of lines. Style 1 marks headings and style 0 the remaining lines.
 */
#include "screens/NoteText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Lets GoogleTest print a line in failure messages. It is found through the argument's namespace,
// so it has to stay outside the unnamed one.
void PrintTo(const NoteTextLine& line, std::ostream* out)
{
    *out << line.style << ":\"" << line.text << "\"";
}

namespace {

struct NoteCase {
    const char* name;
    std::string file;
    std::vector<NoteTextLine> expected;
};

std::string Record(const std::string& text, const std::string& marker, const char* ending = "\r\n")
{
    // Number, time, text and marker, each closed by the ending, which gives the four line feeds a
    // record needs.
    return std::string("1") + ending + "00:00:00,000 --> 00:00:01,000" + ending + text + ending + marker + ending;
}

TEST(NoteTextTest, RecordsAreLaidOutByTheirMarkerLines)
{
    const std::string longLine(300, 'x');
    // A marker beginning with @ puts its heading before the record's own text. A # closes the
    // paragraph and each further # adds an empty line, so ### yields two. Other markers let the
    // paragraph run on.
    const NoteCase cases[] = {
        {"a heading, a plain record and a single number sign give one paragraph",
         Record("one", "@Title") + Record("two", "plain") + Record("three", "#"),
         {{1, "Title"}, {0, "one two three"}}},
        {"three number signs add two empty lines",
         Record("text", "###"),
         {{0, "text"}, {0, ""}, {0, ""}}},
        {"a later heading finishes the paragraph and is preceded by an empty line",
         Record("a", "@First") + Record("b", "") + Record("c", "@Second"),
         {{1, "First"}, {0, "a b"}, {1, ""}, {1, "Second"}, {0, "c"}}},
        {"a paragraph still open at the end is appended",
         Record("open", "x") + Record("still", "y"),
         {{0, "open still"}}},
        {"line feeds alone end lines as well",
         Record("one", "@Head", "\n") + Record("two", "#", "\n"),
         {{1, "Head"}, {0, "one two"}}},
        {"a record cut by the end of the file reads what is there",
         Record("whole", "") + "2\r\n00:00\r\ncut text",
         {{0, "whole"}}},
        {"a last record without its last line feed is not counted",
         Record("first", "") + "2\r\n00:00\r\nlast\r\n#",
         {{0, "first"}}},
        {"lines longer than a name field are kept whole",
         Record(longLine, "@" + longLine) + Record(longLine, "#"),
         {{1, longLine}, {0, longLine + " " + longLine}}},
        {"fewer than four line feeds is no record", "1\r\n00:00\r\ntext\r\n", {}},
        {"an empty file", "", {}},
    };
    for (const NoteCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(LayOutNote(entry.file.data(), entry.file.size()), entry.expected);
    }
}

TEST(NoteTextTest, NoBytesGiveNoLines)
{
    // The null pointer must be noticed even though the length claims ten bytes.
    EXPECT_TRUE(LayOutNote(nullptr, 10).empty());
}

}  // namespace
