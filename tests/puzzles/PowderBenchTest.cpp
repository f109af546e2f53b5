/*
 * Tests the rules of the powder bench as plain logic, without a puzzle node, clock or mouse. A
 * test clicks numbered places; the bench picks up, pours or puts back depending on what is
 * carried, and returns a sound and a remark while its state records the amounts. The three
 * ingredients go into the bowl separately, the last one turns them into the mixture, and that
 * fills the bomb, whose pick-up solves the puzzle. Some tests write the state directly to start in
 * the middle of this chain.
 */
#include "puzzles/PowderBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace powder;

// Clicks on places, then the state they leave and the last click's outcome.
struct PourCase {
    // Cases are filled in by position, so the order of these fields must match the table.
    const char* name;
    std::vector<i32> clicks;
    // Contents of the 80, 50 and 30 jars in that order. Sulphur counts in tens, so 8 is a full 80
    // jar, while 9 marks a jar filled with saltpetre.
    std::array<i32, 3> jars;
    i32 saltpetre;
    i32 carried;
    i32 collector;
    // -1 means that the click made no sound.
    i32 lastSound;
    Remark lastRemark;
};

PowderBench RecipeBench()
{
    PowderBench bench;
    // The recipe is 20 of sulphur, given in tens as 2, and 200 of saltpetre, given in full units.
    bench.SetRecipe(2, 200);
    bench.Reset();
    return bench;
}

TEST(PowderBenchTest, PoursFollowTheRules)
{
    // Places in the clicks: 3 saltpetre vessel, 4 the 80 jar, 5 the 50 jar, 6 the 30 jar, 7 the
    // bowl, 8 the bomb. With empty hands a click picks up, on the carried thing's own place it
    // puts back, and elsewhere it tries to pour. The 20 of sulphur is measured like this: 80 fills
    // 30, leaving 5; the 30 is emptied into the 50; 80 fills 30 again, leaving 2, which goes into
    // the bowl. Saltpetre drops from 250 to 200 by filling the 50 jar.
    const PourCase cases[] = {
        {"pick up the 80 jar", {4}, {8, 0, 0}, 250, kJar80, kBowlEmpty, kPickJarSound, Remark::None},
        {"put it back", {4, 4}, {8, 0, 0}, 250, kNothing, kBowlEmpty, kPutJarSound, Remark::None},
        {"80 into the empty 30", {4, 6}, {5, 0, 3}, 250, kJar80, kBowlEmpty, kPourSmallSound, Remark::None},
        {"then the 30 into the 50 moves all", {4, 6, 4, 6, 5}, {5, 3, 0}, 250, kJar30, kBowlEmpty, kPourSmallSound,
         Remark::None},
        {"80 into the 50", {4, 5}, {3, 5, 0}, 250, kJar80, kBowlEmpty, kPourSmallSound, Remark::None},
        {"a full jar takes nothing more", {4, 5, 5}, {3, 5, 0}, 250, kJar80, kBowlEmpty, kPourSmallSound,
         Remark::None},
        {"saltpetre into the 50 jar", {3, 5}, {8, 9, 0}, 200, kSaltpetreVessel, kBowlEmpty, kPourLargeSound,
         Remark::None},
        {"and back on its place", {3, 5, 3, 5, 3}, {8, 0, 0}, 250, kJar50, kBowlEmpty, kPourSmallSound,
         Remark::None},
        {"a saltpetre jar takes no sulphur", {3, 5, 3, 4, 5}, {8, 9, 0}, 200, kJar80, kBowlEmpty, -1, Remark::None},
        {"the 80 jar takes no saltpetre", {3, 4}, {8, 0, 0}, 250, kSaltpetreVessel, kBowlEmpty, -1, Remark::None},
        {"too much sulphur for the bowl", {4, 7}, {8, 0, 0}, 250, kJar80, kBowlEmpty, -1, Remark::SulphurHigh},
        {"20 of sulphur measured into the bowl", {4, 6, 4, 6, 5, 6, 4, 6, 7}, {0, 3, 3}, 250, kNothing, kBowlSulphur,
         kPourSmallSound, Remark::None},
        {"30 of sulphur is too much", {4, 6, 4, 6, 7}, {5, 0, 3}, 250, kJar30, kBowlEmpty, -1, Remark::SulphurHigh},
        {"the full saltpetre vessel is too much", {3, 7}, {8, 0, 0}, 250, kSaltpetreVessel, kBowlEmpty, -1,
         Remark::SaltpetreHigh},
        {"200 of saltpetre into the bowl", {3, 5, 3, 3, 7}, {8, 9, 0}, 0, kNothing, kBowlSaltpetre, kPourLargeSound,
         Remark::None},
        {"170 is too little", {3, 5, 6, 7}, {8, 9, 9}, 170, kSaltpetreVessel, kBowlEmpty, -1, Remark::SaltpetreLow},
        {"saltpetre in a jar is refused", {3, 5, 3, 5, 7}, {8, 9, 0}, 200, kJar50, kBowlEmpty, -1,
         Remark::SaltpetreLow},
        {"the bowl with nothing ready", {7}, {8, 0, 0}, 250, kNothing, kBowlEmpty, -1, Remark::NotReady},
        {"an empty jar on the bowl does nothing", {5, 7}, {8, 0, 0}, 250, kJar50, kBowlEmpty, -1, Remark::None},
        {"the empty bomb gives nothing", {8}, {8, 0, 0}, 250, kNothing, kBowlEmpty, -1, Remark::None},
    };
    for (const PourCase& c : cases) {
        // A fresh bench per case keeps the amounts of one from reaching the next.
        PowderBench bench = RecipeBench();
        BenchOutcome last;
        for (const i32 place : c.clicks) {
            last = bench.Click(place);
        }
        const BenchState& state = bench.State();
        EXPECT_EQ(state.jars, c.jars) << c.name;
        EXPECT_EQ(state.saltpetre, c.saltpetre) << c.name;
        EXPECT_EQ(state.carried, c.carried) << c.name;
        EXPECT_EQ(state.collector, c.collector) << c.name;
        EXPECT_EQ(last.sound, c.lastSound) << c.name;
        EXPECT_EQ(last.remark, c.lastRemark) << c.name;
    }
}

