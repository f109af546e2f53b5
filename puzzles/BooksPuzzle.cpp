/*
 * Runs a typing puzzle over two movies, a repeating loop underneath and a one-off librarian movie
 * above it. State goes from Greeting to Typing and then to Missed or Found, and the end of a
 * librarian movie normally drives the next step: Render calls CrossFade, which notices the end and
 * calls OnMovieEnd. OnCommand gathers the typed characters and decides the attempt, and
 * OnMenuSelect takes the answer after a miss. SetLoop just stores a name for a later StartLoop, so
 * a change of loop shows at the next start. Enter pauses the music and Unload resumes it.
 */
#include "puzzles/BooksPuzzle.h"

#include "audio/SoundManager.h"
#include "compat/win32/CrtRand.h"
#include "compat/win32/Win32Stderr.h"
#include "compat/win32/Win32Time.h"
#include "game/AdventureMessage.h"
#include "game/IGame.h"
#include "game/LevelContent.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "gui/GuiAWriter.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "gui/ScreenDrawing.h"
#include "platform/EngineClock.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/SceneClock.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kMovieFolder = "level_00";
constexpr const char* kLibrarianFolder = "Konyvtaros\\";
constexpr const char* kContentFile = "level_00\\content.xml";
constexpr const char* kTypingLoop = "Konyvtar - gepelos loop.kmv";
constexpr const char* kSeatedLoop = "loop ulo.kmv";
constexpr const char* kGreetingOne = "5-10-2 Konyvtaros - altalanos v1.kmv";
constexpr const char* kGreetingTwo = "5-10-3 Konyvtaros - altalanos v2.kmv";
constexpr const char* kGreetingAgain = "5-10-4 Konyvtaros - altalanos v3 (ujra).kmv";
constexpr const char* kNoBookOne = "5-10-4 Konyvtaros - nincs ilyen konyv v1.kmv";
constexpr const char* kNoBookTwo = "5-10-5 Konyvtaros - nincs ilyen konyv v2.kmv";
constexpr const char* kReadingRoomNode = "ktar_terem_08_a";

constexpr const char* kBeginVariable = "konyv_puzzle.begin";
constexpr const char* kTryVariable = "book_try";
constexpr const char* kReadingRoomVariable = "book_readingroom";

// The choice list after a miss, in code page 1250.
constexpr const char* kTryAgainLabel = "\xDAj pr\xF3""b\xE1lkoz\xE1s";
// No literal here needs splitting, since p and s are not hex digits and so end the escapes by
// themselves.
constexpr const char* kExitLabel = "Kil\xE9p\xE9s";
// These two values are positions in the labels array of OnMovieEnd; the order there and the
// numbers here must change together.
constexpr i32 kTryAgainChoice = 0;
constexpr i32 kExitChoice = 1;

// Enter ends an attempt early, but it is stored in typed like a letter and takes one of the ten
// places.
constexpr i32 kEnterCode = 10;
// The sheet of typed letters above the typewriter: its height, its gap to the typewriter, the
// margin of its text, its paper and ink, and the fixed-pitch font it is typed in.
constexpr i32 kSheetHeight = 32;
constexpr i32 kSheetGap = 6;
constexpr i32 kSheetMargin = 12;
constexpr u32 kSheetPaper = 0xFFF0EAD8u;
constexpr f32 kSheetInk[4] = {0.12f, 0.1f, 0.08f, 1.0f};
constexpr i32 kSheetFont = 6;
constexpr i32 kStandardCursor = 1;
// Length of both fades in CrossFade. It stays below the one second before the end at which the
// loop is started, which leaves the loop time to show a picture first.
constexpr f32 kFadeSeconds = 0.5f;

char LowerLetter(const char c)
{
    return LowerAscii(c);
}

}  // namespace

BooksPuzzle::BooksPuzzle(const SubtitledMovie::PlayerFactory& players) : loopMovie(players), librarianMovie(players) {}

BooksPuzzle::~BooksPuzzle()
{
    loopMovie.Close();
    librarianMovie.Close();
}

