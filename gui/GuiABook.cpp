/*
 * Shows a list of pages one at a time, with a single Picture that is loaded again for each page.
 * Mouse movement chooses a cursor, and the click handler reads that cursor to decide which way to
 * turn, so the move has to come first. The overlay belongs to one page and one language suffix: a
 * change of either destroys it and makes a new one when both are present.
 */
#include "gui/GuiABook.h"

#include "gui/GuiATrans.h"
#include "gui/GuiHandler.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <tinyxml.h>

namespace {

BookArea ReadArea(const TiXmlElement& element, const char* const name)
{
    BookArea area;
    if (const TiXmlElement* const child = element.FirstChildElement(name)) {
        const XmlElementRef attributes(child);
        i32 w = 0;
        i32 h = 0;
        attributes.Int2Attribute("pos", area.x0, area.y0);
        attributes.Int2Attribute("size", w, h);
        // Stored as corners: pos 10 and size 50 give 10 to 60, and Contains counts both ends as
        // inside.
        area.x1 = area.x0 + w;
        area.y1 = area.y0 + h;
    }
    return area;
}

}  // namespace

GuiABook::GuiABook(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

// Defined here, where GuiATrans is complete, because the overlay's unique_ptr has to delete it.
GuiABook::~GuiABook() = default;

void GuiABook::Load(const TiXmlElement& element, const char* const folderName)
{
    currentPage = 0;
    CopyBounded(folder, folderName != nullptr ? folderName : "");
    leftArea = ReadArea(element, "turn_left");
    rightArea = ReadArea(element, "turn_right");
    pages.clear();
    if (const TiXmlElement* const list = element.FirstChildElement("pages")) {
        for (const TiXmlElement* child = list->FirstChildElement("page"); child != nullptr;
             child = child->NextSiblingElement("page")) {
            const XmlElementRef attributes(child);
            BookPage entry;
            attributes.StringAttribute("src", entry.picture, sizeof(entry.picture));
            attributes.StringAttribute("mask", entry.mask, sizeof(entry.mask));
            pages.push_back(entry);
        }
    }
    SetSize(kABookWidth, kABookHeight);
}

i32 GuiABook::Message(const i32 msg, const intptr_t /*a*/, const intptr_t b)
{
    if (msg == kABookSetLanguage) {
        const char* const value = reinterpret_cast<const char*>(b);
        CopyBounded(suffix, value != nullptr ? value : "");
        // Only the overlay depends on the language, so the page picture stays loaded.
        MakeOverlay();
    }
    return 0;
}

void GuiABook::Show()
{
    currentPage = 0;
    // ShowPage returns early for a book without pages and would then leave an old overlay in
    // place.
    overlay.reset();
    ShowPage();
}

void GuiABook::Hide()
{
    overlay.reset();
    page.Invalidate();
}

void GuiABook::OnMoved()
{
    page.Attach(left, top, sprite);
}

void GuiABook::Draw()
{
    page.Draw(sprite);
    if (overlay != nullptr) {
        overlay->Draw();
    }
}

void GuiABook::ShowPage()
{
    if (currentPage < 0 || currentPage >= PageCount()) {
        return;
    }
    // The old picture is given up before Load puts another file into the same object. Attach comes
    // after the picture is loaded and restored, and the sprite it fills is the one Draw uses.
    page.Invalidate();
    page.Load(pages[static_cast<std::size_t>(currentPage)].picture, folder);
    page.Restore();
    page.Play(true);
    page.Attach(left, top, sprite);
    MakeOverlay();
}

void GuiABook::MakeOverlay()
{
    // Dropped before the checks, so that a page without a mask, or an empty suffix, ends up with
    // no overlay rather than the previous page's.
    overlay.reset();
    if (currentPage < 0 || currentPage >= PageCount()) {
        return;
    }
    const BookPage& shown = pages[static_cast<std::size_t>(currentPage)];
    if (shown.mask[0] == '\0' || suffix[0] == '\0') {
        return;
    }
    overlay = std::make_unique<GuiATrans>(left, top, width, height, 0, owner);
    overlay->Init(shown.mask, folder);
    overlay->LoadLanguage(suffix);
}

void GuiABook::OnMouseMove(const i32 x, const i32 y)
{
    // The first page offers no way back and the last none forward. Where the two areas overlap,
    // back wins.
    if (currentPage > 0 && leftArea.Contains(x, y)) {
        cursor = kABookCursorBack;
    } else if (currentPage < PageCount() - 1 && rightArea.Contains(x, y)) {
        cursor = kABookCursorForward;
    } else {
        cursor = 0;
    }
    if (overlay != nullptr) {
        overlay->OnMouseMove(x, y);
        // A region of the overlay under the mouse takes precedence over the turning areas.
        // Clearing the cursor also stops OnClick from turning the page there.
        if (overlay->CurrentRegion() != -1) {
            cursor = 0;
        }
    }
}

void GuiABook::OnMouseDrag(const i32 x, const i32 y)
{
    if (overlay != nullptr) {
        overlay->OnMouseDrag(x, y);
    }
}

void GuiABook::OnMouseLeave()
{
    if (overlay != nullptr) {
        overlay->OnMouseLeave();
    }
}

void GuiABook::OnClick()
{
    // The page limits are tested again because the cursor may date from before the last turn: on
    // reaching the last page it can still be the forward one until the next mouse event.
    if (cursor == kABookCursorBack && currentPage > 0) {
        --currentPage;
        ShowPage();
        RequestSound(kABookSoundBack);
    } else if (cursor == kABookCursorForward && currentPage < PageCount() - 1) {
        ++currentPage;
        ShowPage();
        RequestSound(kABookSoundForward);
    }
}
