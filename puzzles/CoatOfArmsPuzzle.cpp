/*
 * Runs the puzzle in which the player assembles a coat of arms and has it compared with the
 * level's answer on leaving. Buttons arrive in OnCommand and choose shape, pattern, colour, parts
 * and the figure in the chooser; Update turns the mouse into presses and releases that paint
 * fields or carry figures. Changes to the shield go through RebuildCanvas, which composes the
 * bitmap and uploads it to the texture Render draws. Parts and figures must be loaded before
 * Enter, which resets the player's choices and shows the first figure.
 */
#include "puzzles/CoatOfArmsPuzzle.h"

#include "compat/win32/Win32Stderr.h"
#include "game/LevelContent.h"
#include "graphics/BmpCodec.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"
#include "gui/GuiScreen.h"
#include "platform/DataBuffer.h"
#include "platform/FileHandle.h"
#include "platform/InputDevice.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/WholeFile.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr i32 kLeftButton = 1;

constexpr i32 kLastPartButton = 12;
constexpr i32 kPreviousFigureButton = 13;
constexpr i32 kNextFigureButton = 14;
constexpr i32 kExitButton = 99;
constexpr i32 kFirstShapeButton = 200;
constexpr i32 kShapeCount = 6;
constexpr i32 kFirstPatternButton = 400;
constexpr i32 kPatternCount = 12;
constexpr i32 kFirstColourButton = 600;
constexpr i32 kColourCount = 6;
// The highlight of a button is the control whose id is 100 lower: shapes 200 to 205 use 100 to
// 105, patterns 400 to 411 use 300 to 311, and colours 600 to 605 use 500 to 505. Enter hides
// these ranges by their literal numbers, so both places must change together.
constexpr i32 kHighlightOffset = 100;

// The part each pair of buttons 1/2, 3/4, ... steps through.
constexpr const char* kPartNames[] = {"sisakdisz", "sisak", "takaro", "figura", "alap", "banner"};
// Counted in the order the parts were loaded, not in the order of kPartNames.
constexpr i32 kPartsBehindShield = 3;

// Sound indices, in the order they are opened.
constexpr i32 kColourGetSound = 0;
constexpr i32 kColourPutSound = 1;
constexpr i32 kExitSound = 2;
// The numbers are positions in the list Enter gives to OpenSounds; heraldic_book_get.mp3 stands at
// 3 there, so this one is 4.
constexpr i32 kShapeSound = 4;
constexpr i32 kSideboardSound = 5;
constexpr i32 kSymbolPutSound = 6;
constexpr i32 kSymbolSelectSound = 7;

// OnChooserIcon repeats this corner in its limits: it accepts x from 553 to 652 and y from 92 to
// 191, a square of 100 pixels.
constexpr f32 kChooserX = 553.0f;
constexpr f32 kChooserY = 92.0f;

struct PaletteColour {
    f32 r;
    f32 g;
    f32 b;
};

// Indexed by colour button, 600 being entry 0. Entry 0 equals kWhiteRegion, so a region never
// painted compares the same as one painted white.
constexpr PaletteColour kPalette[kColourCount] = {
    {1.0f, 1.0f, 1.0f},
    {0.0f, 0.0f, 0.0f},
    {0.9647059f, 0.7647059f, 0.0862745f},
    {0.0f, 0.5450981f, 0.0039216f},
    {0.8f, 0.0f, 0.0f},
    {0.1254902f, 0.2941177f, 0.7019608f},
};

// The centre of a slot in screen pixels, and the number its figure's size is divided by.
struct SlotPlace {
    i32 x;
    i32 y;
    i32 divisor;
};

// Slots 0 to 3 are the corners, 4 and 5 the middle of the top and bottom rows, 6 and 7 the sides,
// all at half size; 8 is the centre at full size. The index is also the drawing order, so the
// centre figure covers the others.
constexpr SlotPlace kSlotPlaces[CoatOfArmsPuzzle::kSlotCount] = {
    {326, 324, 2}, {410, 324, 2}, {326, 439, 2}, {410, 439, 2}, {368, 324, 2},
    {368, 439, 2}, {326, 388, 2}, {410, 388, 2}, {368, 388, 1},
};

// The slots the answer fills, in the order of its figures.
constexpr i32 kAnswerSlots[CoatOfArmsAnswer::kFilledSlotCount] = {0, 1, 8};

