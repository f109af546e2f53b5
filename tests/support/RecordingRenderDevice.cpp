/*
 * Stands in for the renderer by noting what it is told instead of drawing. Setters keep the latest
 * state, and each draw call copies that state with its vertices into a new DrawRecord, so later
 * state changes don't alter earlier draws. Textures write into a shared TextureRecord, held by the
 * device's list and by the draws that used it, which can therefore be examined after the texture
 * is gone. State, vertex format and texture must be set before the draw they are meant for.
 */
#include "tests/support/RecordingRenderDevice.h"

#include "platform/Bitmap.h"

#include <algorithm>

namespace {

// A texture that keeps what is uploaded into its record.
class RecordingTexture final : public Texture {
public:
    explicit RecordingTexture(std::shared_ptr<TextureRecord> record) : record(std::move(record)) {}

    void Upload(const Bitmap& bitmap) override
    {
        record->bpp = bitmap.Bpp();
        record->pitch = bitmap.Pitch();
        const u8* const pixels = bitmap.Pixels();
        const std::size_t size = static_cast<std::size_t>(bitmap.Pitch()) * static_cast<std::size_t>(bitmap.Height());
        // A bitmap without pixels gives an empty range and so clears the earlier bytes. Otherwise
        // whole rows are copied, padding included: pitch 16 and height 2 make 32 bytes.
        record->pixels.assign(pixels, pixels != nullptr ? pixels + size : pixels);
        ++record->uploads;
    }
    // Only counted; the recorded pixels remain those of the last Upload.
    void CopyFromBitmap(i32, i32, const Bitmap&, bool) override { ++record->uploads; }
    void Reserved3() override {}
    void OnDeviceLost() override {}
    void OnDeviceReset() override {}

    const std::shared_ptr<TextureRecord>& Record() const { return record; }

private:
    // Marks the record, which lives on through its other holders, so a test can tell that the
    // texture was let go.
    ~RecordingTexture() override { record->released = true; }

    std::shared_ptr<TextureRecord> record;
};

}  // namespace

u32 TextureRecord::PixelAt(const i32 x, const i32 y) const
{
    const i32 bytes = bpp / 8;
    const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
                               static_cast<std::size_t>(x) * static_cast<std::size_t>(bytes);
    // The offset is used only after this check, so a negative coordinate, fewer than 24 bits per
    // pixel or a pixel past the stored bytes yields 0. With 32 bits and pitch 16, pixel (2,1)
    // starts at 16 + 8 = 24 and needs at least 28 bytes.
    if (bytes < 3 || x < 0 || y < 0 || offset + static_cast<std::size_t>(bytes) > pixels.size()) {
        return 0;
    }
    // Bytes lie blue, green, red, then alpha; a 24-bit pixel has no alpha and counts as opaque.
    const u8 alpha = bytes == 4 ? pixels[offset + 3] : 255;
    return PackArgb(pixels[offset + 2], pixels[offset + 1], pixels[offset], alpha);
}

// Adds up the bytes of the parts named in the format: position, diffuse and one texture coordinate
// make 12 + 4 + 8 = 24. Record sizes its vertex copy by this, so a part missing here would cut the
// copy short.
u32 VertexStride(const u32 format)
{
    u32 stride = 0;
    stride += (format & VertexFormat::Position) != 0 ? 12 : 0;
    stride += (format & VertexFormat::Normal) != 0 ? 12 : 0;
    stride += (format & VertexFormat::Diffuse) != 0 ? 4 : 0;
    stride += (format & VertexFormat::TexCoord1) != 0 ? 8 : 0;
    stride += (format & VertexFormat::TexCoord2) != 0 ? 8 : 0;
    stride += (format & VertexFormat::TexCoord3) != 0 ? 8 : 0;
    return stride;
}

RecordingRenderDevice::~RecordingRenderDevice()
{
    // A device that was never installed leaves the global pointer alone.
    if (installed) {
        g_renderDevice = previousDevice;
    }
}

void RecordingRenderDevice::Install()
{
    // The previous device is saved on the first call only; a second call would otherwise save this
    // object as its own predecessor, and the destructor would leave g_renderDevice pointing at it.
    if (!installed) {
        previousDevice = g_renderDevice;
        installed = true;
    }
    g_renderDevice = this;
}

void RecordingRenderDevice::SetLight(const u32 index, const Light* const light)
{
    LightCall& call = lightCalls.emplace_back();
    call.index = index;
    // A null light is still recorded as a call, with its index and no light value.
    if (light != nullptr) {
        call.light.emplace(*light);
    }
}

