/*
 * Runs a button whose look is one of four pictures, all drawn through one shared sprite. The event
 * methods pick a picture with ShowPicture and, apart from a new press, leave a press animation
 * that is still running alone. A click that arrives during that animation just sets clickPending,
 * and Draw reports it once the animation has ended, so such a click depends on the button being
 * drawn. Messages switch enabled and the matching picture.
 */
#include "gui/GuiButton.h"

#include "gui/GuiHandler.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstring>

namespace {

constexpr const char* kPictureTypeNames[kButtonPictureTypes] = {"up", "down", "focus", "disabled"};

// The type named by the value, kButtonPictureTypes for none.
ButtonPictureType PictureTypeOf(const char* const name)
{
    if (name != nullptr) {
        for (i32 type = 0; type < kButtonPictureTypes; ++type) {
            if (EqualsNoCase(name, kPictureTypeNames[type])) {
                return static_cast<ButtonPictureType>(type);
            }
        }
    }
    // This value is also the length of the picture and sound arrays, so a caller must test for it
    // before indexing.
    return kButtonPictureTypes;
}

}  // namespace

GuiButton::GuiButton(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

void GuiButton::Load(const TiXmlElement& element, const char* const folder)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const XmlElementRef attributes(child);
        const ButtonPictureType type = PictureTypeOf(attributes.Attribute("type"));
        if (type == kButtonPictureTypes) {
            continue;
        }
        if (std::strcmp(child->Value(), "image") == 0) {
            LoadPicture(type, attributes.Attribute("src"), folder);
        } else if (std::strcmp(child->Value(), "sound") == 0) {
            // Reset first, so that an id from an earlier element of this type does not stay.
            soundIds[type] = -1;
            attributes.IntAttribute("id", soundIds[type]);
        }
    }
    FitToPictures();
}

bool GuiButton::LoadPicture(const ButtonPictureType type, const char* const source, const char* const folder)
{
    return source != nullptr && pictures[type].Load(source, folder);
}

void GuiButton::FitToPictures()
{
    const Picture* const first = FirstLoaded();
    if (first != nullptr) {
        SetSize(first->Width(), first->Height());
    }
}

const Picture* GuiButton::FirstLoaded() const
{
    for (const Picture& picture : pictures) {
        if (picture.IsLoaded()) {
            return &picture;
        }
    }
    return nullptr;
}

bool GuiButton::DownPlaying() const
{
    return pictures[kButtonPictureDown].IsPlaying();
}

void GuiButton::ShowPicture(const ButtonPictureType type, const bool loop)
{
    Picture& picture = pictures[type];
    if (!picture.IsLoaded()) {
        // Draw then shows nothing, until a later call chooses a type that is loaded.
        current = nullptr;
        return;
    }
    current = &picture;
    picture.Play(loop);
}

void GuiButton::PlayTypeSound(const ButtonPictureType type) const
{
    RequestSound(soundIds[type]);
}

i32 GuiButton::Message(const i32 msg, const intptr_t /*a*/, const intptr_t /*b*/)
{
    // Acts on a change alone, so a repeated message does not restart the picture.
    if (msg == kButtonEnable && enabled == 0) {
        enabled = 1;
        if (!DownPlaying()) {
            ShowPicture(kButtonPictureUp, true);
        }
    } else if (msg == kButtonDisable && enabled != 0) {
        enabled = 0;
        if (!DownPlaying()) {
            ShowPicture(kButtonPictureDisabled, true);
        }
    }
    return 0;
}

void GuiButton::Show()
{
    for (Picture& picture : pictures) {
        picture.Restore();
    }
    const Picture* const first = FirstLoaded();
    if (first != nullptr) {
        first->Attach(left, top, sprite);
    }
    // A click still waiting from before is dropped, and a disabled button comes back enabled.
    clickPending = 0;
    enabled = 1;
    if (!DownPlaying()) {
        ShowPicture(kButtonPictureUp, true);
    }
}

void GuiButton::Hide()
{
    for (Picture& picture : pictures) {
        picture.Invalidate();
    }
}

void GuiButton::OnMoved()
{
    const Picture* const first = FirstLoaded();
    if (first != nullptr) {
        first->Attach(left, top, sprite);
    }
}

void GuiButton::Draw()
{
    if (clickPending != 0 && !DownPlaying()) {
        // Cleared before the report, so a handler that leads back into Draw does not get the click
        // twice. current is read after the report, so a picture chosen by the handler is drawn in
        // this same call.
        clickPending = 0;
        ReportEvent(kGuiEventClick);
    }
    if (current != nullptr) {
        current->Draw(sprite);
    }
}

void GuiButton::OnPress()
{
    // Played once: if it looped, DownPlaying would stay true and Draw would not report a waiting
    // click.
    ShowPicture(kButtonPictureDown, false);
    PlayTypeSound(kButtonPictureDown);
}

void GuiButton::OnRelease()
{
    if (!DownPlaying()) {
        ShowPicture(kButtonPictureUp, false);
    }
}

void GuiButton::OnClick()
{
    if (DownPlaying()) {
        clickPending = 1;
        return;
    }
    // No press animation is running, so the click is reported now. The focus look comes first
    // because the mouse is still on the button.
    if (pictures[kButtonPictureFocus].IsLoaded()) {
        ShowPicture(kButtonPictureFocus, true);
    } else {
        ShowPicture(kButtonPictureUp, true);
    }
    ReportEvent(kGuiEventClick);
}

void GuiButton::OnMouseEnter()
{
    if (pictures[kButtonPictureFocus].IsLoaded() && !DownPlaying()) {
        ShowPicture(kButtonPictureFocus, true);
    }
    PlayTypeSound(kButtonPictureFocus);
    ReportEvent(kGuiEventMouseEnter);
}

void GuiButton::OnMouseLeave()
{
    // Leaving cancels neither the press animation nor a waiting click.
    if (!DownPlaying()) {
        ShowPicture(kButtonPictureUp, true);
    }
    ReportEvent(kGuiEventMouseLeave);
}
