// bench-libs: app RenderDX8
// What resuming a current game with one long list costs the real program on the sample: a new
// game is left for the main menu (the autosave), one list of its save grown, and RESUME's load
// timed on the main thread, with the read calls of that thread (/proc/thread-self/io), the bytes
// they moved, and the most memory the process held during the load (its peak resident size, reset
// just before, when the heap has given back what it held free) above what it held before. The list is the items (to COUNT entries, ids the game
// does not know), or COUNT more narrations, variables or found notes, their names empty (the
// smallest entries) or, with "named", names the game does not know. With "term MS", SIGTERM is
// raised MS milliseconds into the load ("close MS": the window's close button is pressed), and the
// times until the load ended, the next frame and the program's end are given.
// Run headless:
// SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bench_save_load [items | narrations | variables | notebook]
//     [COUNT] [named] [term MS | close MS]
// The sample data is taken from the build's "Data" folder as bench_frame takes it.
#include "bench/ProgramData.h"
#include "game/Game.h"
#include "game/IGame.h"
#include "game/ItemTable.h"
#include "scene/Scene.h"
#include "tests/support/ThreadReads.h"
#include "tools/common/SaveGrowth.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The list grown, and its default count.
enum class GrownList { kItems, kNarrations, kVariables, kNotebook };

struct ListName {
    const char* name;
    GrownList list;
    u32 defaultCount;
};

// About 50 to 100 MB each.
constexpr ListName kLists[] = {
    {"items", GrownList::kItems, 10'000'000},
    {"narrations", GrownList::kNarrations, 25'000'000},
    {"variables", GrownList::kVariables, 14'000'000},
    {"notebook", GrownList::kNotebook, 14'000'000},
};
// Ids far past the sample's items.
constexpr i32 kFirstUnknownId = 1'000'000;
// Escape is pressed every this many frames while the intro plays.
constexpr int kEscapePeriod = 8;
constexpr int kSettleFrames = 10;
constexpr int kFrameLimit = 20000;

// How the program is asked to end during the load.
enum class EndRequest { kTerminate, kCloseButton };

struct Options {
    ListName list = kLists[0];
    std::optional<u32> count;
    GrownNames names = GrownNames::kEmpty;
    std::optional<int> endAfterMs;
    EndRequest end = EndRequest::kTerminate;
};

Options ReadOptions(const int argc, char** const argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "term" || argument == "close") && i + 1 < argc) {
            options.end = argument == "term" ? EndRequest::kTerminate : EndRequest::kCloseButton;
            options.endAfterMs = std::atoi(argv[++i]);
        } else if (argument == "named") {
            options.names = GrownNames::kNumbered;
        } else if (const auto list = std::find_if(std::begin(kLists), std::end(kLists),
                                                  [&argument](const ListName& entry) { return argument == entry.name; });
                   list != std::end(kLists)) {
            options.list = *list;
        } else if (const long count = std::atol(argv[i]); count > 0) {
            options.count = static_cast<u32>(count);
        } else {
            std::fprintf(stderr,
                         "bench_save_load: \"%s\" ignored (a list, a count, \"named\", \"term MS\" or \"close MS\")\n",
                         argv[i]);
        }
    }
    return options;
}

u32 CountOf(const Options& options)
{
    return options.count.value_or(options.list.defaultCount);
}

bool Grow(const Options& options, const std::vector<u8>& save, std::vector<u8>& grown)
{
    const u32 count = CountOf(options);
    switch (options.list.list) {
    case GrownList::kItems:
        return GrowSaveItemList(save, count, kFirstUnknownId, grown);
    case GrownList::kNarrations:
        return GrowSaveNarrations(save, count, options.names, grown);
    case GrownList::kVariables:
        return GrowSaveVariables(save, count, options.names, grown);
    case GrownList::kNotebook:
        return GrowSaveNotebook(save, count, options.names, grown);
    }
    return false;
}

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it is not there.
long long StatusKilobytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0) {
            return std::atoll(line.c_str() + key.size() + 1);
        }
    }
    return -1;
}

// MB of 10^6 bytes, as the save's size is given.
double KilobytesInMegabytes(const long long kilobytes)
{
    return static_cast<double>(kilobytes) * 1024 / 1e6;
}

// From here on the peak resident size counts from what is resident now.
void ResetPeakResidentSize()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double SecondsBetween(const Clock::time_point from, const Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A press and release of Escape, which skips the intro of a new game.
void PushEscape()
{
    SDL_Window* const window = SDL_GL_GetCurrentWindow();
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event {};
        event.type = type;
        event.key.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        event.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&event);
    }
}

Game* TheGame()
{
    return static_cast<Game*>(g_game);
}

// The close button of the window, as SDL reports it.
void PushCloseButton(const Uint32 windowId)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = windowId;
    SDL_PushEvent(&event);
}

