/*
 * Checks the small helpers around RenderDevice: turning unit floats into bytes, packing colours,
 * counting primitives and setting the default states. The first three are plain functions tested
 * with tables of inputs and results. For the defaults, a device that logs its calls as text is
 * handed to SetDefaultRenderStates, and the log is compared with the full expected sequence.
 */
#include "graphics/Matrix4.h"
#include "graphics/RenderDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(RenderDeviceColor, UnitToByteClampsThenTruncates)
{
    struct Case {
        f32 value;
        u8 byte;
    };
    // Inside the range the value is multiplied by 255 and truncated: 0.5 gives 127.5 and so 127,
    // and 0.999 gives 254.7 and so 254. Only 1 and above reach 255. NaN has to end up as 0,
    // although it compares false with both limits.
    const Case cases[] = {
        {-1.0f, 0},
        {0.0f, 0},
        {0.5f, 127},
        {0.999f, 254},
        {1.0f, 255},
        {1.5f, 255},
        {std::numeric_limits<f32>::infinity(), 255},
        {-std::numeric_limits<f32>::infinity(), 0},
        {std::nanf(""), 0},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(UnitToByte(testCase.value), testCase.byte) << testCase.value;
    }
}

TEST(RenderDeviceColor, PackArgbPutsAlphaOnTop)
{
    EXPECT_EQ(PackArgb(0x12, 0x34, 0x56, 0x78), 0x78123456u);
    // The clamped bytes are 0xFF, 0x00 and 0x7F, and alpha 255 goes above them, giving 0xFFFF007F.
    EXPECT_EQ(PackArgb(UnitToByte(2.0f), UnitToByte(-1.0f), UnitToByte(0.5f), 255), 0xFFFF007Fu);
}

TEST(RenderDeviceDraw, PrimitiveCountsFollowTheType)
{
    struct Case {
        PrimitiveType type;
        u32 count;
        u32 primitives;
    };
    // Leftover vertices are dropped: 5 make one triangle or two separate lines. Fans and triangle
    // strips give the count minus 2, and line strips the count minus 1. The subtraction is
    // unsigned and not held at zero, so a triangle strip of 1 wraps to 0xFFFFFFFF and one of 0 to
    // 0xFFFFFFFE.
    const Case cases[] = {
        {PrimitiveType::TriangleFan, 4, 2},
        {PrimitiveType::TriangleList, 5, 1},
        {PrimitiveType::LineList, 5, 2},
        {PrimitiveType::LineStrip, 4, 3},
        {PrimitiveType::PointList, 3, 3},
        {PrimitiveType::TriangleStrip, 1, 0xFFFFFFFFu},
        {PrimitiveType::TriangleStrip, 0, 0xFFFFFFFEu},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(PrimitiveCount(static_cast<u32>(testCase.type), testCase.count), testCase.primitives)
            << static_cast<u32>(testCase.type) << " " << testCase.count;
    }
    // Type number 6 gives no primitives, however many vertices come with it.
    EXPECT_EQ(PrimitiveCount(6, 30), 0u);
}

// Records the calls that SetDefaultRenderStates makes.
class RecordingDevice final : public RenderDevice {
public:
    // States, texture modes and transforms share one list, so the order between the different
    // kinds of call can be compared too.
    std::vector<std::string> calls;

    // The overrides with empty bodies or fixed answers are there so that the class can be
    // instantiated. They add nothing to the log.
    u32 MakeColor(u8, u8, u8, u8) override { return 0; }
    u32 GetMultiSampleMask() override { return 0; }
    bool Init(Window*) override { return false; }
    bool SetDisplay(const DisplayMode*) override { return false; }
    bool FindDisplayMode(DisplayMode*, bool) override { return false; }
    const char* GetLastErrorText() override { return ""; }
    i32 Present() override { return 0; }
    void Clear(f32, f32, f32) override {}
    void ClearDepth(f32) override {}
    void ClearStencil(u32) override {}
    void Reserved11(u32, u32, u32) override {}
    i32 CreateTexture(Texture**, i32, i32, u32) override { return -1; }
    void SetTexture(Texture*) override {}
    void CreateRenderTarget(RenderTarget**, Texture*) override {}
    void CopyBackBuffer(i32, i32, i32, i32, Texture*) override {}
    void ReadBackBuffer(i32, i32, i32, i32, Bitmap*) override {}
    void SetMaterial(const MaterialColors*) override {}
    void SetLight(u32, const Light*) override {}
    void SetAmbient(const ColorValue*) override {}
    void SetFog(const FogParams*) override {}
    void SetState(const u32 id, const u32 value) override
    {
        calls.push_back("state " + std::to_string(id) + "=" + std::to_string(value));
    }
    void SetTextureMode(const u32 kind, const u32 value) override
    {
        calls.push_back("mode " + std::to_string(kind) + "=" + std::to_string(value));
    }
    void SetAlphaTest(u32, u32) override {}
    void SetBlend(u32, u32) override {}
    bool CheckDevice() override { return true; }
    void Reserved26() override {}
    void BeginScene() override {}
    void EndScene() override {}
    void SetViewport(const f32*) override {}
    void GetViewport(f32*) override {}
    void SetTransform(const u32 kind, const Matrix4* const matrix) override
    {
        // Compares the contents with a default-constructed matrix, which is the identity, so it
        // does not matter which matrix object the caller passes.
        const bool identity = *matrix == Matrix4();
        calls.push_back("transform " + std::to_string(kind) + (identity ? " identity" : " other"));
    }
    void GetTransform(u32, Matrix4*) override {}
    void SetVertexFormat(u32) override {}
    void DrawIndexedUP32(u32, const void*, u32, const u32*, u32) override {}
    void DrawIndexedUP(u32, const void*, u32, const u16*, u32) override {}
    void DrawUP(u32, const void*, u32) override {}
};

TEST(RenderDeviceDefaults, SetDefaultRenderStatesSetsEveryDefaultInOrder)
{
    RecordingDevice device;
    SetDefaultRenderStates(&device);
    // The whole list is compared at once, so a missing, extra or reordered call fails just like a
    // wrong value. The entry for state 14 is built with to_string from an unsigned value, the same
    // way the device logs it, so both sides print the same decimal digits.
    const std::vector<std::string> expected = {
        "state 0=0", "state 1=0", "state 2=3", "state 3=0", "state 4=7", "state 5=0", "state 6=0", "state 7=0",
        "state 8=0", "state 9=0", "state 10=0", "state 11=1", "state 12=0", "state 13=0",
        "state 14=" + std::to_string(0xFFFFFFFFu), "state 15=0", "state 16=1", "state 17=2", "mode 0=0", "mode 1=0",
        "transform 0 identity", "transform 1 identity", "transform 2 identity"};
    EXPECT_EQ(device.calls, expected);
}

} // namespace