const ColorValue kWhiteRegion{1.0f, 1.0f, 1.0f, 1.0f};

// Both ends are included, one position more than kCanvasSide in each direction; RegionAt clamps
// that last one back into the pattern.
bool OnCanvasSquare(const i32 x, const i32 y)
{
    using P = CoatOfArmsPuzzle;
    return x >= P::kCanvasLeft && x <= P::kCanvasLeft + P::kCanvasSide && y >= P::kCanvasTop &&
           y <= P::kCanvasTop + P::kCanvasSide;
}

bool OnChooserIcon(const i32 x, const i32 y)
{
    return 552 < x && x < 653 && 91 < y && y < 192;
}

// Exact comparison works because PaintAt copies its values from the same table. Alpha is not
// compared.
bool SamePaletteColour(const ColorValue& colour, const i32 index)
{
    const PaletteColour& expected = kPalette[index];
    return colour.r == expected.r && colour.g == expected.g && colour.b == expected.b;
}

}  // namespace

CoatOfArmsPuzzle::CoatOfArmsPuzzle()
{
    regionColours.fill(kWhiteRegion);
}

// Unload sets the pointer to null after its release, so the texture is not released twice here.
CoatOfArmsPuzzle::~CoatOfArmsPuzzle()
{
    if (canvasTexture != nullptr) {
        canvasTexture->Release();
    }
}

void CoatOfArmsPuzzle::LoadCustomElement(const TiXmlElement* const element)
{
    if (element == nullptr) {
        return;
    }
    if (std::strcmp(element->Value(), "parts") == 0) {
        LoadParts(*element);
    } else if (std::strcmp(element->Value(), "figures") == 0) {
        LoadFigures(*element);
    }
}

void CoatOfArmsPuzzle::LoadParts(const TiXmlElement& element)
{
    for (const TiXmlElement* child = element.FirstChildElement("part"); child != nullptr;
         child = child->NextSiblingElement("part")) {
        // The part is built in place and taken out again on failure, so later parts move up one
        // index. MatchesParts and Render both depend on these indices.
        if (!parts.emplace_back().Load(*child, Dir())) {
            parts.pop_back();
            SayOnStderr("caldrevin: coat_of_arms: a part of %s skipped: it has no \"pos\"\n", Name());
        }
    }
}

void CoatOfArmsPuzzle::LoadFigures(const TiXmlElement& element)
{
    for (const TiXmlElement* child = element.FirstChildElement("figure"); child != nullptr;
         child = child->NextSiblingElement("figure")) {
        // The position in this list is the figure's number, as stored in the slots and compared
        // with the answer.
        figures.emplace_back().Load(*child, Dir());
    }
}

bool CoatOfArmsPuzzle::Enter()
{
    paintColour = -1;
    chooserFigure = -1;
    carried = -1;
    carriedImage = nullptr;
    chooserIcon = nullptr;
    pressed = false;
    // Starting from the real button state keeps a button already held on entering from counting as
    // a new press in Update.
    buttonWasDown = g_inputDevice != nullptr && g_inputDevice->IsMouseButtonDown(kLeftButton);
    shape = -1;
    pattern = -1;
    outline.Free();
    patternMask.Free();
    canvas.Free();
    // The null pointer makes the next RebuildCanvas create a fresh texture.
    if (canvasTexture != nullptr) {
        canvasTexture->Release();
        canvasTexture = nullptr;
    }
    regionColours.fill(kWhiteRegion);
    for (CoatOfArmsPart& part : parts) {
        part.Show(-1);
    }
    for (Slot& slot : slots) {
        slot.figure = -1;
        slot.image = nullptr;
    }
    if (!StandNode::Enter()) {
        return false;
    }
    // No shape, pattern or colour is chosen yet, so all their highlights start hidden.
    SetControlRangeVisible(100, 105, false);
    SetControlRangeVisible(300, 311, false);
    SetControlRangeVisible(500, 505, false);
    if (Page() != nullptr && g_settings != nullptr) {
        char hints[kPathFieldSize];
        const int length =
            std::snprintf(hints, sizeof hints, "%shints\\coat_of_arms_hints_%s.xml", Dir(), g_settings->language);
        if (length >= 0 && length < static_cast<int>(sizeof hints)) {
            Page()->LoadHints(hints);
        }
    }
    // Steps chooserFigure from -1 to 0, so the first icon is up from the start; without figures
    // nothing changes.
    OnCommand(kNextFigureButton, 0);
    OpenSounds({"colour_get.mp3", "colour_put.mp3", "exit.mp3", "heraldic_book_get.mp3", "select_shield_and_form.mp3",
                "sideboard_select.mp3", "symbols_put.mp3", "symbols_select.mp3"});
    // A missing answer is reported but does not stop the entry: the player can still build, and
    // Check then returns false.
    if (!g_levelContent.CoatOfArms().valid) {
        ReportMissingPuzzleContent("coat_of_arms");
    }
    return true;
}

