/*
 * Runs one movie at a time from opening to end. Opening first ends the movie before it, then takes
 * a sound slot, has the factory build a player on that slot's track and, once the file is open,
 * reads the subtitles. Each update drives the player, looks for Esc and hands the movie's clock to
 * the subtitle track. Finishing copies the callback and the notebook name, closes everything, and
 * then adds the note and tells the owner; closing alone does neither.
 */
#include "game/SubtitledMovie.h"

#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "game/Notebook.h"
#include "movie/MoviePlayer.h"
#include "platform/DataBuffer.h"
#include "platform/DataPath.h"
#include "platform/FileHandle.h"
#include "platform/InputDevice.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/WholeFile.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr u32 kEscape = 27;
constexpr i32 kScreenWidth = 800;
constexpr i32 kScreenHeight = 600;
// A movie of exactly this size is stretched to the wide band of the screen.
constexpr i32 kBandMovieWidth = 600;
constexpr i32 kBandMovieHeight = 300;
constexpr i32 kBandWidth = 800;
constexpr i32 kBandHeight = 400;
constexpr i32 kBandTop = 100;
constexpr std::size_t kExtensionLength = 4;

std::unique_ptr<MoviePlayer> MakePlayer(Sound* const track, const bool halfHeight)
{
    return std::make_unique<MoviePlayer>(track, halfHeight);
}

template <std::size_t Size, class... Arguments>
bool FormatPath(char (&path)[Size], const char* format, const Arguments... arguments)
{
    const int length = std::snprintf(path, Size, format, arguments...);
    // snprintf returns the length the whole text needs, so Size or more means it was cut; a
    // negative result means formatting failed.
    return length >= 0 && length < static_cast<int>(Size);
}

// The file name after the last backslash, cut at its first "_".
void NotebookName(const std::string_view path, char (&name)[kPathFieldSize])
{
    // "Movie\intro_en.avi" gives "intro". Without a "_" find returns npos and substr keeps the
    // whole file name, extension included.
    const std::size_t slash = path.find_last_of('\\');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    file = file.substr(0, file.find('_'));
    CopyBounded(name, file);
}

}  // namespace

SubtitledMovie::SubtitledMovie() : SubtitledMovie(MakePlayer) {}

// Calling an empty std::function throws, so one is replaced here and OpenPlayer can call the
// factory untested.
SubtitledMovie::SubtitledMovie(PlayerFactory playerFactory)
    : factory(playerFactory ? std::move(playerFactory) : PlayerFactory(MakePlayer))
{
}

SubtitledMovie::~SubtitledMovie()
{
    Close();
}

void SubtitledMovie::SetBaseDir(const char* const folder)
{
    CopyBounded(baseDir, folder != nullptr ? folder : "");
}

void SubtitledMovie::SetNamedBy(const char* const file)
{
    CopyBounded(namedBy, file != nullptr ? file : "");
}

bool SubtitledMovie::Open(const char* const name, ICallback* const newCallback, void* const arg)
{
    Finish();
    callback = newCallback;
    callbackArg = arg;
    if (name == nullptr || !OpenPlayer(name)) {
        // The owner is told at once, as at the end of the movie.
        if (player == nullptr) {
            // Without a player Finish would return at once, so the callback is told here, through
            // the parameter because Close clears the member. No note is added.
            movieName[0] = '\0';
            Close();
            if (newCallback != nullptr) {
                newCallback->Notify(arg);
            }
        } else {
            // The player exists but could not open the file: Finish adds the note under the name
            // OpenPlayer set and tells the owner.
            Finish();
        }
        return false;
    }
    if (g_settings != nullptr && g_settings->subtitle != 0) {
        const std::string_view movie(name);
        const std::string_view stem = movie.size() >= kExtensionLength ? movie.substr(0, movie.size() - kExtensionLength) : movie;
        char srtName[kPathFieldSize];
        char path[kPathFieldSize];
        // The stem drops the last 4 characters, whatever they are, and is not zero-terminated, so
        // its length goes in as the precision: "intro.avi" gives "intro_", the language and
        // ".srt". If the name does not fit, the movie stays open without subtitles.
        if (FormatPath(srtName, "%.*s_%s.srt", static_cast<int>(stem.size()), stem.data(), g_settings->language) &&
            JoinDataPath(path, baseDir, "Movie\\", srtName, namedBy)) {
            LoadSrt(path);
        }
    }
    return true;
}

