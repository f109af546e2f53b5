/*
 * Checks the secret note puzzle without looking at drawn pixels: how the note is laid out, how its
 * letters are read, and how pairs of clicks decode it. Content XML supplies the note and a letters
 * element supplies the places to click; once the puzzle is entered, simulated frames press the
 * button over those places. The results are read from the puzzle's selections and shown
 * characters, and from variables that its puzzle_ready and exit functions set in the fake game.
 * The content has to be set before the puzzle is entered.
 */
#include "game/ItemTable.h"
#include "game/LevelContent.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "puzzles/SecretNote.h"
#include "puzzles/SecretPuzzle.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/puzzles/PuzzleFilesFixture.h"
#include "tests/puzzles/PuzzleFixture.h"

#include <string>
#include <vector>

namespace {

using namespace puzzle_test;

// Covers the pen's rules: it starts at (45, 185), moves 15 for a letter, a full stop or a space,
// and goes down 20 for a new line. Letters come out in upper case.
TEST(SecretNoteLayoutTest, LettersStepFifteenAndWordsWrapAtSpaces)
{
    struct Case {
        const char* text;
        std::vector<NoteGlyph> glyphs;
    };
    const std::string longWord(17, 'A');
    // A space moves the pen but yields no glyph, so the C of "ab cd" stands at 45 + 3 * 15 = 90.
    // The '-' and '!' are dropped without moving it, so C of "a-b!c" stands at 75.
    const Case cases[] = {
        {"ab cd", {{'A', 45, 185}, {'B', 60, 185}, {'C', 90, 185}, {'D', 105, 185}}},
        {" a", {{'A', 60, 185}}},
        {"a-b!c", {{'A', 45, 185}, {'B', 60, 185}, {'C', 75, 185}}},
        {"A. B", {{'A', 45, 185}, {'.', 60, 185}, {'B', 90, 185}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::vector<NoteGlyph> glyphs = LayOutNote(c.text);
        ASSERT_EQ(glyphs.size(), c.glyphs.size()) << c.text;
        for (std::size_t index = 0; index < glyphs.size(); ++index) {
            EXPECT_EQ(glyphs[index].character, c.glyphs[index].character) << c.text << " " << index;
            EXPECT_EQ(glyphs[index].x, c.glyphs[index].x) << c.text << " " << index;
            EXPECT_EQ(glyphs[index].y, c.glyphs[index].y) << c.text << " " << index;
        }
    }

    // Seventeen letters end at x 300; " BBB" would reach 360, so the word starts the next line.
    const std::vector<NoteGlyph> wrapped = LayOutNote(longWord + " BBB");
    // Seventeen and three letters make 20 glyphs. The space at the break is used up: the first B
    // stands at 45, not at 60.
    ASSERT_EQ(wrapped.size(), 20u);
    EXPECT_EQ(wrapped[16].x, 285);
    EXPECT_EQ(wrapped[17].x, 45);
    EXPECT_EQ(wrapped[17].y, 205);

    // A word without spaces goes on until the pen passes 350, then breaks.
    const std::vector<NoteGlyph> unbroken = LayOutNote(std::string(25, 'Z'));
    // Glyph 20 stands at 45 + 20 * 15 = 345, still within 350; the pen then moves to 360, so glyph
    // 21 opens the next line.
    EXPECT_EQ(unbroken[20].x, 345);
    EXPECT_EQ(unbroken[20].y, 185);
    EXPECT_EQ(unbroken[21].x, 45);
    EXPECT_EQ(unbroken[21].y, 205);
}

// Latin letters on the row y 100, secret symbols on the row y 300, 40 pixels apart.
std::string LettersNode(const std::string& latinNames, const std::string& secretNames)
{
    std::string letters = "<letters><latin>";
    int x = 100;
    for (const char name : latinNames) {
        // An XML element name cannot begin with a digit, so '1' is written as n1.
        const std::string element = name >= '0' && name <= '9' ? std::string("n") + name : std::string(1, name);
        letters += "<" + element + " pos=\"" + std::to_string(x) + ",100\"/>";
        x += 40;
    }
    letters += "</latin><secret>";
    x = 100;
    for (const char name : secretNames) {
        const std::string element = name >= '0' && name <= '9' ? std::string("n") + name : std::string(1, name);
        letters += "<" + element + " pos=\"" + std::to_string(x) + ",300\"/>";
        x += 40;
    }
    return letters + "</secret></letters>" +
           R"(<functions><function name="puzzle_ready"><cmd name="set_var" var="ready" val="1"/></function>)"
           R"(<function name="exit"><cmd name="set_var" var="left" val="1"/></function></functions>)";
}

class SecretTest : public PuzzleTest {
protected:
    // Sets up English, an unsolved puzzle (secret_ready 0) and an item with id 7, the number named
    // by the note's hint attribute. The item is not in the inventory yet; a test that wants the
    // hint adds it.
    SecretTest()
    {
        g_settings = &settings;
        CopyBounded(settings.language, "en");
        g_itemTable = &items;
        TiXmlDocument document;
        document.Parse(R"(<items><item name="key" id="7"/></items>)");
        items.Parse(document.RootElement());
        game.DeclareVariable("ready", 0);
        game.DeclareVariable("left", 0);
        game.DeclareVariable("secret_ready", 0);
        SetContent(R"(<secret hint="7" hu="rag 1." en="Tag re. 1g"/>)");
    }
    // Runs before the members settings and items are destroyed, so the globals never point to dead
    // objects.
    ~SecretTest() override
    {
        g_levelContent.Clear();
        g_itemTable = nullptr;
        g_settings = nullptr;
    }

    // Clears first, so that the note set by the constructor cannot remain when a test passes an
    // empty element.
    static void SetContent(const std::string& element)
    {
        g_levelContent.Clear();
        TiXmlDocument document;
        document.Parse(("<content>" + element + "</content>").c_str());
        g_levelContent.Parse(document.RootElement());
    }

    // By default indices 0 to 5 name the same character in both rows, and X is a Latin letter that
    // the note does not use. The sounds of entering are dropped, so played holds only what later
    // clicks cause.
    SecretPuzzle& Enter(const std::string& latin = "AGERT1X", const std::string& secret = "AGERT1")
    {
        EXPECT_TRUE(LoadPuzzle("secret", LettersNode(latin, secret)));
        node->Enter();
        game.played.clear();
        return static_cast<SecretPuzzle&>(*node);
    }

    // The note as shown, glyph by glyph.
    std::string Shown() const
    {
        const auto& puzzle = static_cast<const SecretPuzzle&>(*node);
        std::string shown;
        for (const NoteGlyph& glyph : puzzle.Note()) {
            shown += puzzle.Shown(glyph);
        }
        return shown;
    }

    void ClickSecret(const int index) { Click(100 + 40 * index, 300); }
    void ClickLatin(const int index) { Click(100 + 40 * index, 100); }

    // Assigns each secret symbol (by index) the Latin letter of the same index.
    void Assign(const std::vector<std::pair<int, int>>& pairs)
    {
        for (const auto& [secretIndex, latinIndex] : pairs) {
            ClickSecret(secretIndex);
            ClickLatin(latinIndex);
        }
    }

    Settings settings;
    ItemTable items;
};

// The character comes from the element name: its first letter in upper case, or what follows a
// leading n, so n7 gives 7 and nq gives Q. Elements outside latin and secret add nothing to either
// list.
TEST_F(SecretTest, TheLettersElementGivesEachCharacterItsPlace)
{
    ASSERT_TRUE(LoadPuzzle("secret", R"(<letters><latin><a pos="10,20"/><Bee pos="30,40"/><n7 pos="50,60"/><n pos="1,2"/></latin>)"
                                     R"(<secret><nq pos="5,6"/><X/></secret><other/></letters>)"));
    const auto& puzzle = static_cast<const SecretPuzzle&>(*node);
    ASSERT_EQ(puzzle.Latin().size(), 4u);
    EXPECT_EQ(puzzle.Latin()[0].character, 'A');
    EXPECT_EQ(puzzle.Latin()[0].x, 10);
    EXPECT_EQ(puzzle.Latin()[0].y, 20);
    EXPECT_EQ(puzzle.Latin()[1].character, 'B');
    EXPECT_EQ(puzzle.Latin()[2].character, '7');
    EXPECT_EQ(puzzle.Latin()[2].y, 60);
    EXPECT_EQ(puzzle.Latin()[3].character, 'N') << "a lone n is the letter N";
    ASSERT_EQ(puzzle.Secret().size(), 2u);
    EXPECT_EQ(puzzle.Secret()[0].character, 'Q');
    EXPECT_EQ(puzzle.Secret()[1].character, 'X');
    EXPECT_EQ(puzzle.Secret()[1].x, 0) << "no pos leaves the place at 0";
}

TEST_F(SecretTest, SymbolThenLetterDecodesEveryOccurrence)
{
    Enter();
    EXPECT_EQ(Shown(), "_____.__");
    ClickLatin(0);
    EXPECT_EQ(Shown(), "_____.__") << "a letter without a selected symbol does nothing";
    EXPECT_TRUE(game.played.empty());

    ClickSecret(4);  // T
    ClickLatin(0);   // A
    EXPECT_EQ(Shown(), "A____.__");
    ClickLatin(1);
    EXPECT_EQ(Shown(), "A____.__") << "a second letter waits for a new symbol";
    // Only the accepted pair, symbol and letter, is in the journal; the extra letter click left no
    // entry.
    EXPECT_EQ(game.played, (Journal{"play writing1", "play writing1"}));

    ClickSecret(4);
    ClickLatin(4);
    EXPECT_EQ(Shown(), "T____.__") << "a symbol can be reassigned";
}

TEST_F(SecretTest, ASymbolAndALetterAreTakenWhereThePressWas)
{
    Enter();
    // One frame with the button up, so that the press that follows counts as new. T has index 4
    // and so stands at x 100 + 40 * 4 = 260.
    Frame(260, 300, false);
    // The pointer is far from every symbol by the frames that see the presses.
    LateFrame(input, *node, 260, 300, true, 700, 500);  // T
    LateFrame(input, *node, 260, 300, false, 700, 500);
    EXPECT_EQ(static_cast<const SecretPuzzle&>(*node).SelectedSecret(), 4);
    LateFrame(input, *node, 100, 100, true, 700, 500);  // A
    LateFrame(input, *node, 100, 100, false, 700, 500);
    // Both selections remain after the pair is taken.
    EXPECT_EQ(static_cast<const SecretPuzzle&>(*node).SelectedLatin(), 0);
    EXPECT_EQ(Shown(), "A____.__");
}

TEST_F(SecretTest, TheNoteDecodedRightRunsPuzzleReadyOnce)
{
    Enter();
    // T A G R E 1: secret 4 0 1 3 2 5, Latin 4 0 1 3 2 5; first with G and E swapped.
    Assign({{4, 4}, {0, 0}, {1, 2}, {3, 3}, {2, 1}, {5, 5}});
    EXPECT_EQ(Shown(), "TAERG.1E");
    EXPECT_EQ(game.Variable("ready"), 0);
    // Puts the G symbol right; the E symbol still lacks its own letter, so ready stays 0.
    Assign({{1, 1}});
    EXPECT_EQ(game.Variable("ready"), 0);
    Assign({{2, 2}});
    EXPECT_EQ(Shown(), "TAGRE.1G");
    EXPECT_EQ(game.Variable("ready"), 1);
}

// Item 7 must be in the inventory before the puzzle is entered, since the hint shows from the
// start. T, A and 1 stay blank because the hint covers only E, G and R.
TEST_F(SecretTest, TheHintItemGivesEGAndRFromTheStart)
{
    items.AddToInventory(items.FindItemById(7));
    Enter();
    EXPECT_EQ(Shown(), "__GRE._G");

    // Without a Latin R the first Latin letter stands in; without any Latin letter nothing does.
    Enter("XAGE", "AGERT1");
    // X is the first of "XAGE" and takes the place of R; the A stays blank although its Latin
    // letter exists.
    EXPECT_EQ(Shown(), "__GXE._G");
    Enter("", "AGERT1");
    EXPECT_EQ(Shown(), "_____.__");
}

TEST_F(SecretTest, ASolvedNoteShowsDecodedAndTakesNoClicks)
{
    // Overrides the 0 declared by the constructor, so the puzzle is entered as already solved.
    game.DeclareVariable("secret_ready", 1);
    Enter();
    EXPECT_EQ(Shown(), "TAGRE.1G");
    ClickSecret(4);
    EXPECT_EQ(static_cast<SecretPuzzle&>(*node).SelectedSecret(), SecretPuzzle::kNone);
    EXPECT_TRUE(game.played.empty());
}

TEST_F(SecretTest, TheLanguageChoosesTheNote)
{
    CopyBounded(settings.language, "hu");
    Enter();
    // "rag 1." has four characters to decode and a full stop, against the eight glyphs of the
    // English note.
    EXPECT_EQ(Shown(), "____.");
}

TEST_F(SecretTest, WithoutANoteThePuzzleCannotBeSolved)
{
    // No secret element, one without text for the language, and a text of spaces only. None leaves
    // anything to decode, and that must not pass for a decoded note: ready stays 0 whatever is
    // clicked.
    for (const char* content : {"", R"(<secret hint="7"/>)", R"(<secret en="   "/>)"}) {
        SetContent(content);
        SecretPuzzle& puzzle = Enter();
        EXPECT_FALSE(puzzle.HasNote()) << content;
        Assign({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
        EXPECT_EQ(game.Variable("ready"), 0) << content;
    }
}

// The reach is measured on each axis by itself: (109, 91) is 9 away from the letter at (100, 100)
// both ways and counts, although the straight distance is nearly 13.
TEST_F(SecretTest, OnlyNewPressesWithinTenPixelsCount)
{
    Enter();
    Frame(100, 300, true);
    EXPECT_EQ(static_cast<SecretPuzzle&>(*node).SelectedSecret(), 0);
    // The pointer moves onto a Latin letter while the button stays down from the frame before.
    Frame(100, 100, true);
    EXPECT_EQ(static_cast<SecretPuzzle&>(*node).SelectedLatin(), SecretPuzzle::kNone) << "a held button is no click";
    Frame(100, 100, false);
    Frame(109, 91, true);
    EXPECT_EQ(static_cast<SecretPuzzle&>(*node).SelectedLatin(), 0) << "within 10 pixels";
    Frame(111, 300, false);
    Frame(111, 300, true);
    EXPECT_EQ(static_cast<SecretPuzzle&>(*node).SelectedLatin(), 0) << "11 pixels away is no hit";
}

// Command 99 with the code 0 runs the exit function; another code or another id leaves the
// variable left at 0.
TEST_F(SecretTest, OnlyAClickOnNinetyNineLeaves)
{
    Enter();
    node->OnCommand(99, 1);
    node->OnCommand(98, 0);
    EXPECT_EQ(game.Variable("left"), 0);
    node->OnCommand(99, 0);
    EXPECT_EQ(game.Variable("left"), 1);
}

}  // namespace

namespace {

// Uses a fixture that can write picture files, and not SecretTest, so the test declares
// secret_ready and sets the note itself.
class SecretSymbolsTest : public puzzle_test::PuzzleFilesTest {};

TEST_F(SecretSymbolsTest, TheNoteShowsASymbolsPictureWhereItsLetterStandsUntilItIsDecoded)
{
    data.Write("level_00/secret/t.kim", gui_test::KimBytes(24, 24, 0x804020));
    game.DeclareVariable("secret_ready", 0);
    // The same text in both languages, so the result does not depend on which of the two is
    // chosen.
    SetContent(R"(<secret hu="TATE." en="TATE."/>)");
    SecretPuzzle* const puzzle = LoadPuzzle<SecretPuzzle>(
        "secret", "secret",
        R"(<letters><latin><A pos="100,100"/><T pos="140,100"/></latin>)"
        R"(<secret><T pos="100,300" image="t.kim"/><A pos="140,300" image="missing.kim"/>)"
        R"(<E pos="180,300" image="..\..\secret\t.kim"/></secret></letters>)");
    ASSERT_NE(puzzle, nullptr);
    // Capturing starts before Enter because the message about the refused picture name is written
    // while the puzzle is entered.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(puzzle->Enter());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the name \"..\\..\\secret\\t.kim\" below"), std::string::npos)
        << said;
    // The glyphs are T, A, T, E and the full stop. SymbolShownAt answers with an index into the
    // secret symbols, where T is 0.
    const std::vector<NoteGlyph>& note = puzzle->Note();
    ASSERT_EQ(note.size(), 5u);
    EXPECT_EQ(puzzle->SymbolShownAt(note[0]), 0) << "T shows its symbol";
    EXPECT_EQ(puzzle->SymbolShownAt(note[2]), 0) << "at every place of its letter";
    EXPECT_EQ(puzzle->SymbolShownAt(note[1]), SecretPuzzle::kNone) << "a picture that does not load leaves the blank";
    EXPECT_EQ(puzzle->Shown(note[1]), '_');
    EXPECT_EQ(puzzle->SymbolShownAt(note[3]), SecretPuzzle::kNone) << "a picture outside the folder is not loaded";
    EXPECT_EQ(puzzle->SymbolShownAt(note[4]), SecretPuzzle::kNone) << "the full stop stands as it is";

    // The symbol T is first in its row, at x 100, but the letter T is second in the Latin row, at
    // x 140.
    Click(100, 300);
    Click(140, 100);
    EXPECT_EQ(puzzle->SymbolShownAt(note[0]), SecretPuzzle::kNone) << "the decoded letter takes the symbol's place";
    EXPECT_EQ(puzzle->Shown(note[0]), 'T');
    EXPECT_EQ(puzzle->Shown(note[2]), 'T');
}

}  // namespace
