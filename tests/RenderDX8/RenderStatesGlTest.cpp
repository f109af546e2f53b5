/*
 * Checks that render states, fog and draw calls give the right pixels. Most tests draw one cell
 * per table row, side by side in a single frame, then read the frame back once and compare the
 * pixel at each cell's centre. The second loop must therefore walk the table in the same order and
 * with the same cell size as the first. States carry over from cell to cell, so each pass sets
 * again whatever the previous one changed.
 */
#include "tests/RenderDX8/RenderGlFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace render_test;

using RenderStates = RenderGlTest;

TEST_F(RenderStates, BlendFactorsCombineSourceAndDestination)
{
    struct Case {
        BlendFactor src;
        BlendFactor dst;
        Rgb expected;
    };
    // Destination (200, 100, 50) of a frame without alpha (reads 1); source (100, 50, 200) at alpha 64.
    const Case cases[] = {
        {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, {175, 87, 88}},
        {BlendFactor::One, BlendFactor::One, {255, 150, 250}},
        {BlendFactor::SrcColor, BlendFactor::One, {239, 110, 207}},
        {BlendFactor::Zero, BlendFactor::One, {200, 100, 50}},
        {BlendFactor::Zero, BlendFactor::SrcColor, {78, 20, 39}},
        {BlendFactor::Zero, BlendFactor::InvSrcColor, {122, 80, 11}},
        {BlendFactor::DestColor, BlendFactor::Zero, {78, 20, 39}},
        {BlendFactor::InvDestColor, BlendFactor::Zero, {22, 30, 161}},
        {BlendFactor::DestAlpha, BlendFactor::Zero, {100, 50, 200}},
        {BlendFactor::InvDestAlpha, BlendFactor::One, {200, 100, 50}},
        {BlendFactor::SrcAlpha, BlendFactor::One, {225, 113, 100}},
        {BlendFactor::InvSrcAlpha, BlendFactor::Zero, {75, 37, 150}},
    };
    device->Clear(0, 0, 0);
    int cell = 0;
    for (const Case& testCase : cases) {
        const f32 left = static_cast<f32>(cell * 60);
        // Blending has to be off for the background, or the factors left by the previous row would
        // alter the destination colour that the expected values start from.
        device->SetState(RenderState::AlphaBlendEnable, 0);
        FillRect(left, 0, left + 60, 60, PackArgb(200, 100, 50, 255));
        device->SetState(RenderState::AlphaBlendEnable, 1);
        device->SetBlend(testCase.src, testCase.dst);
        FillRect(left, 0, left + 60, 60, PackArgb(100, 50, 200, 64));
        ++cell;
    }
    const Picture picture = ReadFrame("blend_factors.bmp");
    cell = 0;
    for (const Case& testCase : cases) {
        // The tolerance of 2 allows for rounding in the blend; cell 1, for example, is read at
        // (90, 30).
        EXPECT_TRUE(Near(picture.At(cell * 60 + 30, 30), testCase.expected, 2))
            << "src " << static_cast<u32>(testCase.src) << " dst " << static_cast<u32>(testCase.dst);
        ++cell;
    }
}

