/*
 * Plays numbered pictures on one texture, stretched over a quad that faces the camera. Load reads
 * the pictures into memory and notes the start time; Update derives the frame from the time passed
 * since then and uploads it when it differs. Build has to run again after the position or the
 * camera moves, because Render only draws the vertices it left behind. The object holds a
 * reference on its texture and gives it up on reload and destruction.
 */
#include "puzzles/AnimBillboard.h"

#include "compat/win32/Win32Stderr.h"
#include "graphics/Camera.h"
#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "graphics/Texture.h"
#include "platform/EngineClock.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A format with exactly one conversion, an integer ("%d", "%04d", ...), and no other '%'.
bool IsFrameFormat(const char* const format)
{
    // The format goes to snprintf with a single integer, so a conversion that would read anything
    // else is refused: "f%03d.tga" passes, "%s" and "%d%%" do not.
    const char* const percent = std::strchr(format, '%');
    if (percent == nullptr) {
        return false;
    }
    const char* at = percent + 1;
    while (*at >= '0' && *at <= '9') {
        ++at;
    }
    return (*at == 'd' || *at == 'i') && std::strchr(at, '%') == nullptr;
}

}  // namespace

AnimBillboard::~AnimBillboard()
{
    if (texture != nullptr) {
        texture->Release();
    }
}

bool AnimBillboard::LoadFrame(const char* const format, const i32 index)
{
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, format, index);
    // snprintf returns the length it needed; one that reaches the buffer size means a cut path,
    // which could name another file.
    if (length < 0 || length >= static_cast<int>(sizeof path) || g_resourceManager == nullptr) {
        return false;
    }
    Bitmap& frame = frames[static_cast<std::size_t>(index)];
    if (!g_resourceManager->LoadImage(path, frame)) {
        frame.Free();
        return false;
    }
    const Bitmap& first = frames[0];
    // The texture is created in the size of frame 0 and reused for every upload, so other sizes
    // cannot go into it.
    if (index > 0 && (frame.Width() != first.Width() || frame.Height() != first.Height())) {
        SayOnStderr("caldrevin: billboard: frame \"%s\" skipped: %d x %d, not the %d x %d of the first\n", path,
                    frame.Width(), frame.Height(), first.Width(), first.Height());
        frame.Free();
        return false;
    }
    return true;
}

bool AnimBillboard::Load(const char* const format, const i32 count, const i32 framesPerSecond, const f32 halfW,
                         const f32 halfH)
{
    if (texture != nullptr) {
        texture->Release();
        texture = nullptr;
    }
    // Cleared before the arguments are checked: after a refused Load, FrameAt gives -1 and Update
    // does nothing.
    frames.reset();
    frameCount = 0;
    currentFrame = -1;
    if (format == nullptr || !IsFrameFormat(format) || count <= 0 || count > kMaxFrames) {
        return false;
    }
    frames = std::make_unique<Bitmap[]>(static_cast<std::size_t>(count));
    frameCount = count;
    fps = framesPerSecond;
    halfWidth = halfW;
    halfHeight = halfH;
    startTicks = EngineClockNow();
    if (!LoadFrame(format, 0)) {
        return false;
    }
    // A later frame that fails leaves a gap and does not fail the whole load.
    for (i32 i = 1; i < count; ++i) {
        LoadFrame(format, i);
    }
    // Without a device the pictures are still loaded and the result is true; Render then draws
    // nothing.
    if (g_renderDevice != nullptr) {
        g_renderDevice->CreateTexture(&texture, frames[0].Width(), frames[0].Height(), TextureFlags::Alpha);
    }
    if (texture != nullptr) {
        texture->Upload(frames[0]);
        currentFrame = 0;
    }
    return true;
}

bool AnimBillboard::HasFrame(const i32 index) const
{
    return index >= 0 && index < frameCount && frames[static_cast<std::size_t>(index)].HasPixels();
}

i32 AnimBillboard::FrameAt(const f64 seconds) const
{
    if (frameCount <= 0) {
        return -1;
    }
    // At 10 frames per second, 2.35 s gives frame 23, and with 8 frames 23 % 8 shows frame 7.
    const f64 frame = std::trunc(seconds * static_cast<f64>(fps));
    // The negated comparison also catches NaN, and the upper bound keeps the cast to i64 in range.
    if (!(frame >= 0.0) || frame > 1.0e15) {
        return 0;
    }
    return static_cast<i32>(static_cast<i64>(frame) % frameCount);
}

void AnimBillboard::Update()
{
    const i32 frame = FrameAt(EngineSecondsSince(startTicks));
    if (frame < 0 || frame == currentFrame) {
        return;
    }
    // Moves on even over a gap, so the gap is looked at once and the texture keeps the previous
    // picture.
    currentFrame = frame;
    if (texture != nullptr && HasFrame(frame)) {
        texture->Upload(frames[static_cast<std::size_t>(frame)]);
    }
}

void AnimBillboard::Build(const Camera& camera)
{
    // The half sizes are added after the view transform, which keeps the quad parallel to the
    // screen however the camera turns.
    const Vec4 p = camera.View().Transform(position);
    const f32 left = p.x - halfWidth;
    const f32 right = p.x + halfWidth;
    // The quad's centre lies half of halfHeight above the position: at p.y 0 with a halfHeight of
    // 2 it spans -1 to 3.
    const f32 bottom = p.y + halfHeight / 2.0f - halfHeight;
    const f32 top = p.y + halfHeight / 2.0f + halfHeight;
    const u32 white = PackArgb(255, 255, 255, 255);
    // The order top left, top right, bottom left, bottom right makes the two triangles of the
    // strip that Render draws.
    vertices[0] = {left, top, p.z, white, 0.0f, 1.0f};
    vertices[1] = {right, top, p.z, white, 1.0f, 1.0f};
    vertices[2] = {left, bottom, p.z, white, 0.0f, 0.0f};
    vertices[3] = {right, bottom, p.z, white, 1.0f, 0.0f};
}

void AnimBillboard::Render() const
{
    if (g_renderDevice == nullptr || texture == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    // Depth is tested but not written: nearer objects hide the quad, while its transparent parts
    // do not block what is drawn later.
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 1);
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    device.SetVertexFormat(kSpriteVertexFormat);
    device.SetTexture(texture);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), vertices, 4);
}
