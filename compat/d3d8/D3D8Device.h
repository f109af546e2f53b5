#pragma once

// IDirect3DDevice8 on an OpenGL context of the SDL window, with Direct3D's clip conventions (depth
// 0..1, pixel centres on whole coordinates). A frame of the drawable's size without multisampling
// is drawn straight into the window, whose rows run bottom-up; any other frame is drawn into a
// framebuffer object (row 0 at the top) that Present blits into the window, letterboxed.
//
// States are set as they come, but the calls of the frame are recorded too, and its clears and
// draws are drawn when it is presented: a frame whose calls and starting state repeat the last
// frame's is not drawn again, and the window keeps showing it. Anything that reads the frame's
// pixels, changes a texture or moves drawing elsewhere first draws what is recorded, and the frame
// is then drawn as it goes.

#include "compat/d3d8/D3D8.h"
#include "compat/d3d8/D3D8FramePacer.h"
#include "compat/d3d8/D3D8FrameRecord.h"
#include "compat/d3d8/GlFrameBuffer.h"
#include "compat/d3d8/GlPipeline.h"
#include "compat/d3d8/D3D8Surface.h"

#include <cstdint>
#include <memory>
#include <vector>

class D3D8Adapter;
class D3D8Texture;

// Where drawing goes: the frame or a texture level.
struct D3D8RenderTarget {
    GLuint framebuffer = 0;
    UINT width = 0;
    UINT height = 0;
    bool depth = false;
    bool stencil = false;
    // The window's own framebuffer: rows run bottom-up.
    bool window = false;
};

// The vertices an indexed draw's indices lie in: lowest to limit - 1.
struct D3D8IndexRange {
    UINT lowest;
    UINT limit;
};

class D3D8Device final : public IDirect3DDevice8 {
public:
    static HRESULT Create(D3D8Adapter* adapter, HWND window, DWORD behaviorFlags,
        const D3DPRESENT_PARAMETERS& parameters, D3D8Device** device);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
        IDirect3DTexture8** texture) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
        IDirect3DSurface8* destination, const POINT* destPoints) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD rectCount, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT SetVertexShader(DWORD vertexFormat) override;

    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT vertexStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
        UINT primitiveCount, const void* indices, D3DFORMAT indexFormat, const void* vertices,
        UINT vertexStride) override;

    // For the device's textures and render-to-surface objects.
    UINT MaxTextureSize() const { return maxTextureSize; }
    GLuint BoundTextureName() const { return pipeline.BoundTexture(); }
    void OnTextureCreated(D3D8Texture& texture);
    void OnTextureDestroyed(D3D8Texture& texture);
    // Before GL changes a texture's texels.
    void OnTextureChanging();
    const D3D8RenderTarget& RenderTarget() const { return target; }
    void SetRenderTarget(const D3D8RenderTarget& renderTarget);
    // Memory for the copy of a level between its first lock and its upload. The largest buffer
    // given back, up to kLargestKeptStagingBuffer, is kept for the next one, so loading textures
    // does not fault in fresh pages for each of them; a larger one (a single large picture) is
    // freed, not held for the rest of the run. capacity receives the size of the buffer handed out.
    std::unique_ptr<unsigned char[]> TakeStagingBuffer(std::size_t bytes, std::size_t& capacity);
    void ReturnStagingBuffer(std::unique_ptr<unsigned char[]> buffer, std::size_t capacity);
    // A 1024 x 1024 level at 4 bytes a texel: every tile (512 x 512) and a movie texture of up to
    // 1024 x 1024 fit.
    static constexpr std::size_t kLargestKeptStagingBuffer = std::size_t{4} << 20;

    // At most this many frames in a row are shown again undrawn: now and then the frame is drawn
    // anyway, for a window system that lost the picture without saying so.
    static constexpr int kLongestRepeat = 30;
    // A frame whose calls and data would take more is drawn as its calls come.
    static constexpr std::size_t kLargestRecord = std::size_t {64} << 20;
    // Each span of this many frames, a record holding more than four times what its frames
    // needed, and more than kKeptRecordBytes, gives the rest back.
    static constexpr int kRecordNeedSpan = 120;
    static constexpr std::size_t kKeptRecordBytes = std::size_t {1} << 20;

