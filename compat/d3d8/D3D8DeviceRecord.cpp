/*
 * Keeps the calls of a frame in a byte record, draws them from it when needed, and tells whether a
 * frame repeats the last one. A record opens with the target, the viewport and the pipeline's and
 * lighting's states, followed by the calls, each a RecordedCall and its values. KeepsRecording
 * guards the bound before a call is added, and DrawRecordedCalls ends the recording and replays
 * it. The writing and reading sides must agree on order and types, as the record carries no
 * description of its contents.
 */
#include "compat/d3d8/D3D8Device.h"

#include "compat/d3d8/D3D8Testing.h"
#include "compat/win32/Win32WindowSdl.h"

#include <algorithm>

namespace {

// The render target a record was drawn for, without padding.
struct RecordedTarget {
    // The flag below is widened to 32 bits because a bool would leave padding bytes, whose
    // contents are not defined, in data that is compared.
    GLuint framebuffer;
    UINT width;
    UINT height;
    std::uint32_t window;
};

} // namespace

void D3D8Device::BeginRecording()
{
    record.Clear();
    // Replay reads these four parts in this order. Starting state belongs in the record because
    // the same calls can draw another picture from a different state.
    record.Put(RecordedTarget {target.framebuffer, target.width, target.height, target.window ? 1u : 0u});
    record.Put(viewport);
    record.Put(pipeline.Current());
    record.Put(pipeline.Lighting().Current());
    recording = true;
}

void D3D8Device::DrawRecordedCalls()
{
    if (!recording) {
        return;
    }
    // Cleared before the replay, so a second request in the same frame does nothing and
    // RepeatsLastFrame refuses the frame.
    recording = false;
    NoteRecordNeed();
    Replay(record);
}

std::size_t D3D8Device::LargestRecord() const
{
    const std::size_t overridden = D3D8Overrides().largestRecord;
    return overridden != 0 ? overridden : kLargestRecord;
}

bool D3D8Device::KeepsRecording(const std::size_t callBytes)
{
    const std::size_t largest = LargestRecord();
    // Compares with the room left, held at zero when the record is already past the bound so that
    // the subtraction cannot wrap. With a bound of 64 MiB and 60 MiB recorded, a call of 5 MiB
    // exceeds the 4 MiB left and the record is drawn first.
    if (recording && callBytes > largest - std::min(record.Size(), largest)) {
        DrawRecordedCalls();
    }
    return recording;
}

void D3D8Device::NoteRecordNeed()
{
    recordNeed = std::max(recordNeed, record.Size());
    D3D8TestRecord& testRecord = D3D8Record();
    testRecord.largestRecordBytes = std::max(testRecord.largestRecordBytes, record.Size());
}

void D3D8Device::KeepRecordMemoryToNeed()
{
    if (++framesInNeedSpan >= kRecordNeedSpan) {
        for (D3D8FrameRecord* const kept : {&record, &lastRecord}) {
            // If the span's largest record took 1 MiB, a buffer above 4 MiB shrinks to 2 MiB. The
            // gap between the two keeps frames of varying size from shrinking and growing it over
            // and over.
            if (kept->Capacity() > std::max(kKeptRecordBytes, 4 * recordNeed)) {
                kept->ShrinkTo(2 * recordNeed);
            }
        }
        recordNeed = 0;
        framesInNeedSpan = 0;
    }
    D3D8Record().recordCapacity = record.Capacity() + lastRecord.Capacity();
}

// State calls took effect when they came, so the state has to go back to the frame's start first.
// Running the calls again then ends in the state the device had before the replay.
void D3D8Device::Replay(const D3D8FrameRecord& frameRecord)
{
    D3D8FrameRecord::Reader reader(frameRecord);
    // Compared only: the target cannot change while a frame records.
    reader.Get<RecordedTarget>();
    viewport = reader.Get<D3DVIEWPORT8>();
    const auto state = reader.Get<GlPipeline::State>();
    pipeline.Restore(state, reader.Get<GlLighting::State>());
    ApplyViewport();
    while (!reader.AtEnd()) {
        ReplayCall(reader.Get<RecordedCall>(), reader);
    }
}

