/*
 * Switches one screen between a menu and a movie view and fades out on leaving. A movie button
 * hides the menu and starts the movie with this handler as its callback, and Notify brings the
 * menu back. OnDraw updates the movie and, once leaving is set, draws the fade by the timer until
 * the screen closes.
 */
#include "screens/ExtraHandler.h"

#include "audio/SoundManager.h"
#include "gui/IGuiScreen.h"
#include "screens/DrawFade.h"

#include <utility>

namespace {

constexpr ScreenControl kControls[] = {
    {"movie_1", ExtraHandler::kMovie1},
    {"movie_2", ExtraHandler::kMovie2},
    {"movie_3", ExtraHandler::kMovie3},
    {"exit", ExtraHandler::kExit},
};

// The order matches kSoundClick (0) and kSoundExtra (1).
constexpr const char* kSounds[] = {"click_on_button.mp3", "extra.mp3"};
constexpr const char* kMovies[] = {"Extrak\\igy_keszult.kmv", "Extrak\\teaser.kmv", "Extrak\\trailer.kmv"};
constexpr const char* kMovieBaseDir = "level_00";

}  // namespace

ExtraHandler::ExtraHandler(SubtitledMovie::PlayerFactory playerFactory)
    : ScreenHandler(kControls), movie(std::move(playerFactory))
{
}

const char* ExtraHandler::MovieOf(const i32 controlId)
{
    if (controlId < kMovie1 || controlId > kMovie3) {
        return nullptr;
    }
    // Ids are consecutive and in the order of kMovies: 101 - 100 = 1 picks the teaser.
    return kMovies[controlId - kMovie1];
}

bool ExtraHandler::OnShow()
{
    leaving = false;
    ShowMenu(true);
    sounds.Reserve(static_cast<i32>(std::size(kSounds)));
    for (const char* const file : kSounds) {
        sounds.AddFile(file);
    }
    movie.SetBaseDir(kMovieBaseDir);
    return true;
}

void ExtraHandler::ShowMenu(const bool shown)
{
    if (IGuiScreen* const screen = Screen()) {
        screen->SetGroupVisible(kMenuGroup, shown);
        screen->SetGroupVisible(kMovieGroup, !shown);
    }
}

void ExtraHandler::OnEvent(const i32 controlId, const i32 code)
{
    if (code != kGuiEventClick || leaving) {
        return;
    }
    if (const char* const file = MovieOf(controlId)) {
        ShowMenu(false);
        // Notify ignores its argument, so the 1 carries nothing that this handler reads.
        movie.Play(file, this, reinterpret_cast<void*>(1), false);
        return;
    }
    if (controlId != kExit) {
        return;
    }
    // A playing movie takes the exit click first; leaving the screen then needs another one.
    if (movie.IsOpen()) {
        movie.Finish();
        return;
    }
    leaving = true;
    timer.Start();
}

void ExtraHandler::Notify(void*)
{
    ShowMenu(true);
}

void ExtraHandler::OnDraw()
{
    movie.Update();
    if (!leaving) {
        return;
    }
    const f32 t = static_cast<f32>(timer.Elapsed());
    if (t < kFadeSeconds) {
        DrawFade(t / kFadeSeconds);
        return;
    }
    // Cleared first so that the closing steps run once; half a second earlier the fade stood at
    // opacity 0.5.
    leaving = false;
    if (IGuiScreen* const screen = Screen()) {
        screen->Close();
    }
    if (g_soundManager != nullptr) {
        g_soundManager->ScaleCategoryVolume(1.0f, kSoundMusic);
    }
}

void ExtraHandler::OnHide()
{
    if (movie.IsOpen()) {
        movie.Finish();
    }
    sounds.ReleaseAll();
}