TEST_F(RenderStates, DepthFunctionsCompareWithTheStoredDepth)
{
    struct Case {
        CompareFunc func;
        bool nearer;
        bool equal;
        bool farther;
    };
    // The three flags tell whether a fragment at depth 0.25, 0.5 or 0.75 passes against a stored
    // 0.5. Less, for example, lets only the 0.25 row through.
    const Case cases[] = {
        {CompareFunc::Never, false, false, false},
        {CompareFunc::Less, true, false, false},
        {CompareFunc::Equal, false, true, false},
        {CompareFunc::LessEqual, true, true, false},
        {CompareFunc::Greater, false, false, true},
        {CompareFunc::NotEqual, true, false, true},
        {CompareFunc::GreaterEqual, false, true, true},
        {CompareFunc::Always, true, true, true},
    };
    const f32 depths[] = {0.25f, 0.5f, 0.75f};
    device->Clear(0, 0, 0);
    device->ClearDepth(1.0f);
    device->SetState(RenderState::ZEnable, 1);
    int cell = 0;
    for (const Case& testCase : cases) {
        const f32 left = static_cast<f32>(cell * 80);
        // The background must get past the depth test whatever function the previous row left;
        // after Never, it would not be drawn and 0.5 would not be stored.
        device->SetState(RenderState::ZFunc, static_cast<u32>(CompareFunc::Always));
        device->SetState(RenderState::ZWriteEnable, 1);
        FillRect(left, 0, left + 80, 180, PackArgb(60, 60, 60, 255), 0.5f);
        device->SetState(RenderState::ZFunc, static_cast<u32>(testCase.func));
        // With writes off, the three probes below leave the stored depth alone, so each is
        // compared with the background's 0.5 and not with an earlier probe.
        device->SetState(RenderState::ZWriteEnable, 0);
        for (int row = 0; row < 3; ++row) {
            const f32 top = static_cast<f32>(row * 60);
            FillRect(left, top, left + 80, top + 60, PackArgb(255, 255, 255, 255), depths[row]);
        }
        ++cell;
    }
    const Picture picture = ReadFrame("depth_functions.bmp");
    cell = 0;
    for (const Case& testCase : cases) {
        const bool shown[] = {testCase.nearer, testCase.equal, testCase.farther};
        for (int row = 0; row < 3; ++row) {
            // A probe that passes paints white; one that is rejected leaves the grey background of
            // 60. Cell 3, row 2 is read at (280, 150).
            const Rgb expected = shown[row] ? Rgb {255, 255, 255} : Rgb {60, 60, 60};
            EXPECT_TRUE(Near(picture.At(cell * 80 + 40, row * 60 + 30), expected, 0))
                << "func " << static_cast<u32>(testCase.func) << " depth " << depths[row];
        }
        ++cell;
    }
}

// Each cell takes two passes: the first applies the operation under test to a known stencil value,
// the second draws green only where the stored value equals the expected one. This shows the
// stencil contents as a colour without reading the stencil buffer itself.
TEST_F(RenderStates, StencilOperationsChangeTheStoredValue)
{
    struct Case {
        std::string name;
        u32 initial;
        CompareFunc func;
        StencilOp fail;
        StencilOp zFail;
        StencilOp pass;
        bool depthFails;
        u32 expected;
    };
    // The operations that should not run are chosen to give another result, so picking the wrong
    // one shows. Replace writes the reference 9, Invert turns 5 into 255 - 5 = 250, and Incr and
    // Decr wrap in 8 bits: 255 + 1 gives 0 and 0 - 1 gives 255. The fail row uses Never to reach
    // the fail operation.
    const Case cases[] = {
        {"keep", 5, CompareFunc::Always, StencilOp::Zero, StencilOp::Zero, StencilOp::Keep, false, 5},
        {"zero", 5, CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Zero, false, 0},
        {"replace", 5, CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Replace, false, 9},
        {"invert", 5, CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Invert, false, 250},
        {"incr", 5, CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Incr, false, 6},
        {"incr wraps", 255, CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Incr, false, 0},
        {"decr", 5, CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Decr, false, 4},
        {"decr wraps", 0, CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Decr, false, 255},
        {"fail", 5, CompareFunc::Never, StencilOp::Replace, StencilOp::Zero, StencilOp::Zero, false, 9},
        {"depth fail", 5, CompareFunc::Always, StencilOp::Zero, StencilOp::Incr, StencilOp::Zero, true, 6},
    };
    device->Clear(0, 0, 0);
    // The nearest depth everywhere makes a quad at z 0.5 fail the LessEqual depth test once
    // ZEnable is on, which the depth fail row needs.
    device->ClearDepth(0.0f);
    device->SetState(RenderState::StencilEnable, 1);
    device->SetState(RenderState::StencilMask, 0xFF);
    const f32 whole[4] = {0, 0, static_cast<f32>(kWidth), static_cast<f32>(kHeight)};
    int cell = 0;
    for (const Case& testCase : cases) {
        const f32 left = static_cast<f32>(cell * 70);
        const f32 cellViewport[4] = {left, 0, 70, 70};
        // The clear is limited to the viewport, so shrinking it to the cell keeps the stencil
        // values of the other cells.
        device->SetViewport(cellViewport);
        device->ClearStencil(testCase.initial);
        // The projection spans the whole window, so the full viewport must be back before
        // FillRect, or the quad would be squeezed into the cell's viewport at the wrong place.
        device->SetViewport(whole);

        device->SetState(RenderState::ZEnable, testCase.depthFails ? 1 : 0);
        device->SetState(RenderState::StencilFunc, static_cast<u32>(testCase.func));
        device->SetState(RenderState::StencilRef, 9);
        device->SetState(RenderState::StencilFail, static_cast<u32>(testCase.fail));
        device->SetState(RenderState::StencilZFail, static_cast<u32>(testCase.zFail));
        device->SetState(RenderState::StencilPass, static_cast<u32>(testCase.pass));
        FillRect(left, 0, left + 70, 70, PackArgb(40, 40, 40, 255));

        // The depth test is off for the check, since the buffer still holds 0 and would reject the
        // green quad in each cell.
        device->SetState(RenderState::ZEnable, 0);
        device->SetState(RenderState::StencilFunc, static_cast<u32>(CompareFunc::Equal));
        device->SetState(RenderState::StencilRef, testCase.expected);
        // Keep on all three outcomes stops the check from changing the value it is testing.
        device->SetState(RenderState::StencilFail, static_cast<u32>(StencilOp::Keep));
        device->SetState(RenderState::StencilZFail, static_cast<u32>(StencilOp::Keep));
        device->SetState(RenderState::StencilPass, static_cast<u32>(StencilOp::Keep));
        FillRect(left, 0, left + 70, 70, PackArgb(0, 255, 0, 255));
        ++cell;
    }
    const Picture picture = ReadFrame("stencil_operations.bmp");
    cell = 0;
    for (const Case& testCase : cases) {
        // Green proves a match; a wrong stencil value leaves the first pass's dark grey, or black
        // where the depth test rejected that pass.
        EXPECT_TRUE(Near(picture.At(cell * 70 + 35, 35), {0, 255, 0}, 0)) << testCase.name;
        ++cell;
    }
}

