// The music room played through the real program: from the gatehouse to the secret writing, its
// note shown in its symbols and three of them given on a card, decoded symbol by symbol with the
// mouse, on to the piano, whose melody (followed by the keys' own
// actions) is played on its keys, and back to the gatehouse. Every step leaves a picture under artifacts/e2e/.

#include "tests/app/EndToEndScript.h"

#include <array>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using namespace e2e;

// The places of the music room's node files: secret symbols on the top row, Latin letters below.
constexpr std::string_view kSymbols = "MEATHIL";
constexpr std::string_view kLetters = "ABEHILMNST";
constexpr i32 kPressedFrames = 40;  // more than the half second a piano key stays down
// The letters on the piano's keys.
constexpr std::array<i32, 3> kKeyInk = {30, 30, 30};

Point SymbolPlace(const std::size_t index)
{
    return {150 + 80 * static_cast<i32>(index), 100};
}

Point LetterPlace(const char letter)
{
    return {100 + 60 * static_cast<i32>(kLetters.find(letter)), 380};
}

Point KeyPlace(const i32 key)
{
    return {100 + 75 * key + 35, 350};
}

bool ControlShown(const i32 id)
{
    const auto* const stand = dynamic_cast<const StandNode*>(CurrentNode());
    const GuiControl* const control = stand != nullptr && stand->Page() != nullptr ? stand->Page()->ControlById(id)
                                                                                   : nullptr;
    return control != nullptr && control->IsVisible();
}

TEST_F(EndToEndGlTest, TheSecretWritingAndThePianoAreSolved)
{
    Playthrough play("piano");
    AddStartUp(play);
    AddNewGame(play);
    play.AimAndClick("walk_to_gatehouse", 3, [] { return StandingAt("scene_02", "n3"); }, kFadeFrames);
    play.AimAndClick("walk_to_music_room", 7, [] { return StandingAt("scene_07", "secret"); }, kFadeFrames);
    play.Add("music_room_purpose_card", PurposeCardShown(play, {84, 444}, {716, 516}));
    play.Add("secret_start", [&play] {
        EXPECT_EQ(TheGame()->GetVariable("secret_ready"), 0);
        const Bitmap& frame = play.ReadFrame();
        EXPECT_TRUE(PixelNear(frame, 700, 300, {205, 187, 150}, 30)) << "the paper shows";
        EXPECT_TRUE(PixelNear(frame, 410, 160, {240, 230, 205}, 30)) << "the card of the three known signs shows";
        EXPECT_TRUE(PixelNear(frame, 52, 196, {150, 40, 40}, 40)) << "the note's first letter shows its symbol";
        return true;
    });

    for (std::size_t index = 0; index < kSymbols.size(); ++index) {
        const char letter = kSymbols[index];
        play.Add(std::string("symbol_") + letter,
                 play.ClickThen([index] { return SymbolPlace(index); }, [] { return true; }));
        play.Add(std::string("letter_") + letter,
                 play.ClickThen([letter] { return LetterPlace(letter); }, [] { return true; }));
    }
    play.Add("secret_solved", [] { return TheGame()->GetVariable("secret_ready") == 1; }, 5);
    play.Add("secret_solved_sign", [&play] { return PixelNear(play.ReadFrame(), 55, 264, {56, 132, 56}, 40); }, 5);

    play.Add("leave_secret", play.ClickThen([] { return Point {kCentreX, 580}; },
                                            [] { return StandingAt("scene_07", "piano"); }),
             10);
    play.Add("piano_start", [] {
        EXPECT_EQ(TheGame()->GetVariable("piano_ready"), 0);
        for (i32 id = 111; id <= 118; ++id) {
            EXPECT_FALSE(ControlShown(id)) << "pressed picture " << id;
        }
        return true;
    });
    // The keys read C D E F G A B C2, the English names: the seventh key's letter is a B, closed
    // across its top, where an H would be open.
    play.Add("piano_key_b", [&play] {
        EXPECT_GT(NearCount(play.ReadFrame(), 581, 294, 590, 303, kKeyInk, 30), 60) << "the seventh key reads B";
        return true;
    });
    play.Add("piano_key_hand", HandShownOver(play, KeyPlace(3), "a key of the piano"));
    // C and a wrong D, which start the melody again, then C E G C2.
    constexpr i32 kPlayed[] = {0, 1, 0, 2, 4, 7};
    for (std::size_t index = 0; index < std::size(kPlayed); ++index) {
        const i32 key = kPlayed[index];
        const std::string name = "key_" + std::to_string(index + 1) + "_" + std::to_string(key);
        play.Add(name, play.ClickThen([key] { return KeyPlace(key); }, [key] { return ControlShown(111 + key); }), 3);
        play.Add(name + "_released", [key] { return !ControlShown(111 + key); }, kPressedFrames - 30);
        if (index == 1) {
            play.Add("wrong_note", [] { return TheGame()->GetVariable("piano_step") == 0; });
        }
    }
    play.Add("piano_solved", [] { return TheGame()->GetVariable("piano_ready") == 1; });
    play.Add("piano_solved_sign", [&play] { return PixelNear(play.ReadFrame(), 262, 137, {56, 132, 56}, 40); }, 5);

    play.Add("leave_piano", play.ClickThen([] { return Point {kCentreX, 580}; },
                                           [] { return StandingAt("scene_02", "n3"); }),
             kFadeFrames);
    QuitAndRun(play);
}

}  // namespace
