#pragma once

#include "puzzles/Puzzle.h"
#include "puzzles/SequencePicture.h"

#include <vector>

struct SoundSlot;

// One picture of a slideshow: shown until its end time (the sum of its and the earlier lengths),
// the next one fading in over its last `fade` seconds.
struct SlideFrame {
    char image[kNameFieldSize] = {};
    f32 length = 1.0f;
    f32 endTime = 0.0f;
    f32 fade = 0.5f;
};

// A narrated picture sequence (key "slideshow"): the "frames" of the node file cross-faded one
// into the next over the streamed "sound", timed on the engine clock; "end_movie" runs once the
// last frame's time is up, and the last picture stays. Without frames it runs at once.
class SlideshowPuzzle final : public Puzzle {
public:
    static constexpr const char* kEndFunction = "end_movie";

    bool Enter() override;
    void Unload() override;
    void Render() override;
    void LoadCustomElement(const TiXmlElement* element) override;

    i32 FrameCount() const { return static_cast<i32>(frames.size()); }
    const SlideFrame& FrameAt(const i32 index) const { return frames[static_cast<std::size_t>(index)]; }
    i32 CurrentFrame() const { return frameIndex; }
    bool IsRunning() const { return running; }
    bool HasNextPicture() const { return next.IsLoaded(); }

private:
    void LoadFrames(const TiXmlElement& element);
    void LoadNextPicture();
    void RenderLastFrame(f64 seconds);
    void Advance();

    std::vector<SlideFrame> frames;
    char soundFile[kNameFieldSize] = {};
    i32 frameIndex = 0;
    SequencePicture current;
    SequencePicture next;
    // The frame whose picture was last tried for the next slot, so that a missing file is read once.
    i32 nextTried = -1;
    SoundSlot* track = nullptr;
    i64 startTime = 0;
    bool running = false;
};
