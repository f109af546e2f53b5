#pragma once

#include "game/PuzzleContent.h"
#include "puzzles/Puzzle.h"

#include <array>

// The prospectus (key "prosi"): a cover and an inside spread turned with hotspots. Once every clue
// is gathered the inside becomes a 49 x 13 grid on which the player marks four points; each pair
// is joined by a red line. The two lines of the level content's answer, in either order and from
// either end, solve it: "puzzle_ready" runs and the layer "mark" shows.
class ProspectusPuzzle final : public Puzzle {
public:
    static constexpr i32 kCover = 0;
    static constexpr i32 kInside = 2;

    using Points = std::array<GridCell, 4>;

    // The grid cell under a screen point; false outside the grid.
    static bool CellAt(i32 x, i32 y, GridCell& cell);
    // The centre of a cell on screen.
    static void CellCentre(const GridCell& cell, f32& x, f32& y);
    // The lines 0-1 and 2-3 are the answer's two segments, in either order, each from either end.
    static bool MatchesAnswer(const Points& points, const Points& answer);

    bool Enter() override;
    void Update() override;
    void Render() override;
    void OnCommand(i32 id, i32 code) override;

    i32 PageShown() const { return page; }
    bool IsActive() const { return active; }
    i32 Count() const { return count; }
    const Points& Marked() const { return points; }

private:
    void ShowPage();
    void Place(const GridCell& cell);
    void Check();
    void DrawLine(const GridCell& from, const GridCell& to) const;

    i32 page = kCover;
    bool active = false;
    bool pressed = false;
    bool buttonWasDown = false;
    i32 count = 0;
    Points points = {};
};
