#pragma once

#include "game/SubtitleTrack.h"
#include "platform/Types.h"

#include <functional>
#include <memory>

class ICallback;
class MoviePlayer;
class Sound;
struct SoundSlot;

// A full-screen movie of the level's "Movie" folder with its ".srt" subtitles in the selected
// language: it owns its player and the Movie sound slot of its track, ends on Esc or at its end,
// then adds the movie's notebook note and tells its owner.
class SubtitledMovie {
public:
    // Makes the movie player on the track of the movie's sound slot.
    using PlayerFactory = std::function<std::unique_ptr<MoviePlayer>(Sound* track, bool halfHeight)>;

    SubtitledMovie();
    // An empty factory makes the engine's own players.
    explicit SubtitledMovie(PlayerFactory playerFactory);
    SubtitledMovie(const SubtitledMovie&) = delete;
    SubtitledMovie& operator=(const SubtitledMovie&) = delete;
    ~SubtitledMovie();

    // The folder below which "Movie" is searched.
    void SetBaseDir(const char* folder);
    // The data file that names the movies, for the message on a name that leaves the data folder.
    void SetNamedBy(const char* file);
    // Opens the movie to be started later. False when it cannot be opened: the callback has then
    // been told already, once.
    bool Open(const char* name, ICallback* callback, void* arg);
    // False without an open movie.
    bool Start(bool loop, bool blockingStart = false);
    // Open, then Start.
    bool Play(const char* name, ICallback* callback, void* arg, bool loop, bool blockingStart = false);
    // Once a frame while open: draws, shows the due subtitle, ends on Esc or at the last frame.
    void Update();
    // Ends the movie now: closed, its note added, the owner told.
    void Finish();
    // Ends the movie without the note and without telling the owner.
    void Close();

    void SetPosition(f32 x, f32 y);
    void SetColour(u32 argb);
    void Freeze();

    bool IsOpen() const { return player != nullptr; }
    bool HasSubtitles() const { return subtitles.IsActive(); }
    bool HasStarted() const;
    f32 GetDuration() const;
    // Seconds on the movie clock; 0 until the first frame shows.
    f32 GetTime() const;
    const char* MovieName() const { return movieName; }
    const MoviePlayer* Player() const { return player.get(); }

    // Reads the cues through the file system; a missing file leaves the movie without subtitles.
    void LoadSrt(const char* path);

private:
    bool OpenPlayer(const char* name);
    void PlaceOnScreen();

    PlayerFactory factory;
    std::unique_ptr<MoviePlayer> player;
    ICallback* callback = nullptr;
    void* callbackArg = nullptr;
    SoundSlot* soundSlot = nullptr;
    char baseDir[kPathFieldSize] = {};
    char namedBy[kPathFieldSize] = {};
    char refusedName[kPathFieldSize] = {};
    SubtitleTrack subtitles;
    bool loop = false;
    char movieName[kPathFieldSize] = {};
};