// Asks the program to end a set time after it is armed, from its own thread, as a kill or a click
// from outside would come while the main thread is busy.
class EndSender {
public:
    explicit EndSender(const Options& options) : afterMs(options.endAfterMs), request(options.end)
    {
        if (afterMs) {
            thread = std::thread([this] { Run(); });
        }
    }
    EndSender(const EndSender&) = delete;
    EndSender& operator=(const EndSender&) = delete;
    ~EndSender()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            cancelled = true;
            wake.notify_all();
        }
        if (thread.joinable()) {
            thread.join();
        }
    }

    // On the main thread, whose window is the one to close.
    void Arm()
    {
        SDL_Window* const window = SDL_GL_GetCurrentWindow();
        const std::lock_guard<std::mutex> guard(lock);
        windowId = window != nullptr ? SDL_GetWindowID(window) : 0;
        armed = true;
        wake.notify_all();
    }

    std::optional<Clock::time_point> SentAt() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return sentAt;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> guard(lock);
        wake.wait(guard, [this] { return armed || cancelled; });
        if (wake.wait_for(guard, std::chrono::milliseconds(*afterMs), [this] { return cancelled; })) {
            return;
        }
        sentAt = Clock::now();
        guard.unlock();
        if (request == EndRequest::kTerminate) {
            std::raise(SIGTERM);
        } else {
            PushCloseButton(windowId);
        }
    }

    const std::optional<int> afterMs;
    const EndRequest request;
    mutable std::mutex lock;
    std::condition_variable wake;
    bool armed = false;
    bool cancelled = false;
    Uint32 windowId = 0;
    std::optional<Clock::time_point> sentAt;
    std::thread thread;
};

// Drives the program from its present hook.
class SaveLoadRun {
public:
    SaveLoadRun(const Options& options, const std::filesystem::path& saveFile, EndSender& ender)
        : options(options), saveFile(saveFile), ender(ender)
    {
    }

    void OnPresent()
    {
        ++frame;
        if (resumeEnd && !firstFrameAfter) {
            firstFrameAfter = Clock::now();
        }
        switch (phase) {
        case Phase::Logo:
            ClickThroughLogo();
            break;
        case Phase::Menu:
            AfterSettling([this] { StartGame(); });
            break;
        case Phase::Playing:
            AfterSettling([this] { LeaveGame(); });
            break;
        case Phase::GameMenu:
            AfterSettling([this] { ReturnAndGrow(); });
            break;
        case Phase::MainMenu:
            AfterSettling([this] { Resume(); });
            break;
        case Phase::Resumed:
            if (!options.endAfterMs) {
                AfterSettling([this] { Finish(true); });
            }
            break;
        case Phase::Done:
            break;
        }
        if (phase != Phase::Done && frame > kFrameLimit) {
            std::fprintf(stderr, "bench_save_load: the run did not end in %d frames\n", kFrameLimit);
            Finish(false);
        }
    }

    bool Succeeded() const { return succeeded; }
    u64 SaveBytes() const { return saveBytes; }
    double ResumeSeconds() const { return resumeStart && resumeEnd ? SecondsBetween(*resumeStart, *resumeEnd) : 0.0; }
    const ThreadReads& Reads() const { return reads; }
    std::optional<Clock::time_point> ResumeEnd() const { return resumeEnd; }
    std::optional<Clock::time_point> FirstFrameAfter() const { return firstFrameAfter; }
    bool Resumed() const { return resumed; }
    long long ResidentBeforeKb() const { return residentBefore; }
    long long PeakResidentKb() const { return peakResident; }

private:
    enum class Phase { Logo, Menu, Playing, GameMenu, MainMenu, Resumed, Done };

    void ClickThroughLogo()
    {
        if (g_game != nullptr) {
            Enter(Phase::Menu);
            return;
        }
        PushLogoClick(frame);
    }

    template <typename Next>
    void AfterSettling(const Next next)
    {
        if (++settled >= kSettleFrames) {
            next();
        }
    }

    void StartGame()
    {
        if (!TheGame()->NewGame()) {
            std::fprintf(stderr, "bench_save_load: the new game did not start\n");
            Finish(false);
            return;
        }
        Enter(Phase::Playing);
    }

    // Past the intro, standing at the first node.
    void LeaveGame()
    {
        if (TheGame()->IsIntroPending()) {
            if (frame % kEscapePeriod == 0) {
                PushEscape();
            }
            return;
        }
        const Scene* const scene = TheGame()->CurrentScene();
        if (scene == nullptr || scene->CurrentNode() == nullptr || scene->IsFadingOut()) {
            return;
        }
        TheGame()->OpenGameMenu();
        Enter(Phase::GameMenu);
    }

