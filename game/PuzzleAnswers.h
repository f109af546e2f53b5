#pragma once

#include "platform/Types.h"

#include <array>

class TiXmlElement;

// The coat of arms that opens the drawing board: the image of each of the first six parts (-1 for
// none), the paint colours of regions 2, 3 and 4 (palette 0 to 5), the shield shape (0 to 5), the
// pattern (0 to 11) and the figures in slots 0, 1 and 8; the other slots stay empty.
//   <coat_of_arms parts="a,b,c,d,e,f" colours="r2,r3,r4" shape="s" pattern="p" figures="f0,f1,f8"/>
struct CoatOfArmsAnswer {
    static constexpr i32 kPartCount = 6;
    static constexpr i32 kCheckedRegionCount = 3;
    static constexpr i32 kFirstCheckedRegion = 2;
    static constexpr i32 kFilledSlotCount = 3;

    bool valid = false;
    std::array<i32, kPartCount> partImages = {};
    std::array<i32, kCheckedRegionCount> regionColours = {};
    i32 shape = -1;
    i32 pattern = -1;
    std::array<i32, kFilledSlotCount> figures = {};
};

// The powder bench's recipe: sulphur in units (10 to 80, a multiple of 10) and saltpetre in units
// (10 to 250, a multiple of 10), and the narrations the bench plays (each optional).
//   <bomba sulphur="20" saltpetre="150" charcoal_in_bowl="..." not_ready="..." sulphur_low="..."
//          sulphur_high="..." charcoal_wrong="..." saltpetre_low="..." saltpetre_high="..." mixed="..."/>
struct PowderRecipe {
    bool valid = false;
    i32 sulphurTens = 0;
    i32 saltpetre = 0;
    char charcoalInBowl[kNameFieldSize] = {};
    char notReady[kNameFieldSize] = {};
    char sulphurLow[kNameFieldSize] = {};
    char sulphurHigh[kNameFieldSize] = {};
    char charcoalWrong[kNameFieldSize] = {};
    char saltpetreLow[kNameFieldSize] = {};
    char saltpetreHigh[kNameFieldSize] = {};
    char mixed[kNameFieldSize] = {};
};

// The candle tower's solution: the candle's slot (0 to 13), the rectangle of the map the shadow
// points to then (fractions of the table top, u0 <= u1 and v0 <= v1 within 0 to 1) and the sound
// file played when it is clicked (a plain file name in the level's "Fx\minaretp" folder).
//   <minaret slot="5" target="u0,v0,u1,v1" sound="solution.mp3"/>
struct CandleTowerSolution {
    static constexpr i32 kSlotCount = 14;

    bool valid = false;
    i32 slot = 0;
    f32 uMin = 0.0f;
    f32 vMin = 0.0f;
    f32 uMax = 0.0f;
    f32 vMax = 0.0f;
    char sound[kNameFieldSize] = {};
};

// The puzzle entries of a level's content file, each read in the form of ContentEntryReader.
bool ParseCoatOfArms(const TiXmlElement& element, CoatOfArmsAnswer& out);
bool ParsePowderRecipe(const TiXmlElement& element, PowderRecipe& out);
bool ParseCandleTower(const TiXmlElement& element, CandleTowerSolution& out);

// Says on standard error that the puzzle of that key cannot be solved for want of its entry.
void ReportMissingPuzzleContent(const char* key);
