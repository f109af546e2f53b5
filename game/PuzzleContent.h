#pragma once

#include "platform/Types.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

class TiXmlElement;

// One accepted author name of the library typewriter: typing it finds the book.
struct LibraryAuthor {
    char bookVariable[kNameFieldSize] = {};
    i32 starPart = 0;
    char movie[kPathFieldSize] = {};
    char name[kNameFieldSize] = {};
};

// One place of the camera obscura's choice list.
struct CameraPlace {
    char mapVariable[kNameFieldSize] = {};
    char label[kNameFieldSize] = {};
    char movie[kPathFieldSize] = {};
    char agentMovie[kPathFieldSize] = {};
};

// A cell of the prospectus grid.
struct GridCell {
    i32 column = 0;
    i32 row = 0;

    bool operator==(const GridCell&) const = default;
};

// The prospectus: its answer (two segments, four cells), its two clue variables beyond the fixed
// ones, its sounds and its two wrong-answer narrations.
struct ProspectusContent {
    // The cells the prospectus grid's screen rectangle reaches.
    static constexpr i32 kGridColumns = 49;
    static constexpr i32 kGridRows = 13;
    static constexpr i32 kPointSounds = 4;

    bool valid = false;  // the answer was given and lies on the grid
    std::array<GridCell, 4> answer = {};
    char clues[2][kNameFieldSize] = {};
    char pageSound[kNameFieldSize] = {};
    char rightSound[kNameFieldSize] = {};
    char wrongSound[kNameFieldSize] = {};
    char pointSounds[kPointSounds][kNameFieldSize] = {};
    char wrongNarrations[2][kNameFieldSize] = {};
};

inline constexpr i32 kMaxLibraryAuthors = 32;
inline constexpr i32 kMaxCameraPlaces = 32;

// The entries of the library, the camera obscura and the prospectus, each read in the form of
// ContentEntryReader.
// <library><author book="var" star="1..5" movie="answer.kmv" name="Name"/>...</library>
// A row without a book variable, movie or name, or with a star part outside 1 to 5, is left out
// and said on standard error; false when no row is usable.
bool ParseLibraryAuthors(const TiXmlElement& element, std::vector<LibraryAuthor>& authors);
// <camera><place var="map var" label="Label" movie="empty.kmv" agent_movie="agent.kmv"/>...</camera>
// A row without all four is left out and said on standard error; false when no row is usable.
bool ParseCameraPlaces(const TiXmlElement& element, std::vector<CameraPlace>& places);
// <prospectus answer="c,r c,r c,r c,r" clues="var var" page_sound="" right_sound=""
//             wrong_sound="" point_sounds="a b c d" wrong_narrations="n1 n2"/>
// Without a well-formed answer on the grid the prospectus cannot be solved (said on standard
// error, and false); its other values are read all the same.
bool ParseProspectus(const TiXmlElement& element, ProspectusContent& prospectus);

// The first author whose name has exactly the typed characters, compared without regard to the
// case of code page 1250 letters; null when none does.
const LibraryAuthor* FindLibraryAuthor(std::span<const LibraryAuthor> authors, std::string_view typed);