void CoatOfArmsPuzzle::Unload()
{
    if (canvasTexture != nullptr) {
        canvasTexture->Release();
        canvasTexture = nullptr;
    }
    Puzzle::Unload();
}

void CoatOfArmsPuzzle::OnCommand(const i32 id, const i32 code)
{
    if (code != 0) {
        return;
    }
    if (id == kExitButton) {
        Sounds().Play(kExitSound);
        // The result is signalled before leaving, and "exit" is called whether or not the answer
        // matches.
        if (Check()) {
            CallFunction("puzzle_ready");
        }
        CallFunction("exit");
    } else if (id >= kFirstShapeButton && id < kFirstShapeButton + kShapeCount) {
        SelectShape(id - kFirstShapeButton);
    } else if (id >= kFirstPatternButton && id < kFirstPatternButton + kPatternCount) {
        SelectPattern(id - kFirstPatternButton);
    } else if (id >= kFirstColourButton && id < kFirstColourButton + kColourCount) {
        SelectColour(id - kFirstColourButton);
    } else if (id == kPreviousFigureButton || id == kNextFigureButton) {
        StepChooser(id == kNextFigureButton ? 1 : -1);
    } else if (id >= 1 && id <= kLastPartButton) {
        StepPart(id);
    }
}

void CoatOfArmsPuzzle::SelectShape(const i32 index)
{
    const i32 first = kFirstShapeButton - kHighlightOffset;
    SetControlRangeVisible(first, first + kShapeCount - 1, false);
    SetControlVisible(first + index, true);
    shape = index;
    Sounds().Play(kShapeSound);
    // The outline is replaced only when the new mask loads.
    LoadMask("shild", index, outline);
    RebuildCanvas();
}

void CoatOfArmsPuzzle::SelectPattern(const i32 index)
{
    const i32 first = kFirstPatternButton - kHighlightOffset;
    SetControlRangeVisible(first, first + kPatternCount - 1, false);
    SetControlVisible(first + index, true);
    pattern = index;
    Sounds().Play(kShapeSound);
    LoadMask("pattern", index, patternMask);
    // Before a shape is chosen the outline is empty and nothing is composed; the pattern is kept
    // and appears once SelectShape rebuilds the canvas.
    RebuildCanvas();
}

// Leaves the shield as it is; the colour is used by the next PaintAt.
void CoatOfArmsPuzzle::SelectColour(const i32 index)
{
    const i32 first = kFirstColourButton - kHighlightOffset;
    SetControlRangeVisible(first, first + kColourCount - 1, false);
    SetControlVisible(first + index, true);
    paintColour = index;
    Sounds().Play(kColourGetSound);
}

void CoatOfArmsPuzzle::StepChooser(const i32 step)
{
    const i32 count = FigureCount();
    if (count == 0) {
        return;
    }
    // Adding count keeps the remainder from going negative. With five figures, back from 0 gives
    // (0 - 1 + 5) % 5 = 4, and forward from 4 gives 10 % 5 = 0. From -1, forward starts at the
    // first and back at the last.
    chooserFigure = chooserFigure < 0 ? (step > 0 ? 0 : count - 1) : (chooserFigure + step + count) % count;
    chooserIcon = figures[static_cast<std::size_t>(chooserFigure)].Icon();
    if (chooserIcon != nullptr) {
        PlaceSprite(chooserSprite, *chooserIcon, kChooserX, kChooserY);
    }
    Sounds().Play(kSideboardSound);
}

