#pragma once

// A device whose frames are recorded and may be shown again undrawn, drawn into the window or
// through the off-screen frame, with a small scene, frame counts, and one state of each kind the
// record holds: set to a first value, changed to a second, and a shape that shows which one it
// was drawn with.

#include "tests/compat/d3d8/D3D8GlFixture.h"

#include "compat/win32/Win32WindowSdl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace d3d8_test {

enum class FramePath { Window, Offscreen };

inline std::string NameOf(const FramePath path)
{
    return path == FramePath::Window ? "Window" : "Offscreen";
}

enum class StateKind { Transform, StageState, Material, Light, LightEnable, Viewport, RenderState };

inline constexpr StateKind kStateKinds[] = {StateKind::Transform, StateKind::StageState, StateKind::Material,
    StateKind::Light, StateKind::LightEnable, StateKind::Viewport, StateKind::RenderState};

inline std::string NameOf(const StateKind kind)
{
    switch (kind) {
    case StateKind::Transform:
        return "Transform";
    case StateKind::StageState:
        return "StageState";
    case StateKind::Material:
        return "Material";
    case StateKind::Light:
        return "Light";
    case StateKind::LightEnable:
        return "LightEnable";
    case StateKind::Viewport:
        return "Viewport";
    case StateKind::RenderState:
        return "RenderState";
    }
    return "";
}

// Where a shape lands: A with the first value of its kind, B with the second.
struct ShapeColors {
    Rgb a;
    Rgb b;
};

class D3D8RecordingTest : public D3D8GlTest {
protected:
    // Shapes are 100 x 100: A over x 100..200, B over x 500..600, both over y 100..200. Each is
    // looked at in its left quarter.
    static constexpr int kProbeA = 125;
    static constexpr int kProbeB = 525;
    static constexpr int kProbeY = 150;

    virtual FramePath Path() const = 0;

    void BeforeDevice() override
    {
        D3D8Overrides().offscreenFrame = Path() == FramePath::Offscreen;
        D3D8Overrides().everyFrameDrawn = false;
    }

