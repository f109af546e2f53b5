/*
 * Lets tests drive the reading screens by calling their handlers directly, and notes the results
 * as short text entries that can be compared whole. ReadingWorld writes the screen files and loads
 * them through ReadingFactory, so its clicks reach real handlers while sounds, movies and the game
 * are fakes. Messages to added TextRecorder controls land in the world's `journal`, and sounds
 * opened through ReadingGame write to the game's own `played`. Controls have to be added before
 * the action whose messages a test wants to see. The engine's global pointers refer to members of
 * the world, so it sets them before loading and clears them after releasing the screens.
 */
#pragma once

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "game/Notebook.h"
#include "gui/CursorManager.h"
#include "gui/GuiManager.h"
#include "gui/GuiControl.h"
#include "gui/GuiListBox.h"
#include "gui/GuiScreen.h"
#include "gui/GuiStaticText.h"
#include "gui/GuiTextBox.h"
#include "movie/MoviePlayer.h"
#include "screens/ExtraHandler.h"
#include "screens/GuiHandlerFactory.h"
#include "tests/movie/MovieFakes.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"

#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace reading_test {

using Journal = std::vector<std::string>;

// A sound that writes "play <name>" when played and never reports playing; counts the live ones.
class RecordingSound final : public Sound {
public:
    // The journal is held by reference and must outlive the sound, which may be deleted long after
    // the test's last use of it.
    RecordingSound(std::string name, Journal& journal) : name(std::move(name)), journal(journal) { ++Live(); }
    ~RecordingSound() override { --Live(); }
    static i32& Live()
    {
        // One count for the whole process, and nothing here resets it: a sound left alive by an
        // earlier test would still be counted in the next.
        static i32 live = 0;
        return live;
    }

    AudioError LoadFromStream(Stream&) override { return kAudioOk; }
    AudioError Load(const char*, bool) override { return kAudioOk; }
    void Unload() override {}
    // The argument is not recorded, so both of its values give the same entry.
    void Play(bool) override { journal.push_back("play " + name); }
    void Stop() override {}
    void SetVolume(i32) override {}
    void Pause() override {}
    void Resume() override {}
    // A caller that waits for the end of a sound sees it finished at its first check.
    bool IsPlaying() const override { return false; }
    bool IsVoiceActive() const override { return false; }
    f32 GetDuration() const override { return 1.0f; }
    void SetPanning(i32) override {}

private:
    std::string name;
    Journal& journal;
};

// Records the list, text and subtitle messages a control gets ("id:msg,a,text"); answers the
// subtitle's line queries from `lines`, which each scroll step lowers.
class TextRecorder final : public GuiControl {
public:
    TextRecorder(const i32 id, IGuiHandler& owner, Journal& journal) : GuiControl(0, 0, 10, 10, id, &owner), journal(journal)
    {
    }

    i32 Message(const i32 msg, const intptr_t a, const intptr_t b) override
    {
        // Answered before an entry is built, so polling for the remaining lines leaves no trace in
        // the journal.
        if (msg == kStaticTextLinesLeft) {
            return lines;
        }
        // For example, control 5 getting message 3 with a = 0 gives "5:3,0".
        std::string entry = std::to_string(Id()) + ":" + std::to_string(msg) + "," + std::to_string(a);
        // Only these three messages are taken to carry a C string in b. For others b may be a
        // plain number, and reading it as a pointer could crash. With a null b the entry simply
        // ends after a.
        if ((msg == kListBoxAddRow || msg == kTextBoxAppend || msg == kStaticTextSetText) && b != 0) {
            entry += ',';
            entry += reinterpret_cast<const char*>(b);
        }
        // There is no floor at zero: with lines = 2, three steps leave -1. The step itself is
        // still journaled below.
        if (msg == kStaticTextScrollStep) {
            --lines;
        }
        journal.push_back(entry);
        return 0;
    }