TEST_F(RenderStates, CullModesRemoveOneWinding)
{
    // Counter-clockwise on screen (y runs down): top-left, bottom-left, bottom-right.
    const ColorVertex counterClockwise[] = {
        {100, 100, 0.5f, 0xFFFF0000}, {100, 200, 0.5f, 0xFFFF0000}, {200, 200, 0.5f, 0xFFFF0000}};
    const ColorVertex clockwise[] = {
        {300, 100, 0.5f, 0xFF00FF00}, {400, 100, 0.5f, 0xFF00FF00}, {400, 200, 0.5f, 0xFF00FF00}};
    struct Case {
        CullMode mode;
        const char* artifact;
        bool counterClockwiseShown;
        bool clockwiseShown;
    };
    // The mode names the winding that is removed, so CounterClockwise hides the red triangle and
    // leaves the green one.
    const Case cases[] = {{CullMode::None, "cull_none.bmp", true, true},
        {CullMode::CounterClockwise, "cull_counter_clockwise.bmp", false, true},
        {CullMode::Clockwise, "cull_clockwise.bmp", true, false}};
    device->SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse);
    for (const Case& testCase : cases) {
        // Both triangles stay in the same place for each mode, so the frame is cleared and read
        // once per mode instead of using cells.
        device->Clear(0, 0, 0);
        device->SetState(RenderState::CullMode, static_cast<u32>(testCase.mode));
        device->DrawUP(static_cast<u32>(PrimitiveType::TriangleList), counterClockwise, 3);
        device->DrawUP(static_cast<u32>(PrimitiveType::TriangleList), clockwise, 3);
        const Picture picture = ReadFrame(testCase.artifact);
        // (120, 180) lies inside the red triangle, below its diagonal, and (380, 120) inside the
        // green one, above its diagonal.
        EXPECT_EQ(picture.At(120, 180).r == 255, testCase.counterClockwiseShown) << testCase.artifact;
        EXPECT_EQ(picture.At(380, 120).g == 255, testCase.clockwiseShown) << testCase.artifact;
    }
}

