/*
 * Implements a Direct3D 8 device on an OpenGL context in an SDL window. Opening and Reset both
 * build the frame, then fit the window, then reset the state. State calls and clears pass through
 * Record or Recorded, and whatever changes textures or the target calls DrawRecordedCalls first,
 * so that earlier calls meet the contents they were made for. The frame is drawn straight into the
 * window when format and pixel size agree, otherwise into a framebuffer object that Present copies
 * there; windowFormatMatches, framesInWindow and target carry that choice.
 */
#include "compat/d3d8/D3D8Device.h"

#include "compat/d3d8/D3D8Adapter.h"
#include "compat/d3d8/D3D8Testing.h"
#include "compat/d3d8/D3D8Texture.h"
#include "compat/d3d8/GlCapabilities.h"
#include "compat/win32/Win32WindowSdl.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

// Fills each zero dimension by itself from the drawable: a request of 0x600 in a 1280x720 drawable
// becomes 1280x600. The back buffer count becomes 1 even when zero was asked.
D3DPRESENT_PARAMETERS Completed(D3DPRESENT_PARAMETERS parameters, SDL_Window* const window)
{
    if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0) {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        parameters.BackBufferWidth = parameters.BackBufferWidth == 0 ? static_cast<UINT>(width) : parameters.BackBufferWidth;
        parameters.BackBufferHeight
            = parameters.BackBufferHeight == 0 ? static_cast<UINT>(height) : parameters.BackBufferHeight;
    }
    parameters.BackBufferCount = 1;
    return parameters;
}

int SetSwapInterval(const int interval)
{
    const auto& replacement = D3D8Overrides().setSwapInterval;
    return replacement ? replacement(interval) : SDL_GL_SetSwapInterval(interval);
}

// Bits of depth and stencil a depth format holds.
struct DepthBits {
    GLint depth;
    GLint stencil;
};

DepthBits DepthBitsOf(const D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16:
        return {16, 0};
    case D3DFMT_D24X8:
        return {24, 0};
    case D3DFMT_D32:
        return {32, 0};
    case D3DFMT_D24S8:
        return {24, 8};
    // No buffer reaches these values, so WindowMatchesFrame fails for an unknown format and the
    // frame stays in its own framebuffer.
    default:
        // None the window can stand for.
        return {std::numeric_limits<GLint>::max(), std::numeric_limits<GLint>::max()};
    }
}

// Where nobody carries out a full-screen request (an X server without a window manager), the
// window stays as it was made: it is moved and sized to cover its display here, which a window
// manager then takes over.
void CoverDisplay(SDL_Window* const window)
{
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds {};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        return;
    }
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
}

// Returns 0 when the display or its mode cannot be read; SDL also uses 0 for an unspecified rate.
int RefreshRateOf(SDL_Window* const window)
{
    SDL_DisplayMode mode {};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

GLint Bits(const GLenum query)
{
    // A query GL rejects leaves the variable alone, so it reads as zero bits.
    GLint bits = 0;
    glGetIntegerv(query, &bits);
    return bits;
}

} // namespace

D3D8Device::D3D8Device(D3D8Adapter* const owner, const HWND focusWindow, const DWORD flags)
    : adapter(owner)
    , window(focusWindow)
    , behaviorFlags(flags)
    , backBuffer(*this)
{
    // Keeps the adapter alive for as long as the device; the destructor gives the reference back.
    adapter->AddRef();
}

