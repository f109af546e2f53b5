#pragma once

#include "movie/MovieTexture.h"
#include "platform/Bitmap.h"
#include "puzzles/Puzzle.h"
#include "scene/Callback.h"

#include <functional>
#include <memory>
#include <vector>

class Texture;

// The camera obscura (key "camera"): the choice list offers the places of the level's camera table
// known on the map; the chosen place's movie is projected onto the round table through a mask,
// faded in and out over the still picture. When the wanted character is at that place
// ("agent_location" is its index + 1) the movie shows the character and a narration follows.
class CameraPuzzle final : public Puzzle, public ICallback {
public:
    using MovieTextureFactory = std::function<std::unique_ptr<MovieTexture>()>;

    // An empty factory makes the engine's own movie textures.
    explicit CameraPuzzle(MovieTextureFactory movies = {});
    ~CameraPuzzle() override;

    // The movie's alpha (0 to 255): rising over its first second, falling over its last.
    static i32 MovieAlpha(f64 elapsed, f64 duration);

    bool Enter() override;
    void Unload() override;
    void Render() override;
    void OnMenuSelect(const char* menu, i32 index) override;

    // The narration's end shows the choice list again.
    void Notify(void* arg) override;

    const std::vector<const char*>& Choices() const { return labels; }
    bool AgentShown() const { return agentShown; }
    bool IsMovieOpen() const { return movie != nullptr; }
    const Bitmap& Mask() const { return mask; }

private:
    void LoadMask();
    void ShowChoices();
    void StartMovie(const char* name);
    void AfterMovie();
    void ReleaseStill();

    MovieTextureFactory makeMovie;
    std::unique_ptr<MovieTexture> movie;
    Bitmap mask;
    Texture* still = nullptr;
    bool menuPending = false;
    bool agentShown = false;
    std::vector<i32> offered;
    std::vector<const char*> labels;
};
