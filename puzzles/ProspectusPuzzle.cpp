/*
 * Runs a two-page puzzle in which the player marks four grid cells that form two lines. Enter
 * decides from the game variables whether marking is possible, and ShowPage sets layers and
 * hotspots to match. While the inside page is active, Update turns a press and release over the
 * grid into Place, and the fourth mark leads to Check. Render draws from the same points and
 * count, so the lines follow the marks without further bookkeeping.
 */
#include "puzzles/ProspectusPuzzle.h"

#include "compat/win32/Win32Stderr.h"
#include "game/IGame.h"
#include "game/LevelContent.h"
#include "game/NarrationTable.h"
#include "graphics/RenderDevice.h"
#include "gui/ColourVertex.h"
#include "gui/CursorManager.h"
#include "platform/InputDevice.h"

#include <cstdio>

namespace {

constexpr i32 kGridLeft = 55;
constexpr i32 kGridRight = 697;
constexpr i32 kGridTop = 93;
constexpr i32 kGridBottom = 263;
// The reciprocal of the cell size: 49 columns over 642 pixels and 13 rows over 170. Both are
// rounded slightly down, which matters at the far edge in CellAt.
constexpr f64 kColumnsPerPixel = 0.076323986;
constexpr f64 kRowsPerPixel = 0.07647058;
constexpr f32 kColumnWidth = 13.102041f;
// Half a cell in from the grid's edge: 55 + 13.102 / 2 = 61.551, and likewise 93 + 13.077 / 2 =
// 99.538 for the rows.
constexpr f32 kFirstColumnCentre = 61.55102f;
constexpr f32 kRowHeight = 13.076923f;
constexpr f32 kFirstRowCentre = 99.53846f;

constexpr i32 kBackHotspot = 1;
constexpr i32 kInsideHotspot = 2;
constexpr i32 kBackWhileMarkingHotspot = 3;

constexpr i32 kCoverSound = 0;
constexpr i32 kInsideSound = 1;
constexpr i32 kRightSound = 2;
constexpr i32 kWrongSound = 3;
constexpr i32 kFirstPointSound = 4;

constexpr i32 kHandCursor = 16;
constexpr i32 kLeftButton = 1;
constexpr const char* kSolvedVariable = "prospektus_ready";
constexpr const char* kFixedClues[] = {"look_typewriter", "look_old_cards", "take_naplo"};

bool SameSegment(const GridCell& a0, const GridCell& a1, const GridCell& b0, const GridCell& b1)
{
    return (a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0);
}

i32 Variable(const char* const name)
{
    // Without a game or a name the result is 0, so such a clue counts as not gathered.
    return g_game != nullptr && name != nullptr && name[0] != '\0' ? g_game->GetVariable(name) : 0;
}

bool AllCluesGathered(const ProspectusContent& content)
{
    for (const char* const clue : kFixedClues) {
        if (Variable(clue) == 0) {
            return false;
        }
    }
    return Variable(content.clues[0]) != 0 && Variable(content.clues[1]) != 0;
}

}  // namespace

bool ProspectusPuzzle::CellAt(const i32 x, const i32 y, GridCell& cell)
{
    // Both edges belong to the grid. At x = 697 the product is 642 * 0.076323986 = 48.999999,
    // which truncates to column 48; an exact ratio would give 49, one past the last column.
    if (x < kGridLeft || x > kGridRight || y < kGridTop || y > kGridBottom) {
        return false;
    }
    cell.column = static_cast<i32>((x - kGridLeft) * kColumnsPerPixel);
    cell.row = static_cast<i32>((y - kGridTop) * kRowsPerPixel);
    return true;
}

void ProspectusPuzzle::CellCentre(const GridCell& cell, f32& x, f32& y)
{
    x = static_cast<f32>(cell.column) * kColumnWidth + kFirstColumnCentre;
    y = static_cast<f32>(cell.row) * kRowHeight + kFirstRowCentre;
}

bool ProspectusPuzzle::MatchesAnswer(const Points& marked, const Points& answer)
{
    // Marks pair up by the order they were made, so both ends of a line have to be marked one
    // after the other. The right four cells in a crossed order do not match.
    const bool inOrder = SameSegment(marked[0], marked[1], answer[0], answer[1]) &&
                         SameSegment(marked[2], marked[3], answer[2], answer[3]);
    const bool swapped = SameSegment(marked[0], marked[1], answer[2], answer[3]) &&
                         SameSegment(marked[2], marked[3], answer[0], answer[1]);
    return inOrder || swapped;
}

bool ProspectusPuzzle::Enter()
{
    const ProspectusContent& content = g_levelContent.Prospectus();
    if (!content.valid) {
        SayOnStderr("caldrevin: prospectus: the level content gives no answer; it cannot be solved\n");
    }
    page = kCover;
    active = content.valid && AllCluesGathered(content);
    pressed = false;
    buttonWasDown = g_inputDevice != nullptr && g_inputDevice->IsMouseButtonDown(kLeftButton);
    count = 0;
    ShowPage();
    // Already solved: the answer stands in for the player's marks, so Render draws both lines, and
    // marking stays off.
    if (Variable(kSolvedVariable) != 0) {
        count = 4;
        active = false;
        points = content.answer;
    }
    // The order has to match the sound indices above: the page sound fills both 0 and 1, and the
    // four point sounds fill 4 to 7.
    OpenSounds({content.pageSound, content.pageSound, content.rightSound, content.wrongSound, content.pointSounds[0],
                content.pointSounds[1], content.pointSounds[2], content.pointSounds[3]});
    return StandNode::Enter();
}

