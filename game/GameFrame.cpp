/*
 * Runs one tick of the game. Frame drives the scene when no movie or intro stands in the way and
 * otherwise the held state, then steps the GUI, the movie and the intro, and ends with the
 * screenshot key and the deletion of pending nodes. A movie with a fade passes through two of
 * these steps: RunHeldFrame keeps the scene going until its fade-out is done and then starts the
 * movie, while UpdateMovieAndIntro leaves the movie alone until that fade has ended. Input, clock
 * and sounds switched off for a movie are switched on again where its end is noticed.
 */
#include "game/Game.h"

#include "audio/SoundManager.h"
#include "compat/win32/Win32Files.h"
#include "game/AdventureMessage.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "game/NarrationTable.h"
#include "game/SaveFile.h"
#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "platform/FileSystem.h"
#include "platform/InputDevice.h"
#include "platform/Text.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/TimedCallbackList.h"

#include <cstdio>

namespace {

constexpr i32 kRightButton = 2;
constexpr i32 kScreenshotCount = 10000;
constexpr i32 kMovieEndCursor = 12;

void UseTrilinearFilter()
{
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    }
}

}  // namespace

bool Game::Frame()
{
    // A movie that is open but still waiting for the scene's fade-out also counts as open, so such
    // a scene is driven by RunHeldFrame and not here.
    if (scene != nullptr && !movie.IsOpen() && !introSequence.IsPending()) {
        RunSceneFrame();
    } else {
        RunHeldFrame();
    }
    if (g_guiRoot != nullptr) {
        g_guiRoot->Apply();
    }
    UpdateMovieAndIntro();
    if (g_guiRoot != nullptr) {
        g_guiRoot->Update();
        g_guiRoot->DrawCursor();
    }
    TakeScreenshot();
    // Last in the frame, so that nodes queued for deletion by the scene, GUI or movie steps are
    // not freed while those steps still run.
    SceneNode::DeletePending();
    return running;
}

void Game::RunSceneFrame()
{
    // There is no latch as for the screenshot key: the call is repeated on each frame in which the
    // button reads as down.
    if (g_inputDevice != nullptr && g_inputDevice->IsMouseButtonDown(kRightButton) && Items() != nullptr) {
        Items()->ReturnHeldItem();
    }
    if (g_soundManager != nullptr) {
        g_soundManager->PollCompletions();
    }
    if (g_timedCallbacks != nullptr) {
        g_timedCallbacks->Update();
    }
    UseTrilinearFilter();
    // Frame has tested the scene already, but the sound and timer calls above may run callbacks
    // that take it away.
    if (scene == nullptr) {
        return;
    }
    if (scene->FadeOutDone()) {
        // Cleared before the change, while scene still points to the one that faded; a failed
        // change is then not tried again on the next frame.
        scene->ClearFadeOutDone();
        if (!ChangeScene(pendingScenePath, pendingNode[0] != '\0' ? pendingNode : nullptr)) {
            // The old scene goes on: lift the black of its fade-out.
            scene->StartSceneFade(true);
            SetCursorInput(true);
        }
    }
    // Scenes replaced during a frame wait in this list, because one may still be running its own
    // Frame. They are freed here, before the current scene's Frame is called.
    if (!retiredScenes.empty()) {
        SetCursorInput(true);
        DeleteRetiredScenes();
        // The freed scene switched its lights off: the current scene's go on again.
        if (LightSet* const lights = scene->GetLightSet(); lights != nullptr) {
            lights->Apply(true);
        }
        if (g_soundManager != nullptr) {
            g_soundManager->RestoreVolumes();
        }
    }
    const bool movieWasOpen = movie.IsOpen();
    scene->Frame();
    // Catches a movie opened from within scene->Frame(). With a fade the scene is still fading out
    // and must stay visible, so the clear to black is left out. The scene is tested again because
    // its own Frame may have removed it.
    if (!movieWasOpen && movie.IsOpen() && scene != nullptr && !scene->IsFadingOut()) {
        if (g_renderDevice != nullptr) {
            g_renderDevice->Clear(0.0f, 0.0f, 0.0f);
        }
        SetCursorInput(false);
    }
    if (endRequested) {
        EndGame();
        // Cleared after EndGame, so a request raised while EndGame runs is dropped with this one.
        endRequested = false;
    }
}

