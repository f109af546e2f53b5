#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"

enum ButtonPictureType : i32 {
    kButtonPictureUp = 0,
    kButtonPictureDown = 1,
    kButtonPictureFocus = 2,
    kButtonPictureDisabled = 3,
    kButtonPictureTypes = 4,
};

// Control messages of a button.
enum ButtonMessage : i32 {
    kButtonEnable = 20,
    kButtonDisable = 21,
};

// A picture button ("button"): up, down, focus and disabled pictures, drawn with the quads of the
// first one; a click is reported once the press animation has played to its end.
class GuiButton : public GuiControl {
public:
    GuiButton(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "image" (type, src) and "sound" (type, id) children; the size of the first picture.
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void OnMoved() override;
    void Draw() override;
    void OnPress() override;
    void OnRelease() override;
    void OnClick() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    bool LoadPicture(ButtonPictureType type, const char* source, const char* folder);
    // The size of the first loaded picture in the order up, down, focus, disabled.
    void FitToPictures();

    bool IsClickPending() const { return clickPending != 0; }

private:
    const Picture* FirstLoaded() const;
    bool DownPlaying() const;
    // The picture of the type when it is loaded, else none.
    void ShowPicture(ButtonPictureType type, bool loop);
    void PlayTypeSound(ButtonPictureType type) const;

    Picture pictures[kButtonPictureTypes];
    i32 soundIds[kButtonPictureTypes] = {-1, -1, -1, -1};
    Sprite sprite;
    Picture* current = nullptr;
    u8 clickPending = 0;
};