TEST(PowderBenchTest, SulphurBelowTheRecipeIsTooLittle)
{
    PowderBench bench = RecipeBench();
    // One unit in the 30 jar is 10 of sulphur, half the recipe. The refusal leaves it in the jar
    // and the jar in hand.
    bench.MutableState().jars = {7, 0, 1};
    bench.Click(kJar30Place);
    EXPECT_EQ(bench.Click(kBowl).remark, Remark::SulphurLow);
    EXPECT_EQ(bench.Jar(kJar30), 1);
    EXPECT_EQ(bench.State().carried, kJar30);
}

TEST(PowderBenchTest, CharcoalGoesInOnlyAsAFull30Jar)
{
    PowderBench bench = RecipeBench();
    // CharcoalTarget turns a place into the number that UseCharcoal takes: 1 for the 50 jar, 2 for
    // the 30 jar, 3 for the bowl, and 0 where charcoal cannot go.
    EXPECT_EQ(bench.CharcoalTarget(kJar50Place), 1);
    EXPECT_EQ(bench.CharcoalTarget(kJar30Place), 2);
    EXPECT_EQ(bench.CharcoalTarget(kBowl), 3);
    EXPECT_EQ(bench.CharcoalTarget(kJar80Place), 0);
    EXPECT_EQ(bench.UseCharcoal(3).remark, Remark::CharcoalInBowl);
    bench.UseCharcoal(1);
    bench.UseCharcoal(2);
    EXPECT_EQ(bench.Jar(kJar50), kCharcoalFull);
    EXPECT_EQ(bench.CharcoalTarget(kJar50Place), 0) << "only an empty jar takes charcoal";

    bench.Click(kJar50Place);
    // The refused jar stays in hand, so it can be emptied on the heap next.
    EXPECT_EQ(bench.Click(kBowl).remark, Remark::CharcoalWrong);
    EXPECT_TRUE(bench.Accepts(kCharcoalHeap));
    EXPECT_EQ(bench.Click(kCharcoalHeap).sound, kPourSmallSound);
    EXPECT_EQ(bench.Jar(kJar50), kEmpty);
    bench.PutBack();

    bench.Click(kJar30Place);
    bench.Click(kBowl);
    EXPECT_TRUE(bench.State().charcoalReady);
    EXPECT_EQ(bench.State().collector, kBowlCharcoal);
    EXPECT_EQ(bench.State().carried, kNothing);
}

