/*
 * Gives each test a window to open a device on, and a way to check the pixels that come back. A
 * TestWindow registers a window class of its own and owns the window made from it. Pixels are then
 * viewed through a Picture, which reads single points as Rgb values, and Near compares those with
 * a tolerance and words the failure.
 */
#pragma once

// A window of the Win32 layer for tests that open a Direct3D 8 device, and helpers to look at
// what it drew. Header-only: shared by the layer's tests and the renderer's.

#include "compat/win32/Win32Window.h"
#include "tests/support/BmpWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace d3d8_test {

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;

inline LRESULT TestWindowProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// A hidden 800 x 600 OpenGL window, destroyed with the object.
class TestWindow {
public:
    TestWindow()
    {
        // Counts across objects, so names run D3D8TestWindow0, D3D8TestWindow1 and so on: the
        // destructor leaves the class registered, and a name registered twice would be refused.
        static int count = 0;
        className = "D3D8TestWindow" + std::to_string(count++);
        WNDCLASSA windowClass {};
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.lpszClassName = className.c_str();
        // If either step fails the handle stays null, so callers check Handle() before use.
        if (RegisterClassA(&windowClass) != 0) {
            handle = CreateWindowExA(0, className.c_str(), "test", WS_CAPTION | WS_SYSMENU, 0, 0, kWidth, kHeight,
                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        }
    }
    // A copy would destroy the same window a second time.
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow()
    {
        if (handle != nullptr) {
            DestroyWindow(handle);
        }
    }

    HWND Handle() const { return handle; }

private:
    std::string className;
    HWND handle = nullptr;
};

struct Rgb {
    int r;
    int g;
    int b;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& color)
{
    return out << "(" << color.r << ", " << color.g << ", " << color.b << ")";
}

// Blue-green-red pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    int pitch = 0;
    int bytesPerPixel = 3;
    // Not owned: the buffer must outlive the Picture.
    const std::uint8_t* pixels = nullptr;

    Rgb At(const int x, const int y) const
    {
        // With a pitch of 2400 and 3 bytes per pixel, At(400, 5) reads at 5 * 2400 + 400 * 3 =
        // 13200. Coordinates are not checked against the size.
        const std::uint8_t* const pixel = pixels + y * pitch + x * bytesPerPixel;
        return {pixel[2], pixel[1], pixel[0]};
    }
};

// The tolerance is inclusive and applies to each channel alone: at 2, 253 matches 255 and 252 does
// not; 0 asks for equality.
inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, const int tolerance)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
        && std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

inline void SaveArtifact(const std::string& name, const Picture& picture)
{
    WriteBmp(ArtifactPath("render", name), picture.width, picture.height, picture.pixels, picture.pitch,
        picture.bytesPerPixel);
}

} // namespace d3d8_test