    void ReturnAndGrow()
    {
        TheGame()->ReturnToMainMenu();
        std::ifstream in(saveFile, std::ios::binary);
        const std::vector<u8> save {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<u8> grown;
        if (save.empty() || !Grow(options, save, grown)) {
            std::fprintf(stderr, "bench_save_load: no save of the sample to grow at %s\n", saveFile.c_str());
            Finish(false);
            return;
        }
        std::ofstream(saveFile, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(grown.data()), static_cast<std::streamsize>(grown.size()));
        saveBytes = grown.size();
        Enter(Phase::MainMenu);
    }

    void Resume()
    {
        // What the heap holds free goes back first, so that the load's peak counts what it needs.
        malloc_trim(0);
        residentBefore = StatusKilobytes("VmRSS");
        ResetPeakResidentSize();
        const ThreadReads before = ReadsOfThisThread();
        resumeStart = Clock::now();
        ender.Arm();
        resumed = TheGame()->ResumeGame();
        resumeEnd = Clock::now();
        const ThreadReads after = ReadsOfThisThread();
        peakResident = StatusKilobytes("VmHWM");
        reads = {after.calls - before.calls, after.bytes - before.bytes};
        Enter(Phase::Resumed);
    }

    void Enter(const Phase next)
    {
        phase = next;
        settled = 0;
    }

    void Finish(const bool done)
    {
        succeeded = done;
        phase = Phase::Done;
        PushQuit();
    }

    const Options& options;
    const std::filesystem::path saveFile;
    EndSender& ender;
    Phase phase = Phase::Logo;
    int frame = 0;
    int settled = 0;
    u64 saveBytes = 0;
    long long residentBefore = -1;
    long long peakResident = -1;
    bool resumed = false;
    bool succeeded = false;
    std::optional<Clock::time_point> resumeStart;
    std::optional<Clock::time_point> resumeEnd;
    std::optional<Clock::time_point> firstFrameAfter;
    ThreadReads reads;
};

// When the request to end came, and how long the program took to answer it.
void PrintEndAnswer(const Options& options, const SaveLoadRun& run, const Clock::time_point sent,
                    const Clock::time_point ended)
{
    const char* const request = options.end == EndRequest::kTerminate ? "SIGTERM" : "the close button";
    const std::optional<Clock::time_point> resumeEnd = run.ResumeEnd();
    if (!resumeEnd || *resumeEnd < sent) {
        std::printf("%s %d ms after the load began, the load over: the program ended %.3f s after it\n", request,
                    *options.endAfterMs, SecondsBetween(sent, ended));
        return;
    }
    std::printf("%s %d ms into the load: the load ended %.3f s after it, the next frame %.3f s after it, the "
                "program ended %.3f s after it\n",
                request, *options.endAfterMs, SecondsBetween(sent, *resumeEnd),
                run.FirstFrameAfter() ? SecondsBetween(sent, *run.FirstFrameAfter()) : -1.0,
                SecondsBetween(sent, ended));
}

}  // namespace

int main(const int argc, char** const argv)
{
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_setenv("CALDREVIN_D3D8_UNPACED", "1", 1);
    D3D8Overrides() = {};
    const Options options = ReadOptions(argc, argv);

    const ProgramData data("bench_save_load", "[Display]\nFullScr=false\n");
    if (!data.IsReady()) {
        return 1;
    }
    EndSender ender(options);
    SaveLoadRun run(options, data.Folder() / "user" / "Save" / "ruma.sav", ender);
    data.Run([&run] { run.OnPresent(); });
    const Clock::time_point ended = Clock::now();
    if (run.ResumeEnd()) {
        const double megabytes = static_cast<double>(run.SaveBytes()) / 1e6;
        const char* const grown = options.list.list == GrownList::kItems ? "grown to" : "and";
        const char* const more = options.list.list == GrownList::kItems ? "" : " more";
        const char* const names = options.list.list == GrownList::kItems ? ""
                                  : options.names == GrownNames::kNumbered ? " named"
                                                                           : " unnamed";
        std::printf("resume of a save of %.1f MB %s %u%s%s %s: %s in %.3f s (%.4f s per MB), %lld read calls of the "
                    "main thread (%lld bytes); resident %.1f MB before, at most %.1f MB during the load (%.1f MB "
                    "above, %.2f times the save)\n",
                    megabytes, grown, CountOf(options), more, names, options.list.name,
                    run.Resumed() ? "loaded" : "NOT loaded", run.ResumeSeconds(),
                    megabytes > 0 ? run.ResumeSeconds() / megabytes : 0.0, run.Reads().calls, run.Reads().bytes,
                    KilobytesInMegabytes(run.ResidentBeforeKb()), KilobytesInMegabytes(run.PeakResidentKb()),
                    KilobytesInMegabytes(run.PeakResidentKb() - run.ResidentBeforeKb()),
                    static_cast<double>(run.PeakResidentKb() - run.ResidentBeforeKb()) * 1024 /
                        static_cast<double>(run.SaveBytes() > 0 ? run.SaveBytes() : 1));
    }
    if (const std::optional<Clock::time_point> sent = ender.SentAt()) {
        PrintEndAnswer(options, run, *sent, ended);
        return 0;
    }
    if (!run.Succeeded()) {
        std::fprintf(stderr, "bench_save_load: the resume was not timed\n");
        return 1;
    }
    return 0;
}
