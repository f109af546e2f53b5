#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"

#include <memory>
#include <vector>

class GuiATrans;

// Control message of a book: b = the language suffix; the shown page's overlay is made again.
inline constexpr i32 kABookSetLanguage = 0;

// Cursor shapes over the turning areas, and the page-turn sounds asked of the owner.
enum ABookTurn : i32 {
    kABookCursorBack = 13,
    kABookCursorForward = 14,
    kABookSoundBack = 0,
    kABookSoundForward = 1,
};

inline constexpr i32 kABookWidth = 800;
inline constexpr i32 kABookHeight = 600;
inline constexpr i32 kABookSuffixSize = 12;

struct BookPage {
    char picture[kNameFieldSize] = {};
    // Stem of the page's translation files; empty without.
    char mask[kNameFieldSize] = {};
};

struct BookArea {
    i32 x0 = 0;
    i32 y0 = 0;
    i32 x1 = 0;
    i32 y1 = 0;

    bool Contains(const i32 x, const i32 y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// A book or document shown one full-screen page at a time ("abook"): clicks on two areas turn
// the pages; a page may lay a translation overlay over itself for the current language.
class GuiABook : public GuiControl {
public:
    GuiABook(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);
    ~GuiABook() override;

    // "turn_left", "turn_right" (pos, size) and "pages" with its "page" children (src, mask).
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void OnMoved() override;
    void Draw() override;
    void OnMouseMove(i32 x, i32 y) override;
    // The cursor of the page the click may have turned to.
    void OnMouseUp(i32 x, i32 y) override { OnMouseMove(x, y); }
    void OnMouseDrag(i32 x, i32 y) override;
    void OnMouseLeave() override;
    void OnClick() override;

    i32 PageCount() const { return static_cast<i32>(pages.size()); }
    i32 CurrentPage() const { return currentPage; }
    const BookPage& Page(i32 index) const { return pages[static_cast<std::size_t>(index)]; }
    const GuiATrans* Overlay() const { return overlay.get(); }
    const char* Suffix() const { return suffix; }

private:
    void ShowPage();
    void MakeOverlay();

    BookArea leftArea;
    BookArea rightArea;
    std::vector<BookPage> pages;
    i32 currentPage = 0;
    Picture page;
    Sprite sprite;
    char folder[kPathFieldSize] = {};
    char suffix[kABookSuffixSize] = {};
    std::unique_ptr<GuiATrans> overlay;
};
