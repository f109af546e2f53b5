/*
 * Plays the start-up movie and lets the player skip it. Start takes a sound slot, makes a
 * MoviePlayer on that slot's sound through the factory, and places the picture; Update then
 * advances it once per frame until it ends or is skipped. Both endings go through Stop, which
 * drops the player and gives the slot back. The drawing set-up is done once in Start, so other
 * code must not change those render states while the movie runs.
 */
#include "app/IntroMovie.h"

#include "audio/SoundManager.h"
#include "compat/win32/Win32Keys.h"
#include "compat/win32/Win32Stderr.h"
#include "graphics/Matrix4.h"
#include "graphics/RenderDevice.h"
#include "movie/MoviePlayer.h"
#include "platform/DiskPaths.h"
#include "platform/FileSystem.h"
#include "platform/InputDevice.h"
#include "platform/Settings.h"

#include <cstdio>
#include <utility>

namespace {

constexpr const char* kIntroPath = "System\\Intro\\kzl.kmv";
constexpr i32 kScreenWidth = 800;
constexpr i32 kScreenHeight = 600;
// A movie of exactly this size is stretched to the wide band of the screen.
constexpr i32 kLogoWidth = 600;
constexpr i32 kLogoHeight = 300;
constexpr i32 kBandWidth = 800;
constexpr i32 kBandHeight = 400;
constexpr i32 kBandTop = 100;

std::unique_ptr<MoviePlayer> MakePlayer(Sound* const track, const bool halfHeight)
{
    return std::make_unique<MoviePlayer>(track, halfHeight);
}

bool IntroPath(char (&path)[kPathFieldSize])
{
    if (g_fileSystem == nullptr) {
        return false;
    }
    char base[kPathFieldSize] = {};
    g_fileSystem->GetBasePath(base);
    const int length = std::snprintf(path, sizeof(path), "%s%s", base, kIntroPath);
    // snprintf returns the length it needed, so a value equal to the buffer size or above means
    // the path was cut.
    return length > 0 && length < static_cast<int>(sizeof(path));
}

void Prepare2D()
{
    if (g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 0);
    device.SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Point));
    const Matrix4 identity;
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &identity);
    Matrix4 projection;
    MatrixOrthoOffCenter(projection, 0.0f, 0.0f, static_cast<f32>(kScreenWidth), static_cast<f32>(kScreenHeight),
                         -1.0f, 1.0f);
    device.SetTransform(TransformKind::Projection, &projection);
}

// With no input device each key counts as up, so the movie can then only run to its end.
bool IsDown(const i32 virtualKey)
{
    return g_inputDevice != nullptr && g_inputDevice->IsKeyDown(virtualKey);
}

} // namespace

IntroMovie::IntroMovie() : IntroMovie(MakePlayer) {}

IntroMovie::IntroMovie(PlayerFactory playerFactory) : factory(std::move(playerFactory)) {}

IntroMovie::~IntroMovie()
{
    Release();
}

// A failure may leave the slot or the player held; the destructor gives them back.
bool IntroMovie::Start()
{
    char path[kPathFieldSize] = {};
    if (!IntroPath(path)) {
        SayOnStderr("caldrevin: the path of the start-up movie %s is too long\n", kIntroPath);
        return false;
    }
    channel = g_soundManager != nullptr ? g_soundManager->CreateSlot(kSoundMovie, true) : nullptr;
    if (channel == nullptr) {
        SayOnStderr("caldrevin: no sound slot for the start-up movie \"%s\"\n", DiskPathOf(path).c_str());
        return false;
    }
    const bool halfHeight = g_settings != nullptr && g_settings->lowQuality != 0;
    player = factory(channel->sound, halfHeight);
    mouseDown = false;
    escDown = false;
    if (player == nullptr || !player->Open(path)) {
        SayOnStderr("caldrevin: the start-up movie \"%s\" is missing or cannot be played\n",
                    DiskPathOf(path).c_str());
        return false;
    }
    Prepare2D();
    player->Play(false, false);
    const i32 width = player->GetWidth();
    const i32 height = player->GetHeight();
    if (width == kLogoWidth && height == kLogoHeight) {
        player->SetSize(kBandWidth, kBandHeight);
        // The band is centred: (600 - 400) / 2 = 100.
        player->SetPosition(0.0f, static_cast<f32>(kBandTop));
    } else {
        // A movie of another size keeps its size and is centred: 640 by 480 lands at 80, 60. One
        // larger than the screen gets negative offsets.
        player->SetPosition(static_cast<f32>((kScreenWidth - width) / 2), static_cast<f32>((kScreenHeight - height) / 2));
    }
    return true;
}

void IntroMovie::Update()
{
    if (player == nullptr) {
        return;
    }
    player->Update();
    if (IsDown(VK_LBUTTON)) {
        mouseDown = true;
    }
    if (IsDown(VK_ESCAPE)) {
        escDown = true;
    }
    if (!player->IsPlaying()) {
        Stop();
        return;
    }
    // A skip takes effect on release, not on press: a button seen down in frames 10 to 12 and up
    // in frame 13 stops the movie in frame 13.
    if (mouseDown && !IsDown(VK_LBUTTON)) {
        Stop();
    } else if (escDown && !IsDown(VK_ESCAPE)) {
        Stop();
    }
}

void IntroMovie::Stop()
{
    player.reset();
    Release();
}

void IntroMovie::Release()
{
    // The player goes before the slot because it was built on the slot's sound. Nulling the
    // channel makes a second call, as from the destructor after Stop, do nothing.
    player.reset();
    if (channel != nullptr && g_soundManager != nullptr) {
        g_soundManager->ReleaseSlot(channel);
    }
    channel = nullptr;
}
