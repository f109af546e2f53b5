/*
 * Shows one picture of a numbered sequence, or none, and can cross-fade between two. Load fills
 * the array and Show restores the pictures, but nothing is drawn until ShowPicture picks one. The
 * current and previous pictures are pointers into that array, and all drawing goes through one
 * sprite laid out from the first picture.
 */
#include "gui/GuiAStatic.h"

#include "graphics/RenderDevice.h"
#include "platform/EngineClock.h"
#include "platform/Xml.h"

#include <algorithm>
#include <new>

namespace {

constexpr f64 kFadeSeconds = 1.0;
constexpr u8 kOpaque = 255;

i32 CountImages(const TiXmlElement& images)
{
    i32 count = 0;
    for (const TiXmlElement* image = images.FirstChildElement("image"); image != nullptr;
         image = image->NextSiblingElement("image")) {
        ++count;
    }
    return count;
}

f64 SecondsSince(const i64 start)
{
    if (g_engineClock == nullptr || g_engineClock->Frequency() <= 0) {
        // Without a usable clock the answer is past the fade time, so a fade ends at its first
        // draw instead of never.
        return kFadeSeconds + 1.0;
    }
    return EngineSecondsSince(start);
}

u32 WhiteWithAlpha(const u8 alpha)
{
    return g_renderDevice != nullptr ? g_renderDevice->MakeColor(255, 255, 255, alpha) : PackArgb(255, 255, 255, alpha);
}

}  // namespace

GuiAStatic::GuiAStatic(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

void GuiAStatic::Load(const TiXmlElement& element, const char* const folder)
{
    const TiXmlElement* const images = element.FirstChildElement("images");
    if (images == nullptr) {
        return;
    }
    const i32 count = CountImages(*images);
    pictures.reset(new (std::nothrow) Picture[static_cast<std::size_t>(count)]);
    // A failed allocation gives a count of 0, which keeps the loops and ShowPicture off the
    // missing array.
    pictureCount = pictures != nullptr ? count : 0;
    i32 index = 0;
    // An image without a src still takes up its number, so the later ones keep their place in file
    // order.
    for (const TiXmlElement* image = images->FirstChildElement("image"); image != nullptr && index < pictureCount;
         image = image->NextSiblingElement("image"), ++index) {
        if (const char* const name = XmlElementRef(image).Attribute("src")) {
            pictures[index].Load(name, folder);
        }
    }
}

i32 GuiAStatic::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    if (msg == kAStaticShowPicture) {
        ShowPicture(static_cast<i32>(b), a != 0);
    }
    return 0;
}

bool GuiAStatic::ShowPicture(const i32 number, const bool fade)
{
    if (number < 0 || number > pictureCount) {
        return false;
    }
    if (fade) {
        fading = 1;
        // The old picture must be saved before current is replaced below.
        previous = current;
        fadeStart = EngineClockNow();
    }
    current = number == 0 ? nullptr : &pictures[number - 1];
    return true;
}

i32 GuiAStatic::CurrentNumber() const
{
    // The distance from the start of the array is 0-based: a pointer to the third picture gives 2,
    // so the answer is 3.
    return current != nullptr ? static_cast<i32>(current - pictures.get()) + 1 : 0;
}

void GuiAStatic::Attach()
{
    if (pictureCount > 0) {
        pictures[0].Attach(left, top, sprite);
    }
}

void GuiAStatic::Show()
{
    for (i32 index = 0; index < pictureCount; ++index) {
        pictures[index].Restore();
        pictures[index].Play(true);
    }
    Attach();
    if (pictureCount > 0 && pictures[0].IsLoaded()) {
        SetSize(pictures[0].Width(), pictures[0].Height());
    }
}

void GuiAStatic::Hide()
{
    for (i32 index = 0; index < pictureCount; ++index) {
        pictures[index].Invalidate();
    }
}

void GuiAStatic::OnMoved()
{
    Attach();
}

void GuiAStatic::DrawWithAlpha(const Picture* const picture, const u8 alpha)
{
    if (picture == nullptr) {
        return;
    }
    // The sprite is shared, so its colour is set before each draw; otherwise the alpha of the last
    // one would remain.
    sprite.SetColour(WhiteWithAlpha(alpha));
    picture->Draw(sprite);
}

void GuiAStatic::Draw()
{
    if (fading != 0) {
        const f64 seconds = SecondsSince(fadeStart);
        if (seconds <= kFadeSeconds) {
            DrawWithAlpha(previous, kOpaque);
            // The new picture is laid over the opaque old one: after 0.5 seconds its alpha is 127.
            // The clamp keeps a negative time from reaching the cast to u8.
            DrawWithAlpha(current, static_cast<u8>(std::clamp(seconds, 0.0, kFadeSeconds) * 255.0));
            return;
        }
        fading = 0;
    }
    DrawWithAlpha(current, kOpaque);
}
