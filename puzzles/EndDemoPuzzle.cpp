/*
 * Shows a fixed series of full pictures by time alone. Render is the whole state machine: a page
 * stands until its time is up, moves to previousPage while the next one loads, and is faded away
 * on top of its successor, after which the wait starts again. When no page is left to load, the
 * level is finished.
 */
#include "puzzles/EndDemoPuzzle.h"

#include "game/IGame.h"
#include "graphics/RenderDevice.h"
#include "platform/EngineClock.h"

namespace {

// Display order. The array is sized by kPageCount, so a missing name would leave a null pointer
// here.
constexpr const char* kPages[EndDemoPuzzle::kPageCount] = {
    "enddemo.kim",      "stablista-1.kim", "stablista-2.kim",
    "stablista-3.kim", "stablista-4.kim", "stablista-5.kim",
};

}  // namespace

void EndDemoPuzzle::LoadNextPage()
{
    // nextPage must be below kPageCount; Enter resets it and Render tests it before calling.
    currentPage.Load(Dir(), kPages[nextPage], false);
    // The sprites come from the first page; should it be missing, from the first that reads.
    if (currentSprite.VertexCount() == 0 && currentPage.IsLoaded()) {
        currentSprite.CopyFrom(currentPage.BaseSprite());
        previousSprite.CopyFrom(currentPage.BaseSprite());
    }
    ++nextPage;
}

bool EndDemoPuzzle::Enter()
{
    nextPage = 0;
    fading = false;
    ended = false;
    // Drops the outgoing page of a fade that was cut short by leaving the node.
    previousPage.Release();
    LoadNextPage();
    pageStart = EngineClockNow();
    return StandNode::Enter();
}

void EndDemoPuzzle::Unload()
{
    currentPage.Release();
    previousPage.Release();
    Puzzle::Unload();
}

void EndDemoPuzzle::Render()
{
    StandNode::Render();
    if (ended) {
        return;
    }
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetTextureMode(static_cast<u32>(TextureModeKind::Filter), static_cast<u32>(TextureFilter::Point));
    }
    if (!fading && EngineSecondsSince(pageStart) >= kPageSeconds) {
        if (nextPage >= kPageCount) {
            ended = true;
            if (g_game != nullptr) {
                g_game->FinishLevel(false);
            }
            return;
        }
        // The old page has to be moved out before LoadNextPage loads over currentPage.
        previousPage.TakeFrom(currentPage);
        LoadNextPage();
        fading = true;
        fadeStart = EngineClockNow();
    }
    currentSprite.SetColour(PackArgb(255, 255, 255, 255));
    currentPage.DrawWith(currentSprite);
    if (!fading) {
        return;
    }
    const f64 progress = EngineSecondsSince(fadeStart) / kFadeSeconds;
    if (progress < 1.0) {
        // The new page is already drawn opaque below, so only the old one changes: 0.5 seconds
        // into the fade its share is 1 - 0.25 = 0.75.
        previousSprite.SetColour(PackArgb(255, 255, 255, AlphaOf(1.0 - progress)));
        previousPage.DrawWith(previousSprite);
        return;
    }
    previousPage.Release();
    fading = false;
    // The standing time counts from the end of the fade, so fading does not shorten it.
    pageStart = EngineClockNow();
}