D3D8Device::~D3D8Device()
{
    // Gives back the reference SetTexture took. This comes before the loop because a texture
    // destroyed here may leave the list, which must not change while it is walked.
    if (boundTexture != nullptr) {
        boundTexture->Release();
    }
    for (D3D8Texture* const texture : textures) {
        texture->Orphan();
    }
    // A device whose Open failed early has no context, and then there are no GL objects to delete.
    // Those that exist must go while the context is still there.
    if (context != nullptr) {
        if (copyFramebuffer != 0) {
            gl.DeleteFramebuffers(1, &copyFramebuffer);
        }
        frame.Destroy();
        pipeline.Destroy();
        SDL_Window* const sdlWindow = Win32GetSdlWindow(window);
        // The window may already be gone, so it is checked before leaving full screen.
        if (sdlWindow != nullptr && !present.Windowed) {
            SDL_SetWindowFullscreen(sdlWindow, 0);
        }
        SDL_GL_MakeCurrent(sdlWindow, nullptr);
        SDL_GL_DeleteContext(context);
    }
    // The adapter goes back to the desktop mode before the release, which may delete it.
    adapter->SetFullScreenMode(nullptr);
    adapter->Release();
}

HRESULT D3D8Device::Create(D3D8Adapter* const adapter, const HWND window, const DWORD behaviorFlags,
    const D3DPRESENT_PARAMETERS& parameters, D3D8Device** const device)
{
    // The window must have been made with SDL's OpenGL flag, or no context can be created for it.
    SDL_Window* const sdlWindow = Win32GetSdlWindow(window);
    if (sdlWindow == nullptr || (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL) == 0) {
        return D3DERR_INVALIDCALL;
    }
    D3D8Device* const created = new (std::nothrow) D3D8Device(adapter, window, behaviorFlags);
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT result = created->Open(Completed(parameters, sdlWindow));
    if (FAILED(result)) {
        // A half-opened device is undone by Release and the destructor, which copes with a missing
        // context. The caller's pointer is not written.
        created->Release();
        return result;
    }
    *device = created;
    return D3D_OK;
}

// The context comes first because everything after it calls GL. The window is fitted before
// ResetState, which compares the drawable's size with the frame's.
HRESULT D3D8Device::Open(const D3DPRESENT_PARAMETERS& parameters)
{
    SDL_Window* const sdlWindow = Win32GetSdlWindow(window);
    context = CreateGlContext(sdlWindow);
    if (context == nullptr) {
        return D3DERR_NOTAVAILABLE;
    }
    const GlCapabilities& capabilities = GetGlCapabilities();
    // Zero means no override, as in the adapter's GetDeviceCaps, so both give the same limit.
    const DWORD overridden = D3D8Overrides().maxTextureSize;
    maxTextureSize = overridden != 0 ? overridden : static_cast<UINT>(capabilities.maxTextureSize);
    pipeline.Create();
    const HRESULT built = BuildFrame(parameters);
    if (FAILED(built)) {
        return built;
    }
    ApplyWindow(parameters);
    ResetState();
    return D3D_OK;
}

// Expects parameters that passed ValidatePresentParameters and have their sizes filled in: the
// colour format is dereferenced without a check. The device's own fields change only once the
// frame is created, so present still describes the earlier frame after a failure.
HRESULT D3D8Device::BuildFrame(const D3DPRESENT_PARAMETERS& parameters)
{
    const D3D8FormatInfo* const color = FindFormatInfo(parameters.BackBufferFormat);
    const D3D8FormatInfo* const depth
        = parameters.EnableAutoDepthStencil ? FindFormatInfo(parameters.AutoDepthStencilFormat) : nullptr;
    const HRESULT result = frame.Create(parameters.BackBufferWidth, parameters.BackBufferHeight, *color, depth,
        parameters.MultiSampleType);
    if (FAILED(result)) {
        return result;
    }
    present = parameters;
    // Formats are compared once per frame build, since only the window's size changes between
    // builds; ChooseFrameTarget checks that after each Present.
    windowFormatMatches = WindowMatchesFrame(parameters);
    backBuffer.Describe(parameters.BackBufferWidth, parameters.BackBufferHeight, parameters.BackBufferFormat,
        parameters.MultiSampleType);
    return D3D_OK;
}