void CoatOfArmsPuzzle::StepPart(const i32 buttonId)
{
    // Buttons 5 and 6 both give index 2, "takaro"; the even one steps forward and the odd one
    // back. The part is then found by name, so the order in the XML does not affect the buttons.
    const char* const name = kPartNames[(buttonId - 1) / 2];
    const bool forward = buttonId % 2 == 0;
    for (CoatOfArmsPart& part : parts) {
        if (CompareNoCase(part.Name(), name) == 0) {
            if (forward) {
                part.Next();
            } else {
                part.Previous();
            }
            Sounds().Play(kSideboardSound);
            return;
        }
    }
}

bool CoatOfArmsPuzzle::LoadMask(const char* const stem, const i32 number, Bitmap& out) const
{
    char path[kPathFieldSize];
    // Pattern 3, for example, is read from "pattern_03.bmp" in the puzzle's folder.
    const int length = std::snprintf(path, sizeof path, "%s%s_%02d.bmp", Dir(), stem, number);
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        return false;
    }
    FileHandle file;
    DataBuffer bytes;
    Bitmap decoded;
    if (!file.Open(path) || !ReadWhole(file, path, bytes) || !BmpCodec().Decode(bytes, decoded)) {
        SayOnStderr("caldrevin: coat_of_arms: the mask \"%s\" does not load\n", path);
        return false;
    }
    // Assigned only after a complete decode, so a failure leaves the caller's earlier mask
    // untouched.
    out = std::move(decoded);
    return true;
}

void CoatOfArmsPuzzle::RebuildCanvas()
{
    // When nothing can be composed, the texture keeps its earlier picture.
    if (!coat_of_arms::ComposeCanvas(outline, pattern >= 0 ? &patternMask : nullptr, regionColours, canvas)) {
        return;
    }
    if (g_renderDevice == nullptr) {
        return;
    }
    // Created on the first canvas after Enter; later rebuilds upload into the same texture.
    if (canvasTexture == nullptr) {
        g_renderDevice->CreateTexture(&canvasTexture, canvas.Width(), canvas.Height(), TextureFlags::Alpha);
    }
    if (canvasTexture != nullptr) {
        canvasTexture->Upload(canvas);
    }
}

void CoatOfArmsPuzzle::Update()
{
    StandNode::Update();
    if (g_inputDevice == nullptr) {
        return;
    }
    // A figure is picked where the button went down, and dropped or a field painted where it came up.
    const PointerFrame pointer = ReadButton(buttonWasDown);
    const i32 x = pointer.x;
    const i32 y = pointer.y;
    // Compares this frame with the last one, so buttonWasDown may be updated only after both
    // tests. A release counts only if Press accepted the matching press.
    if (pointer.down && !buttonWasDown) {
        Press(x, y);
    } else if (!pointer.down && pressed) {
        Release(x, y);
    }
    buttonWasDown = pointer.down;
    // Done after the press is handled, so a figure just picked is centred on the pointer in the
    // same frame.
    if (carried >= 0 && carriedImage != nullptr) {
        carriedSprite.MoveTo(static_cast<f32>(x - carriedSprite.Width() / 2),
                             static_cast<f32>(y - carriedSprite.Height() / 2), 0.0f);
    }
}

void CoatOfArmsPuzzle::Press(const i32 x, const i32 y)
{
    if (!OnCanvasSquare(x, y)) {
        if (chooserFigure >= 0 && carried < 0 && OnChooserIcon(x, y)) {
            PickFromChooser();
        }
        return;
    }
    // A figure under the pointer goes before painting: it is lifted even when a colour is chosen.
    // Without a figure, the press counts only if there is a colour to paint with.
    if (carried < 0) {
        PickFromShield(x, y);
    }
    pressed = carried >= 0 || paintColour >= 0;
}

// The chooser keeps its figure, so the same one can be placed in several slots.
void CoatOfArmsPuzzle::PickFromChooser()
{
    Carry(chooserFigure, figures[static_cast<std::size_t>(chooserFigure)].Image());
    pressed = true;
}

void CoatOfArmsPuzzle::PickFromShield(const i32 x, const i32 y)
{
    // The slots are drawn in order, so the last one under the point lies on top; only it is taken.
    for (i32 i = kSlotCount - 1; i >= 0; --i) {
        Slot& slot = slots[static_cast<std::size_t>(i)];
        if (slot.figure >= 0 && slot.image != nullptr && slot.sprite.Contains(x, y)) {
            // Figure and image are copied before the slot is emptied. Picking moves the figure, so
            // letting it go outside the canvas removes it from the shield.
            const i32 figure = slot.figure;
            const TiledImage* const image = slot.image;
            slot.figure = -1;
            slot.image = nullptr;
            Carry(figure, image);
            return;
        }
    }
}