    i32 lines = 0;

private:
    Journal& journal;
};

// The game whose level sound effects are recording sounds in slots of its own (the sound manager
// deletes their sounds when it releases them); names in `missingFx` do not open.
class ReadingGame final : public FakeGame {
public:
    // The base call runs first and its result is dropped, so the fake game sees the request even
    // when the name is listed as missing.
    SoundSlot* OpenFxSound(const char* const sound) override
    {
        FakeGame::OpenFxSound(sound);
        // A std::string must not be built from a null pointer, so a null name becomes an empty
        // one.
        const std::string name = sound != nullptr ? sound : "";
        for (const std::string& missing : missingFx) {
            if (missing == name) {
                return nullptr;
            }
        }
        // Growing a deque at its end leaves existing elements where they are, so slot pointers
        // handed out earlier stay valid; a vector could move them. Opening the same name twice
        // gives two slots.
        SoundSlot& slot = slots.emplace_back();
        slot.sound = new RecordingSound(name, played);
        return &slot;
    }

    // The sounds write here through a reference, in the order they are played.
    Journal played;
    std::vector<std::string> missingFx;

private:
    std::deque<SoundSlot> slots;
};

// The extras screen on fake movie players; every other screen from the game's factory.
class ReadingFactory final : public IGuiHandlerFactory {
public:
    // Taken by value and moved in; Create then copies it for each extras handler, so the factory
    // can serve more than one creation.
    explicit ReadingFactory(SubtitledMovie::PlayerFactory players) : players(std::move(players)) {}

    bool Create(const char* const screenName, IGuiHandler*& out) override
    {
        // The new handler is passed out as a raw pointer, so its deletion is up to the caller. A
        // null screenName is not allowed, as string_view would read through it.
        if (std::string_view(screenName) == "extra") {
            out = new ExtraHandler(players);
            return true;
        }
        return g_guiHandlerFactory.Create(screenName, out);
    }

private:
    SubtitledMovie::PlayerFactory players;
};

// The in-game reading screens (documents, notebook, intro) and the extras screen, headless, on
// the engine's singletons with the sound manager on the null driver.
class ReadingWorld : public EngineHarness {
public:
    // The lambda keeps `this` and runs only when a player is wanted. It ignores the sound it is
    // given: the players share one track, decoder log and clock, but each gets its own decoder.
    ReadingWorld()
        : factory([this](Sound*, const bool halfHeight) {
              return std::make_unique<MoviePlayer>(&track, halfHeight,
                                                   std::make_unique<movie_test::FakeVideoDecoder>(decoderLog), movieClock);
          })
    {
        // Set before the load below, so handlers built by the factory already find the cursor
        // manager, game and notebook in place.
        g_cursorManager = &cursors;
        g_game = &game;
        g_notebook = &notebook;
        CopyBounded(settings.language, "en");
        data.Write("System/screens/game.xml",
                   "<screens name=\"game\"><screen name=\"local_doc\" file=\"empty\"/>"
                   "<screen name=\"notebook\" file=\"notebook.xml\"/><screen name=\"extra\" file=\"extra.xml\"/>"
                   "<screen name=\"intro\" file=\"intro.xml\"/></screens>");
        data.Write("System/screens/notebook.xml", NotebookPage());
        data.Write("System/screens/extra.xml",
                   "<screen><button id=\"movie_1\" pos=\"0,0\" size=\"9,9\" group=\"1\"/>"
                   "<button id=\"movie_2\" pos=\"0,10\" size=\"9,9\" group=\"1\"/>"
                   "<button id=\"movie_3\" pos=\"0,20\" size=\"9,9\" group=\"1\"/>"
                   "<button id=\"exit\" pos=\"0,30\" size=\"9,9\"/></screen>");
        data.Write("System/screens/intro.xml", "<screen><button id=\"other\" pos=\"0,0\" size=\"9,9\" group=\"1\"/></screen>");
        screens = new GuiManager(&input);
        screens->Load("System\\screens\\game.xml", factory);
    }
    // The factory's lambda and the globals point into this very object, so a copy would refer to
    // the wrong world.
    ReadingWorld(const ReadingWorld&) = delete;
    ReadingWorld& operator=(const ReadingWorld&) = delete;
    ~ReadingWorld()
    {
        // The screens go first, while the globals are still set, in case a handler uses them as it
        // is torn down.
        screens->Release();
        // Runs after the screens are gone but before `game` is destroyed, because the sound slots
        // live inside it.
        g_soundManager->PollCompletions();
        g_notebook = nullptr;
        g_game = nullptr;
        g_cursorManager = nullptr;
    }