void Game::RunHeldFrame()
{
    // One branch runs per call. With both a thumbnail and an end requested, the thumbnail is taken
    // on this frame and the end waits for a later one.
    if (movie.IsOpen() && scene != nullptr && scene->IsFadingOut()) {
        UseTrilinearFilter();
        scene->Frame();
        if (scene->FadeOutDone()) {
            scene->ClearFadeOutDone();
            movie.Start(false);
            if (level != nullptr && level->Narrations() != nullptr) {
                level->Narrations()->Stop();
            }
            if (g_soundManager != nullptr) {
                g_soundManager->PauseAll();
            }
            PauseClock();
            // The volumes return only after PauseAll, so that what the fade had lowered does not
            // sound up again before the movie.
            if (g_soundManager != nullptr) {
                g_soundManager->RestoreVolumes();
            }
        }
    } else if (captureThumbnail) {
        UseTrilinearFilter();
        if (parkedScene != nullptr) {
            parkedScene->RenderThumbnail(&thumbnail);
        }
        captureThumbnail = false;
    } else if (endRequested) {
        UseTrilinearFilter();
        // Without a parked scene there is no fade to wait for, so the game ends at once. Otherwise
        // the request stays set over several frames until the fade-out is done.
        if (parkedScene == nullptr) {
            EndGame();
            endRequested = false;
            return;
        }
        parkedScene->Frame();
        if (parkedScene->FadeOutDone()) {
            parkedScene->ClearFadeOutDone();
            EndGame();
            endRequested = false;
        }
    }
}

void Game::UpdateMovieAndIntro()
{
    if (movie.IsOpen() && !(scene != nullptr && scene->IsFadingOut())) {
        movie.Update();
        // The movie was open before Update, so this holds just on the frame in which it closes.
        // The steps below undo what the start of the movie did to cursor input, sounds and clock.
        if (!movie.IsOpen()) {
            if (scene != nullptr) {
                scene->StopMusic();
            }
            SetCursor(kMovieEndCursor);
            SetCursorInput(true);
            if (g_soundManager != nullptr) {
                g_soundManager->ResumeAll();
            }
            ResumeClock();
            SendToAdventure(kMessageSubtitleHide);
        }
    }
    if (introSequence.IsPending()) {
        introSequence.Update();
        if (!introSequence.IsPending()) {
            // Only the intro's own screen: without one the adventure's screen is on top.
            if (gameScreens != nullptr && gameScreens->Current() != nullptr &&
                EqualsNoCase(gameScreens->Current()->Name(), "intro")) {
                gameScreens->Close();
            }
            SetCursorInput(true);
            if (scene != nullptr) {
                scene->Enter(nullptr);
            }
            ResumeClock();
        }
    }
}

void Game::TakeScreenshot()
{
    if (g_inputDevice == nullptr || !g_inputDevice->IsKeyDown(kScreenshotKey)) {
        screenshotKeyDown = false;
        return;
    }
    // One shot for each press: with the key held for 30 frames, the first frame saves and the
    // other 29 return here. The flag falls when the key is up.
    if (screenshotKeyDown) {
        return;
    }
    screenshotKeyDown = true;
    // Takes the lowest free number: with shot0000.bmp and shot0002.bmp present, the next is
    // shot0001.bmp. Once 0000 to 9999 are all taken, nothing is saved.
    for (i32 number = 0; number < kScreenshotCount; ++number) {
        char name[kNameFieldSize];
        char path[kPathFieldSize];
        std::snprintf(name, sizeof name, "shot%04d.bmp", number);
        if (!UserDataFilePath(name, path)) {
            return;
        }
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
            ResourceManager::SaveScreenshot(path, kGuiScreenWidth, kGuiScreenHeight);
            return;
        }
    }
}
