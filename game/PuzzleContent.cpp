/*
 * Turns the XML entries of three puzzles into fixed-size records and finds an author by typed
 * name. Attributes pass through two helpers that refuse a text too long for its field instead of
 * cutting it. The library and camera parsers build one row at a time and keep it once it is
 * complete, so a bad row costs that row alone. The prospectus stands or falls by its answer, while
 * its other values are optional. Each parser resets its output first, so nothing from an earlier
 * level survives a failed parse.
 */
#include "game/PuzzleContent.h"

#include "game/ContentEntry.h"
#include "gui/ControlText.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Both ends are included; a star part outside them drops the author's row.
constexpr i32 kFirstStarPart = 1;
constexpr i32 kLastStarPart = 5;

// Copies the attribute when it is present, not empty and fits the field.
template <std::size_t Size>
bool ReadField(const XmlElementRef& element, const char* const name, char (&field)[Size])
{
    const char* const value = element.Attribute(name);
    // The terminator needs a byte too, so the longest text that fits has Size - 1 characters. On
    // failure the field is left as it was, which for a new record means empty.
    if (value == nullptr || value[0] == '\0' || std::strlen(value) >= Size) {
        return false;
    }
    CopyBounded(field, value);
    return true;
}

// Splits the attribute at spaces into up to Count fields; true when exactly Count fitting words came.
template <std::size_t Count, std::size_t Size>
bool ReadWords(const XmlElementRef& element, const char* const name, char (&fields)[Count][Size])
{
    const char* const value = element.Attribute(name);
    if (value == nullptr) {
        return false;
    }
    std::string_view rest = value;
    std::size_t taken = 0;
    while (true) {
        // Leading, repeated and trailing spaces are passed over here, so they never make an empty
        // word. Other white space does not split words.
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        // For the last word find gives npos, and substr then takes all that is left.
        const std::string_view word = rest.substr(0, rest.find(' '));
        // Tested before the copy, so one word too many cannot write past the last field. Words
        // copied before a failure stay in their fields: false does not mean that the fields are
        // empty.
        if (taken == Count || word.size() >= Size) {
            return false;
        }
        CopyBounded(fields[taken++], word);
        rest.remove_prefix(word.size());
    }
    return taken == Count;
}

