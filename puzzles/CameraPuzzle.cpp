/*
 * Offers a list of places and plays the chosen place's movie on a turned square, with a still
 * picture filling in around it. Render drives the cycle: once the movie gives no more frames it
 * calls AfterMovie, which shows the list again, either at once or after a narration timed through
 * the callback list. ShowChoices and OnMenuSelect share the offered table, which turns a list
 * position back into a place. The movie holds a pointer to the mask, so the mask must not change
 * or go away while a movie exists.
 */
#include "puzzles/CameraPuzzle.h"

#include "compat/win32/Win32Stderr.h"
#include "compat/win32/Win32Time.h"
#include "game/AdventureMessage.h"
#include "game/IGame.h"
#include "game/LevelContent.h"
#include "game/NarrationTable.h"
#include "graphics/BmpCodec.h"
#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "graphics/Texture.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/ScreenDrawing.h"
#include "platform/DataBuffer.h"
#include "platform/DataPath.h"
#include "platform/FileHandle.h"
#include "platform/WholeFile.h"
#include "scene/TimedCallbackList.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr const char* kMaskFile = "camera_maszk.bmp";
constexpr const char* kStillFile = "camera_allokep_512.tga";
constexpr const char* kChosenSound = "helyszin_kivalasztasa_v2.mp3";
// Position of the sound in the list that Enter hands to OpenSounds.
constexpr i32 kChosenSoundIndex = 0;
// The list's first entry leaves the table, in every language (code page 1250).
constexpr const char* kExitLabel = "<Kil\xE9p\xE9s>";
constexpr const char* kExitNode = "camera_obscura2s";
constexpr const char* kAgentVariable = "agent_location";
constexpr const char* kAgentNarration = "co05";
constexpr const char* kMovieLevelFolder = "Level_00";
constexpr const char* kContentFile = "Level_00\\content.xml";

// A square turned by about 43 degrees over the round table.
constexpr QuadCorner kTableQuad[4] = {
    {468.0f, -40.0f, 0.0f, 0.0f},
    {900.0f, 369.0f, 1.0f, 0.0f},
    {-100.0f, 369.0f, 0.0f, 1.0f},
    {300.0f, 760.0f, 1.0f, 1.0f},
};

std::unique_ptr<MovieTexture> MakeMovieTexture()
{
    return std::make_unique<MovieTexture>();
}

}  // namespace

// An empty factory falls back to MakeMovieTexture.
CameraPuzzle::CameraPuzzle(MovieTextureFactory movies) : makeMovie(movies ? std::move(movies) : MakeMovieTexture) {}

CameraPuzzle::~CameraPuzzle()
{
    // A pending narration callback points at this object, so it has to be withdrawn before the
    // object goes away.
    if (g_timedCallbacks != nullptr) {
        g_timedCallbacks->Cancel(this, nullptr);
    }
    movie.reset();
    ReleaseStill();
}

// Fades the movie in over its first second and out over its last, as an alpha from 0 to 255. In a
// movie of 10 seconds, 0.5 elapsed gives 127, 5 gives 255, and 9.75 leaves 0.25 and gives 63.
i32 CameraPuzzle::MovieAlpha(const f64 elapsed, const f64 duration)
{
    if (elapsed < 1.0) {
        return elapsed <= 0.0 ? 0 : static_cast<i32>(elapsed * 255.0);
    }
    const f64 remaining = duration - elapsed;
    if (remaining >= 1.0) {
        return 255;
    }
    if (remaining <= 0.0) {
        return 0;
    }
    return static_cast<i32>(remaining * 255.0);
}

bool CameraPuzzle::Enter()
{
    if (g_levelContent.CameraPlaces().empty()) {
        SayOnStderr("caldrevin: camera obscura: the level content names no places; only the exit is offered\n");
    }
    // The movie's decode thread reads the mask: it ends before the mask is read again.
    movie.reset();
    LoadMask();
    // Gives back the picture of an earlier visit before the pointer is overwritten.
    ReleaseStill();
    char path[kPathFieldSize];
    if (std::snprintf(path, sizeof path, "%s%s", Dir(), kStillFile) < static_cast<int>(sizeof path) &&
        g_resourceManager != nullptr) {
        still = g_resourceManager->LoadTexture(path, TextureFlags::Alpha);
    }
    agentShown = false;
    // With no movie and agentShown false, the first Render goes through AfterMovie straight to the
    // list.
    menuPending = true;
    OpenSounds({kChosenSound});
    return StandNode::Enter();
}

// Leaves an empty bitmap if the path is too long or the file cannot be opened, read or decoded;
// StartMovie then plays without a mask.
void CameraPuzzle::LoadMask()
{
    mask = Bitmap();
    char path[kPathFieldSize];
    if (std::snprintf(path, sizeof path, "%s%s", Dir(), kMaskFile) >= static_cast<int>(sizeof path)) {
        return;
    }
    FileHandle stream;
    DataBuffer bytes;
    if (!stream.Open(path) || !ReadWhole(stream, path, bytes) || !BmpCodec().Decode(bytes, mask)) {
        mask = Bitmap();
    }
}

