/*
 * Shows a list of pictures one after another, timed from a single start time. The node file gives
 * the frames with their lengths; Enter loads the first two pictures, starts the sound and then
 * reads the clock. Each Render compares the elapsed time with the current frame's end time and
 * draws, blends or moves on by one frame. Two picture slots are enough, because the next one is
 * handed over to the current one and then filled again.
 */
#include "puzzles/SlideshowPuzzle.h"

#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "graphics/RenderDevice.h"
#include "platform/EngineClock.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "puzzles/SequenceTrack.h"

#include <cstring>

void SlideshowPuzzle::LoadCustomElement(const TiXmlElement* const element)
{
    if (element == nullptr) {
        return;
    }
    if (std::strcmp(element->Value(), "frames") == 0) {
        LoadFrames(*element);
    } else if (std::strcmp(element->Value(), "sound") == 0) {
        XmlElementRef(element).StringAttribute("file", soundFile);
    }
}

void SlideshowPuzzle::LoadFrames(const TiXmlElement& element)
{
    frames.clear();
    frames.reserve(static_cast<std::size_t>(XmlCountChildren(&element)));
    f32 endTime = 0.0f;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "frame") != 0) {
            continue;
        }
        const XmlElementRef frameElement(child);
        SlideFrame& frame = frames.emplace_back();
        frameElement.StringAttribute("image", frame.image);
        frameElement.FloatAttribute("length", frame.length);
        frameElement.FloatAttribute("fade", frame.fade);
        endTime += frame.length;
        // End times are running sums, so Render needs only one clock reading: lengths of 3, 2 and
        // 4 seconds give 3, 5 and 9.
        frame.endTime = endTime;
    }
}

bool SlideshowPuzzle::Enter()
{
    frameIndex = 0;
    running = true;
    // Has to be reset with the picture: after a two-frame show it still holds 1, and
    // LoadNextPicture would skip frame 1 on the next entry.
    nextTried = -1;
    next.Release();
    if (frames.empty()) {
        current.Release();
    } else {
        current.Load(Dir(), frames.front().image, true);
        LoadNextPicture();
    }
    ReleaseSequenceTrack(track);
    track = PlaySequenceTrack(Dir(), soundFile, kSoundSpeech);
    // Read after the track call, which may wait for the sound, so that the wait does not shorten
    // the first frame.
    startTime = EngineClockNow();
    if (g_game != nullptr) {
        g_game->PauseMusic();
    }
    return StandNode::Enter();
}

void SlideshowPuzzle::Unload()
{
    current.Release();
    next.Release();
    ReleaseSequenceTrack(track);
    Puzzle::Unload();
    if (g_game != nullptr) {
        g_game->ResumeMusic();
    }
}

void SlideshowPuzzle::LoadNextPicture()
{
    const i32 nextIndex = frameIndex + 1;
    if (nextIndex >= FrameCount() || nextTried == nextIndex || next.IsLoaded()) {
        return;
    }
    nextTried = nextIndex;
    next.Load(Dir(), frames[static_cast<std::size_t>(nextIndex)].image, true);
}

void SlideshowPuzzle::Render()
{
    StandNode::Render();
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetTextureMode(static_cast<u32>(TextureModeKind::Filter), static_cast<u32>(TextureFilter::Point));
    }
    const f64 seconds = EngineSecondsSince(startTime);
    // Also true without frames (0 >= -1), which keeps the indexing below within the vector.
    if (frameIndex >= FrameCount() - 1) {
        RenderLastFrame(seconds);
        return;
    }
    LoadNextPicture();
    const f64 remaining = frames[static_cast<std::size_t>(frameIndex)].endTime - seconds;
    const f64 fade = frames[static_cast<std::size_t>(frameIndex) + 1].fade;
    if (remaining >= fade) {
        current.Draw(255);
        return;
    }
    if (remaining > 0.0) {
        current.Draw(255);
        next.Draw(AlphaOf(1.0 - remaining));
        return;
    }
    // At most one frame is passed per call; after a long stall the following calls catch up one by
    // one.
    Advance();
    current.Draw(255);
}

void SlideshowPuzzle::RenderLastFrame(const f64 seconds)
{
    // Without frames the sequence is over at once.
    const f64 endTime = frames.empty() ? 0.0 : frames.back().endTime;
    if (running && seconds >= endTime) {
        // Cleared before the call, so that the end function runs once per entry.
        running = false;
        CallFunction(kEndFunction);
    }
    current.Draw(255);
}

void SlideshowPuzzle::Advance()
{
    current.TakeFrom(next);
    ++frameIndex;
}
