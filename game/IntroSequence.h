#pragma once

#include "game/SubtitledMovie.h"
#include "platform/Types.h"
#include "scene/LayerList.h"

// The adventure's intro from "%s\Movie\intro.xml" of the level folder: a subtitled movie between
// layers of pictures drawn behind and in front of it, darkening to black over its last second.
class IntroSequence {
public:
    IntroSequence() = default;
    explicit IntroSequence(SubtitledMovie::PlayerFactory playerFactory) : movie(std::move(playerFactory)) {}
    IntroSequence(const IntroSequence&) = delete;
    IntroSequence& operator=(const IntroSequence&) = delete;
    ~IntroSequence();

    // True when the level has an intro and its movie plays; it is pending from then on.
    bool Load(const char* levelDir);
    // Once a frame while pending: layers, movie and fade; the intro stops when the movie has ended.
    void Update();
    // Ends it now; the layers are released.
    void Stop();

    bool IsPending() const { return pending; }
    bool HasSubtitles() const { return movie.HasSubtitles(); }
    const SubtitledMovie& Movie() const { return movie; }
    i32 LayerCount() const { return backLayers.Count() + frontLayers.Count(); }

private:
    void ClearLayers();

    bool pending = false;
    LayerList backLayers;
    LayerList frontLayers;
    SubtitledMovie movie;
    char folder[kPathFieldSize] = {};
    f32 duration = 0.0f;
};
