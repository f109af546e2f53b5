/*
 * Holds the GUI rectangle and supplies the device state for 2D drawing. SetViewport comes before
 * the rest, since it computes the projection that Apply sends and stores the input device that
 * DrawCursor reads and new managers receive. Update and the mouse query go to the active manager,
 * if there is one.
 */
#include "gui/GuiRoot.h"

#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "gui/FontTable.h"
#include "gui/GuiManager.h"
#include "platform/InputDevice.h"

#include <new>

GuiRoot* g_guiRoot = nullptr;

GuiRoot::~GuiRoot()
{
    delete g_fontTable;
    g_fontTable = nullptr;
}

void GuiRoot::SetViewport(const i32 left, const i32 top, const i32 width, const i32 height,
                          IInputDevice* const inputDevice)
{
    x = left;
    y = top;
    w = width;
    h = height;
    input = inputDevice;
    MatrixOrthoOffCenter(projection, static_cast<f32>(x), static_cast<f32>(y), static_cast<f32>(w),
                         static_cast<f32>(h), -1.0f, 1.0f);
}

void GuiRoot::Apply() const
{
    if (g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 0);
    device.SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Point));
    const Matrix4 identity;
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &identity);
    device.SetTransform(TransformKind::Projection, &projection);
}

void GuiRoot::Update()
{
    if (active != nullptr) {
        active->Update();
    }
}

void GuiRoot::DrawCursor() const
{
    if (g_cursorManager == nullptr || input == nullptr) {
        return;
    }
    i32 mouseX = 0;
    i32 mouseY = 0;
    input->GetCursorPos(mouseX, mouseY);
    // Here w and h act as exclusive right and bottom edges, not as extents: with x 100 and w 800
    // the cursor is drawn from 100 to 799.
    if (mouseX >= x && mouseY >= y && mouseX < w && mouseY < h) {
        g_cursorManager->Draw(mouseX, mouseY);
    }
}

bool GuiRoot::CreateGuiManager(GuiManager*& out) const
{
    out = new (std::nothrow) GuiManager(input);
    return true;
}

bool GuiRoot::IsMouseOverGui() const
{
    return active != nullptr && active->IsMouseOverControl();
}

bool GuiRoot::LoadFonts(const char* const path)
{
    // The old table goes before the new file is read, so a failed load does not bring it back: the
    // new table stays in place and the answer is false.
    delete g_fontTable;
    g_fontTable = new (std::nothrow) FontTable();
    return g_fontTable != nullptr && g_fontTable->Load(path);
}
