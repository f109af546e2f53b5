/*
 * Checks the parts of the Direct3D 8 renderer that can run without a window. One test looks up
 * HRESULT codes in a table of expected texts. The others use a fixture that creates the renderer
 * but gives it no window or display mode, so calls arrive before a device exists. They pin the
 * starting values, the results of such early calls and the linking order of the renderer's
 * resource list.
 */
#include "RenderDX8/Dx8ErrorText.h"
#include "RenderDX8/RenderDx8.h"
#include "graphics/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Dx8ErrorText, NamesTheTwentyCodesAndTheTwoMemoryShortages)
{
    struct Case {
        HRESULT code;
        const char* text;
    };
    // The last two rows pin the fallback: -1 and even the success code D3D_OK give the generic
    // text.
    const Case cases[] = {
        {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
        {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
        {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG"},
        {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
        {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"},
        {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
        {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER"},
        {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE"},
        {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE"},
        {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
        {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
        {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
        {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL"},
        {E_OUTOFMEMORY, "Not enough memory."},
        {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
        {-1, "Generic application error."},
        {D3D_OK, "Generic application error."},
    };
    for (const Case& testCase : cases) {
        // EXPECT_STREQ compares characters rather than pointers, and the streamed code tells which
        // row failed.
        EXPECT_STREQ(Dx8ErrorText(testCase.code), testCase.text) << testCase.code;
    }
}

class RenderDx8WithoutDevice : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateRenderDevice(&device, "RenderDX8")); }
    void TearDown() override { DestroyRenderDevice(device); }

    RenderDx8& Renderer() const { return *static_cast<RenderDx8*>(device); }

    RenderDevice* device = nullptr;
};

TEST_F(RenderDx8WithoutDevice, StartsWithTheUnknownErrorAndPacksColours)
{
    EXPECT_STREQ(device->GetLastErrorText(), "Unknown Error");
    // The arguments run red, green, blue, alpha, but alpha lands in the top byte: 0x78 << 24 |
    // 0x12 << 16 | 0x34 << 8 | 0x56 is 0x78123456.
    EXPECT_EQ(device->MakeColor(0x12, 0x34, 0x56, 0x78), 0x78123456u);
    EXPECT_EQ(device->GetMultiSampleMask(), 0u);
}

TEST_F(RenderDx8WithoutDevice, EveryOperationIsSafeBeforeADeviceExists)
{
    device->Clear(1, 1, 1);
    device->ClearDepth(1);
    device->SetState(0, 1);
    device->SetBlend(2, 6);
    const f32 rect[4] = {0, 0, 10, 10};
    device->SetViewport(rect);
    // Filled with 1 so that reading 0 proves GetViewport wrote to the array; the width of 10
    // passed just before is not reported back.
    f32 read[4] = {1, 1, 1, 1};
    device->GetViewport(read);
    EXPECT_EQ(read[2], 0.0f);
    device->DrawUP(3, nullptr, 3);
    Texture* texture = nullptr;
    // A negative result means failure, and the out pointer has to stay null so that the caller has
    // nothing to release.
    EXPECT_LT(device->CreateTexture(&texture, 16, 16, 0), 0);
    EXPECT_EQ(texture, nullptr);
    EXPECT_FALSE(device->CheckDevice());
    EXPECT_LT(device->Present(), 0);
}

// A resource that records the protocol calls it receives.
class RecordingResource final : public DeviceResource {
public:
    // Holds the log by reference, so the vector must outlive the resource; the test declares it
    // first for that reason.
    RecordingResource(std::vector<std::string>& log, std::string name)
        : log(log)
        , name(std::move(name))
    {
    }
    void OnDeviceLost() override { log.push_back(name + " lost"); }
    void OnDeviceReset() override { log.push_back(name + " reset"); }

private:
    std::vector<std::string>& log;
    std::string name;
};

TEST_F(RenderDx8WithoutDevice, ResourcesAreLinkedNewestFirstAndUnlinkedFromAnywhere)
{
    std::vector<std::string> log;
    RecordingResource first(log, "first");
    RecordingResource second(log, "second");
    RecordingResource third(log, "third");
    RenderDx8& renderer = Renderer();
    // Every Add links at the head, so the three calls leave the chain third, second, first.
    renderer.Add(&first);
    renderer.Add(&second);
    renderer.Add(&third);
    EXPECT_EQ(first.owner, &renderer);
    EXPECT_EQ(renderer.FirstResource(), &third);
    EXPECT_EQ(third.next, &second);
    EXPECT_EQ(second.next, &first);
    EXPECT_EQ(first.prev, &second);

    // Taking out the middle entry must join its two neighbours in both directions and clear its
    // owner.
    renderer.Remove(&second);
    EXPECT_EQ(second.owner, nullptr);
    EXPECT_EQ(third.next, &first);
    EXPECT_EQ(first.prev, &third);
    renderer.Remove(&third);
    EXPECT_EQ(renderer.FirstResource(), &first);
    EXPECT_EQ(first.prev, nullptr);
    // A second removal of an unlinked resource must leave the list as it is, with first still at
    // the head.
    renderer.Remove(&third);
    renderer.Remove(&first);
    EXPECT_EQ(renderer.FirstResource(), nullptr);
}

} // namespace