u32 RecordingRenderDevice::MakeColor(const u8 r, const u8 g, const u8 b, const u8 a)
{
    return PackArgb(r, g, b, a);
}

i32 RecordingRenderDevice::CreateTexture(Texture** const out, const i32 width, const i32 height, const u32 flags)
{
    // Fails before anything is recorded and leaves the caller's pointer untouched.
    if (failTextures) {
        return -1;
    }
    auto record = std::make_shared<TextureRecord>();
    record->width = width;
    record->height = height;
    record->flags = flags;
    textures.push_back(record);
    *out = new RecordingTexture(record);
    return 0;
}

void RecordingRenderDevice::SetTexture(Texture* const texture)
{
    const auto* const recording = dynamic_cast<const RecordingTexture*>(texture);
    // Null, or a texture of another class, unbinds. The binding holds the record and not the
    // texture, so it stays valid after the texture is destroyed.
    boundTexture = recording != nullptr ? recording->Record() : nullptr;
}

void RecordingRenderDevice::SetState(const u32 id, const u32 value)
{
    // Ids beyond the table are ignored without a word.
    if (id < kRenderStateCount) {
        states[id] = value;
    }
}

void RecordingRenderDevice::SetTextureMode(const u32 kind, const u32 value)
{
    if (kind == static_cast<u32>(TextureModeKind::Filter)) {
        textureFilter = value;
    } else if (kind == static_cast<u32>(TextureModeKind::Address)) {
        textureAddress = value;
    }
}

void RecordingRenderDevice::SetBlend(const u32 src, const u32 dst)
{
    blendSource = src;
    blendDestination = dst;
}

void RecordingRenderDevice::GetViewport(f32 rect[4])
{
    // A fixed 800 by 600 screen at the origin.
    rect[0] = 0.0f;
    rect[1] = 0.0f;
    rect[2] = 800.0f;
    rect[3] = 600.0f;
}

void RecordingRenderDevice::SetTransform(const u32 kind, const Matrix4* const matrix)
{
    // Three kinds are kept, 0 to 2; for another kind GetTransform leaves the caller's matrix as it
    // was.
    if (kind < 3 && matrix != nullptr) {
        transforms[kind] = *matrix;
    }
}

void RecordingRenderDevice::GetTransform(const u32 kind, Matrix4* const matrix)
{
    if (kind < 3 && matrix != nullptr) {
        *matrix = transforms[kind];
    }
}

// Common to the three draw calls: takes the snapshot and returns the new record so that the
// indexed ones can add their indices.
DrawRecord& RecordingRenderDevice::Record(const u32 type, const void* const vertices, const u32 vertexCount)
{
    DrawRecord& record = draws.emplace_back();
    record.type = type;
    record.vertexFormat = vertexFormat;
    record.texture = boundTexture;
    record.vertexCount = vertexCount;
    const auto* const bytes = static_cast<const u8*>(vertices);
    if (bytes != nullptr) {
        // Copied because the caller's vertices need to last only for the call; 4 vertices of 24
        // bytes give 96. Null vertices leave the bytes empty while vertexCount is still noted.
        record.vertexBytes.assign(bytes, bytes + static_cast<std::size_t>(vertexCount) * VertexStride(vertexFormat));
    }
    record.alphaBlend = states[static_cast<u32>(RenderState::AlphaBlendEnable)];
    record.blendSource = blendSource;
    record.blendDestination = blendDestination;
    record.textureFilter = textureFilter;
    record.textureAddress = textureAddress;
    record.fogEnable = states[static_cast<u32>(RenderState::FogEnable)];
    return record;
}

void RecordingRenderDevice::DrawIndexedUP32(const u32 type, const void* const vertices, const u32 vertexCount,
                                            const u32* const indices, const u32 indexCount)
{
    DrawRecord& record = Record(type, vertices, vertexCount);
    for (u32 index = 0; index < indexCount; ++index) {
        // Narrowed to 16 bits so that both indexed calls fill the same list; values up to 65535
        // are kept as they are.
        record.indices.push_back(static_cast<u16>(indices[index]));
    }
}

void RecordingRenderDevice::DrawIndexedUP(const u32 type, const void* const vertices, const u32 vertexCount,
                                          const u16* const indices, const u32 indexCount)
{
    DrawRecord& record = Record(type, vertices, vertexCount);
    if (indices != nullptr) {
        record.indices.assign(indices, indices + indexCount);
    }
}

void RecordingRenderDevice::DrawUP(const u32 type, const void* const vertices, const u32 vertexCount)
{
    Record(type, vertices, vertexCount);
}
