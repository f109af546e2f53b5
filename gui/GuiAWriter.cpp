/*
 * Draws a clickable keyboard and turns a press and release on one of its keys into a character.
 * Slide messages set enabled at once and can start a timed movement, which Draw advances from the
 * clock. OnMouseDown looks the point up in the key table, stores the code and builds the lit quad
 * that Draw lays over the picture while keyDown is set. OnMouseUp then sends the stored code to
 * the handler and the parent. Show loads the key image and Hide gives it back.
 */
#include "gui/GuiAWriter.h"

#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "graphics/Texture.h"
#include "gui/GuiHandler.h"
#include "gui/IControlParent.h"
#include "platform/EngineClock.h"

#include <cmath>

namespace {

constexpr const char* kWriterFolder = "system\\writer\\";
constexpr const char* kKeyboardPicture = "typewriter.kim";
constexpr const char* kKeysImage = "system\\writer\\buttons.jpg";
constexpr f64 kSlideSeconds = 0.5;
constexpr f32 kKeyImageSide = 256.0f;

}  // namespace

// Row by row as the key image holds their pressed looks.
const AWriterKey GuiAWriterKeys[kAWriterKeyCount] = {
    {148, 116, 0, 0, 28, 27, 'x'},     {162, 32, 28, 0, 28, 28, '6'},     {162, 89, 56, 0, 28, 27, 'o'},
    {162, 143, 84, 0, 28, 29, '\''},   {162, 172, 112, 0, 140, 29, '\n'}, {176, 60, 0, 29, 28, 29, 'f'},
    {176, 116, 28, 29, 28, 27, 'y'},   {190, 32, 56, 29, 28, 28, '7'},    {190, 89, 84, 29, 28, 27, 'p'},
    {190, 143, 112, 29, 28, 29, '"'},  {204, 60, 140, 29, 28, 29, 'g'},   {204, 116, 168, 29, 28, 27, 'z'},
    {218, 32, 196, 29, 28, 28, '8'},   {218, 89, 224, 29, 28, 27, 'q'},   {218, 143, 0, 58, 28, 29, '('},
    {232, 60, 28, 58, 28, 29, 'h'},    {232, 116, 56, 58, 28, 27, '.'},   {246, 32, 84, 58, 28, 28, '9'},
    {246, 89, 112, 58, 28, 27, 'r'},   {246, 143, 140, 58, 28, 29, ')'},  {260, 60, 168, 58, 42, 29, 'i'},
    {260, 116, 210, 58, 42, 27, ','},  {274, 32, 0, 87, 28, 28, '0'},     {274, 89, 28, 87, 28, 27, 'S'},
    {274, 143, 56, 87, 28, 29, '/'},   {22, 172, 84, 87, 112, 29, '\t'},  {22, 32, 196, 87, 28, 28, '1'},
    {22, 60, 0, 116, 42, 29, 'a'},     {22, 89, 42, 116, 28, 27, 'j'},    {22, 116, 70, 116, 42, 27, 't'},
    {22, 143, 112, 116, 28, 29, ':'},  {50, 32, 140, 116, 28, 28, '2'},   {50, 89, 168, 116, 28, 27, 'k'},
    {50, 143, 196, 116, 28, 29, '?'},  {64, 60, 224, 116, 28, 29, 'b'},   {64, 116, 0, 145, 28, 27, 'u'},
    {78, 32, 28, 145, 28, 28, '3'},    {78, 89, 56, 145, 28, 27, 'l'},    {78, 143, 84, 145, 28, 29, '!'},
    {92, 60, 112, 145, 28, 29, 'c'},   {92, 116, 140, 145, 28, 27, 'v'},  {106, 32, 168, 145, 28, 28, '4'},
    {106, 89, 196, 145, 28, 27, 'm'},  {106, 143, 224, 145, 28, 29, '+'}, {120, 60, 0, 174, 28, 29, 'd'},
    {120, 116, 28, 174, 28, 27, 'w'},  {134, 32, 56, 174, 28, 28, '5'},   {134, 89, 84, 174, 28, 27, 'n'},
    {134, 143, 112, 174, 28, 29, '-'}, {134, 172, 140, 174, 28, 29, '\b'}, {148, 60, 168, 174, 28, 29, 'e'},
};