// Resets the attempt and picks an opening: a first visit gets a random greeting and sets the begin
// variable, a later visit with book_try at 1 goes straight to the choice list, and other visits
// are greeted again. This class reads book_try but does not set it.
bool BooksPuzzle::Enter()
{
    if (g_levelContent.LibraryAuthors().empty()) {
        SayOnStderr("caldrevin: library: the level content names no authors; no book can be found\n");
    }
    state = State::Greeting;
    typedCount = 0;
    typedLineCount = -1;
    found = false;
    librarianPlaying = false;
    fadeStarted = false;
    writerSounds.Load();
    loopMovie.SetBaseDir(kMovieFolder);
    librarianMovie.SetBaseDir(kMovieFolder);
    loopMovie.SetNamedBy(kContentFile);
    librarianMovie.SetNamedBy(kContentFile);
    SetLoop(kTypingLoop);
    CrtSrand(timeGetTime());
    if (g_game == nullptr || g_game->GetVariable(kBeginVariable) == 0) {
        PlayRandom(kGreetingOne, kGreetingTwo);
        if (g_game != nullptr) {
            g_game->SetVariable(kBeginVariable, 1);
        }
    } else if (g_game->GetVariable(kTryVariable) == 1) {
        // No librarian movie runs on this path, so the loop is started by hand and OnMovieEnd is
        // called directly; with state already Missed it sends the choice list.
        SetLoop(kSeatedLoop);
        StartLoop();
        state = State::Missed;
        OnMovieEnd();
    } else {
        PlayRandom(kGreetingOne, kGreetingTwo);
    }
    // Keys count only after the greeting, so the typewriter is put away at once, without
    // animation.
    SlideTypewriter(kAWriterSlideOut, false);
    if (g_game != nullptr) {
        g_game->PauseMusic();
    }
    return StandNode::Enter();
}

void BooksPuzzle::Unload()
{
    loopMovie.Close();
    librarianMovie.Close();
    librarianPlaying = false;
    writerSounds.Release();
    Puzzle::Unload();
    if (g_game != nullptr) {
        g_game->ResumeMusic();
    }
}

// Starts a librarian movie and marks it as playing even if it did not open; CrossFade then treats
// it as ended at the next Render, so the puzzle still moves on.
void BooksPuzzle::PlayLibrarian(const char* const name)
{
    const SceneClockHold hold;
    char path[kPathFieldSize];
    std::snprintf(path, sizeof path, "%s%s", kLibrarianFolder, name);
    librarianMovie.Play(path, nullptr, nullptr, false);
    librarianPlaying = true;
    fadeStarted = false;
    // Over an open loop the movie starts invisible and CrossFade brings it in; with no loop
    // beneath there is nothing to fade from, so it starts opaque.
    librarianMovie.SetColour(loopMovie.IsOpen() ? kTransparentWhite : kOpaqueWhite);
}

void BooksPuzzle::PlayRandom(const char* const first, const char* const second)
{
    PlayLibrarian(CrtRand() % 2 == 0 ? first : second);
}

void BooksPuzzle::SetLoop(const char* const name)
{
    std::snprintf(loopName, sizeof loopName, "%s%s", kLibrarianFolder, name);
}

void BooksPuzzle::StartLoop()
{
    loopMovie.Play(loopName, nullptr, nullptr, true);
}

// Takes the step that follows a librarian movie, chosen by the state set when that movie was
// started. Typing has no step because no librarian movie runs in it.
void BooksPuzzle::OnMovieEnd()
{
    if (g_game != nullptr) {
        g_game->HideSubtitle();
    }
    switch (state) {
    case State::Greeting:
        state = State::Typing;
        typedCount = 0;
        // Forces a rebuild of the sheet text. After an attempt of a lone Enter the count drawn is
        // 1, and the first letter of the next attempt also gives 1, so the old text would
        // otherwise stay.
        typedLineCount = -1;
        SlideTypewriter(kAWriterSlideIn, true);
        break;
    case State::Missed:
        if (g_guiRoot != nullptr && g_guiRoot->Active() != nullptr) {
            // Static, because the message carries a bare pointer to the array, which then stays
            // valid after this call returns.
            static const char* const labels[] = {kTryAgainLabel, kExitLabel};
            g_guiRoot->Active()->SendTo("adventure", kMessageDialogueChoices, 2, reinterpret_cast<intptr_t>(labels));
        }
        break;
    case State::Found:
        loopMovie.Freeze();
        if (g_game != nullptr) {
            g_game->GoToNode(kReadingRoomNode);
        }
        break;
    case State::Typing:
        break;
    }
}

