#pragma once

#include "platform/Types.h"

#include <functional>
#include <memory>

class MoviePlayer;
class Sound;
struct SoundSlot;

// The start-up logo movie "System\Intro\kzl.kmv", a loose file of the data folder, played before
// anything else. A full press and release of the left button or of Esc skips it; holding does not.
class IntroMovie {
public:
    // Makes the movie player on the track of the movie's sound slot.
    using PlayerFactory = std::function<std::unique_ptr<MoviePlayer>(Sound* track, bool halfHeight)>;

    IntroMovie();
    explicit IntroMovie(PlayerFactory playerFactory);
    IntroMovie(const IntroMovie&) = delete;
    IntroMovie& operator=(const IntroMovie&) = delete;
    // Releases what is still held.
    ~IntroMovie();

    // Opens and starts the movie. False, with a message on standard error, when there is no sound
    // slot for its track or the movie cannot be opened.
    bool Start();
    // Once a frame while the movie is on: draws it and stops it when skipped or finished.
    void Update();
    void Stop();
    void Release();

    bool IsOver() const { return player == nullptr; }
    const MoviePlayer* GetPlayer() const { return player.get(); }

private:
    PlayerFactory factory;
    std::unique_ptr<MoviePlayer> player;
    SoundSlot* channel = nullptr;
    bool mouseDown = false;
    bool escDown = false;
};