TEST(PowderBenchTest, TheThreeIngredientsMixAndFillTheBomb)
{
    PowderBench bench = RecipeBench();
    BenchState& state = bench.MutableState();
    // Two ingredients are marked as done and the vessel is set to the recipe's 200, so pouring it
    // completes the mixture at once.
    state.charcoalReady = true;
    state.sulphurReady = true;
    state.saltpetre = 200;
    bench.Click(kSaltpetrePlace);
    const BenchOutcome mixed = bench.Click(kBowl);
    EXPECT_EQ(mixed.remark, Remark::Mixed);
    EXPECT_EQ(bench.State().collector, kBowlMixed);
    // This click takes the mixture up from the bowl, which the bomb needs before it accepts
    // anything.
    EXPECT_EQ(bench.Click(kBowl).sound, kPickMixingSound);
    EXPECT_TRUE(bench.Accepts(kBomb));
    bench.Click(kBomb);
    EXPECT_TRUE(bench.State().bombFull);
    EXPECT_EQ(bench.State().carried, kNothing);
    EXPECT_EQ(bench.State().collector, kBowlMixed) << "the pour leaves the bowl as it was";
    // Filling the bomb does not solve the puzzle; taking the full bomb does.
    const BenchOutcome picked = bench.Click(kBomb);
    EXPECT_TRUE(picked.solved);
    EXPECT_EQ(picked.sound, kPickBombSound);
}

TEST(PowderBenchTest, PutBackPlaysTheSoundOfWhatIsCarried)
{
    PowderBench bench = RecipeBench();
    // Empty hands still give the jar sound.
    EXPECT_EQ(bench.PutBack().sound, kPutJarSound);
    bench.Click(kSaltpetrePlace);
    EXPECT_EQ(bench.PutBack().sound, kPutSaltpetreSound);
    EXPECT_EQ(bench.State().carried, kNothing);
}

TEST(PowderBenchTest, AcceptanceMatchesWhatAClickWouldDo)
{
    PowderBench bench = RecipeBench();
    bench.Click(kSaltpetrePlace);
    EXPECT_TRUE(bench.Accepts(kJar50Place));
    EXPECT_TRUE(bench.Accepts(kJar30Place));
    EXPECT_FALSE(bench.Accepts(kJar80Place));
    // The bowl accepts the vessel even at 250, where a click brings just the remark that it is too
    // much.
    EXPECT_TRUE(bench.Accepts(kBowl));
    EXPECT_FALSE(bench.Accepts(kBomb));
    // 40 cannot fill the 50 jar but can fill the 30 jar, and a jar takes saltpetre only when it
    // can be filled.
    bench.MutableState().saltpetre = 40;
    EXPECT_FALSE(bench.Accepts(kJar50Place));
    EXPECT_TRUE(bench.Accepts(kJar30Place));
    bench.PutBack();
    bench.Click(kJar80Place);
    // A carried jar's own place accepts it, since a click there puts it back.
    EXPECT_TRUE(bench.Accepts(kJar80Place));
    EXPECT_TRUE(bench.Accepts(kJar30Place));
    EXPECT_FALSE(bench.Accepts(kCharcoalHeap));
}

}  // namespace