// Reads "column,row", for example "48,12", the last cell of the grid. The cell may already be
// written when the range test fails, so its value counts only on true.
bool ReadCell(const std::string_view text, GridCell& cell)
{
    const std::size_t comma = text.find(',');
    // Both sides of the comma need at least one character. With 8 characters at most, a number has
    // no more than 6 digits, so atoi cannot overflow.
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == text.size() || text.size() > 8) {
        return false;
    }
    const auto isNumber = [](const std::string_view part) {
        return std::ranges::all_of(part, [](const char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view column = text.substr(0, comma);
    const std::string_view row = text.substr(comma + 1);
    // Letting only digits through also refuses signs, spaces and a second comma, which would fall
    // into the row part.
    if (!isNumber(column) || !isNumber(row)) {
        return false;
    }
    cell.column = std::atoi(std::string(column).c_str());
    cell.row = std::atoi(std::string(row).c_str());
    // No test against zero is needed, because a minus sign was refused above. "49,0" fails here.
    return cell.column < ProspectusContent::kGridColumns && cell.row < ProspectusContent::kGridRows;
}

bool ReadAnswer(const XmlElementRef& element, std::array<GridCell, 4>& answer)
{
    char words[4][16] = {};
    if (!ReadWords(element, "answer", words)) {
        return false;
    }
    for (std::size_t index = 0; index < answer.size(); ++index) {
        // A bad cell leaves the earlier ones filled in; ParseProspectus clears them.
        if (!ReadCell(words[index], answer[index])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseLibraryAuthors(const TiXmlElement& element, std::vector<LibraryAuthor>& authors)
{
    authors.clear();
    for (const TiXmlElement* child = element.FirstChildElement("author"); child != nullptr;
         child = child->NextSiblingElement("author")) {
        const XmlElementRef row(child);
        LibraryAuthor author;
        const bool complete = ReadField(row, "book", author.bookVariable) && ReadField(row, "movie", author.movie) &&
                              ReadField(row, "name", author.name) && row.IntAttribute("star", author.starPart) != nullptr;
        // The row was read into a local author, so a half-read one never reaches the list.
        if (!complete || author.starPart < kFirstStarPart || author.starPart > kLastStarPart) {
            ReportContentEntry("library", "has an author without a book, star part 1 to 5, movie or name: left out");
            continue;
        }
        // Tested after the row proved complete: rows left out do not use up places, and exactly 32
        // good authors bring no message.
        if (static_cast<i32>(authors.size()) == kMaxLibraryAuthors) {
            ReportContentEntry("library", "has more than 32 authors; the rest are left out");
            break;
        }
        authors.push_back(author);
    }
    return !authors.empty();
}

bool ParseCameraPlaces(const TiXmlElement& element, std::vector<CameraPlace>& places)
{
    places.clear();
    for (const TiXmlElement* child = element.FirstChildElement("place"); child != nullptr;
         child = child->NextSiblingElement("place")) {
        const XmlElementRef row(child);
        CameraPlace place;
        // Reading stops at the first missing field, and the whole place is then dropped. The limit
        // below again counts complete rows only.
        if (!ReadField(row, "var", place.mapVariable) || !ReadField(row, "label", place.label) ||
            !ReadField(row, "movie", place.movie) || !ReadField(row, "agent_movie", place.agentMovie)) {
            ReportContentEntry("camera", "has a place without a map variable, label or movies: left out");
            continue;
        }
        if (static_cast<i32>(places.size()) == kMaxCameraPlaces) {
            ReportContentEntry("camera", "has more than 32 places; the rest are left out");
            break;
        }
        places.push_back(place);
    }
    return !places.empty();
}

bool ParseProspectus(const TiXmlElement& element, ProspectusContent& prospectus)
{
    prospectus = ProspectusContent();
    const XmlElementRef ref(&element);
    prospectus.valid = ReadAnswer(ref, prospectus.answer);
    if (!prospectus.valid) {
        // Cells read before the bad one would otherwise stay behind and look like part of an
        // answer.
        prospectus.answer = {};
        ReportContentEntry("prospectus", "needs \"answer\": four cells \"column,row\" on the 49 x 13 grid; the puzzle "
                                         "cannot be solved");
    }
    // The results of these reads are ignored on purpose: a missing sound or clue does not change
    // whether the puzzle can be solved. A list with too few words keeps those it had.
    ReadWords(ref, "clues", prospectus.clues);
    ReadField(ref, "page_sound", prospectus.pageSound);
    ReadField(ref, "right_sound", prospectus.rightSound);
    ReadField(ref, "wrong_sound", prospectus.wrongSound);
    ReadWords(ref, "point_sounds", prospectus.pointSounds);
    ReadWords(ref, "wrong_narrations", prospectus.wrongNarrations);
    return prospectus.valid;
}

const LibraryAuthor* FindLibraryAuthor(const std::span<const LibraryAuthor> authors, const std::string_view typed)
{
    // The casts matter where char is signed: accented letters lie above 127 and would otherwise
    // arrive as negative values.
    const auto sameLetter = [](const char a, const char b) {
        return UpperCase1250(static_cast<u8>(a)) == UpperCase1250(static_cast<u8>(b));
    };
    for (const LibraryAuthor& author : authors) {
        // Lengths must agree as well, so typing only the start of a name finds nothing. The result
        // points into the caller's list and is valid only as long as that list is unchanged.
        if (std::ranges::equal(std::string_view(author.name), typed, sameLetter)) {
            return &author;
        }
    }
    return nullptr;
}