void D3D8Device::ApplyWindow(const D3DPRESENT_PARAMETERS& parameters)
{
    SDL_Window* const sdlWindow = Win32GetSdlWindow(window);
    // Read before the switch, which changes it. SDL's desktop full-screen flag contains this bit,
    // so both kinds of full screen are seen.
    const bool wasFullScreen = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!parameters.Windowed) {
        if (!wasFullScreen) {
            CoverDisplay(sdlWindow);
        }
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
        // The adapter now reports the back buffer's size and format as the display mode, while the
        // real display keeps its desktop mode.
        const D3DDISPLAYMODE mode {parameters.BackBufferWidth, parameters.BackBufferHeight,
            parameters.FullScreen_RefreshRateInHz, parameters.BackBufferFormat};
        adapter->SetFullScreenMode(&mode);
    } else {
        SDL_SetWindowFullscreen(sdlWindow, 0);
        adapter->SetFullScreenMode(nullptr);
        // The frame's size when the window is made or leaves full screen; a size the player gave
        // the window stays, the frame letterboxed into it.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(sdlWindow, &width, &height);
        const bool frameSize = static_cast<UINT>(width) == parameters.BackBufferWidth
            && static_cast<UINT>(height) == parameters.BackBufferHeight;
        // A Reset that stays windowed does not resize: a window dragged to 1024x768 keeps that
        // size around an 800x600 frame.
        if ((wasFullScreen || !windowApplied) && !frameSize) {
            SDL_SetWindowSize(sdlWindow, static_cast<int>(parameters.BackBufferWidth),
                static_cast<int>(parameters.BackBufferHeight));
        }
        if (wasFullScreen) {
            SDL_SetWindowPosition(sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    windowApplied = true;
    ApplySwapInterval();
    pacer.SetRate(RefreshRateOf(sdlWindow));
}

// Tries each interval until one is accepted and records it. If all are refused, 0 is recorded.
void D3D8Device::ApplySwapInterval() const
{
    // Adaptive sync where the driver has it, then plain vertical sync, then none.
    constexpr int kIntervals[] = {-1, 1, 0};
    int accepted = 0;
    for (const int interval : kIntervals) {
        if (SetSwapInterval(interval) == 0) {
            accepted = interval;
            break;
        }
    }
    D3D8Record().swapInterval = accepted;
}

// Decides whether the window's own buffers can stand in for the frame. Multisampled frames are
// ruled out, and X8R8G8B8 needs a window without alpha bits, A8R8G8B8 one with exactly eight.
bool D3D8Device::WindowMatchesFrame(const D3DPRESENT_PARAMETERS& parameters) const
{
    if (parameters.MultiSampleType != D3DMULTISAMPLE_NONE || D3D8Overrides().offscreenFrame) {
        return false;
    }
    const bool alpha = parameters.BackBufferFormat == D3DFMT_A8R8G8B8;
    if (!alpha && parameters.BackBufferFormat != D3DFMT_X8R8G8B8) {
        return false;
    }
    // The bit queries describe the bound framebuffer, so the window's is bound for them and the
    // former one put back afterwards.
    GLint drawBinding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    const DepthBits wanted
        = parameters.EnableAutoDepthStencil ? DepthBitsOf(parameters.AutoDepthStencilFormat) : DepthBits {0, 0};
    const bool color = Bits(GL_RED_BITS) == 8 && Bits(GL_GREEN_BITS) == 8 && Bits(GL_BLUE_BITS) == 8
        && (alpha ? Bits(GL_ALPHA_BITS) == 8 : Bits(GL_ALPHA_BITS) == 0);
    // More depth bits than asked only resolve finer: a 16-bit buffer may be the window's 24 bits.
    const bool depth = Bits(GL_DEPTH_BITS) >= wanted.depth;
    const bool stencil = Bits(GL_STENCIL_BITS) >= wanted.stencil;
    const bool single = Bits(GL_SAMPLE_BUFFERS) == 0;
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    // Empties GL's error queue, so that a rejected query is not mistaken later for the failure of
    // another call.
    while (glGetError() != GL_NO_ERROR) {
    }
    return color && depth && stencil && single;
}

// Compares pixels rather than window units, which differ on high-density displays.
bool D3D8Device::DrawableMatchesFrame() const
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(Win32GetSdlWindow(window), &width, &height);
    return static_cast<UINT>(width) == frame.Width() && static_cast<UINT>(height) == frame.Height();
}

D3D8RenderTarget D3D8Device::FrameTarget() const
{
    // Framebuffer 0 is the window. The last field tells TargetRow and SetRenderTarget that its
    // rows run bottom-up.
    if (framesInWindow) {
        return {0, frame.Width(), frame.Height(), frame.HasDepth(), frame.HasStencil(), true};
    }
    return {frame.DrawFramebuffer(), frame.Width(), frame.Height(), frame.HasDepth(), frame.HasStencil(), false};
}

bool D3D8Device::TargetIsFrame() const
{
    return target.window || target.framebuffer == frame.DrawFramebuffer();
}

// Moves the frame between the window and its framebuffer object when the drawable's size starts or
// stops matching. A texture being drawn to stays the target.
void D3D8Device::ChooseFrameTarget()
{
    const bool wanted = windowFormatMatches && DrawableMatchesFrame();
    if (wanted == framesInWindow) {
        return;
    }
    const bool drawingFrame = TargetIsFrame();
    framesInWindow = wanted;
    if (drawingFrame) {
        // The viewport is copied and set again because its GL rows depend on the kind of target.
        // The copy also keeps SetViewport from reading the field it writes.
        const D3DVIEWPORT8 kept = viewport;
        SetRenderTarget(FrameTarget());
        SetViewport(&kept);
    }
}

// Turns a top edge into GL's lowest row. In a window 600 high, a rectangle at top 100 and height
// 200 starts at row 600 - 100 - 200 = 300; in a framebuffer object it starts at 100.
GLint D3D8Device::TargetRow(const UINT top, const UINT height) const
{
    return static_cast<GLint>(target.window ? target.height - top - height : top);
}

// Puts the device in its starting state. The target is chosen before the viewport is set, because
// SetViewport checks against the target's size.
void D3D8Device::ResetState()
{
    if (boundTexture != nullptr) {
        boundTexture->Release();
        boundTexture = nullptr;
    }
    inScene = false;
    framesInWindow = windowFormatMatches && DrawableMatchesFrame();
    SetRenderTarget(FrameTarget());
    pipeline.Reset(frame.HasDepth());
    const D3DVIEWPORT8 whole {0, 0, frame.Width(), frame.Height(), 0.0f, 1.0f};
    SetViewport(&whole);
}

ULONG D3D8Device::AddRef()
{
    return ++references;
}

ULONG D3D8Device::Release()
{
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT D3D8Device::TestCooperativeLevel()
{
    return D3D8Overrides().cooperativeLevel;
}

// Refuses to run while a default-pool texture is alive, as Direct3D 8 requires. Invalid parameters
// are turned down before the frame is touched.
HRESULT D3D8Device::Reset(D3DPRESENT_PARAMETERS* const parameters)
{
    // Calls recorded so far belong to the old frame and state, so they are drawn before either
    // changes.
    DrawRecordedCalls();
    const bool defaultPoolAlive = std::any_of(
        textures.begin(), textures.end(), [](const D3D8Texture* texture) { return texture->Pool() == D3DPOOL_DEFAULT; });
    if (parameters == nullptr || defaultPoolAlive) {
        return D3DERR_INVALIDCALL;
    }
    D3D8TestOverrides& overrides = D3D8Overrides();
    // The forced failure serves one call. The state is still reset, but frame and window stay as
    // they were.
    if (FAILED(overrides.nextResetResult)) {
        const HRESULT forced = overrides.nextResetResult;
        overrides.nextResetResult = D3D_OK;
        ResetState();
        return forced;
    }
    const HRESULT valid = adapter->ValidatePresentParameters(*parameters);
    if (FAILED(valid)) {
        return valid;
    }
    const D3DPRESENT_PARAMETERS previous = present;
    const D3DPRESENT_PARAMETERS completed = Completed(*parameters, Win32GetSdlWindow(window));
    HRESULT result = BuildFrame(completed);
    if (FAILED(result)) {
        // Goes back to the parameters that worked before. The window has not been changed yet,
        // since ApplyWindow runs only after a successful build.
        BuildFrame(previous);
        ResetState();
        return result;
    }
    ApplyWindow(completed);
    ResetState();
    // A successful Reset ends the lost state that TestCooperativeLevel reports.
    overrides.cooperativeLevel = D3D_OK;
    D3D8TestRecord& record = D3D8Record();
    record.presentParameters = completed;
    ++record.resetCount;
    return D3D_OK;
}

// Ends the frame: it is either skipped as a repeat or drawn and shown, then the next one is
// prepared. The rectangles, window and region passed in are ignored.
HRESULT D3D8Device::Present(const RECT*, const RECT*, HWND, const void*)
{
    SDL_Window* const sdlWindow = Win32GetSdlWindow(window);
    if (sdlWindow == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (const auto& hook = D3D8Overrides().beforePresent) {
        hook();
    }
    // Taken now because recording is switched off below. Still being on here means the record
    // holds the whole frame.
    const bool whole = recording;
    if (whole) {
        NoteRecordNeed();
    }
    if (RepeatsLastFrame(sdlWindow)) {
        recording = false;
        ++repeatsInARow;
        ++D3D8Record().framesRepeated;
        if (!D3D8Overrides().unpacedPresent) {
            // Nothing is swapped, but the empty call still goes through the pacer, so repeated
            // frames do not run past it.
            pacer.Present([] {});
        }
    } else {
        DrawRecordedCalls();
        repeatsInARow = 0;
        ShowFrame(sdlWindow);
    }
    lastRecordWhole = whole;
    if (whole) {
        // This frame becomes the one the next is compared with; swapping avoids copying the
        // record.
        std::swap(record, lastRecord);
    }
    // The drawable may have changed size: the next frame goes where it fits.
    ChooseFrameTarget();
    // BlitFrameToWindow leaves other framebuffers bound, and ChooseFrameTarget binds nothing when
    // the choice stands.
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    // Starts only after the target is settled, because SetRenderTarget calls DrawRecordedCalls and
    // would cut the new record short.
    BeginRecording();
    KeepRecordMemoryToNeed();
    return D3D_OK;
}

void D3D8Device::ShowFrame(SDL_Window* const sdlWindow)
{
    if (!framesInWindow) {
        BlitFrameToWindow(sdlWindow);
    }
    D3D8TestRecord& testRecord = D3D8Record();
    testRecord.framesInWindow = framesInWindow;
    ++testRecord.framesDrawn;
    // Remembers the size this frame was drawn for, read before the swap.
    SDL_GL_GetDrawableSize(sdlWindow, &shownDrawableWidth, &shownDrawableHeight);
    // A frame swapped while the window is off the screen goes nowhere: the window's requests wait
    // for one presented once it is back.
    if (IsOnScreen(sdlWindow)) {
        shownRepaintRequests = Win32RepaintRequests();
    }
    if (D3D8Overrides().unpacedPresent) {
        SDL_GL_SwapWindow(sdlWindow);
    } else {
        pacer.Present([sdlWindow] { SDL_GL_SwapWindow(sdlWindow); });
    }
}

// Scales the frame to the largest size that keeps its proportions and centres it. An 800x600 frame
// in a 1920x1080 drawable becomes 1440x1080, with 240 pixels of black on each side.
void D3D8Device::BlitFrameToWindow(SDL_Window* const sdlWindow)
{
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &drawableWidth, &drawableHeight);
    const GLint frameWidth = static_cast<GLint>(frame.Width());
    const GLint frameHeight = static_cast<GLint>(frame.Height());
    GLint width = drawableWidth;
    GLint height = drawableHeight;
    // Compares the proportions by cross-multiplying, which avoids rounding; the wide type keeps
    // the products from overflowing.
    if (static_cast<long long>(drawableWidth) * frameHeight > static_cast<long long>(drawableHeight) * frameWidth) {
        width = static_cast<GLint>(static_cast<long long>(drawableHeight) * frameWidth / frameHeight);
    } else {
        height = static_cast<GLint>(static_cast<long long>(drawableWidth) * frameHeight / frameWidth);
    }
    const GLint left = (drawableWidth - width) / 2;
    const GLint bottom = (drawableHeight - height) / 2;

    const GLuint source = frame.ResolvedFramebuffer();
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only letterbox bars need the black: a picture that fills the window covers every pixel.
    if (width != drawableWidth || height != drawableHeight) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source);
    const bool scaled = width != frameWidth || height != frameHeight;
    // The target's top and bottom are swapped to turn the picture over: the frame's rows run
    // top-down, the window's bottom-up. An unscaled copy uses GL_NEAREST, so pixels stay exact.
    gl.BlitFramebuffer(0, 0, frameWidth, frameHeight, left, bottom + height, left + width, bottom,
        GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
}

HRESULT D3D8Device::GetDisplayMode(D3DDISPLAYMODE* const mode)
{
    // In full screen this is the mode ApplyWindow gave the adapter, otherwise the desktop's.
    return adapter->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, mode);
}

HRESULT D3D8Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* const parameters)
{
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = {D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviorFlags};
    return D3D_OK;
}