void ProspectusPuzzle::ShowPage()
{
    const bool inside = page == kInside;
    SetLayerActive("page1", !inside);
    SetLayerActive("page2", inside);
    SetLayerActive("mark", inside && Variable(kSolvedVariable) != 0);
    if (!inside) {
        EnableHotspots(kInsideHotspot, kInsideHotspot);
        DisableHotspots(kBackHotspot, kBackHotspot);
        DisableHotspots(kBackWhileMarkingHotspot, kBackWhileMarkingHotspot);
        return;
    }
    DisableHotspots(kInsideHotspot, kInsideHotspot);
    // Just one of the two back hotspots is enabled at a time. Check ends marking without calling
    // ShowPage, so the marking one stays enabled until the next page turn; OnCommand treats both
    // alike.
    const i32 backHotspot = active ? kBackWhileMarkingHotspot : kBackHotspot;
    const i32 otherHotspot = active ? kBackHotspot : kBackWhileMarkingHotspot;
    EnableHotspots(backHotspot, backHotspot);
    DisableHotspots(otherHotspot, otherHotspot);
}

void ProspectusPuzzle::OnCommand(const i32 id, const i32 code)
{
    if (code != 0) {
        return;
    }
    if (id == kBackHotspot || id == kBackWhileMarkingHotspot) {
        // The marks are kept, so a half-finished attempt is still there when the page is opened
        // again.
        page = kCover;
        ShowPage();
        Sounds().Play(kCoverSound);
    } else if (id == kInsideHotspot) {
        page = kInside;
        ShowPage();
        Sounds().Play(kInsideSound);
    }
}

void ProspectusPuzzle::Update()
{
    StandNode::Update();
    // A press and a release are judged where they happened.
    const PointerFrame pointer = ReadButton(buttonWasDown);
    // Stored before the early return, so the button is followed on the cover page too.
    buttonWasDown = pointer.down;
    if (page != kInside || !active || g_inputDevice == nullptr) {
        return;
    }
    const i32 x = pointer.x;
    const i32 y = pointer.y;
    const bool down = pointer.down;
    GridCell cell;
    const bool overGrid = CellAt(x, y, cell);
    if (overGrid) {
        if (g_cursorManager != nullptr) {
            g_cursorManager->SetCursor(kHandCursor);
        }
        if (down) {
            pressed = true;
        }
    }
    // The mark goes to the cell under the release, not the one first pressed. Leaving the grid
    // with the button down cancels it.
    if (pressed && (!down || !overGrid)) {
        pressed = false;
        if (overGrid) {
            Place(cell);
        }
    }
}

void ProspectusPuzzle::Place(const GridCell& cell)
{
    // After a wrong attempt the count stays at 4, which keeps both lines visible until the next
    // mark starts over. From here on it is 0 to 3, a valid index for the points and their sounds.
    if (count == 4) {
        count = 0;
    }
    Sounds().Play(kFirstPointSound + count);
    points[static_cast<std::size_t>(count)] = cell;
    ++count;
    if (count == 4) {
        Check();
    }
}

void ProspectusPuzzle::Check()
{
    const ProspectusContent& content = g_levelContent.Prospectus();
    if (content.valid && MatchesAnswer(points, content.answer)) {
        // Stops further marking, while the count of 4 keeps the solved lines on screen.
        active = false;
        Sounds().Play(kRightSound);
        CallFunction("puzzle_ready");
        SetLayerActive("mark", true);
        return;
    }
    Sounds().Play(kWrongSound);
    if (g_narrationTable == nullptr) {
        return;
    }
    const Narration* const first = g_narrationTable->Find(content.wrongNarrations[0]);
    // The second narration is used once the first has been played; if the first is not found, its
    // name is still the one passed on.
    g_narrationTable->Play(first != nullptr && first->played ? content.wrongNarrations[1] : content.wrongNarrations[0]);
}

// Relies on Render for a device that is not null and for the blend, texture and vertex format
// states.
void ProspectusPuzzle::DrawLine(const GridCell& from, const GridCell& to) const
{
    RenderDevice* const device = g_renderDevice;
    const u32 red = device->MakeColor(255, 0, 0, 255);
    ColourVertex line[2];
    CellCentre(from, line[0].x, line[0].y);
    CellCentre(to, line[1].x, line[1].y);
    line[0].colour = red;
    line[1].colour = red;
    device->DrawUP(static_cast<u32>(PrimitiveType::LineList), line, 2);
}

void ProspectusPuzzle::Render()
{
    StandNode::Render();
    if (page != kInside || g_renderDevice == nullptr || count == 0) {
        return;
    }
    g_renderDevice->SetState(RenderState::AlphaBlendEnable, 0);
    g_renderDevice->SetTexture(nullptr);
    g_renderDevice->SetVertexFormat(kColourVertexFormat);
    GridCell cursorCell;
    i32 x = 0;
    i32 y = 0;
    if (g_inputDevice != nullptr) {
        g_inputDevice->GetCursorPos(x, y);
    }
    const bool overGrid = active && CellAt(x, y, cursorCell);
    // With one end of a line marked, a preview runs from it to the centre of the cell under the
    // cursor, so it moves in steps of whole cells. A count of 3 does the same for the second line.
    if (overGrid && count == 1) {
        DrawLine(points[0], cursorCell);
    }
    if (overGrid && count == 3) {
        DrawLine(points[2], cursorCell);
    }
    // The first line stays visible while the second is being marked.
    if (count >= 2) {
        DrawLine(points[0], points[1]);
    }
    if (count == 4) {
        DrawLine(points[2], points[3]);
    }
}
