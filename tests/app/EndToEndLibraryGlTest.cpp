// The library of the sample adventure (scene_06) played through the real program: the author's
// name typed on the librarian's typewriter, the mill shown by the camera obscura, where nobody is,
// and the steward found at the bridge as its card asks, and the prospectus's two lines marked.
// Every step leaves a picture under artifacts/e2e/.

#include "game/LevelContent.h"
#include "game/NarrationTable.h"
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiADialogue.h"
#include "gui/GuiAWriter.h"
#include "puzzles/BooksPuzzle.h"
#include "puzzles/CameraPuzzle.h"
#include "puzzles/ProspectusPuzzle.h"
#include "screens/AdventureControls.h"
#include "tests/app/EndToEndScript.h"

#include <algorithm>
#include <array>

namespace {

using namespace e2e;

constexpr const char* kHall = "ktar_terem_08_a";
// The hall's hotspots and the typewriter's place on the library's page (library.xml, hall.xml).
constexpr Point kDesk = {150, 300};
constexpr Point kCamera = {400, 300};
constexpr Point kProspectus = {650, 300};
constexpr Point kBackBar = {400, 580};
// The sign CLOSE below the right end of the prospectus's inside page (prospectus.xml).
constexpr Point kProspectusClose = {750, 355};
constexpr Point kTypewriterOrigin = {245, 330};
// The colours the sample's pictures give: a typewriter key's cap, the points of the prospectus.
constexpr std::array<i32, 3> kKeyCap = {225, 220, 200};
constexpr std::array<i32, 3> kProspectusPoint = {220, 90, 60};
// The camera obscura's projection: a box on the round table, and a point of the projection square
// outside the table.
constexpr Point kTableTopLeft = {300, 270};
constexpr Point kTableBottomRight = {500, 470};
constexpr Point kOffTable = {656, 185};
// The white writing on the table while the mill's picture is at its full light, in pixels: its
// letters, in the middle of the table, cover about a thirtieth of the box.
constexpr i32 kMillWordsInk = 1000;
// The round table on the screen: its middle, and the band inside its rim, where the mask cuts
// whatever a movie's picture holds beyond it.
constexpr Point kTableMiddle = {392, 365};
constexpr f64 kTableRimInside = 160.0;
constexpr f64 kTableRimOutside = 185.0;
// The mill's words are at their full light long enough to be read: five seconds of the script's
// clock at least.
constexpr LONGLONG kMillReadTicks = 5'000'000'000;
// The choice list's font, and the band of its rows above the top of the lower-case letters.
constexpr i32 kChoiceFont = 3;
constexpr i32 kAccentBand = 9;

bool AtHall()
{
    return StandingAt("scene_06", kHall);
}

const GuiADialogue* ChoiceList()
{
    const GuiScreen* const bar = TheGame() != nullptr ? TheGame()->GameScreens()->Find("adventure") : nullptr;
    return bar != nullptr ? dynamic_cast<const GuiADialogue*>(bar->ControlById(kControlDialogue)) : nullptr;
}

// The centre of the typewriter key that types the character.
std::optional<Point> KeyOf(const char character)
{
    for (const AWriterKey& key : GuiAWriterKeys) {
        if (key.code == character) {
            return Point {kTypewriterOrigin.x + key.x + key.w / 2, kTypewriterOrigin.y + key.y + key.h / 2};
        }
    }
    return std::nullopt;
}

// Moves the mouse down the choice list until the row is under it, then clicks there.
Playthrough::Tick ChooseRow(Playthrough& play, const i32 row, std::function<bool()> done)
{
    return [&play, row, done = std::move(done), probe = -1, clicked = false]() mutable {
        const GuiADialogue* const list = ChoiceList();
        if (clicked) {
            return done();
        }
        if (list == nullptr || list->LineCount() <= row) {
            return false;
        }
        const Point at = {list->Left() + 40, list->Top() + probe};
        if (probe >= 0 && list->HoveredLine() == row) {
            play.Click(at);
            clicked = true;
            return false;
        }
        probe += 3;
        if (list->Top() + probe > list->Bottom()) {
            probe = 0;
        }
        play.MoveTo({list->Left() + 40, list->Top() + probe});
        return false;
    };
}

template <class Puzzle>
Puzzle* Current()
{
    return dynamic_cast<Puzzle*>(CurrentNode());
}

const GuiAWriter* Typewriter()
{
    const BooksPuzzle* const desk = Current<BooksPuzzle>();
    const GuiScreen* const page = desk != nullptr ? desk->Page() : nullptr;
    return page != nullptr ? dynamic_cast<const GuiAWriter*>(page->ControlById(100)) : nullptr;
}

// Every key of the typewriter's table has its cap drawn inside the rectangle that types it.
void ExpectKeysDrawnWhereTheyAreHit(const Bitmap& frame)
{
    for (const AWriterKey& key : GuiAWriterKeys) {
        for (const Point inside : {Point {key.x + 3, key.y + 3}, Point {key.x + key.w - 4, key.y + key.h - 4}}) {
            EXPECT_TRUE(PixelNear(frame, kTypewriterOrigin.x + inside.x, kTypewriterOrigin.y + inside.y, kKeyCap, 40))
                << "key " << key.code << " at " << inside.x << "," << inside.y;
        }
    }
}

bool MovieRedAt(const Bitmap& frame, const Point at)
{
    const u8* const pixel = frame.Pixels() + static_cast<std::ptrdiff_t>(at.y) * frame.Pitch() + at.x * 3;
    return pixel[2] > 150 && pixel[1] < 80 && pixel[0] < 80;
}

// The share of the box on the table that shows the movie's red.
f64 MovieRedShare(const Bitmap& frame)
{
    i32 red = 0;
    for (i32 y = kTableTopLeft.y; y < kTableBottomRight.y; ++y) {
        for (i32 x = kTableTopLeft.x; x < kTableBottomRight.x; ++x) {
            red += MovieRedAt(frame, {x, y}) ? 1 : 0;
        }
    }
    return red / static_cast<f64>((kTableBottomRight.x - kTableTopLeft.x) * (kTableBottomRight.y - kTableTopLeft.y));
}

// The white pixels of the box on the table above the choice list's place: the writing of a
// picture projected there.
i32 WordsInk(const Bitmap& frame)
{
    return NearCount(frame, kTableTopLeft.x, kTableTopLeft.y, kTableBottomRight.x, kChoiceListTop, {255, 255, 255}, 50);
}

// The white pixels in the band inside the table's rim, above the choice list's place: writing that
// reaches the rim, where the mask cuts it.
i32 RimInk(const Bitmap& frame)
{
    i32 ink = 0;
    const i32 reach = static_cast<i32>(kTableRimOutside);
    for (i32 y = kTableMiddle.y - reach; y <= kTableMiddle.y + reach; ++y) {
        for (i32 x = kTableMiddle.x - reach; x <= kTableMiddle.x + reach; ++x) {
            const f64 distance = std::hypot(x - kTableMiddle.x, y - kTableMiddle.y);
            if (distance >= kTableRimInside && distance <= kTableRimOutside && y < kChoiceListTop &&
                PixelNear(frame, x, y, {255, 255, 255}, 50)) {
                ++ink;
            }
        }
    }
    return ink;
}

void AddWalkToLibrary(Playthrough& play)
{
    play.AimAndClick("walk_to_gatehouse", 3, [] { return StandingAt("scene_02", "n3"); }, kFadeFrames);
    play.AimAndClick("walk_to_library", 6, [] { return AtHall(); }, kFadeFrames);
    play.Add("library_purpose_card", PurposeCardShown(play, {44, 104}, {756, 176}));
}

// Dark ink on the sheet above the typewriter: the letters typed.
i32 SheetInk(const Bitmap& frame)
{
    return NearCount(frame, kTypewriterOrigin.x + 8, kTypewriterOrigin.y - 34, kTypewriterOrigin.x + 160,
                     kTypewriterOrigin.y - 10, {40, 35, 30}, 40);
}

void AddLibraryDesk(Playthrough& play)
{
    // The librarian's greeting names the authors in a subtitle; the question stands above her.
    play.Add("enter_desk", play.ClickThen([] { return kDesk; }, [] {
        const BooksPuzzle* const desk = Current<BooksPuzzle>();
        return desk != nullptr && desk->LibrarianMovie().IsOpen() && desk->LibrarianMovie().HasSubtitles() &&
               desk->LibrarianMovie().GetTime() > 0.6f;
    }), 2);
    play.Add("greeting_subtitle", [&play] {
        EXPECT_TRUE(PixelNear(play.ReadFrame(), 110, 20, {235, 225, 200}, 30)) << "the question shows";
        return true;
    });
    play.Add("typing", [] {
        const BooksPuzzle* const desk = Current<BooksPuzzle>();
        return desk != nullptr && desk->CurrentState() == BooksPuzzle::State::Typing;
    }, 30);
    play.Add("typewriter_keys", [&play] {
        const GuiAWriter* const typewriter = Typewriter();
        if (typewriter == nullptr || typewriter->SlideState() != kAWriterStill) {
            return false;
        }
        ExpectKeysDrawnWhereTheyAreHit(play.ReadFrame());
        return true;
    });
    const std::string name = "verne";
    for (std::size_t typed = 0; typed < name.size(); ++typed) {
        play.Add(std::string("type_") + name[typed], play.ClickThen([c = name[typed]] { return KeyOf(c); }, [typed] {
            const BooksPuzzle* const desk = Current<BooksPuzzle>();
            return desk == nullptr || desk->Typed().size() == typed + 1;
        }));
        if (typed + 2 == name.size()) {
            // Before the last letter the sheet shows what is typed so far.
            play.Add("typed_shown", [&play] { return SheetInk(play.ReadFrame()) > 40; }, 2);
        }
    }
    play.Add("book_found", [] {
        EXPECT_EQ(TheGame()->GetVariable("konyv_puzzle.book_1"), 1);
        EXPECT_EQ(TheGame()->GetVariable("book_readingroom"), 1);
        return true;
    });
    play.Add("answer_ends_in_the_hall", [] {
        return AtHall() && TheGame()->GetVariable("library_result") == 1;
    }, kFadeFrames);
}

// The light pixels of the first row of the choice list, over the glyph of the byte at `at` of
// the row's text and above the letter "p"'s top: the ink of an accent, none for a plain letter.
i32 InkAboveLetters(const Bitmap& frame, const GuiADialogue& list, const char* text, const i32 at)
{
    const Font* const font = FontAt(kChoiceFont);
    const Glyph* const glyph = font != nullptr ? font->GlyphOfByte(static_cast<u8>(text[at])) : nullptr;
    if (glyph == nullptr || glyph->width <= 0) {
        return 0;
    }
    const i32 left = list.Left() + font->MeasureText(text, at);
    return NearCount(frame, left, list.Top(), left + glyph->width, list.Top() + kAccentBand, {255, 255, 255}, 90);
}

// The first "é" of "<Kilépés>" shows ink above the height of the "p" beside it.
bool AccentAboveFirstE(const Bitmap& frame, const GuiADialogue& list)
{
    const char* const label = "<Kil\xE9p\xE9s>";
    return InkAboveLetters(frame, list, label, 4) > 3 && InkAboveLetters(frame, list, label, 5) == 0;
}

void AddCameraObscura(Playthrough& play)
{
    play.Add("enter_camera", play.ClickThen([] { return kCamera; }, [] {
        const GuiADialogue* const list = ChoiceList();
        return Current<CameraPuzzle>() != nullptr && list != nullptr && list->LineCount() == 3;
    }), 30);
    play.Add("exit_named", [&play] {
        const std::vector<const char*>& choices = Current<CameraPuzzle>()->Choices();
        EXPECT_FALSE(choices.empty());
        EXPECT_STREQ(choices.empty() ? "" : choices.front(), "<Kil\xE9p\xE9s>") << "the first entry leaves, in every language";
        const GuiADialogue* const list = ChoiceList();
        EXPECT_TRUE(list != nullptr && list->FirstLine() == 0 && AccentAboveFirstE(play.ReadFrame(), *list))
            << "the choice font draws the e with its acute accent";
        EXPECT_LT(WordsInk(play.ReadFrame()), kMillWordsInk / 10) << "the table shows no writing of its own";
        return true;
    });
    play.Add("choose_mill", ChooseRow(play, 1, [] {
        const CameraPuzzle* const camera = Current<CameraPuzzle>();
        return camera != nullptr && camera->IsMovieOpen();
    }), 20);
    // The mill's picture, red, shows on the table and says in white that nobody is there, every
    // frame cut to the round table by the mask; its words lie wholly on the table, clear of its
    // rim, and stay at their full light long enough to be read. The first frame at full light
    // leaves its picture too.
    play.Add("mill_cut_to_table", [&play, red = 0.0, words = 0, rim = 0, fullLightFrames = 0]() mutable {
        const CameraPuzzle* const camera = Current<CameraPuzzle>();
        if (camera == nullptr || !camera->IsMovieOpen()) {
            EXPECT_GT(red, 0.25) << "the movie shows on the table";
            EXPECT_GT(words, kMillWordsInk) << "the mill's picture says that nobody is there";
            EXPECT_EQ(rim, 0) << "the mill's words reach the table's rim, where the mask cuts them";
            EXPECT_GE(fullLightFrames * kDefaultFrameTicks, kMillReadTicks)
                << "the words are at their full light for " << fullLightFrames << " frames";
            return true;
        }
        const Bitmap& frame = play.ReadFrame();
        if (frame.HasPixels()) {
            EXPECT_FALSE(MovieRedAt(frame, kOffTable)) << "the mask cuts the movie to the round table";
            red = std::max(red, MovieRedShare(frame));
            const i32 ink = WordsInk(frame);
            words = std::max(words, ink);
            rim = std::max(rim, RimInk(frame));
            if (ink > kMillWordsInk && fullLightFrames++ == 0) {
                WriteBmp(ArtifactPath("e2e", "library_mill_at_full_light.bmp"), frame.Width(), frame.Height(),
                         frame.Pixels(), frame.Pitch(), 3);
            }
        }
        return false;
    });
    play.Add("mill_projected", [] {
        const CameraPuzzle* const camera = Current<CameraPuzzle>();
        EXPECT_FALSE(camera == nullptr || camera->AgentShown()) << "the character is at the bridge";
        return camera == nullptr || !camera->IsMovieOpen();
    });
    play.Add("list_again", [] {
        const GuiADialogue* const list = ChoiceList();
        return list != nullptr && list->LineCount() == 3;
    }, 20);
    // The card over the table asks where the steward is: the bridge shows him, and a subtitle says
    // where he waits before the list comes back.
    play.Add("goal_card", [&play] {
        EXPECT_TRUE(PixelNear(play.ReadFrame(), 30, 90, {235, 225, 200}, 30)) << "the card says what to look for";
        return true;
    });
    play.Add("choose_bridge", ChooseRow(play, 2, [] {
        const CameraPuzzle* const camera = Current<CameraPuzzle>();
        return camera != nullptr && camera->IsMovieOpen() && camera->AgentShown();
    }), 20);
    play.Add("steward_found", [] {
        return g_narrationTable != nullptr && g_narrationTable->IsPlaying() && BarControlShown("subtitle_bg");
    }, 20);
    play.Add("list_after_the_steward", [] {
        const GuiADialogue* const list = ChoiceList();
        return list != nullptr && list->LineCount() == 3 && list->IsVisible();
    }, 20);
    play.Add("leave_camera", ChooseRow(play, 0, [] { return StandingAt("scene_06", "camera_obscura2s"); }), 20);
    play.Add("back_to_hall", play.ClickThen([] { return kBackBar; }, [] { return AtHall(); }), 20);
}

std::optional<Point> CellPoint(const GridCell& cell)
{
    f32 x = 0.0f;
    f32 y = 0.0f;
    ProspectusPuzzle::CellCentre(cell, x, y);
    return Point {static_cast<i32>(x), static_cast<i32>(y)};
}

void AddProspectus(Playthrough& play)
{
    play.Add("enter_prospectus", play.ClickThen([] { return kProspectus; }, [] {
        return Current<ProspectusPuzzle>() != nullptr;
    }), 20);
    play.Add("open_prospectus", play.ClickThen([] { return Point {400, 300}; }, [] {
        const ProspectusPuzzle* const prospectus = Current<ProspectusPuzzle>();
        return prospectus != nullptr && prospectus->PageShown() == ProspectusPuzzle::kInside && prospectus->IsActive();
    }));
    play.Add("points_to_mark", [&play] {
        for (const GridCell& cell : g_levelContent.Prospectus().answer) {
            const std::optional<Point> at = CellPoint(cell);
            // Beside the point's number, within its disc.
            EXPECT_TRUE(PixelNear(play.ReadFrame(), at->x + 5, at->y, kProspectusPoint, 40))
                << "the point of cell " << cell.column << "," << cell.row << " is drawn on it";
        }
        return true;
    });
    // The answer of the sample's content, the second line first and from its other end.
    const GridCell cells[] = {{40, 11}, {40, 1}, {5, 2}, {30, 2}};
    for (i32 index = 0; index < 4; ++index) {
        play.Add("mark_" + std::to_string(index + 1), play.ClickThen([cell = cells[index]] { return CellPoint(cell); },
                                                                    [index] {
            const ProspectusPuzzle* const prospectus = Current<ProspectusPuzzle>();
            return prospectus != nullptr && prospectus->Count() == index + 1;
        }));
    }
    play.Add("prospectus_solved", [] {
        EXPECT_EQ(TheGame()->GetVariable("prospektus_ready"), 1);
        return true;
    });
    // CLOSE below the page's right end turns back to the cover; BACK leaves.
    play.Add("close_prospectus", play.ClickThen([] { return kProspectusClose; }, [] {
        const ProspectusPuzzle* const prospectus = Current<ProspectusPuzzle>();
        return prospectus != nullptr && prospectus->PageShown() == ProspectusPuzzle::kCover;
    }));
    play.Add("leave_prospectus", play.ClickThen([] { return kBackBar; }, [] { return AtHall(); }), 20);
}

TEST_F(EndToEndGlTest, TheLibrarysPuzzlesAreSolvedByTheirInput)
{
    Playthrough play("library");
    AddStartUp(play);
    AddNewGame(play);
    AddWalkToLibrary(play);
    AddLibraryDesk(play);
    AddCameraObscura(play);
    AddProspectus(play);
    QuitAndRun(play);
}

}  // namespace