private:
    enum class RecordedCall : std::uint32_t {
        RenderState,
        StageState,
        Transform,
        Viewport,
        Material,
        Light,
        LightEnable,
        Texture,
        VertexFormat,
        Clear,
        Draw,
        DrawIndexed,
    };

    D3D8Device(D3D8Adapter* adapter, HWND window, DWORD behaviorFlags);
    ~D3D8Device();

    HRESULT Open(const D3DPRESENT_PARAMETERS& parameters);
    HRESULT BuildFrame(const D3DPRESENT_PARAMETERS& parameters);
    void ApplyWindow(const D3DPRESENT_PARAMETERS& parameters);
    void ResetState();
    HRESULT CopyToTexture(const RECT& rect, D3D8TextureSurface& destination, const POINT& point);
    HRESULT CopyToImage(const RECT& rect, D3D8ImageSurface& destination, const POINT& point);
    void CopyWindowToTexture(const RECT& rect, D3D8TextureSurface& destination, const POINT& point);
    void ApplySwapInterval() const;
    // The off-screen frame into the window, letterboxed to the drawable.
    void BlitFrameToWindow(SDL_Window* sdlWindow);
    // The window's pixel format matches the back buffer's: frames may be drawn straight into it.
    bool WindowMatchesFrame(const D3DPRESENT_PARAMETERS& parameters) const;
    bool DrawableMatchesFrame() const;
    // Points the frame at the window or the off-screen framebuffer, whichever fits now.
    void ChooseFrameTarget();
    D3D8RenderTarget FrameTarget() const;
    bool TargetIsFrame() const;
    // Row of GL's window coordinates of a rectangle given from the top.
    GLint TargetRow(UINT top, UINT height) const;

    // Bytes a call with these values adds to the record.
    template <typename... Values>
    static constexpr std::size_t CallBytes()
    {
        return sizeof(RecordedCall) + (sizeof(Values) + ... + 0);
    }
    // Puts a call into the frame's record while it records; false when the frame is drawn as its
    // calls come.
    template <typename... Values>
    bool Record(const RecordedCall call, const Values&... values)
    {
        if (!KeepsRecording(CallBytes<Values...>())) {
            return false;
        }
        record.Put(call);
        (record.Put(values), ...);
        return true;
    }
    // A state call: applied, and recorded when it succeeds. A record the call would take past its
    // bound is drawn before the state changes under it.
    template <typename Apply, typename... Values>
    HRESULT Recorded(const Apply& apply, const RecordedCall call, const Values&... values)
    {
        KeepsRecording(CallBytes<Values...>());
        const HRESULT result = apply();
        if (SUCCEEDED(result)) {
            Record(call, values...);
        }
        return result;
    }
    // The frame's record starts with the target and the whole state.
    void BeginRecording();
    // Draws what the frame recorded so far; the rest of the frame is then drawn as it comes.
    void DrawRecordedCalls();
    // Whether a call of this many bytes goes into the record; a record that would grow past its
    // bound is drawn first.
    bool KeepsRecording(std::size_t callBytes);
    std::size_t LargestRecord() const;
    // Notes what a frame's record needed, and gives back the records' memory when it is far more
    // than the frames of the last span needed.
    void NoteRecordNeed();
    void KeepRecordMemoryToNeed();
    void Replay(const D3D8FrameRecord& frameRecord);
    void ReplayCall(RecordedCall call, D3D8FrameRecord::Reader& reader);
    // Shown and not minimized: what is swapped is seen.
    static bool IsOnScreen(SDL_Window* sdlWindow);
    // The frame repeats the last one presented, and nothing asked for the window's picture again
    // since a frame was presented on screen.
    bool RepeatsLastFrame(SDL_Window* sdlWindow) const;
    void ShowFrame(SDL_Window* sdlWindow);
    void ApplyViewport();
    void ClearTarget(DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    void DrawArrays(GLenum mode, UINT vertexCount, const void* vertices, UINT vertexStride);
    void DrawElements(GLenum mode, D3D8IndexRange range, UINT indexCount, bool sixteenBit, const void* indices,
        const void* vertices, UINT vertexStride);

    D3D8Adapter* adapter;
    HWND window;
    DWORD behaviorFlags;
    SDL_GLContext context = nullptr;
    D3DPRESENT_PARAMETERS present {};
    GlFrameBuffer frame;
    GlPipeline pipeline;
    D3D8FramePacer pacer;
    D3D8RenderTarget target;
    D3DVIEWPORT8 viewport {};
    D3D8BackBufferSurface backBuffer;
    D3D8Texture* boundTexture = nullptr;
    UINT maxTextureSize = 0;
    std::vector<D3D8Texture*> textures;
    std::unique_ptr<unsigned char[]> stagingBuffer;
    std::size_t stagingCapacity = 0;
    D3D8FrameRecord record;
    D3D8FrameRecord lastRecord;
    // Calls are being recorded: the frame has not been drawn yet.
    bool recording = false;
    // The last presented frame was recorded whole, so lastRecord holds it.
    bool lastRecordWhole = false;
    // The largest record of the frames of this span, and how many of them were presented.
    std::size_t recordNeed = 0;
    int framesInNeedSpan = 0;
    int repeatsInARow = 0;
    int shownDrawableWidth = 0;
    int shownDrawableHeight = 0;
    // The window's requests for its picture that a frame presented on screen has answered.
    std::uint64_t shownRepaintRequests = 0;
    ULONG references = 1;
    GLuint copyFramebuffer = 0;
    bool windowFormatMatches = false;
    bool framesInWindow = false;
    bool inScene = false;
    // The window was set up for a frame once: later windowed frames keep its size.
    bool windowApplied = false;
};
