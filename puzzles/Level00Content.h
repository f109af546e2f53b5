#pragma once

#include "platform/Types.h"

#include <array>

class TiXmlElement;

// The entries of the level's "content.xml" that level_00's compiled-in logic reads. Each entry is
// read when it is needed; a missing or malformed one is reported on standard error and leaves
// its values empty, so that the puzzle or script it belongs to cannot be solved.
//
//   <star slots="a0,a1,a2,a3,a4,a5"/>   six ascending whole degrees, a0 in 0..359, a5 = a0 + 360
//   <tv scene="scene_13" nodes="node_a,node_b"/>
//   <ring scene="scene_13" node="..." answer="twelve integers"/>
//   <intercom scene="scene_11" node="kapucsengo"/>   optional, these are its defaults
//   <item_rules attribute="id" ...><document item="..." doc="..."/>...</item_rules>
//
// A script entry without "scene" belongs to its scene of the original level layout.

inline constexpr i32 kStarSlotCount = 6;
inline constexpr i32 kRingPositions = 12;
inline constexpr i32 kTvNodeCount = 2;

struct StarContent {
    std::array<f32, kStarSlotCount> slots = {};
};

struct ScriptPlace {
    char scene[kNameFieldSize] = {};
    char node[kNameFieldSize] = {};
};

struct TvContent {
    char scene[kNameFieldSize] = {};
    std::array<ScriptPlace, kTvNodeCount> nodes = {};
};

struct RingContent {
    ScriptPlace place;
    bool hasAnswer = false;
    std::array<i32, kRingPositions> answer = {};
};

// Each entry read in the form of ContentEntryReader. A ring entry without a usable answer still
// places the ring; an intercom entry's missing names are its defaults.
bool ParseStarContent(const TiXmlElement& element, StarContent& out);
bool ParseTvContent(const TiXmlElement& element, TvContent& out);
bool ParseRingContent(const TiXmlElement& element, RingContent& out);
bool ParseIntercomContent(const TiXmlElement& element, ScriptPlace& out);

// The level's entry read when the level logic needs it. False when the entry is missing or
// malformed (said on standard error when report is set); the output is then empty. Without an
// intercom entry the intercom has its defaults.
bool ReadStarContent(StarContent& out, bool report = true);
bool ReadTvContent(TvContent& out, bool report = true);
bool ReadRingContent(RingContent& out, bool report = true);
bool ReadIntercomContent(ScriptPlace& out, bool report = true);

// Up to `capacity` comma-separated decimal integers, nothing else; the count read, or -1 when
// the text is not such a list or holds more.
i32 ParseIntegerList(const char* text, i32* out, i32 capacity);