HRESULT D3D8Device::CreateTexture(const UINT width, const UINT height, const UINT levels, const DWORD usage,
    const D3DFORMAT format, const D3DPOOL pool, IDirect3DTexture8** const texture)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3D8Texture* created = nullptr;
    const HRESULT result = D3D8Texture::Create(*this, width, height, levels, usage, format, pool, &created);
    // The caller's pointer is written only on success.
    if (SUCCEEDED(result)) {
        *texture = created;
    }
    return result;
}

void D3D8Device::OnTextureCreated(D3D8Texture& texture)
{
    DrawRecordedCalls();
    // The list holds plain pointers without references. It serves Reset's pool check and lets the
    // destructor orphan textures that outlive the device.
    textures.push_back(&texture);
}

void D3D8Device::OnTextureDestroyed(D3D8Texture& texture)
{
    // Recorded draws may sample it: they are drawn while it lives.
    DrawRecordedCalls();
    textures.erase(std::remove(textures.begin(), textures.end(), &texture), textures.end());
}

// Draws recorded before the change must sample the old contents, so they are carried out first.
void D3D8Device::OnTextureChanging()
{
    DrawRecordedCalls();
}

// Hands over the kept buffer if it is large enough, otherwise a new one. capacity receives the
// real size, which may exceed the request, or 0 when allocation fails.
std::unique_ptr<unsigned char[]> D3D8Device::TakeStagingBuffer(const std::size_t bytes, std::size_t& capacity)
{
    if (stagingBuffer != nullptr && stagingCapacity >= bytes) {
        capacity = stagingCapacity;
        stagingCapacity = 0;
        return std::move(stagingBuffer);
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bytes]);
    capacity = buffer != nullptr ? bytes : 0;
    return buffer;
}

