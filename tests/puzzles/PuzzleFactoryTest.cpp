/*
 * Checks which puzzle class CreatePuzzle builds for a key, by dynamic_cast on the node it returns,
 * and that upper or mixed case does not matter. The factory hands back a raw pointer that the
 * caller owns, so the tests put it in a unique_ptr. The last test registers the same factory with
 * the node loader and reaches it through a node file, which adds the type prefix, the name and the
 * folder to what is checked.
 */
#include "puzzles/CreditPuzzle.h"
#include "puzzles/EndDemoPuzzle.h"
#include "puzzles/KapukodPuzzle.h"
#include "puzzles/PianoPuzzle.h"
#include "puzzles/SecretPuzzle.h"
#include "puzzles/PuzzleFactory.h"
#include "puzzles/SlideshowPuzzle.h"
#include "puzzles/StarPuzzle.h"
#include "scene/NodeFactory.h"
#include "tests/puzzles/PuzzleFixture.h"
#include "tests/support/EngineHarness.h"

#include <memory>

namespace {

using namespace puzzle_test;

TEST(PuzzleFactoryTest, TheKeypadKeyInAnyCaseMakesAKeypad)
{
    for (const char* key : {"kapukod", "KAPUKOD", "KapuKod"}) {
        std::unique_ptr<SceneNode> node(CreatePuzzle(key));
        EXPECT_NE(dynamic_cast<KapukodPuzzle*>(node.get()), nullptr) << key;
    }
}

TEST(PuzzleFactoryTest, TheStarKeyInAnyCaseMakesAStar)
{
    for (const char* key : {"star", "STAR"}) {
        std::unique_ptr<SceneNode> node(CreatePuzzle(key));
        EXPECT_NE(dynamic_cast<StarPuzzle*>(node.get()), nullptr) << key;
    }
}

TEST(PuzzleFactoryTest, TheSequenceKeysMakeTheirNodes)
{
    const std::unique_ptr<SceneNode> slideshow(CreatePuzzle("SlideShow"));
    const std::unique_ptr<SceneNode> credit(CreatePuzzle("credit"));
    const std::unique_ptr<SceneNode> endDemo(CreatePuzzle("ENDDEMO"));
    EXPECT_NE(dynamic_cast<SlideshowPuzzle*>(slideshow.get()), nullptr);
    EXPECT_NE(dynamic_cast<CreditPuzzle*>(credit.get()), nullptr);
    EXPECT_NE(dynamic_cast<EndDemoPuzzle*>(endDemo.get()), nullptr);
}

TEST(PuzzleFactoryTest, TheSecretWritingAndPianoKeysMakeTheirPuzzles)
{
    for (const char* key : {"secret", "SECRET"}) {
        std::unique_ptr<SceneNode> node(CreatePuzzle(key));
        EXPECT_NE(dynamic_cast<SecretPuzzle*>(node.get()), nullptr) << key;
    }
    for (const char* key : {"piano", "Piano"}) {
        std::unique_ptr<SceneNode> node(CreatePuzzle(key));
        EXPECT_NE(dynamic_cast<PianoPuzzle*>(node.get()), nullptr) << key;
    }
}

TEST(PuzzleFactoryTest, UnknownKeysMakeNoNode)
{
    // The whole key has to match: a trailing space or a mere beginning such as "kapu" finds
    // nothing. "puzzle_kapukod" fails too, so the loader must strip the prefix before it calls the
    // factory.
    for (const char* key : {"", "kapukod ", "kapu", "puzzle_kapukod"}) {
        std::unique_ptr<SceneNode> node(CreatePuzzle(key));
        EXPECT_EQ(node, nullptr) << key;
    }
    EXPECT_EQ(CreatePuzzle(nullptr), nullptr);
}

// A node file of type "puzzle_<key>" read by the node loader with this factory.
class PuzzleNodeFileTest : public testing::Test, protected EngineHarness {
protected:
    // The factory is registered globally, outside the fixture object, so the destructor has to
    // take it out again or later tests would still load puzzles through it.
    PuzzleNodeFileTest() { SetPuzzleFactory(&CreatePuzzle); }
    ~PuzzleNodeFileTest() override { SetPuzzleFactory(nullptr); }
};

TEST_F(PuzzleNodeFileTest, TheLoaderMakesTheKeypadFromItsNodeFile)
{
    // The prefix is in mixed case here as well as the key, so both comparisons must ignore case.
    data.Write("level_00/nodes/gate.xml",
               R"(<node type="Puzzle_KAPUKOD" path="gate"><step id="4"/><hotspots><hotspot id="2" min="1,1" max="5,5"/></hotspots></node>)");
    std::unique_ptr<SceneNode> node(LoadSceneNode("gate", "level_00\\nodes\\gate.xml"));
    auto* const keypad = dynamic_cast<KapukodPuzzle*>(node.get());
    ASSERT_NE(keypad, nullptr);
    EXPECT_STREQ(keypad->Name(), "gate");
    // The expected folder is the file's path with ".xml" replaced by a backslash.
    EXPECT_STREQ(keypad->Dir(), "level_00\\nodes\\gate\\");
    EXPECT_EQ(keypad->GetStepSound(), 4);
    EXPECT_EQ(keypad->HotspotCount(), 1);

    // A null from the factory comes back from the loader as null.
    data.Write("level_00/nodes/later.xml", R"(<node type="puzzle_unknown"/>)");
    EXPECT_EQ(LoadSceneNode("later", "level_00\\nodes\\later.xml"), nullptr);
}

}  // namespace