    void SetUp() override
    {
        D3D8GlTest::SetUp();
        // On the screen, where a window's requests for its picture are answered.
        SDL_ShowWindow(Win32GetSdlWindow(window.Handle()));
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        FillTexture(texture, 0xFF00FF00);
        // Red on the left column, green on the right.
        ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &columns), D3D_OK);
        D3DLOCKED_RECT locked {};
        ASSERT_EQ(columns->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y) {
            const DWORD row[] = {0xFFFF0000, 0xFF00FF00};
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, row, sizeof(row));
        }
        ASSERT_EQ(columns->UnlockRect(0), D3D_OK);
    }

    void TearDown() override
    {
        device->SetTexture(0, nullptr);
        for (IDirect3DTexture8* const made : {texture, columns}) {
            if (made != nullptr) {
                made->Release();
            }
        }
        D3D8GlTest::TearDown();
    }

    static void FillTexture(IDirect3DTexture8* const target, const DWORD color)
    {
        D3DLOCKED_RECT locked {};
        ASSERT_EQ(target->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &color, 4);
            }
        }
        ASSERT_EQ(target->UnlockRect(0), D3D_OK);
    }

    // A red band, then the texture over the square 300..400.
    void DrawScene(const DWORD bandColor = 0xFFFF0000)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        device->SetTexture(0, nullptr);
        FillRect(0, 0, kWidth, 10, bandColor);
        DrawTextured(texture, 300, 300, 400, 400, 0.0f);
    }

    void DrawTextured(IDirect3DTexture8* const source, const float left, const float top, const float right,
        const float bottom, const float firstU)
    {
        device->SetTexture(0, source);
        const float lastU = firstU + 1.0f;
        const TexturedVertex quad[] = {{left, top, 0.5f, 0xFFFFFFFF, firstU, 0}, {right, top, 0.5f, 0xFFFFFFFF, lastU, 0},
            {left, bottom, 0.5f, 0xFFFFFFFF, firstU, 1}, {right, bottom, 0.5f, 0xFFFFFFFF, lastU, 1}};
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
        device->SetTexture(0, nullptr);
    }

    void Present() { ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); }

    // Frames drawn and shown again since the count was last taken.
    struct Counts {
        int drawn;
        int repeated;
    };
    Counts TakeCounts()
    {
        const Counts counts {D3D8Record().framesDrawn - drawnBefore, D3D8Record().framesRepeated - repeatedBefore};
        drawnBefore = D3D8Record().framesDrawn;
        repeatedBefore = D3D8Record().framesRepeated;
        return counts;
    }

    // Two frames of the scene: the first after the device's start is never recorded whole, the
    // second has nothing whole to repeat.
    void Settle()
    {
        for (int i = 0; i < 2; ++i) {
            DrawScene();
            Present();
        }
        TakeCounts();
    }

    void SendWindowEvent(const SDL_WindowEventID id)
    {
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = id;
        event.window.windowID = SDL_GetWindowID(Win32GetSdlWindow(window.Handle()));
        Win32TranslateSdlEvent(event);
    }

    // Every kind at its first value, set for the shape of the kind given: lighting is on only for
    // the kinds that light their shape.
    void SetFirstStates(const std::optional<StateKind> kind = std::nullopt)
    {
        device->SetTransform(D3DTS_WORLD, &kIdentityMatrix);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        const bool lit = kind == StateKind::Material || kind == StateKind::Light || kind == StateKind::LightEnable;
        device->SetRenderState(D3DRS_LIGHTING, lit ? TRUE : FALSE);
        const D3DMATERIAL8 material = Material(kind == StateKind::Material ? D3DCOLORVALUE {1, 0, 0, 1}
                                                                              : D3DCOLORVALUE {1, 1, 1, 1});
        device->SetMaterial(&material);
        const D3DLIGHT8 white = Directional(kind == StateKind::LightEnable ? D3DCOLORVALUE {1, 0, 0, 0}
                                                                             : D3DCOLORVALUE {1, 1, 1, 0});
        device->SetLight(0, &white);
        device->LightEnable(0, lit ? TRUE : FALSE);
        const D3DLIGHT8 green = Directional({0, 1, 0, 0});
        device->SetLight(1, &green);
        device->LightEnable(1, kind == StateKind::LightEnable ? TRUE : FALSE);
        const D3DVIEWPORT8 viewport = kind == StateKind::Viewport ? kLeftHalf : kWholeFrame;
        device->SetViewport(&viewport);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

    void SetSecondState(const StateKind kind)
    {
        switch (kind) {
        case StateKind::Transform: {
            D3DMATRIX moved = kIdentityMatrix;
            moved.m[3][0] = 400.0f;
            ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &moved), D3D_OK);
            return;
        }
        case StateKind::StageState:
            ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
            return;
        case StateKind::Material: {
            const D3DMATERIAL8 blue = Material({0, 0, 1, 1});
            ASSERT_EQ(device->SetMaterial(&blue), D3D_OK);
            return;
        }
        case StateKind::Light: {
            const D3DLIGHT8 red = Directional({1, 0, 0, 0});
            ASSERT_EQ(device->SetLight(0, &red), D3D_OK);
            return;
        }
        case StateKind::LightEnable:
            ASSERT_EQ(device->LightEnable(1, FALSE), D3D_OK);
            return;
        case StateKind::Viewport:
            ASSERT_EQ(device->SetViewport(&kRightHalf), D3D_OK);
            return;
        case StateKind::RenderState:
            ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
            return;
        }
    }

    // The kind's shape at A's place, or at B's where the state itself does not move it there.
    void DrawShape(const StateKind kind, const bool second)
    {
        const float left = second && kind != StateKind::Transform && kind != StateKind::Viewport ? 500.0f : 100.0f;
        switch (kind) {
        case StateKind::Transform:
            FillRect(left, 100, left + 100, 200, second ? 0xFF00FF00 : 0xFFFF0000);
            return;
        case StateKind::StageState:
            // u runs 1..2: wrapped, the left half samples the red column; clamped, all is green.
            DrawTextured(columns, left, 100, left + 100, 200, 1.0f);
            return;
        case StateKind::Material:
        case StateKind::Light:
        case StateKind::LightEnable:
            DrawFacingQuad(left, 100, left + 100, 200);
            return;
        case StateKind::Viewport:
            // Half-width viewports: x 200..400 of the frame's projection lands on 100..200 of each.
            FillRect(200, 100, 400, 200, second ? 0xFF00FF00 : 0xFFFF0000);
            return;
        case StateKind::RenderState:
            FillRect(left, 100, left + 100, 200, 0xFFFF0000);
            return;
        }
    }

    // What the kind draws before its shapes: blending needs something to blend with.
    void DrawBackdrop(const StateKind kind)
    {
        if (kind == StateKind::RenderState) {
            FillRect(0, 50, kWidth, 250, 0xFF0000FF);
        }
    }

    // The colours at the left quarter of A's shape and of B's.
    static ShapeColors Expected(const StateKind kind)
    {
        switch (kind) {
        case StateKind::Transform:
        case StateKind::Viewport:
        case StateKind::StageState:
            return {{255, 0, 0}, {0, 255, 0}};
        case StateKind::Material:
            return {{255, 0, 0}, {0, 0, 255}};
        case StateKind::Light:
            return {{255, 255, 255}, {255, 0, 0}};
        case StateKind::LightEnable:
            return {{255, 255, 0}, {255, 0, 0}};
        case StateKind::RenderState:
            return {{255, 0, 0}, {255, 0, 255}};
        }
        return {};
    }

    struct LitVertex {
        float x, y, z;
        float nx, ny, nz;
    };

    // A quad facing the viewer, fully lit by a light travelling into the screen.
    void DrawFacingQuad(const float left, const float top, const float right, const float bottom)
    {
        const LitVertex quad[] = {{left, top, 0.5f, 0, 0, -1}, {right, top, 0.5f, 0, 0, -1},
            {left, bottom, 0.5f, 0, 0, -1}, {right, bottom, 0.5f, 0, 0, -1}};
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
    }

    static D3DLIGHT8 Directional(const D3DCOLORVALUE diffuse)
    {
        D3DLIGHT8 light {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = diffuse;
        light.Direction = {0, 0, 1};
        light.Range = 1.8446744e19f;
        light.Attenuation0 = 1.0f;
        return light;
    }

    static D3DMATERIAL8 Material(const D3DCOLORVALUE diffuse)
    {
        D3DMATERIAL8 material {};
        material.Diffuse = diffuse;
        return material;
    }

    static constexpr D3DMATRIX kIdentityMatrix {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    static constexpr D3DVIEWPORT8 kWholeFrame {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    static constexpr D3DVIEWPORT8 kLeftHalf {0, 0, kWidth / 2, kHeight, 0.0f, 1.0f};
    static constexpr D3DVIEWPORT8 kRightHalf {kWidth / 2, 0, kWidth / 2, kHeight, 0.0f, 1.0f};

    IDirect3DTexture8* texture = nullptr;
    IDirect3DTexture8* columns = nullptr;
    int drawnBefore = D3D8Record().framesDrawn;
    int repeatedBefore = D3D8Record().framesRepeated;
};

} // namespace d3d8_test