void D3D8Device::ReturnStagingBuffer(std::unique_ptr<unsigned char[]> buffer, const std::size_t capacity)
{
    // Keeps one buffer, the larger of the two, up to a limit. After a take the kept capacity is 0,
    // so any non-empty buffer within the limit is accepted; others are freed on return.
    if (buffer != nullptr && capacity > stagingCapacity && capacity <= kLargestKeptStagingBuffer) {
        stagingBuffer = std::move(buffer);
        stagingCapacity = capacity;
    }
    D3D8Record().keptStagingBytes = stagingCapacity;
}

// Earlier calls are drawn into the old target first. The viewport is not adapted here, so callers
// must set it afterwards.
void D3D8Device::SetRenderTarget(const D3D8RenderTarget& renderTarget)
{
    DrawRecordedCalls();
    target = renderTarget;
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    pipeline.SetTargetBuffers(target.depth, target.stencil);
    // Either way Direct3D's top edge is the one GL gives a pixel centre lying on it: the window's
    // rows run bottom-up, those of framebuffer objects and textures top-down.
    gl.ClipControl(target.window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_ZERO_TO_ONE);
}

// Scenes do not nest: a second BeginScene fails until EndScene or a reset of the state.
HRESULT D3D8Device::BeginScene()
{
    if (inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = true;
    return D3D_OK;
}

HRESULT D3D8Device::EndScene()
{
    if (!inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = false;
    return D3D_OK;
}

HRESULT D3D8Device::Clear(const DWORD rectCount, const void* const rects, const DWORD flags, const D3DCOLOR color,
    const float z, const DWORD stencil)
{
    // Lists of rectangles are not supported, and clearing depth or stencil fails when the target
    // has none.
    if (rectCount != 0 || rects != nullptr || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0
        || ((flags & D3DCLEAR_ZBUFFER) != 0 && !target.depth) || ((flags & D3DCLEAR_STENCIL) != 0 && !target.stencil)) {
        return D3DERR_INVALIDCALL;
    }
    // A call that is not recorded is carried out at once.
    if (!Record(RecordedCall::Clear, flags, color, z, stencil)) {
        ClearTarget(flags, color, z, stencil);
    }
    return D3D_OK;
}

void D3D8Device::ClearTarget(const DWORD flags, const D3DCOLOR color, const float z, const DWORD stencil)
{
    GLbitfield buffers = 0;
    if ((flags & D3DCLEAR_TARGET) != 0) {
        // The colour is packed as alpha, red, green, blue: 0xFF336699 gives red 0.2, green 0.4,
        // blue 0.6 and alpha 1.
        glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
            static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
        buffers |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) != 0) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        // glClear obeys the write masks while a Direct3D clear does not, so they are opened here
        // and restored from the pipeline below.
        glDepthMask(GL_TRUE);
        buffers |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) != 0) {
        glClearStencil(static_cast<GLint>(stencil));
        glStencilMask(0xFFFFFFFF);
        buffers |= GL_STENCIL_BUFFER_BIT;
    }
    // Direct3D clears only inside the viewport. glClear ignores GL's viewport but obeys the
    // scissor, so that takes its place.
    glScissor(static_cast<GLint>(viewport.X), TargetRow(viewport.Y, viewport.Height),
        static_cast<GLsizei>(viewport.Width), static_cast<GLsizei>(viewport.Height));
    glEnable(GL_SCISSOR_TEST);
    glClear(buffers);
    // Left on, the scissor would clip later draws and the black bars in BlitFrameToWindow.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(pipeline.DepthWriteEnabled() ? GL_TRUE : GL_FALSE);
    glStencilMask(pipeline.StencilWriteMask());
}