// The image still belongs to the entry in figures; only a pointer is kept here. The sprite starts
// at the origin and Update moves it to the pointer.
void CoatOfArmsPuzzle::Carry(const i32 figure, const TiledImage* const image)
{
    carried = figure;
    carriedImage = image;
    if (image != nullptr) {
        PlaceSprite(carriedSprite, *image, 0.0f, 0.0f);
    }
    Sounds().Play(kSymbolSelectSound);
}

void CoatOfArmsPuzzle::Release(const i32 x, const i32 y)
{
    if (carried < 0) {
        PaintAt(x, y);
    } else {
        DropFigure(x, y);
    }
    pressed = false;
}

void CoatOfArmsPuzzle::PaintAt(const i32 x, const i32 y)
{
    // The square is tested again because the button may come up somewhere other than where it went
    // down.
    if (pattern < 0 || paintColour < 0 || !patternMask.HasPixels() || !OnCanvasSquare(x, y)) {
        return;
    }
    const i32 region = coat_of_arms::RegionAt(patternMask, x - kCanvasLeft, y - kCanvasTop, kCanvasSide);
    // Mask values of 7 and above have no colour entry, so a click there paints nothing.
    if (region < 0 || region >= coat_of_arms::kRegionCount) {
        return;
    }
    const PaletteColour& colour = kPalette[paintColour];
    // Colours are kept by region number and survive a change of pattern: a colour given to region
    // 2 shows in region 2 of the next pattern too.
    regionColours[static_cast<std::size_t>(region)] = ColorValue(colour.r, colour.g, colour.b, 1.0f);
    RebuildCanvas();
    Sounds().Play(kColourPutSound);
}

