#pragma once

#include "platform/Types.h"

#include <array>

// The rules of the powder bench: three jars of 80, 50 and 30 units (contents in tens), a vessel of
// saltpetre, the collecting bowl and the bomb. The bench knows nothing of sounds, pictures or
// variables: each operation says what it did in a BenchOutcome for the puzzle to play and show.
namespace powder {

// What is on the cursor.
enum Vessel : i32 {
    kNothing = -1,
    kJar80 = 0,
    kJar50 = 1,
    kJar30 = 2,
    kSaltpetreVessel = 3,
    kMixingVessel = 4,
};

// Jar contents: 0 empty, 1 to 8 sulphur in tens, or full of saltpetre or charcoal.
inline constexpr i32 kEmpty = 0;
inline constexpr i32 kSaltpetreFull = 9;
inline constexpr i32 kCharcoalFull = 10;

// What the bowl shows.
enum Collector : i32 { kBowlEmpty = 0, kBowlMixed = 1, kBowlCharcoal = 2, kBowlSulphur = 3, kBowlSaltpetre = 4 };

// Hotspots of the bench.
enum Place : i32 {
    kCharcoalHeap = 2,
    kSaltpetrePlace = 3,
    kJar80Place = 4,
    kJar50Place = 5,
    kJar30Place = 6,
    kBowl = 7,
    kBomb = 8,
};

// The narrations the bench asks for.
enum class Remark {
    None,
    CharcoalInBowl,
    NotReady,
    SulphurLow,
    SulphurHigh,
    CharcoalWrong,
    SaltpetreLow,
    SaltpetreHigh,
    Mixed,
};

// Sound indices of the puzzle's list.
inline constexpr i32 kPickJarSound = 0;
inline constexpr i32 kPickSaltpetreSound = 1;
inline constexpr i32 kPickMixingSound = 2;
inline constexpr i32 kPourSmallSound = 3;
inline constexpr i32 kPourLargeSound = 4;
inline constexpr i32 kPutJarSound = 5;
inline constexpr i32 kPutSaltpetreSound = 6;
inline constexpr i32 kPutMixingSound = 7;
inline constexpr i32 kPickBombSound = 8;

struct BenchOutcome {
    i32 sound = -1;
    Remark remark = Remark::None;
    // The bomb was picked up: the puzzle is solved.
    bool solved = false;
};

struct BenchState {
    i32 carried = kNothing;
    std::array<i32, 3> jars = {8, kEmpty, kEmpty};
    i32 saltpetre = 250;
    i32 collector = kBowlEmpty;
    bool bombFull = false;
    bool charcoalReady = false;
    bool sulphurReady = false;
    bool saltpetreReady = false;
};

class PowderBench {
public:
    // Capacity of jar 0, 1 and 2 in tens.
    static constexpr std::array<i32, 3> kCapacity = {8, 5, 3};

    // Sulphur in tens and saltpetre in units that the bowl takes; 0 takes nothing.
    void SetRecipe(i32 sulphurTens, i32 saltpetreUnits);
    void Reset();

    // A click on a place of the bench with nothing from the inventory in hand.
    BenchOutcome Click(i32 place);
    // The right button released: whatever is carried goes back.
    BenchOutcome PutBack();
    // The charcoal powder over a place: 1 the empty 50 jar, 2 the empty 30 jar, 3 the bowl, else 0.
    i32 CharcoalTarget(i32 place) const;
    // The charcoal powder used on the target of CharcoalTarget.
    BenchOutcome UseCharcoal(i32 target);
    // True when the place would take what is carried (the highlighted icon).
    bool Accepts(i32 place) const;

    const BenchState& State() const { return state; }
    BenchState& MutableState() { return state; }
    // The content of the carried jar, or of jar i.
    i32 Jar(const i32 index) const { return state.jars[static_cast<std::size_t>(index)]; }

private:
    BenchOutcome ClickEmptyHanded(i32 place);
    BenchOutcome ClickCarrying(i32 place);
    BenchOutcome OnJarPlace(i32 jar);
    BenchOutcome OnBowl();
    BenchOutcome JarIntoBowl(i32 jar);
    BenchOutcome SaltpetreIntoBowl();
    BenchOutcome Drop(i32 sound);
    void CheckComplete(BenchOutcome& outcome);
    i32& JarRef(const i32 index) { return state.jars[static_cast<std::size_t>(index)]; }
    bool CarriesJar() const { return state.carried >= kJar80 && state.carried <= kJar30; }
    // The carried jar is the 50 or the 30 one and holds that content.
    bool CarriesSmallJarWith(i32 content) const;

    BenchState state;
    i32 recipeSulphur = 0;
    i32 recipeSaltpetre = 0;
};

bool HoldsSulphur(i32 content);

}  // namespace powder