void CameraPuzzle::ReleaseStill()
{
    if (still != nullptr) {
        still->Release();
        still = nullptr;
    }
}

void CameraPuzzle::Unload()
{
    // Cancelled first, so that a narration still running cannot bring up the list after the node
    // is left.
    if (g_timedCallbacks != nullptr) {
        g_timedCallbacks->Cancel(this, nullptr);
    }
    movie.reset();
    ReleaseStill();
    Puzzle::Unload();
}

// Builds the list from the exit and the places whose map variable is set. If places 0 and 2 of
// three are open, offered holds 0 and 2, and list entry 2 means offered[1], place 2. The labels
// live in a member because the message passes a pointer to them.
void CameraPuzzle::ShowChoices()
{
    labels.clear();
    offered.clear();
    labels.push_back(kExitLabel);
    const auto places = g_levelContent.CameraPlaces();
    for (std::size_t index = 0; index < places.size(); ++index) {
        if (g_game != nullptr && g_game->GetVariable(places[index].mapVariable) != 0) {
            labels.push_back(places[index].label);
            offered.push_back(static_cast<i32>(index));
        }
    }
    if (g_guiRoot != nullptr && g_guiRoot->Active() != nullptr) {
        g_guiRoot->Active()->SendTo("adventure", kMessageDialogueChoices, static_cast<intptr_t>(labels.size()),
                                    reinterpret_cast<intptr_t>(labels.data()));
    }
}

void CameraPuzzle::OnMenuSelect(const char* const /*menu*/, const i32 index)
{
    if (index == 0) {
        if (g_game != nullptr) {
            g_game->GoToNode(kExitNode);
        }
        return;
    }
    // Only an entry of the list last offered chooses a place.
    if (index < 0 || static_cast<std::size_t>(index) > offered.size()) {
        return;
    }
    // The stored place is checked against the table as it is now, not as it was when the list was
    // built.
    const auto places = g_levelContent.CameraPlaces();
    const i32 place = offered[static_cast<std::size_t>(index - 1)];
    if (place < 0 || static_cast<std::size_t>(place) >= places.size()) {
        return;
    }
    // The variable counts places from 1, so 3 means place 2 and 0 matches none.
    agentShown = g_game != nullptr && g_game->GetVariable(kAgentVariable) == place + 1;
    const CameraPlace& chosen = places[static_cast<std::size_t>(place)];
    StartMovie(agentShown ? chosen.agentMovie : chosen.movie);
    Sounds().Play(kChosenSoundIndex);
    // Brings the list back after the movie, or at the next Render if the movie did not start.
    menuPending = true;
}

// Replaces the current movie. On failure movie is left null, which Render treats like a finished
// one.
void CameraPuzzle::StartMovie(const char* const name)
{
    char path[kPathFieldSize];
    if (!JoinDiskDataPath(path, kMovieLevelFolder, "Movie\\Camera\\", name, kContentFile)) {
        movie.reset();
        return;
    }
    movie = makeMovie();
    if (movie == nullptr) {
        return;
    }
    movie->SetAlphaMask(mask.Pixels() != nullptr ? &mask : nullptr);
    if (!movie->Open(path)) {
        SayOnStderr("caldrevin: camera obscura: the movie \"%s\" does not open\n", path);
        movie.reset();
        return;
    }
    movie->Play(false, true);
}

// Clears menuPending first, since Render would otherwise call this on each frame without a movie.
// After an agent movie the list waits for the length of the narration, and Notify then shows it.
void CameraPuzzle::AfterMovie()
{
    menuPending = false;
    if (!agentShown) {
        ShowChoices();
        return;
    }
    const f32 seconds = g_narrationTable != nullptr ? g_narrationTable->Play(kAgentNarration) : 0.0f;
    // A narration that does not play gives the list back at once rather than never.
    if (seconds <= 0.0f || g_timedCallbacks == nullptr || !g_timedCallbacks->Add(seconds, this, nullptr)) {
        ShowChoices();
    }
}

void CameraPuzzle::Notify(void* /*arg*/)
{
    ShowChoices();
}

void CameraPuzzle::Render()
{
    StandNode::Render();
    // A null frame means the end, whether the movie has run out or there is none.
    Texture* const frame = movie != nullptr ? movie->Update() : nullptr;
    if (frame != nullptr) {
        const i32 alpha = MovieAlpha(movie->GetElapsed(), movie->GetDuration());
        DrawTexturedQuad(kTableQuad, frame, WhiteWithAlphaByte(alpha), true);
        // The still gets the rest of the alpha, so the two cross over: a movie at 127 is joined by
        // a still at 128.
        if (alpha < 255 && still != nullptr) {
            DrawTexturedQuad(kTableQuad, still, WhiteWithAlphaByte(255 - alpha), true);
        }
        ::Sleep(1);
        return;
    }
    movie.reset();
    if (menuPending) {
        AfterMovie();
    }
    if (still != nullptr) {
        DrawTexturedQuad(kTableQuad, still, kOpaqueWhite, false);
    }
}
