#pragma once

#include "game/SubtitledMovie.h"
#include "gui/TextLine.h"
#include "puzzles/Puzzle.h"
#include "puzzles/WriterSounds.h"

// The library desk (key "books"): the librarian greets the player in a movie, the typewriter (page
// control 100) slides in, and the player types an author's name. A name of the level's library
// table finds its book and plays its answer movie; ten letters or Enter without a match play a
// no-such-book answer and offer another try or the exit in the choice list. With a "sheet" element
// in the node file the letters typed so far stand on a sheet just above the typewriter; without
// one only the librarian's voice says them.
class BooksPuzzle final : public Puzzle {
public:
    static constexpr i32 kTypewriterId = 100;
    static constexpr i32 kMaxTyped = 10;

    enum class State : i32 { Greeting = 0, Typing = 1, Missed = 2, Found = 3 };

    // An empty factory makes the engine's own movie players.
    explicit BooksPuzzle(const SubtitledMovie::PlayerFactory& players = {});
    ~BooksPuzzle() override;

    bool Enter() override;
    void Unload() override;
    void Update() override;
    void Render() override;
    void OnCommand(i32 id, i32 code) override;
    void OnMenuSelect(const char* menu, i32 index) override;
    void LoadCustomElement(const TiXmlElement* element) override;

    State CurrentState() const { return state; }
    std::string_view Typed() const { return {typed, static_cast<std::size_t>(typedCount)}; }
    bool Found() const { return found; }
    bool ShowsSheet() const { return sheetShown; }
    const char* LoopName() const { return loopName; }
    const SubtitledMovie& LibrarianMovie() const { return librarianMovie; }
    const SubtitledMovie& LoopMovie() const { return loopMovie; }

private:
    void PlayLibrarian(const char* name);
    void PlayRandom(const char* first, const char* second);
    void SetLoop(const char* name);
    void StartLoop();
    void OnMovieEnd();
    void SlideTypewriter(i32 message, bool animate) const;
    void SpeakLetter(char letter, bool last) const;
    void FinishAttempt();
    void CrossFade();
    void DrawTypedSheet();

    State state = State::Greeting;
    char typed[kMaxTyped] = {};
    i32 typedCount = 0;
    bool found = false;
    SubtitledMovie loopMovie;
    SubtitledMovie librarianMovie;
    char loopName[kPathFieldSize] = {};
    bool librarianPlaying = false;
    bool fadeStarted = false;
    i64 fadeStart = 0;
    WriterSounds writerSounds;
    bool sheetShown = false;
    TextLine typedLine;
    i32 typedLineCount = -1;
};
