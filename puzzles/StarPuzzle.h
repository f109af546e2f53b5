#pragma once

#include "graphics/Sprite.h"
#include "graphics/TiledImage.h"
#include "puzzles/Level00Content.h"
#include "puzzles/Puzzle.h"

#include <array>

// One kite of the star puzzle: its image, the image's sprite at the origin, and that sprite turned
// and moved to the pose. The pivot is the middle of the image's bottom edge; angle 0 shows the
// image upright above it, angles turn clockwise on screen.
struct StarPiece {
    TiledImage image;
    Sprite base;
    Sprite placed;
    i32 x = 0;
    i32 y = 0;
    f32 angle = 0.0f;
};

// The star (key "star"): five kites dragged with the mouse; near the star's centre a kite swings
// to point at the mouse and, released there, snaps into the nearest slot of the star with its tip
// at the centre. Every kite in its own slot solves the puzzle: "puzzle_ready" runs. The slot angles
// are the level's content (<star slots="...">); without them the star cannot be solved. With
// "star_ready" set the star shows its solution and takes no input.
class StarPuzzle final : public Puzzle {
public:
    static constexpr i32 kPieceCount = 5;
    static constexpr i32 kCentreX = 401;
    static constexpr i32 kCentreY = 330;
    static constexpr i32 kCaptureHalf = 60;  // the capture square reaches this far from the centre

    bool Enter() override;
    void Unload() override;
    void Update() override;
    void Render() override;

    // Places the piece with its pivot at (x, y), turned by angle degrees.
    void SetPiece(i32 index, i32 x, i32 y, f32 angle);
    // The topmost piece with an opaque pixel under the point, or -1.
    i32 PieceAt(i32 mx, i32 my) const;
    // The selected piece toward (mx, my) when it overlaps the capture square: snapped into the
    // nearest slot, or on the ray from the centre with its middle at the mouse.
    void MovePiece(i32 mx, i32 my, bool snap);
    // Every piece in its slot: the puzzle stops and "puzzle_ready" runs.
    bool CheckSolved();

    const StarPiece& Piece(const i32 index) const { return pieces[static_cast<std::size_t>(index)]; }
    const std::array<i32, kPieceCount>& Order() const { return order; }
    i32 Selected() const { return selected; }
    bool IsActive() const { return active; }
    bool HasSlots() const { return hasSlots; }
    f32 SlotAngle(const i32 slot) const { return content.slots[static_cast<std::size_t>(slot)]; }
    // For a test that drives the geometry without Enter.
    void SelectForTest(const i32 index) { selected = index; }

private:
    void LoadPiece(StarPiece& piece, const char* file) const;
    void TakeItemsAway() const;
    void PickUp(i32 piece, i32 mx, i32 my);
    void Drag(i32 mx, i32 my);
    void Drop(i32 mx, i32 my);
    bool OverlapsCaptureSquare(const Sprite& sprite) const;
    i32 NearestSlot(f32 angle) const;

    std::array<StarPiece, kPieceCount> pieces;
    StarPiece shadow;
    Sprite shadowSprite;
    std::array<i32, kPieceCount> order = {3, 4, 1, 2, 0};
    StarContent content;
    bool hasSlots = false;
    bool dragging = false;
    bool active = false;
    i32 selected = -1;
    i32 lastX = 0;
    i32 lastY = 0;
};