void BooksPuzzle::SlideTypewriter(const i32 message, const bool animate) const
{
    if (Page() != nullptr) {
        Page()->SendMessage(kTypewriterId, message, animate ? 1 : 0, 0);
    }
}

// Plays the recording of one character, with a different one for the last of an attempt. Letters
// put the character first and digits put it last: a gives "a__fel.mp3", 5 gives "fel__5.mp3".
// Anything else, such as Enter or an accented letter, leaves length at -1 and stays silent.
void BooksPuzzle::SpeakLetter(const char letter, const bool last) const
{
    const char lower = LowerLetter(letter);
    char path[kPathFieldSize];
    int length = -1;
    if (lower >= 'a' && lower <= 'z') {
        length = std::snprintf(path, sizeof path, "%s%c__%s.mp3", Dir(), lower, last ? "le" : "fel");
    } else if (lower >= '0' && lower <= '9') {
        length = std::snprintf(path, sizeof path, "%s%s__%c.mp3", Dir(), last ? "le" : "fel", lower);
    }
    if (length < 0 || length >= static_cast<int>(sizeof path) || g_soundManager == nullptr) {
        return;
    }
    if (SoundSlot* const slot = g_soundManager->OpenFile(path, kSoundSpeech, true); slot != nullptr) {
        g_soundManager->PlayAndRelease(slot);
    }
}

// Adds one character and looks the text up after each key, so a full name is accepted without
// Enter. The attempt ends on a match, on the tenth character or on Enter; until then the method
// returns early.
void BooksPuzzle::OnCommand(const i32 id, const i32 code)
{
    // The typewriter reports each typed character as the code; it takes keys only while typing.
    if (id != kTypewriterId || state != State::Typing || code <= 0 || code > 0xFF || typedCount >= kMaxTyped) {
        return;
    }
    writerSounds.PlayForKey(code);
    const char letter = static_cast<char>(code);
    // The guard above keeps typedCount below kMaxTyped here. No terminator is stored, so read the
    // text through Typed(), which carries the length.
    typed[typedCount++] = letter;
    const LibraryAuthor* const author = FindLibraryAuthor(g_levelContent.LibraryAuthors(), Typed());
    if (author == nullptr && typedCount < kMaxTyped && code != kEnterCode) {
        SpeakLetter(letter, false);
        return;
    }
    SpeakLetter(letter, true);
    SlideTypewriter(kAWriterSlideOut, true);
    if (author != nullptr) {
        if (g_game != nullptr) {
            g_game->SetVariable(kReadingRoomVariable, author->starPart);
            g_game->SetVariable(author->bookVariable, 1);
        }
        PlayLibrarian(author->movie);
        found = true;
        state = State::Found;
        char starVariable[kNameFieldSize];
        // A starPart of 3 reads "star_part_3"; a nonzero value there selects the other script
        // function below.
        std::snprintf(starVariable, sizeof starVariable, "star_part_%d", author->starPart);
        const bool starPartFound = g_game != nullptr && g_game->GetVariable(starVariable) != 0;
        CallFunction(starPartFound ? "found_book_not_deltoid" : "found_book");
    } else {
        CrtSrand(timeGetTime());
        PlayRandom(kNoBookOne, kNoBookTwo);
        if (g_game != nullptr) {
            g_game->SetVariable(kReadingRoomVariable, 0);
        }
        found = false;
        state = State::Missed;
    }
    // The loop on screen keeps running; the new name is used when CrossFade starts the loop again
    // near the end of the answer movie.
    SetLoop(kSeatedLoop);
}

void BooksPuzzle::OnMenuSelect(const char* const /*menu*/, const i32 index)
{
    // The choice list belongs to a miss; a late or foreign answer changes nothing.
    if (state != State::Missed || librarianPlaying) {
        return;
    }
    if (index == kTryAgainChoice) {
        SetLoop(kTypingLoop);
        // This sets librarianPlaying, so a second answer to the same list is ignored. When the
        // movie ends, the Greeting state leads back to an empty Typing.
        PlayLibrarian(kGreetingAgain);
        state = State::Greeting;
    } else if (index == kExitChoice) {
        loopMovie.Freeze();
        if (g_game != nullptr) {
            g_game->GoToNode(kReadingRoomNode);
        }
        CallFunction("not_found_book");
    }
}

