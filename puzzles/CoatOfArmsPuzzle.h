#pragma once

#include "graphics/Sprite.h"
#include "platform/Bitmap.h"
#include "puzzles/CoatOfArmsCanvas.h"
#include "puzzles/CoatOfArmsParts.h"
#include "puzzles/Puzzle.h"

#include <array>
#include <deque>
#include <vector>

class Texture;
class TiledImage;

// The drawing board of a coat of arms (key "coat_of_arms"): a shield shape and a division pattern
// (mask bitmaps "shild_NN.bmp" and "pattern_NN.bmp" of the node's folder) composed into a canvas,
// each field painted in one of six colours, figures dragged from a chooser onto nine places of the
// shield, and six decorative parts cycled through their pictures. The exit button (99) judges the
// design against the level content and runs "puzzle_ready" when it matches, then "exit".
//
// Page controls by id: 1 to 12 a part's previous (odd) and next (even) picture, 13 and 14 the
// chooser's previous and next figure, 99 exit, 200 to 205 shapes (highlights 100 to 105), 400 to
// 411 patterns (highlights 300 to 311), 600 to 605 paint colours (highlights 500 to 505).
class CoatOfArmsPuzzle final : public Puzzle {
public:
    static constexpr i32 kSlotCount = 9;
    static constexpr i32 kCanvasLeft = 240;
    static constexpr i32 kCanvasTop = 260;
    static constexpr i32 kCanvasSide = 256;

    struct Slot {
        i32 figure = -1;
        const TiledImage* image = nullptr;
        Sprite sprite;
    };

    CoatOfArmsPuzzle();
    ~CoatOfArmsPuzzle() override;

    bool Enter() override;
    void Unload() override;
    void Update() override;
    void Render() override;
    void OnCommand(i32 id, i32 code) override;
    void LoadCustomElement(const TiXmlElement* element) override;

    // True when the design matches the level's answer.
    bool Check() const;

    i32 Shape() const { return shape; }
    i32 Pattern() const { return pattern; }
    i32 PaintColour() const { return paintColour; }
    i32 ChooserFigure() const { return chooserFigure; }
    i32 CarriedFigure() const { return carried; }
    i32 SlotFigure(const i32 slot) const { return slots[static_cast<std::size_t>(slot)].figure; }
    i32 PartCount() const { return static_cast<i32>(parts.size()); }
    const CoatOfArmsPart& PartAt(const i32 index) const { return parts[static_cast<std::size_t>(index)]; }
    i32 FigureCount() const { return static_cast<i32>(figures.size()); }
    const ColorValue& RegionColour(const i32 region) const { return regionColours[static_cast<std::size_t>(region)]; }
    const Bitmap& Canvas() const { return canvas; }

private:
    void LoadParts(const TiXmlElement& element);
    void LoadFigures(const TiXmlElement& element);
    void SelectShape(i32 index);
    void SelectPattern(i32 index);
    void SelectColour(i32 index);
    void StepChooser(i32 step);
    void StepPart(i32 buttonId);
    bool LoadMask(const char* stem, i32 number, Bitmap& out) const;
    void RebuildCanvas();
    void Press(i32 x, i32 y);
    void Release(i32 x, i32 y);
    void PickFromChooser();
    void PickFromShield(i32 x, i32 y);
    void PaintAt(i32 x, i32 y);
    void DropFigure(i32 x, i32 y);
    void Carry(i32 figure, const TiledImage* image);
    bool MatchesParts() const;
    bool MatchesColours() const;
    bool MatchesSlots() const;
    void DrawCanvas() const;
    void DrawSlots() const;

    std::deque<CoatOfArmsPart> parts;
    std::vector<CoatOfArmsFigure> figures;
    Bitmap outline;
    Bitmap patternMask;
    Bitmap canvas;
    Texture* canvasTexture = nullptr;
    coat_of_arms::RegionColours regionColours;
    std::array<Slot, kSlotCount> slots;
    Sprite chooserSprite;
    const TiledImage* chooserIcon = nullptr;
    Sprite carriedSprite;
    const TiledImage* carriedImage = nullptr;
    i32 paintColour = -1;
    i32 chooserFigure = -1;
    i32 carried = -1;
    i32 shape = -1;
    i32 pattern = -1;
    bool pressed = false;
    bool buttonWasDown = false;
};
