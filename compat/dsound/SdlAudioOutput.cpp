/*
 * Opens an SDL playback stream whose callback pulls frames from the output's own mixer, and closes
 * it again. An offline output leaves device at 0, which makes Pause and the destructor skip SDL.
 */
#include "compat/dsound/SdlAudioOutput.h"

#include <SDL.h>

namespace {

constexpr int kCallbackFrames = 1024;

void RenderCallback(void* user, Uint8* stream, const int length)
{
    auto* mixer = static_cast<Mixer*>(user);
    // SDL gives the length in bytes and a 16-bit stereo frame takes 4, so 4096 bytes ask for 1024
    // frames.
    mixer->Render(reinterpret_cast<std::int16_t*>(stream), static_cast<std::uint32_t>(length) / 4);
}

} // namespace

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Open(const bool offline)
{
    std::shared_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    if (offline) {
        return output;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(Mixer::kOutputRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kCallbackFrames;
    wanted.callback = RenderCallback;
    wanted.userdata = output->mixer.get();
    SDL_AudioSpec obtained{};
    output->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output->device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return output;
}

SdlAudioOutput::~SdlAudioOutput()
{
    if (device != 0) {
        // The callback holds a bare pointer to the mixer, so the device closes before the mixer
        // member is released after this body.
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Pause(const bool paused)
{
    if (device != 0) {
        SDL_PauseAudioDevice(device, paused ? 1 : 0);
    }
}
