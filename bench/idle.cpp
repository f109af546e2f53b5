// bench-libs: app RenderDX8
// The program's processor use while the player does nothing, with its frames paced to the display
// as a player's are: the whole process's processor time (every thread of the GL driver too) over a
// span in the main menu, then over a span standing still in the first node, as cores kept busy,
// with the frames a second and the main thread's share.
// Run headless:
// SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bench_idle [seconds] [window]
// "window" runs the program windowed at its frame's size instead of with the player's default
// settings (full screen). The sample data is taken from the build's "Data" folder as bench_frame
// takes it.
#include "bench/ProgramData.h"
#include "game/Game.h"
#include "game/IGame.h"
#include "scene/Scene.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultSeconds = 10.0;
constexpr int kFrameLimit = 20000;
constexpr std::chrono::milliseconds kMenuSettle {2000};
constexpr std::chrono::milliseconds kNodeSettle {4000};
constexpr double kMenuCoreLimit = 0.15;
constexpr double kNodeCoreLimit = 0.3;

struct Options {
    double seconds = kDefaultSeconds;
    bool windowed = false;
};

Options ReadOptions(const int argc, char** const argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "window") {
            options.windowed = true;
        } else if (const double seconds = std::atof(argv[i]); seconds >= 1.0) {
            options.seconds = seconds;
        } else {
            std::fprintf(stderr, "bench_idle: \"%s\" ignored (seconds, 1 or more, or \"window\")\n", argv[i]);
        }
    }
    return options;
}

double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ProcessCpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// One timed span: wall time, processor time of the process and of the main thread, frames.
struct Span {
    Clock::time_point wallStart;
    double processStart = 0.0;
    double threadStart = 0.0;
    int frames = 0;
    // Frames the GL layer drew, not shown again undrawn.
    int drawnStart = 0;
    int framesDrawn = 0;
    double wallSeconds = 0.0;
    double processSeconds = 0.0;
    double threadSeconds = 0.0;

    void Start()
    {
        wallStart = Clock::now();
        processStart = ProcessCpuSeconds();
        threadStart = ThreadCpuSeconds();
        frames = 0;
        drawnStart = D3D8Record().framesDrawn;
    }

    void Stop()
    {
        wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
        processSeconds = ProcessCpuSeconds() - processStart;
        threadSeconds = ThreadCpuSeconds() - threadStart;
        framesDrawn = D3D8Record().framesDrawn - drawnStart;
    }

    double Cores() const { return wallSeconds > 0.0 ? processSeconds / wallSeconds : 0.0; }
    double MainThreadCores() const { return wallSeconds > 0.0 ? threadSeconds / wallSeconds : 0.0; }
    double FramesPerSecond() const { return wallSeconds > 0.0 ? frames / wallSeconds : 0.0; }
};

Scene* CurrentScene()
{
    return g_game != nullptr ? static_cast<Game*>(g_game)->CurrentScene() : nullptr;
}

// Drives the program from its present hook: clicks through the logo, leaves the main menu alone
// to settle and times it, starts a new game, lets the first node settle and times it.
class IdleRun {
public:
    explicit IdleRun(const Options& options) : span(std::chrono::duration<double>(options.seconds)) {}

    void OnPresent()
    {
        if (++frame == 1 && SDL_GetCurrentVideoDriver() != nullptr) {
            videoDriver = SDL_GetCurrentVideoDriver();
        }
        switch (phase) {
        case Phase::Logo:
            ClickThroughLogo();
            break;
        case Phase::MenuSettle:
            SettleThen(kMenuSettle, Phase::MenuTiming, menu);
            break;
        case Phase::MenuTiming:
            TimeThen(menu, [this] { StartGame(); });
            break;
        case Phase::NodeSettle:
            if (CurrentScene() == nullptr || CurrentScene()->IsFadingOut()) {
                phaseStart = Clock::now();
            }
            SettleThen(kNodeSettle, Phase::NodeTiming, node);
            break;
        case Phase::NodeTiming:
            TimeThen(node, [this] { Finish(true); });
            break;
        case Phase::Done:
            break;
        }
        if (phase != Phase::Done && frame > kFrameLimit) {
            std::fprintf(stderr, "bench_idle: the timing did not end in %d frames\n", kFrameLimit);
            Finish(false);
        }
    }

    bool Succeeded() const { return succeeded; }
    const Span& Menu() const { return menu; }
    const Span& Node() const { return node; }
    const std::string& VideoDriver() const { return videoDriver; }

private:
    enum class Phase { Logo, MenuSettle, MenuTiming, NodeSettle, NodeTiming, Done };

    void ClickThroughLogo()
    {
        if (g_game != nullptr) {
            Enter(Phase::MenuSettle);
            return;
        }
        PushLogoClick(frame);
    }

    void SettleThen(const std::chrono::milliseconds settle, const Phase next, Span& timed)
    {
        if (Clock::now() - phaseStart < settle) {
            return;
        }
        Enter(next);
        timed.Start();
    }

    template <typename Next>
    void TimeThen(Span& timed, const Next next)
    {
        ++timed.frames;
        if (Clock::now() - phaseStart < span) {
            return;
        }
        timed.Stop();
        next();
    }

    void StartGame()
    {
        if (g_game == nullptr || !g_game->NewGame()) {
            std::fprintf(stderr, "bench_idle: the new game did not start\n");
            Finish(false);
            return;
        }
        Enter(Phase::NodeSettle);
    }

    void Enter(const Phase next)
    {
        phase = next;
        phaseStart = Clock::now();
    }

    void Finish(const bool timed)
    {
        succeeded = timed;
        phase = Phase::Done;
        PushQuit();
    }

    const std::chrono::duration<double> span;
    Phase phase = Phase::Logo;
    Clock::time_point phaseStart;
    int frame = 0;
    Span menu;
    Span node;
    bool succeeded = false;
    std::string videoDriver;
};

void PrintSpan(const char* const name, const Span& span, const double limit)
{
    const double cores = span.Cores();
    std::printf("%-12s %6.3f cores (main thread %5.3f), %5.1f frames a second over %.1f s, %d of %d drawn "
                "(at most %.2f)%s\n",
        name, cores, span.MainThreadCores(), span.FramesPerSecond(), span.wallSeconds, span.framesDrawn, span.frames,
        limit, cores > limit ? " EXCEEDED" : "");
}

} // namespace

int main(const int argc, char** const argv)
{
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    D3D8Overrides() = {};
    // Paced even where the test environment says otherwise.
    D3D8Overrides().unpacedPresent = false;
    D3D8Overrides().everyFrameDrawn = false;
    const Options options = ReadOptions(argc, argv);

    const ProgramData data("bench_idle", options.windowed ? "[Display]\nFullScr=false\n" : "");
    if (!data.IsReady()) {
        return 1;
    }
    IdleRun run(options);
    data.Run([&run] { run.OnPresent(); });
    if (!run.Succeeded()) {
        std::fprintf(stderr, "bench_idle: the idle spans were not timed\n");
        return 1;
    }
    std::printf("video driver %s, %s\n", run.VideoDriver().c_str(), options.windowed ? "windowed" : "the player's default settings");
    PrintSpan("main menu", run.Menu(), kMenuCoreLimit);
    PrintSpan("still node", run.Node(), kNodeCoreLimit);
    return 0;
}
