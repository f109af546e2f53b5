/*
 * Keeps the state of a measuring puzzle and answers each click with an outcome. Click splits on
 * the cursor: an empty hand picks things up, while a carried vessel pours, goes back or does
 * nothing. The three ingredients enter the bowl in any order, each once and in the exact amount.
 * After that the mixing vessel can be carried to the bomb, and an empty-handed click on the filled
 * bomb solves the puzzle.
 */
#include "puzzles/PowderBench.h"

#include <algorithm>

namespace powder {

namespace {

// Jars count in tens but the saltpetre vessel in units, so each transfer between them is scaled:
// the 50 jar has capacity 5 and moves 50 units.
constexpr i32 kUnitsPerTen = 10;
constexpr i32 kFullSaltpetre = 250;

}  // namespace

bool HoldsSulphur(const i32 content)
{
    return content >= 1 && content <= 8;
}

void PowderBench::SetRecipe(const i32 sulphurTens, const i32 saltpetreUnits)
{
    recipeSulphur = sulphurTens;
    recipeSaltpetre = saltpetreUnits;
}

// The fresh state has 8 tens of sulphur in the 80 jar and nothing in the others. The recipe lies
// outside the state and survives.
void PowderBench::Reset()
{
    state = BenchState();
    state.saltpetre = kFullSaltpetre;
}

bool PowderBench::CarriesSmallJarWith(const i32 content) const
{
    // The test of what is carried comes first, so that Jar is not indexed with -1, 3 or 4.
    return (state.carried == kJar50 || state.carried == kJar30) && Jar(state.carried) == content;
}

BenchOutcome PowderBench::Drop(const i32 sound)
{
    state.carried = kNothing;
    return BenchOutcome{sound, Remark::None, false};
}

BenchOutcome PowderBench::PutBack()
{
    if (state.carried == kSaltpetreVessel) {
        return Drop(kPutSaltpetreSound);
    }
    if (state.carried == kMixingVessel) {
        return Drop(kPutMixingSound);
    }
    return Drop(kPutJarSound);
}

BenchOutcome PowderBench::Click(const i32 place)
{
    return state.carried == kNothing ? ClickEmptyHanded(place) : ClickCarrying(place);
}

BenchOutcome PowderBench::ClickEmptyHanded(const i32 place)
{
    BenchOutcome outcome;
    if (place >= kJar80Place && place <= kJar30Place) {
        // Places 4 to 6 become jars 0 to 2.
        state.carried = place - kJar80Place;
        outcome.sound = kPickJarSound;
    } else if (place == kSaltpetrePlace) {
        state.carried = kSaltpetreVessel;
        outcome.sound = kPickSaltpetreSound;
    } else if (place == kBowl) {
        if (state.charcoalReady && state.sulphurReady && state.saltpetreReady) {
            state.carried = kMixingVessel;
            outcome.sound = kPickMixingSound;
        } else {
            outcome.remark = Remark::NotReady;
        }
    } else if (place == kBomb && state.bombFull) {
        outcome.solved = true;
        outcome.sound = kPickBombSound;
    }
    return outcome;
}

BenchOutcome PowderBench::ClickCarrying(const i32 place)
{
    BenchOutcome outcome;
    switch (place) {
    case kCharcoalHeap:
        if (CarriesSmallJarWith(kCharcoalFull)) {
            JarRef(state.carried) = kEmpty;
            outcome.sound = kPourSmallSound;
        }
        return outcome;
    case kSaltpetrePlace:
        if (state.carried == kSaltpetreVessel) {
            return Drop(kPutSaltpetreSound);
        }
        if (CarriesSmallJarWith(kSaltpetreFull)) {
            // The jar goes back as a full load: the 50 jar returns 5 * 10 = 50 units. The emptied
            // jar stays in hand.
            state.saltpetre += kCapacity[static_cast<std::size_t>(state.carried)] * kUnitsPerTen;
            JarRef(state.carried) = kEmpty;
            outcome.sound = kPourSmallSound;
        }
        return outcome;
    case kJar80Place:
    case kJar50Place:
    case kJar30Place:
        return OnJarPlace(place - kJar80Place);
    case kBowl:
        return OnBowl();
    case kBomb:
        if (state.carried == kMixingVessel && !state.bombFull) {
            state.bombFull = true;
            return Drop(kPourLargeSound);
        }
        return outcome;
    default:
        return outcome;
    }
}

BenchOutcome PowderBench::OnJarPlace(const i32 jar)
{
    BenchOutcome outcome;
    // A click on the carried jar's own place puts it back, and this also rules out pouring a jar
    // into itself below.
    if (state.carried == jar) {
        return Drop(kPutJarSound);
    }
    i32& target = JarRef(jar);
    const i32 capacity = kCapacity[static_cast<std::size_t>(jar)];
    if (CarriesJar()) {
        i32& source = JarRef(state.carried);
        // Only sulphur is poured between jars. The check also keeps the markers 9 and 10 out of
        // the arithmetic: a target of 9 would make capacity - target negative.
        if (HoldsSulphur(source) && (target == kEmpty || HoldsSulphur(target))) {
            // Pours until the source is empty or the target is full. With 8 in the 80 jar and an
            // empty 50 jar, 5 move and 3 remain; pouring that 5 into an empty 30 jar moves 3 and
            // leaves 2.
            const i32 amount = std::min(source, capacity - target);
            source -= amount;
            target += amount;
            outcome.sound = kPourSmallSound;
        }
        return outcome;
    }
    const i32 units = capacity * kUnitsPerTen;
    // Saltpetre fills a jar completely or not at all, because a jar has one marker for it and no
    // partial amount. Filling the 50 jar from 250 units leaves 200.
    if (state.carried == kSaltpetreVessel && jar != kJar80 && target == kEmpty && state.saltpetre >= units) {
        state.saltpetre -= units;
        target = kSaltpetreFull;
        outcome.sound = kPourLargeSound;
    }
    return outcome;
}

BenchOutcome PowderBench::OnBowl()
{
    if (state.carried == kMixingVessel) {
        return Drop(kPutMixingSound);
    }
    if (state.carried == kSaltpetreVessel) {
        return SaltpetreIntoBowl();
    }
    // Click sends an empty hand elsewhere, so what is left here is a jar index from 0 to 2.
    return JarIntoBowl(state.carried);
}

BenchOutcome PowderBench::JarIntoBowl(const i32 jar)
{
    BenchOutcome outcome;
    i32& content = JarRef(jar);
    if (HoldsSulphur(content)) {
        // The amount must match exactly: for a recipe of 4, a jar with 5 is too high and one with
        // 3 too low. Once sulphur is in, further sulphur is too high whatever its amount. A
        // refused jar keeps its content and stays in hand.
        if (state.sulphurReady || content > recipeSulphur) {
            outcome.remark = Remark::SulphurHigh;
        } else if (content < recipeSulphur) {
            outcome.remark = Remark::SulphurLow;
        } else {
            state.sulphurReady = true;
            state.collector = kBowlSulphur;
            content = kEmpty;
            outcome = Drop(kPourSmallSound);
            // Must follow Drop, which returns a new outcome without a remark and would wipe out
            // Remark::Mixed.
            CheckComplete(outcome);
        }
    } else if (content == kCharcoalFull) {
        // Charcoal is accepted only from the 30 jar, and only once.
        if (jar != kJar30 || state.charcoalReady) {
            outcome.remark = Remark::CharcoalWrong;
        } else {
            state.charcoalReady = true;
            state.collector = kBowlCharcoal;
            content = kEmpty;
            outcome = Drop(kPourSmallSound);
            CheckComplete(outcome);
        }
    } else if (content == kSaltpetreFull) {
        // Saltpetre in a jar is never added to the bowl; it gets a remark only. The bowl takes it
        // from the vessel.
        outcome.remark = state.saltpetreReady ? Remark::SaltpetreHigh : Remark::SaltpetreLow;
    }
    return outcome;
}

BenchOutcome PowderBench::SaltpetreIntoBowl()
{
    BenchOutcome outcome;
    // What counts is the amount left in the vessel, so the player reaches the recipe by drawing
    // jars from it: 250 less a 50 and a 30 jar leaves 170. The match must be exact, and the whole
    // rest goes in.
    if (state.saltpetreReady || state.saltpetre > recipeSaltpetre) {
        outcome.remark = Remark::SaltpetreHigh;
    } else if (state.saltpetre < recipeSaltpetre) {
        outcome.remark = Remark::SaltpetreLow;
    } else {
        state.saltpetreReady = true;
        state.collector = kBowlSaltpetre;
        state.saltpetre = 0;
        outcome = Drop(kPourLargeSound);
        CheckComplete(outcome);
    }
    return outcome;
}

void PowderBench::CheckComplete(BenchOutcome& outcome)
{
    if (state.charcoalReady && state.sulphurReady && state.saltpetreReady) {
        // Replaces the picture of the last ingredient, which the caller has just set.
        state.collector = kBowlMixed;
        outcome.remark = Remark::Mixed;
    }
}

i32 PowderBench::CharcoalTarget(const i32 place) const
{
    // A jar on the cursor is away from its place, so it cannot be filled there.
    if (place == kJar50Place && Jar(kJar50) == kEmpty && state.carried != kJar50) {
        return 1;
    }
    if (place == kJar30Place && Jar(kJar30) == kEmpty && state.carried != kJar30) {
        return 2;
    }
    return place == kBowl ? 3 : 0;
}

BenchOutcome PowderBench::UseCharcoal(const i32 target)
{
    BenchOutcome outcome;
    if (target == 1 || target == 2) {
        // Overwrites the jar without looking at it, so the target has to come from CharcoalTarget,
        // which offers empty jars only.
        JarRef(target == 1 ? kJar50 : kJar30) = kCharcoalFull;
        outcome.sound = kPourSmallSound;
    } else if (target == 3) {
        outcome.remark = Remark::CharcoalInBowl;
    }
    return outcome;
}

// Follows the rules of ClickCarrying without changing anything, so a change to one has to be made
// in the other. With nothing carried, each place gives false.
bool PowderBench::Accepts(const i32 place) const
{
    const i32 carried = state.carried;
    const bool carriesSulphurJar = CarriesJar() && HoldsSulphur(Jar(carried));
    switch (place) {
    case kCharcoalHeap:
        return CarriesSmallJarWith(kCharcoalFull);
    case kSaltpetrePlace:
        return carried == kSaltpetreVessel || CarriesSmallJarWith(kSaltpetreFull);
    case kJar80Place:
        // The content of the 80 jar needs no check: neither saltpetre nor charcoal is ever put
        // into it here, so it is empty or holds sulphur.
        return carried == kJar80 || (carriesSulphurJar && carried != kJar80);
    case kJar50Place:
    case kJar30Place: {
        const i32 jar = place - kJar80Place;
        const i32 target = Jar(jar);
        const i32 units = kCapacity[static_cast<std::size_t>(jar)] * kUnitsPerTen;
        return carried == jar || (carried == kSaltpetreVessel && state.saltpetre >= units && target == kEmpty) ||
               (carriesSulphurJar && carried != jar && (target == kEmpty || HoldsSulphur(target)));
    }
    case kBowl:
        // True for any filled jar, including portions that JarIntoBowl answers with a remark.
        return carried == kMixingVessel || carried == kSaltpetreVessel || (CarriesJar() && Jar(carried) != kEmpty);
    case kBomb:
        return carried == kMixingVessel && !state.bombFull;
    default:
        return false;
    }
}

}  // namespace powder