GuiAWriter::GuiAWriter(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

GuiAWriter::~GuiAWriter()
{
    ReleaseKeys();
}

void GuiAWriter::Load(const TiXmlElement& /*element*/, const char* const /*folder*/)
{
    keyboard.Load(kKeyboardPicture, kWriterFolder);
}

i32 GuiAWriter::Message(const i32 msg, const intptr_t a, const intptr_t /*b*/)
{
    if (msg != kAWriterSlideIn && msg != kAWriterSlideOut) {
        return 0;
    }
    const bool in = msg == kAWriterSlideIn;
    // Set at once, also for an animated slide: a slide out refuses clicks from its first moment
    // but goes on being drawn, because Draw asks Sliding before it looks at enabled.
    enabled = in ? 1 : 0;
    // Cancels a key that is held, so the release that follows types nothing.
    keyDown = 0;
    if (a != 0) {
        slideState = in ? kAWriterSlidingIn : kAWriterSlidingOut;
        slideStart = EngineClockNow();
    } else {
        slideState = kAWriterStill;
    }
    return 0;
}

void GuiAWriter::Show()
{
    keyDown = 0;
    slideState = kAWriterStill;
    // Show may come twice without a Hide, so the texture held from before is given up before the
    // member is overwritten.
    ReleaseKeys();
    keysTexture = g_resourceManager != nullptr ? g_resourceManager->LoadTexture(kKeysImage, 0) : nullptr;
    if (keyboard.IsLoaded()) {
        SetSize(keyboard.Width(), keyboard.Height());
    }
    keyboard.Restore();
    keyboard.Play(false);
    keyboard.Attach(left, top, sprite);
    slideStart = EngineClockNow();
}

void GuiAWriter::Hide()
{
    keyboard.Invalidate();
    ReleaseKeys();
}

void GuiAWriter::OnMoved()
{
    keyboard.Attach(left, top, sprite);
}

void GuiAWriter::ReleaseKeys()
{
    if (keysTexture != nullptr) {
        keysTexture->Release();
        // Cleared because Hide, Show and the destructor all come here and must not release the
        // same texture twice.
        keysTexture = nullptr;
    }
}

bool GuiAWriter::Sliding()
{
    if (slideState != kAWriterStill && EngineSecondsSince(slideStart) >= kSlideSeconds) {
        slideState = kAWriterStill;
        // Draw moves the sprite just while a slide runs, so the resting place must be set here or
        // the last offset would stay.
        sprite.MoveTo(static_cast<f32>(left), static_cast<f32>(top), 0.0f);
    }
    return slideState != kAWriterStill;
}

void GuiAWriter::Draw()
{
    if (Sliding()) {
        const f64 t = EngineSecondsSince(slideStart);
        // The slide takes half a second, hence the factor 2. With a width of 600 and t = 0.25 the
        // share is 0.5 and the picture stands 300 pixels to the right, in either direction;
        // sliding in starts a full width away and ends at 0.
        const f64 share = slideState == kAWriterSlidingIn ? 1.0 - 2.0 * t : 2.0 * t;
        const f64 shift = std::round(static_cast<f64>(width) * share);
        sprite.MoveTo(static_cast<f32>(left) + static_cast<f32>(shift), static_cast<f32>(top), 0.0f);
        keyboard.Draw(sprite);
        return;
    }
    if (enabled == 0) {
        return;
    }
    keyboard.Draw(sprite);
    if (keyDown == 0 || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetTexture(keysTexture);
    device.SetVertexFormat(kTexturedVertexFormat);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), highlight, 4);
}

void GuiAWriter::OnMouseDown(const i32 x, const i32 y)
{
    keyDown = 0;
    // The typewriter takes no keys while it is away or on its way.
    if (enabled == 0 || Sliding()) {
        return;
    }
    // Edges inclusive: where neighbours share an edge the later key in the table wins.
    const AWriterKey* hit = nullptr;
    // There is no break at the first match, which lets the later key win. The point (190, 50) lies
    // on the right edge of '6' (162 + 28) and on the left edge of '7' (190), and gives '7'.
    for (const AWriterKey& key : GuiAWriterKeys) {
        if (x >= key.x && x <= key.x + key.w && y >= key.y && y <= key.y + key.h) {
            hit = &key;
        }
    }
    if (hit == nullptr) {
        return;
    }
    // The corners are in screen coordinates, the texture coordinates are shares of the key image.
    // With left 0 the key '6' runs from x 162 to 189 and from u 28/256 to 56/256.
    const f32 x0 = static_cast<f32>(left + hit->x);
    const f32 y0 = static_cast<f32>(top + hit->y);
    const f32 x1 = static_cast<f32>(left + hit->x + hit->w - 1);
    const f32 y1 = static_cast<f32>(top + hit->y + hit->h - 1);
    const f32 u0 = static_cast<f32>(hit->u) / kKeyImageSide;
    const f32 v0 = static_cast<f32>(hit->v) / kKeyImageSide;
    const f32 u1 = static_cast<f32>(hit->u + hit->w) / kKeyImageSide;
    const f32 v1 = static_cast<f32>(hit->v + hit->h) / kKeyImageSide;
    highlight[0] = {x0, y0, 0.0f, u0, v0};
    highlight[1] = {x1, y0, 0.0f, u1, v0};
    highlight[2] = {x0, y1, 0.0f, u0, v1};
    highlight[3] = {x1, y1, 0.0f, u1, v1};
    keyCode = hit->code;
    keyDown = 1;
}

void GuiAWriter::OnMouseUp(const i32 /*x*/, const i32 /*y*/)
{
    if (keyDown == 0) {
        return;
    }
    // Cleared before the calls out, so code run by them already sees the key as up. The release
    // point is not looked at: the key that was pressed is typed even if the mouse has moved off
    // it.
    keyDown = 0;
    ReportEvent(keyCode);
    if (parent != nullptr) {
        parent->OnChar(keyCode);
    }
}