// Makes the slot and the player and opens the movie; the movie's notebook name is set first,
// so that a movie that fails to open finishes under its own name. A name that leaves the data
// folder opens nothing and is said once, however often it is tried.
bool SubtitledMovie::OpenPlayer(const char* const name)
{
    if (std::strcmp(name, refusedName) == 0) {
        return false;
    }
    char path[kPathFieldSize];
    if (!JoinDiskDataPath(path, baseDir, "Movie\\", name, namedBy)) {
        // Only a name that leaves the data folder is remembered, and only the last one; a name the
        // join turns down for another reason is tried again each time.
        if (!IsContainedDataPath(name)) {
            CopyBounded(refusedName, name);
        }
        return false;
    }
    NotebookName(path, movieName);
    soundSlot = g_soundManager != nullptr ? g_soundManager->CreateSlot(kSoundMovie, true) : nullptr;
    if (soundSlot == nullptr) {
        return false;
    }
    const bool halfHeight = g_settings != nullptr && g_settings->lowQuality != 0;
    player = factory(soundSlot->sound, halfHeight);
    return player != nullptr && player->Open(path);
}

bool SubtitledMovie::Start(const bool shouldLoop, const bool blockingStart)
{
    if (player == nullptr) {
        return false;
    }
    loop = shouldLoop;
    player->Play(loop, blockingStart);
    PlaceOnScreen();
    return true;
}

void SubtitledMovie::PlaceOnScreen()
{
    const i32 width = player->GetWidth();
    const i32 height = player->GetHeight();
    // A 600 by 300 movie is shown at 800 by 400 with 100 free above and below. Other sizes are
    // kept and centred: 640 by 480 lands at (80, 60), and a width of 1000 gives x = -100, cutting
    // both sides alike.
    if (width == kBandMovieWidth && height == kBandMovieHeight) {
        player->SetSize(kBandWidth, kBandHeight);
        player->SetPosition(0.0f, static_cast<f32>(kBandTop));
    } else {
        player->SetPosition(static_cast<f32>((kScreenWidth - width) / 2), static_cast<f32>((kScreenHeight - height) / 2));
    }
}

bool SubtitledMovie::Play(const char* const name, ICallback* const newCallback, void* const arg, const bool shouldLoop,
                          const bool blockingStart)
{
    return Open(name, newCallback, arg) && Start(shouldLoop, blockingStart);
}

void SubtitledMovie::Update()
{
    if (player == nullptr) {
        return;
    }
    player->Update();
    if (player->IsPlaying()) {
        u32 key = 0;
        if (g_inputDevice != nullptr && g_inputDevice->PopKey(key) && key == kEscape) {
            Finish();
            return;
        }
    } else {
        Finish();
        return;
    }
    subtitles.Update(GetTime());
}

void SubtitledMovie::Finish()
{
    if (player == nullptr) {
        return;
    }
    // Close clears these members, so they are copied first. Notify comes last, with everything
    // closed and no member read after it, so a movie the owner opens from the callback is not
    // closed again here.
    ICallback* const owner = callback;
    void* const ownerArg = callbackArg;
    char name[kPathFieldSize];
    CopyBounded(name, movieName);
    Close();
    if (name[0] != '\0' && g_notebook != nullptr) {
        const i32 day = g_game != nullptr ? g_game->GetVariable("day") : 0;
        g_notebook->AddNoteForMovie(name, day);
    }
    if (owner != nullptr) {
        owner->Notify(ownerArg);
    }
}

void SubtitledMovie::Close()
{
    subtitles.Clear();
    // The player goes before its slot, since it was built on that slot's sound. The pointers end
    // null, so a second Close releases nothing.
    player.reset();
    if (soundSlot != nullptr && g_soundManager != nullptr) {
        g_soundManager->ReleaseSlot(soundSlot);
    }
    soundSlot = nullptr;
    callback = nullptr;
    callbackArg = nullptr;
    movieName[0] = '\0';
}

void SubtitledMovie::SetPosition(const f32 x, const f32 y)
{
    if (player != nullptr) {
        player->SetPosition(x, y);
    }
}

void SubtitledMovie::SetColour(const u32 argb)
{
    if (player != nullptr) {
        player->SetColour(argb);
    }
}

void SubtitledMovie::Freeze()
{
    if (player != nullptr) {
        player->Freeze();
    }
}

bool SubtitledMovie::HasStarted() const
{
    return player != nullptr && player->HasVideoStarted();
}

f32 SubtitledMovie::GetDuration() const
{
    return player != nullptr ? player->GetDuration() : 0.0f;
}

f32 SubtitledMovie::GetTime() const
{
    return HasStarted() ? static_cast<f32>(player->GetElapsed()) : 0.0f;
}

void SubtitledMovie::LoadSrt(const char* const path)
{
    // Cleared first, so a null path or a file that does not open leaves no cues of an earlier
    // movie.
    subtitles.Clear();
    FileHandle file;
    DataBuffer bytes;
    if (path == nullptr || !file.Open(path)) {
        return;
    }
    // A file cut short gives the cues of what came.
    ReadWhole(file, path, bytes);
    subtitles.SetCues(ParseSrt(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()));
}