void BooksPuzzle::LoadCustomElement(const TiXmlElement* const element)
{
    if (element != nullptr && std::strcmp(element->Value(), "sheet") == 0) {
        sheetShown = true;
    }
}

void BooksPuzzle::Update()
{
    StandNode::Update();
    if (g_cursorManager != nullptr) {
        // Set after the base update, so that this cursor replaces whatever the update chose.
        g_cursorManager->SetCursor(kStandardCursor);
    }
}

// Blends the librarian movie in over the old loop, drops that loop, and brings the next one in
// underneath before the movie ends. It changes colours and starts or stops movies; the drawing is
// left to Render.
void BooksPuzzle::CrossFade()
{
    if (!librarianMovie.IsOpen()) {
        // Cleared before OnMovieEnd, because OnMenuSelect refuses answers while it is set.
        librarianPlaying = false;
        librarianMovie.Finish();
        OnMovieEnd();
        return;
    }
    const f32 remaining = librarianMovie.GetDuration() - librarianMovie.GetTime();
    if (remaining >= 1.0f) {
        if (librarianMovie.HasStarted() && loopMovie.IsOpen()) {
            if (!fadeStarted) {
                fadeStarted = true;
                fadeStart = EngineClockNow();
            }
            // The clock starts at the first pass where the movie has started, not at the Play
            // call. A quarter of a second later fade is 0.5, half opaque.
            const f32 fade = static_cast<f32>(EngineSecondsSince(fadeStart)) / kFadeSeconds;
            if (fade >= 1.0f) {
                librarianMovie.SetColour(kOpaqueWhite);
                // The loop is now fully covered. Finishing it also lets the IsOpen test below
                // start the newly named loop.
                loopMovie.Finish();
            } else {
                librarianMovie.SetColour(WhiteWithAlpha(fade));
            }
        }
        return;
    }
    if (!loopMovie.IsOpen()) {
        StartLoop();
    }
    if (remaining < kFadeSeconds && loopMovie.HasStarted() && librarianMovie.HasStarted()) {
        // With 0.25 seconds left the alpha is 0.5, showing half of the loop below. Both movies
        // must have started, or the fade would uncover the black screen.
        librarianMovie.SetColour(WhiteWithAlpha(remaining / kFadeSeconds));
    }
}

// Order matters: CrossFade sets colours and starts loops before the movies update, the loop goes
// before the librarian so that it lies beneath, and the typed sheet comes last, on top of the
// page.
void BooksPuzzle::Render()
{
    if (g_guiRoot != nullptr) {
        g_guiRoot->Apply();
    }
    DrawBlackScreen();
    if (librarianPlaying) {
        if (g_renderDevice != nullptr) {
            g_renderDevice->SetState(RenderState::AlphaBlendEnable, 1);
        }
        CrossFade();
    }
    loopMovie.Update();
    librarianMovie.Update();
    StandNode::Render();
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Point));
    }
    DrawTypedSheet();
}

// Draws the sheet relative to the typewriter, so it follows the slide. With the typewriter at 500
// the paper spans 462 to 494.
void BooksPuzzle::DrawTypedSheet()
{
    const GuiControl* const typewriter = Page() != nullptr ? Page()->ControlById(kTypewriterId) : nullptr;
    if (!sheetShown || typedCount == 0 || state == State::Greeting || typewriter == nullptr || !typewriter->IsVisible()) {
        return;
    }
    const i32 left = typewriter->Left();
    const i32 top = typewriter->Top() - kSheetGap - kSheetHeight;
    DrawFilledRect(static_cast<f32>(left), static_cast<f32>(top), static_cast<f32>(left + typewriter->Width()),
                   static_cast<f32>(top + kSheetHeight), kSheetPaper);
    // The text is laid out again only when the count has changed; moving it needs no rebuild.
    if (typedLineCount != typedCount) {
        typedLineCount = typedCount;
        typedLine.SetFont(kSheetFont);
        typedLine.Build(Typed(), kSheetInk, 0.0f, 0.0f);
    }
    typedLine.MoveTo(left + kSheetMargin, top + kSheetGap);
    typedLine.Draw();
}