void CoatOfArmsPuzzle::DropFigure(const i32 x, const i32 y)
{
    const i32 figure = carried;
    carried = -1;
    carriedImage = nullptr;
    if (!OnCanvasSquare(x, y)) {
        return;
    }
    // Takes the slot whose centre is nearest. Distances are cut to whole pixels and the comparison
    // is strict, so a tie goes to the lower index. A drop at (368, 330) is 6 from slot 4 and 42
    // from slots 0 and 1, so slot 4 wins.
    i32 nearest = 0;
    i32 nearestDistance = std::numeric_limits<i32>::max();
    for (i32 i = 0; i < kSlotCount; ++i) {
        const f64 dx = kSlotPlaces[i].x - x;
        const f64 dy = kSlotPlaces[i].y - y;
        const i32 distance = static_cast<i32>(std::sqrt(dx * dx + dy * dy));
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    Slot& slot = slots[static_cast<std::size_t>(nearest)];
    // A figure already in the slot is replaced.
    slot.figure = figure;
    slot.image = figures[static_cast<std::size_t>(figure)].Image();
    if (slot.image != nullptr) {
        const SlotPlace& place = kSlotPlaces[nearest];
        const f32 scale = 1.0f / static_cast<f32>(place.divisor);
        PlaceSprite(slot.sprite, *slot.image, 0.0f, 0.0f);
        slot.sprite.Scale(scale, scale, 1.0f);
        // The corner is worked out from the reduced size so that the figure sits centred on the
        // slot. In slot 0, an image of 100 x 80 at scale 0.5 gets its corner at (326 - 25, 324 -
        // 20) = (301, 304).
        slot.sprite.MoveTo(static_cast<f32>(place.x) - static_cast<f32>(slot.image->Width()) * scale / 2.0f,
                           static_cast<f32>(place.y) - static_cast<f32>(slot.image->Height()) * scale / 2.0f, 0.0f);
    }
    Sounds().Play(kSymbolPutSound);
}

// The validity test comes first, so the contents of an invalid answer are never compared.
bool CoatOfArmsPuzzle::Check() const
{
    const CoatOfArmsAnswer& answer = g_levelContent.CoatOfArms();
    return answer.valid && shape == answer.shape && pattern == answer.pattern && MatchesParts() && MatchesColours() &&
           MatchesSlots();
}

// Compares picture indices in loading order, where -1 stands for a part showing nothing. Parts
// beyond kPartCount do not matter, but having fewer fails.
bool CoatOfArmsPuzzle::MatchesParts() const
{
    const CoatOfArmsAnswer& answer = g_levelContent.CoatOfArms();
    if (PartCount() < CoatOfArmsAnswer::kPartCount) {
        return false;
    }
    for (i32 i = 0; i < CoatOfArmsAnswer::kPartCount; ++i) {
        if (PartAt(i).Current() != answer.partImages[static_cast<std::size_t>(i)]) {
            return false;
        }
    }
    return true;
}

// Only the regions from kFirstCheckedRegion on are compared, kCheckedRegionCount of them; the
// answer holds a palette index for each.
bool CoatOfArmsPuzzle::MatchesColours() const
{
    const CoatOfArmsAnswer& answer = g_levelContent.CoatOfArms();
    for (i32 i = 0; i < CoatOfArmsAnswer::kCheckedRegionCount; ++i) {
        const ColorValue& colour = RegionColour(CoatOfArmsAnswer::kFirstCheckedRegion + i);
        if (!SamePaletteColour(colour, answer.regionColours[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    return true;
}

bool CoatOfArmsPuzzle::MatchesSlots() const
{
    const CoatOfArmsAnswer& answer = g_levelContent.CoatOfArms();
    std::array<i32, kSlotCount> expected;
    // Slots the answer does not name must be empty, so an extra figure fails the check just as a
    // wrong one does.
    expected.fill(-1);
    for (i32 i = 0; i < CoatOfArmsAnswer::kFilledSlotCount; ++i) {
        expected[static_cast<std::size_t>(kAnswerSlots[i])] = answer.figures[static_cast<std::size_t>(i)];
    }
    for (i32 i = 0; i < kSlotCount; ++i) {
        if (SlotFigure(i) != expected[static_cast<std::size_t>(i)]) {
            return false;
        }
    }
    return true;
}

void CoatOfArmsPuzzle::Render()
{
    StandNode::Render();
    if (g_renderDevice == nullptr) {
        return;
    }
    g_renderDevice->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Point));
    // Limits the count when fewer than three parts were loaded. The remaining parts are drawn
    // after the slots and so cover the shield and its figures.
    const i32 behind = std::min(kPartsBehindShield, PartCount());
    for (i32 i = 0; i < behind; ++i) {
        PartAt(i).Draw();
    }
    DrawCanvas();
    DrawSlots();
    for (i32 i = behind; i < PartCount(); ++i) {
        PartAt(i).Draw();
    }
    if (chooserIcon != nullptr) {
        chooserIcon->Draw(chooserSprite);
    }
    // Drawn after the chooser icon, so a carried figure passes over it; only the hint comes later.
    if (carried >= 0 && carriedImage != nullptr) {
        carriedImage->Draw(carriedSprite);
    }
    if (Page() != nullptr) {
        Page()->DrawHint();
    }
}

// Uses the render device without a test, which Render has already made.
void CoatOfArmsPuzzle::DrawCanvas() const
{
    if (canvasTexture == nullptr) {
        return;
    }
    constexpr f32 left = kCanvasLeft;
    constexpr f32 top = kCanvasTop;
    constexpr f32 right = kCanvasLeft + kCanvasSide;
    constexpr f32 bottom = kCanvasTop + kCanvasSide;
    const u32 white = PackArgb(255, 255, 255, 255);
    // The corners follow the order of a triangle strip: top left, top right, bottom left, bottom
    // right. Texture coordinates from 0 to 1 stretch the whole picture over the square, whatever
    // its size in pixels.
    const SpriteVertex quad[4] = {
        {left, top, 0.0f, white, 0.0f, 0.0f},
        {right, top, 0.0f, white, 1.0f, 0.0f},
        {left, bottom, 0.0f, white, 0.0f, 1.0f},
        {right, bottom, 0.0f, white, 1.0f, 1.0f},
    };
    RenderDevice& device = *g_renderDevice;
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    device.SetState(RenderState::AlphaBlendEnable, 1);
    // The averaged alpha along the shield's border blends here with what is drawn behind it.
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device.SetVertexFormat(kSpriteVertexFormat);
    device.SetTexture(canvasTexture);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad, 4);
}

// PickFromShield searches in the reverse of this order, so the two must change together.
void CoatOfArmsPuzzle::DrawSlots() const
{
    for (const Slot& slot : slots) {
        if (slot.figure >= 0 && slot.image != nullptr) {
            slot.image->Draw(slot.sprite);
        }
    }
}
