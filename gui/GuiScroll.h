#pragma once

#include "gui/ColourVertex.h"
#include "gui/GuiContainer.h"

// Control messages of a scroll bar.
enum ScrollMessage : i32 {
    // position = b, not clamped, not reported.
    kScrollSetPosition = 30,
    // Answers the position.
    kScrollGetPosition = 31,
    // min = a, max = b.
    kScrollSetRange = 32,
    // pageSize = b.
    kScrollSetPageSize = 33,
};

inline constexpr i32 kScrollUpButton = 1;
inline constexpr i32 kScrollDownButton = 2;

// A vertical scroll bar ("scroll"): an up and a down button and a thumb that is dragged along the
// track between them. Every change the player makes is reported to the owner as (id, position).
class GuiScroll : public GuiContainer {
public:
    GuiScroll(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "up" and "down" (src, height) and "properties" (min, max, pos, size, autohide, rgba).
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    // The buttons' clicks.
    void OnEvent(i32 controlId, i32 code) override;

    i32 Position() const { return position; }
    i32 TrackTop() const { return trackTop; }
    i32 TrackLength() const { return trackLength; }
    bool IsDragging() const { return dragging != 0; }
    // Screen y of the thumb's top and its length.
    f32 ThumbTop() const { return thumb[0].y; }
    f32 ThumbLength() const { return thumb[2].y - thumb[0].y; }
    bool ShowsThumb() const;

protected:
    void OnDrawSelf() override;
    void OnMouseDownSelf(i32 x, i32 y) override;
    void OnMouseDragSelf(i32 x, i32 y) override;
    void OnMouseUpSelf(i32 x, i32 y) override;

private:
    // min, max, position and the page size are a file's numbers: their differences are taken in
    // 64 bits, where no two of them overflow.
    i64 Range() const { return static_cast<i64>(max) - min; }
    // The highest position a page may start at, less min.
    i64 Travel() const { return static_cast<i64>(max) - pageSize - min; }
    // The last position a page may start at, or the largest an integer holds where a negative page
    // size puts that one past it.
    i64 LastPosition() const;
    void UpdateThumb();
    void ReportPosition() const;

    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ColourVertex thumb[4];
    i32 min = 0;
    i32 max = 0;
    i32 position = 0;
    i32 pageSize = 0;
    i32 thumbX = 0;
    i32 trackTop = 0;
    i32 thumbWidth = 0;
    i32 trackLength = 0;
    i32 dragStartY = 0;
    i32 dragStartPosition = 0;
    u8 dragging = 0;
    u8 autohide = 0;
};