TEST_F(RenderStates, LinearFogFadesTowardTheFogColourWithEyeDistance)
{
    // Blue fog starting at 0 and full at 1 makes the fogged share equal to the vertex z.
    const FogParams fog {ColorValue(0, 0, 1, 1), 0.0f, 1.0f};
    device->SetFog(&fog);
    device->SetState(RenderState::FogEnable, 1);
    device->Clear(0, 0, 0);
    const f32 depths[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        const f32 left = static_cast<f32>(i * 100);
        FillRect(left, 0, left + 100, 100, PackArgb(255, 0, 0, 255), depths[i]);
    }
    // The last quad is a control: at 0.75 fog would cut red to 64, so pure red shows that the
    // state really switches off.
    device->SetState(RenderState::FogEnable, 0);
    FillRect(500, 0, 600, 100, PackArgb(255, 0, 0, 255), 0.75f);
    const Picture picture = ReadFrame("fog_linear.bmp");
    for (int i = 0; i < 5; ++i) {
        // Adding 0.5 rounds to the nearest integer: at 0.25, 255 * 0.75 + 0.5 = 191.75 gives red
        // 191 and blue 64.
        const int red = static_cast<int>(255.0f * (1.0f - depths[i]) + 0.5f);
        EXPECT_TRUE(Near(picture.At(i * 100 + 50, 50), {red, 0, 255 - red}, 3)) << "depth " << depths[i];
    }
    EXPECT_TRUE(Near(picture.At(550, 50), {255, 0, 0}, 0));
}

TEST_F(RenderStates, PrimitiveCountsComeFromTheVertexCount)
{
    device->Clear(0, 0, 0);
    const u32 red = 0xFFFF0000;
    const ColorVertex fan[] = {{0, 0, 0.5f, red}, {100, 0, 0.5f, red}, {100, 100, 0.5f, red}, {0, 100, 0.5f, red}};
    device->SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse);
    // Four fan vertices make 4 - 2 = 2 triangles; the checks at (90, 10) and (10, 90) take one
    // pixel from each.
    device->DrawUP(static_cast<u32>(PrimitiveType::TriangleFan), fan, 4);
    const ColorVertex list[] = {
        {200, 0, 0.5f, red}, {300, 0, 0.5f, red}, {200, 100, 0.5f, red}, {300, 0, 0.5f, red}, {300, 100, 0.5f, red}};
    // Five list vertices make 5 / 3 = 1 triangle, and the two left over are dropped, so (290, 90)
    // stays black.
    device->DrawUP(static_cast<u32>(PrimitiveType::TriangleList), list, 5);
    // One vertex is too few for a strip. Since the count is unsigned, a bare 1 - 2 would wrap to a
    // huge number of triangles, so short counts need care.
    device->DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), list, 1);
    device->DrawUP(6, list, 3);
    device->SetState(19, 1);
    const Picture picture = ReadFrame("primitive_counts.bmp");
    EXPECT_TRUE(Near(picture.At(10, 90), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(90, 10), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(210, 10), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(290, 90), {0, 0, 0}, 0));
}

TEST_F(RenderStates, IndexedDrawsReadTheirVerticesThroughTheIndices)
{
    device->Clear(0, 0, 0);
    const u32 green = 0xFF00FF00;
    const ColorVertex vertices[] = {
        {0, 0, 0.5f, green}, {100, 0, 0.5f, green}, {0, 100, 0.5f, green}, {100, 100, 0.5f, green}};
    // The two triangles share the edge between vertices 1 and 2, and both run clockwise; (90, 90)
    // lies in the second, so it checks the last three indices.
    const u16 indices[] = {0, 1, 2, 2, 1, 3};
    device->SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse);
    device->DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleList), vertices, 4, indices, 6);
    const u32 indices32[] = {0, 1, 2};
    const ColorVertex shifted[] = {{200, 0, 0.5f, green}, {300, 0, 0.5f, green}, {200, 100, 0.5f, green}};
    // The same kind of draw with 32-bit indices, placed 200 pixels to the right so that its result
    // is seen separately at (210, 10).
    device->DrawIndexedUP32(static_cast<u32>(PrimitiveType::TriangleList), shifted, 3, indices32, 3);
    // Index 7 is past the three vertices supplied. The pixel at (290, 90), outside the valid
    // triangle, must stay black after this draw.
    const u16 outside[] = {0, 1, 7};
    device->DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleList), shifted, 3, outside, 3);
    const Picture picture = ReadFrame("indexed_draws.bmp");
    EXPECT_TRUE(Near(picture.At(90, 90), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(210, 10), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(290, 90), {0, 0, 0}, 0));
}

} // namespace
