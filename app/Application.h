#pragma once

#include "platform/Window.h"

class Game;
class IntroMovie;
#include "platform/PerfCounter.h"
#include "platform/Types.h"

class ApplicationBase {
public:
    virtual ~ApplicationBase() = default;
    virtual i32 Run() { return 0; }
};

// The program's spine: creates the engine singletons in order, drives one frame per pass of the
// message loop and tears everything down in reverse.
class Application : public ApplicationBase, public IFrameListener {
public:
    Application();
    i32 Run() override;
    void OnFrame() override;

private:
    bool InitData();
    bool InitEngine();
    bool SetUpDisplay();
    void StartGame();
    void Shutdown();
    void ReleaseData();
    void UpdateFpsTitle();
    // The close box during a game keeps the game as the current one.
    void SaveGameBeforeClosing();

    AppWindow* window = nullptr;
    IntroMovie* intro = nullptr;
    Game* game = nullptr;
    PerfCounter fpsCounter;
    // Set when the program cannot run at all (no "Data" folder or system package, no window, no
    // display, no logo movie, a file the game's interface needs) or ends on a reported exception:
    // the exit status is 1.
    bool cannotRun = false;
};

// The program folder followed by "\Data\Bin", in a program-wide buffer.
const char* DataBinPath();

extern i32 g_frameCounter;
