#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"

class Texture;

// Control messages of the typewriter; a != 0 animates the slide.
enum AWriterMessage : i32 {
    kAWriterSlideIn = 0,
    kAWriterSlideOut = 1,
};

enum AWriterSlide : i32 {
    kAWriterStill = 0,
    kAWriterSlidingIn = 1,
    kAWriterSlidingOut = 2,
};

// One key of the typewriter picture: its rectangle relative to the control, its pressed look in
// the 256 x 256 key image, and the character it types.
struct AWriterKey {
    i32 x;
    i32 y;
    i32 u;
    i32 v;
    i32 w;
    i32 h;
    i32 code;
};

inline constexpr i32 kAWriterKeyCount = 51;
extern const AWriterKey GuiAWriterKeys[kAWriterKeyCount];

// Position and one set of texture coordinates: the pressed key's quad.
struct TexturedVertex {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    f32 u = 0.0f;
    f32 v = 0.0f;
};
inline constexpr u32 kTexturedVertexFormat = 0x11;

// The on-screen typewriter ("awriter"): slides in and out over half a second and types the
// character of the key clicked, as if it were typed on the keyboard.
class GuiAWriter : public GuiControl {
public:
    GuiAWriter(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);
    ~GuiAWriter() override;

    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void OnMoved() override;
    void Draw() override;
    void OnMouseDown(i32 x, i32 y) override;
    void OnMouseUp(i32 x, i32 y) override;

    bool IsKeyDown() const { return keyDown != 0; }
    i32 KeyCode() const { return keyCode; }
    i32 SlideState() const { return slideState; }
    const TexturedVertex* Highlight() const { return highlight; }

private:
    void ReleaseKeys();
    // Ends a slide whose half second has passed; true while one runs.
    bool Sliding();

    i64 slideStart = 0;
    Picture keyboard;
    Sprite sprite;
    Texture* keysTexture = nullptr;
    TexturedVertex highlight[4];
    u8 keyDown = 0;
    i32 keyCode = 0;
    i32 slideState = kAWriterStill;
};
