#pragma once

#include "graphics/Matrix4.h"
#include "platform/Types.h"

class GuiManager;
class IInputDevice;

// The fixed logical screen of the GUI.
inline constexpr i32 kGuiScreenWidth = 800;
inline constexpr i32 kGuiScreenHeight = 600;

// The GUI rectangle and its projection, the input device, the font table and the active screen
// manager. The game calls Apply, Update and (last in the frame) DrawCursor.
class GuiRoot {
public:
    GuiRoot() = default;
    // Deletes the global font table.
    ~GuiRoot();
    GuiRoot(const GuiRoot&) = delete;
    GuiRoot& operator=(const GuiRoot&) = delete;

    // Orthographic projection of (x, y) to (w, h), y down.
    void SetViewport(i32 x, i32 y, i32 w, i32 h, IInputDevice* inputDevice);
    // The 2D drawing state: no lighting, no depth, point filtering, the root's projection.
    void Apply() const;
    // The active manager's input and drawing.
    void Update();
    // The cursor at the mouse when the mouse lies inside the rectangle.
    void DrawCursor() const;
    // A new manager on the root's input device; out is null when memory runs out. Always true.
    bool CreateGuiManager(GuiManager*& out) const;
    bool IsMouseOverGui() const;
    // A new global font table from the fonts file.
    bool LoadFonts(const char* path);

    void SetActive(GuiManager* manager) { active = manager; }
    GuiManager* Active() const { return active; }
    i32 W() const { return w; }
    i32 H() const { return h; }

private:
    i32 x = 0;
    i32 y = 0;
    i32 w = kGuiScreenWidth;
    i32 h = kGuiScreenHeight;
    Matrix4 projection;
    IInputDevice* input = nullptr;
    GuiManager* active = nullptr;
};

extern GuiRoot* g_guiRoot;