    // Tabs and day markers as buttons.
    static std::string NotebookPage()
    {
        // Day d gets one tab and d markers, so day 2 adds tab-2, day-2_1 and day-2_2. Over five
        // days that is 5 tabs and 15 markers, and with exit 21 buttons. They all share one
        // position, which is harmless because clicks go by id.
        std::string page = "<screen>";
        for (i32 day = 1; day <= 5; ++day) {
            page += "<button id=\"tab-" + std::to_string(day) + "\" pos=\"0,0\" size=\"9,9\"/>";
            for (i32 selected = 1; selected <= day; ++selected) {
                page += "<button id=\"day-" + std::to_string(day) + "_" + std::to_string(selected) +
                        "\" pos=\"0,0\" size=\"9,9\"/>";
            }
        }
        return page + "<button id=\"exit\" pos=\"0,0\" size=\"9,9\"/></screen>";
    }

    // The helpers below use the result unchecked, so the name has to be one listed in game.xml.
    GuiScreen* Screen(const char* name) const { return screens->Find(name); }
    template <class Handler>
    Handler& As(const char* name) const
    {
        // A cast to a reference throws std::bad_cast if the screen has another handler type, so a
        // wrong guess stops the test at once.
        return dynamic_cast<Handler&>(Screen(name)->Handler());
    }
    GuiControl* Control(const char* screen, const i32 id) const { return Screen(screen)->ControlById(id); }
    bool Visible(const char* screen, const i32 id) const
    {
        // A control that does not exist counts as not visible; a false answer alone does not prove
        // the control is there.
        const GuiControl* const control = Control(screen, id);
        return control != nullptr && control->IsVisible();
    }
    // Goes straight to the handler with code 0, so it works for a hidden control or a covered
    // screen too.
    void Click(const char* screen, const i32 id) { Screen(screen)->Handler().OnEvent(id, 0); }
    const char* CurrentName() const { return screens->Current() != nullptr ? screens->Current()->Name() : "none"; }
    // A recording control of the screen with that id.
    TextRecorder& AddControl(const char* screen, const i32 id)
    {
        // The screen is given the control; the returned reference is good only as long as the
        // screen keeps it.
        auto* const control = new TextRecorder(id, Screen(screen)->Handler(), journal);
        Screen(screen)->AddControl(control);
        return *control;
    }
    // A copy of a generated file of the build into the data folder.
    void CopyFixture(const std::string& fixture, const std::string& relative) const
    {
        // Binary mode keeps the bytes unchanged on every platform. A fixture that cannot be opened
        // ends up as an empty file in the data folder.
        std::ifstream in(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/" + fixture, std::ios::binary);
        data.Write(relative, std::string(std::istreambuf_iterator<char>(in), {}));
    }

    ReadingGame game;
    CursorManager cursors;
    Notebook notebook;
    movie_test::FakeMovieClock movieClock;
    movie_test::FakeSound track;
    movie_test::DecoderLog decoderLog;
    ReadingFactory factory;
    GuiManager* screens = nullptr;
    Journal journal;
    using EngineHarness::clock;
    using EngineHarness::data;
    using EngineHarness::input;
    using EngineHarness::settings;
};

}  // namespace reading_test