HRESULT D3D8Device::SetViewport(const D3DVIEWPORT8* const newViewport)
{
    // The corner is checked before the subtractions, so the unsigned values cannot wrap: in a
    // target 800 wide, X 700 leaves 100, and a width of 200 is refused. The depth range is tested
    // as a negated condition so that NaN fails too.
    if (newViewport == nullptr || newViewport->Width == 0 || newViewport->Height == 0
        || newViewport->X > target.width || newViewport->Y > target.height
        || newViewport->Width > target.width - newViewport->X || newViewport->Height > target.height - newViewport->Y
        || !(newViewport->MinZ >= 0.0f && newViewport->MinZ <= newViewport->MaxZ && newViewport->MaxZ <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    return Recorded(
        [this, newViewport] {
            viewport = *newViewport;
            ApplyViewport();
            return D3D_OK;
        },
        RecordedCall::Viewport, *newViewport);
}

// Depends on the target's height and row order through TargetRow, so it must run again when the
// target changes.
void D3D8Device::ApplyViewport()
{
    glViewport(static_cast<GLint>(viewport.X), TargetRow(viewport.Y, viewport.Height),
        static_cast<GLsizei>(viewport.Width), static_cast<GLsizei>(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
    pipeline.SetViewportSize(viewport.Width, viewport.Height);
}

HRESULT D3D8Device::GetViewport(D3DVIEWPORT8* const out)
{
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = viewport;
    return D3D_OK;
}

HRESULT D3D8Device::SetTransform(const D3DTRANSFORMSTATETYPE state, const D3DMATRIX* const matrix)
{
    if (matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The record is given the matrix itself, not the caller's pointer. The lambda captures locals
    // by reference, so Recorded must be finished with it before returning.
    return Recorded([&] { return pipeline.SetTransform(state, matrix); }, RecordedCall::Transform, state, *matrix);
}

HRESULT D3D8Device::GetTransform(const D3DTRANSFORMSTATETYPE state, D3DMATRIX* const matrix)
{
    // Getters read the current state directly and are not recorded.
    return pipeline.GetTransform(state, matrix);
}

HRESULT D3D8Device::SetMaterial(const D3DMATERIAL8* const material)
{
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return Recorded([&] { return pipeline.Lighting().SetMaterial(material); }, RecordedCall::Material, *material);
}

HRESULT D3D8Device::GetMaterial(D3DMATERIAL8* const material)
{
    return pipeline.Lighting().GetMaterial(material);
}

HRESULT D3D8Device::SetLight(const DWORD index, const D3DLIGHT8* const light)
{
    if (light == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return Recorded([&] { return pipeline.Lighting().SetLight(index, light); }, RecordedCall::Light, index, *light);
}

HRESULT D3D8Device::GetLight(const DWORD index, D3DLIGHT8* const light)
{
    return pipeline.Lighting().GetLight(index, light);
}

HRESULT D3D8Device::LightEnable(const DWORD index, const BOOL enable)
{
    return Recorded(
        [&] { return pipeline.Lighting().LightEnable(index, enable); }, RecordedCall::LightEnable, index, enable);
}

HRESULT D3D8Device::GetLightEnable(const DWORD index, BOOL* const enable)
{
    return pipeline.Lighting().GetLightEnable(index, enable);
}

HRESULT D3D8Device::SetRenderState(const D3DRENDERSTATETYPE state, const DWORD value)
{
    // The pipeline's own result is returned, so an unsupported state is reported by this call.
    return Recorded([&] { return pipeline.SetRenderState(state, value); }, RecordedCall::RenderState, state, value);
}

HRESULT D3D8Device::GetRenderState(const D3DRENDERSTATETYPE state, DWORD* const value)
{
    return pipeline.GetRenderState(state, value);
}

HRESULT D3D8Device::SetTexture(const DWORD stage, IDirect3DTexture8* const texture)
{
    // Only one texture stage can be bound.
    if (stage != 0) {
        return D3DERR_INVALIDCALL;
    }
    // Valid only for textures this code created; a null texture unbinds, with GL name 0.
    D3D8Texture* const ours = static_cast<D3D8Texture*>(texture);
    const GLuint name = ours != nullptr ? ours->Name() : 0;
    return Recorded(
        [&] {
            // The new reference is taken before the old one is dropped: binding the same texture
            // again could otherwise destroy it in between.
            if (ours != nullptr) {
                ours->AddRef();
            }
            if (boundTexture != nullptr) {
                boundTexture->Release();
            }
            boundTexture = ours;
            pipeline.BindTexture(name);
            return D3D_OK;
        },
        RecordedCall::Texture, name);
}

HRESULT D3D8Device::SetTextureStageState(const DWORD stage, const D3DTEXTURESTAGESTATETYPE state, const DWORD value)
{
    return Recorded([&] { return pipeline.SetTextureStageState(stage, state, value); }, RecordedCall::StageState,
        stage, state, value);
}

// The value is treated as a vertex format, not as the handle of a shader program.
HRESULT D3D8Device::SetVertexShader(const DWORD vertexFormat)
{
    return Recorded(
        [&] { return pipeline.SetVertexFormat(vertexFormat); }, RecordedCall::VertexFormat, vertexFormat);
}