// Goes to the pipeline and the drawing helpers directly, so nothing is recorded again. At most one
// value is read within a call's argument list, as C++ does not fix the order in which arguments
// are evaluated; the others are read into locals first.
void D3D8Device::ReplayCall(const RecordedCall call, D3D8FrameRecord::Reader& reader)
{
    switch (call) {
    case RecordedCall::RenderState: {
        const auto state = reader.Get<D3DRENDERSTATETYPE>();
        pipeline.SetRenderState(state, reader.Get<DWORD>());
        return;
    }
    case RecordedCall::StageState: {
        const auto stage = reader.Get<DWORD>();
        const auto state = reader.Get<D3DTEXTURESTAGESTATETYPE>();
        pipeline.SetTextureStageState(stage, state, reader.Get<DWORD>());
        return;
    }
    case RecordedCall::Transform: {
        const auto state = reader.Get<D3DTRANSFORMSTATETYPE>();
        const auto matrix = reader.Get<D3DMATRIX>();
        pipeline.SetTransform(state, &matrix);
        return;
    }
    case RecordedCall::Viewport:
        viewport = reader.Get<D3DVIEWPORT8>();
        ApplyViewport();
        return;
    case RecordedCall::Material: {
        const auto material = reader.Get<D3DMATERIAL8>();
        pipeline.Lighting().SetMaterial(&material);
        return;
    }
    case RecordedCall::Light: {
        const auto index = reader.Get<DWORD>();
        const auto light = reader.Get<D3DLIGHT8>();
        pipeline.Lighting().SetLight(index, &light);
        return;
    }
    case RecordedCall::LightEnable: {
        const auto index = reader.Get<DWORD>();
        pipeline.Lighting().LightEnable(index, reader.Get<BOOL>());
        return;
    }
    case RecordedCall::Texture:
        // The record holds just the GL name, and boundTexture is not touched.
        pipeline.BindTexture(reader.Get<GLuint>());
        return;
    case RecordedCall::VertexFormat:
        pipeline.SetVertexFormat(reader.Get<DWORD>());
        return;
    case RecordedCall::Clear: {
        const auto flags = reader.Get<DWORD>();
        const auto color = reader.Get<D3DCOLOR>();
        const auto z = reader.Get<float>();
        ClearTarget(flags, color, z, reader.Get<DWORD>());
        return;
    }
    case RecordedCall::Draw: {
        const auto mode = reader.Get<GLenum>();
        const auto vertexCount = reader.Get<UINT>();
        const auto stride = reader.Get<UINT>();
        DrawArrays(mode, vertexCount, reader.Block(), stride);
        return;
    }
    case RecordedCall::DrawIndexed: {
        const auto mode = reader.Get<GLenum>();
        const auto lowest = reader.Get<UINT>();
        const auto limit = reader.Get<UINT>();
        const auto indexCount = reader.Get<UINT>();
        const auto sixteenBit = reader.Get<bool>();
        const auto stride = reader.Get<UINT>();
        const unsigned char* const indices = reader.Block();
        DrawElements(mode, {lowest, limit}, indexCount, sixteenBit, indices, reader.Block(), stride);
        return;
    }
    }
}

bool D3D8Device::IsOnScreen(SDL_Window* const sdlWindow)
{
    const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

bool D3D8Device::RepeatsLastFrame(SDL_Window* const sdlWindow) const
{
    // Requests for the picture count only while the window is on screen; until then they stay
    // unanswered and force a drawn frame once it is seen again.
    if (!recording || !lastRecordWhole || repeatsInARow >= kLongestRepeat || D3D8Overrides().everyFrameDrawn
        || (Win32RepaintRequests() != shownRepaintRequests && IsOnScreen(sdlWindow))) {
        return false;
    }
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &width, &height);
    // A resized drawable needs the frame placed anew even if its calls are the same. Comparing the
    // records, the costliest test, comes last.
    return width == shownDrawableWidth && height == shownDrawableHeight && record == lastRecord;
}
