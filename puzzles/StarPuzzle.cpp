/*
 * Lets the player drag five kites and snap them into a star around a fixed centre. Update reads
 * the mouse and leads to PickUp, Drag or Drop; the last two pass through MovePiece, which takes
 * over the pose near the centre, and a drop ends with CheckSolved. SetPiece derives a kite's
 * sprite from its pose, while PieceAt undoes the same turn to find the kite under the mouse. The
 * drawing order is shared: Render goes through it forwards, PieceAt backwards.
 */
#include "puzzles/StarPuzzle.h"

#include "game/IGame.h"
#include "game/ItemTable.h"
#include "graphics/Vector.h"
#include "gui/CursorManager.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr f32 kDegreesToRadians = 0.017453292f;
constexpr f64 kRadiansToDegrees = 57.29577951308232;
constexpr i32 kHandCursor = 16;
constexpr i32 kShadowOffset = 5;

// Sound indices, in the order they are opened.
constexpr i32 kSolvedSound = 0;
constexpr i32 kPickUpSound = 1;
constexpr i32 kPutDownSound = 2;
constexpr i32 kPaperSound = 3;

// Piece i belongs in slot i, so this order has to agree with the order of the slot angles in the
// level's content.
constexpr const char* kPieceFiles[StarPuzzle::kPieceCount] = {"deltoid_xii.kim", "deltoid_iii.kim", "deltoid_v.kim",
                                                               "deltoid_vii.kim", "deltoid_ix.kim"};

struct Pose {
    i32 x;
    i32 y;
    f32 angle;
};

// Pivot position and clockwise angle for each piece, under the same index as its file.
constexpr Pose kStartPoses[StarPuzzle::kPieceCount] = {
    {315, 428, -75.0f}, {113, 383, 75.0f}, {93, 568, 30.0f}, {233, 551, -10.0f}, {116, 487, 120.0f},
};

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

bool StarPuzzle::Enter()
{
    selected = -1;
    dragging = false;
    hasSlots = ReadStarContent(content);
    for (i32 i = 0; i < kPieceCount; ++i) {
        LoadPiece(pieces[static_cast<std::size_t>(i)], kPieceFiles[i]);
    }
    LoadPiece(shadow, "shadow.kim");
    const bool solvedBefore = g_game != nullptr && g_game->GetVariable("star_ready") != 0;
    active = !solvedBefore;
    for (i32 i = 0; i < kPieceCount; ++i) {
        if (solvedBefore) {
            SetPiece(i, kCentreX, kCentreY, content.slots[static_cast<std::size_t>(i)]);
        } else {
            SetPiece(i, kStartPoses[i].x, kStartPoses[i].y, kStartPoses[i].angle);
        }
    }
    // The order changes with each pick-up, so a new entry puts the first stacking back.
    order = {3, 4, 1, 2, 0};
    TakeItemsAway();
    OpenSounds({"csillag\\csillag_megfejtve.mp3", "csillag\\deltoidot_felvesz.mp3", "csillag\\deltoidot_lerak.mp3",
                "csillag\\papirt_elovesz.mp3"});
    Sounds().Play(kPaperSound);
    return StandNode::Enter();
}

void StarPuzzle::LoadPiece(StarPiece& piece, const char* const file) const
{
    piece.image.ReleaseTextures();
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "%s%s", Dir(), file);
    // snprintf returns the length it needed, so a path that was cut short is not loaded.
    if (length >= 0 && length < static_cast<int>(sizeof path) && piece.image.Load(path)) {
        // The pixels stay for the hit test.
        piece.image.Upload(false);
    }
    piece.base.Build(piece.image, false, 0.0f, kWhite);
    piece.placed.CopyFrom(piece.base);
}

void StarPuzzle::TakeItemsAway() const
{
    if (g_itemTable == nullptr) {
        return;
    }
    for (const char* const name : {"csillaglap", "deltoidok"}) {
        // Asked anew for each name, as the first pass may have emptied the hand. A held item is
        // taken from the hand only; the inventory is searched just for one that is not held.
        const Item* const held = g_itemTable->HeldItem();
        if (held != nullptr && EqualsNoCase(held->name, name)) {
            g_itemTable->RemoveHeldItem();
            continue;
        }
        Item* const item = g_itemTable->FindItem(name);
        if (item != nullptr) {
            g_itemTable->RemoveFromInventory(item);
            item->inInventory = false;
        }
    }
}

void StarPuzzle::Unload()
{
    for (StarPiece& piece : pieces) {
        piece.image.ReleaseTextures();
    }
    shadow.image.ReleaseTextures();
    Puzzle::Unload();
}

void StarPuzzle::SetPiece(const i32 index, const i32 x, const i32 y, const f32 angle)
{
    StarPiece& piece = pieces[static_cast<std::size_t>(index)];
    const i32 halfWidth = piece.image.Width() / 2;
    // Each pose starts from the untouched base sprite, so turns do not add up. The turn is about
    // the middle of the bottom edge, which is then moved to (x, y): an image 100 wide and 200 high
    // placed at (401, 330) is shifted by (351, 130).
    piece.placed.CopyFrom(piece.base);
    piece.placed.Rotate(angle * kDegreesToRadians,
                        Vec2(static_cast<f32>(halfWidth), static_cast<f32>(piece.image.Height())));
    piece.placed.Translate(static_cast<f32>(x - halfWidth), static_cast<f32>(y - piece.image.Height()), 0.0f);
    piece.x = x;
    piece.y = y;
    piece.angle = angle;
}

i32 StarPuzzle::PieceAt(const i32 mx, const i32 my) const
{
    // Last in the order is drawn last and so lies on top; the first hit from the back wins.
    for (auto entry = order.rbegin(); entry != order.rend(); ++entry) {
        const StarPiece& piece = pieces[static_cast<std::size_t>(*entry)];
        const i32 width = piece.image.Width();
        const i32 height = piece.image.Height();
        const f32 pivotX = static_cast<f32>(width / 2);
        const f32 pivotY = static_cast<f32>(height);
        const f32 px = static_cast<f32>(mx + width / 2 - piece.x) - pivotX;
        const f32 py = static_cast<f32>(my + height - piece.y) - pivotY;
        // The mouse is turned back by the piece's angle into image coordinates. For an image 100
        // by 200 with its pivot at (401, 330) and angle 90, the mouse at (501, 330) gives px 100
        // and py 0, hence u 50 and v 100, the middle of the image.
        const f32 radians = -piece.angle * kDegreesToRadians;
        const f32 u = px * std::cos(radians) - py * std::sin(radians) + pivotX;
        const f32 v = px * std::sin(radians) + py * std::cos(radians) + pivotY;
        if (u >= 0.0f && u < static_cast<f32>(width) && v >= 0.0f && v < static_cast<f32>(height) &&
            piece.image.IsOpaqueAt(static_cast<i32>(u), static_cast<i32>(v))) {
            return *entry;
        }
    }
    return -1;
}

bool StarPuzzle::OverlapsCaptureSquare(const Sprite& sprite) const
{
    if (sprite.VertexCount() == 0) {
        return false;
    }
    // The test uses the upright box around the vertices, not the kite's outline, against the
    // square from (341, 270) to (461, 390); touching edges count.
    f32 left = sprite.Vertices()[0].x;
    f32 right = left;
    f32 top = sprite.Vertices()[0].y;
    f32 bottom = top;
    for (i32 i = 1; i < sprite.VertexCount(); ++i) {
        left = std::min(left, sprite.Vertices()[i].x);
        right = std::max(right, sprite.Vertices()[i].x);
        top = std::min(top, sprite.Vertices()[i].y);
        bottom = std::max(bottom, sprite.Vertices()[i].y);
    }
    return right >= static_cast<f32>(kCentreX - kCaptureHalf) && left <= static_cast<f32>(kCentreX + kCaptureHalf) &&
           bottom >= static_cast<f32>(kCentreY - kCaptureHalf) && top <= static_cast<f32>(kCentreY + kCaptureHalf);
}

i32 StarPuzzle::NearestSlot(const f32 angle) const
{
    i32 best = 0;
    // Larger than any difference between two angles within 0 to 360. Differences are not taken
    // around the circle: 350 is 350 away from a slot at 0 but 10 away from one at 360. On a tie
    // the lower slot stays.
    f32 bestDifference = 361.0f;
    for (i32 slot = 0; slot < kStarSlotCount; ++slot) {
        const f32 difference = std::fabs(angle - content.slots[static_cast<std::size_t>(slot)]);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = slot;
        }
    }
    return best;
}

void StarPuzzle::MovePiece(const i32 mx, const i32 my, const bool snap)
{
    if (selected < 0 || !OverlapsCaptureSquare(pieces[static_cast<std::size_t>(selected)].placed)) {
        return;
    }
    StarPiece& piece = pieces[static_cast<std::size_t>(selected)];
    const f64 dx = mx - kCentreX;
    const f64 dy = my - kCentreY;
    const f64 r = std::sqrt(dx * dx + dy * dy);
    // With the mouse on the centre there is no direction: the piece keeps its angle.
    f64 a = piece.angle;
    if (r > 0.0) {
        // Degrees clockwise from straight up. The arcsine covers only the upper half, so a mouse
        // below the centre is mirrored: offsets (100, -100), (100, 100) and (-100, 100) give 45,
        // 135 and -135.
        a = std::asin(dx / r) * kRadiansToDegrees;
        if (dy > 0.0) {
            a = dx < 0.0 ? -(a + 180.0) : (dx > 0.0 ? 180.0 - a : 180.0);
        }
    }
    if (snap) {
        // Brings the angle into the range that NearestSlot compares: -135 becomes 225.
        while (a < 0.0) {
            a += 360.0;
        }
        if (!hasSlots) {
            return;
        }
        SetPiece(selected, kCentreX, kCentreY, content.slots[static_cast<std::size_t>(NearestSlot(static_cast<f32>(a)))]);
        return;
    }
    // The pivot goes half an image height short of the mouse. With a height of 200 and the mouse
    // 150 above the centre, d is 50 and the pivot lies at (401, 280), so the image's middle is at
    // the mouse. Nearer than half the height d turns negative and the pivot passes to the far side
    // of the centre.
    const f64 d = r - piece.image.Height() / 2;
    const f64 radians = a * static_cast<f64>(kDegreesToRadians);
    SetPiece(selected, static_cast<i32>(kCentreX + std::sin(radians) * d), static_cast<i32>(kCentreY - std::cos(radians) * d),
             static_cast<f32>(a));
}

bool StarPuzzle::CheckSolved()
{
    if (!hasSlots) {
        return false;
    }
    for (i32 i = 0; i < kPieceCount; ++i) {
        const StarPiece& piece = pieces[static_cast<std::size_t>(i)];
        // Exact comparison works because snapping copies the slot's angle unchanged into the
        // piece. The last slot counts as a second place for piece 0.
        const bool inOwnSlot = piece.angle == content.slots[static_cast<std::size_t>(i)] ||
                               (i == 0 && piece.angle == content.slots[kStarSlotCount - 1]);
        if (piece.x != kCentreX || piece.y != kCentreY || !inOwnSlot) {
            return false;
        }
    }
    active = false;
    Sounds().Play(kSolvedSound);
    CallFunction("puzzle_ready");
    return true;
}

void StarPuzzle::Update()
{
    StandNode::Update();
    if (!active || g_inputDevice == nullptr) {
        return;
    }
    // The button is held exactly while dragging: a piece is picked where the button went down and
    // dropped where it came up.
    const PointerFrame pointer = ReadButton(dragging);
    const i32 mx = pointer.x;
    const i32 my = pointer.y;
    // Found before the piece moves, so the cursor below follows the poses from the start of this
    // update.
    const i32 hit = PieceAt(mx, my);
    if (!pointer.down) {
        Drop(mx, my);
    } else if (dragging) {
        Drag(mx, my);
    } else {
        if (hit >= 0) {
            PickUp(hit, mx, my);
        }
        // Set even when nothing was hit, so that a press on empty ground cannot pick up a kite it
        // is later moved across.
        dragging = true;
    }
    if (hit >= 0) {
        SetCursorShape(kHandCursor);
    }
}

void StarPuzzle::Drop(const i32 mx, const i32 my)
{
    if (dragging && selected >= 0) {
        Sounds().Play(kPutDownSound);
        // Snapping comes first, as only a snapped piece can have the exact centre and angle that
        // CheckSolved asks for.
        MovePiece(mx, my, true);
        CheckSolved();
    }
    dragging = false;
    selected = -1;
}

void StarPuzzle::Drag(const i32 mx, const i32 my)
{
    if (selected < 0) {
        return;
    }
    StarPiece& piece = pieces[static_cast<std::size_t>(selected)];
    // Pose and sprite move by the same amount, since PieceAt reads the one and Render the other.
    // Near the centre MovePiece then replaces both.
    piece.x += mx - lastX;
    piece.y += my - lastY;
    piece.placed.Translate(static_cast<f32>(mx - lastX), static_cast<f32>(my - lastY), 0.0f);
    lastX = mx;
    lastY = my;
    MovePiece(mx, my, false);
}

void StarPuzzle::PickUp(const i32 piece, const i32 mx, const i32 my)
{
    const auto found = std::ranges::find(order, piece);
    // Moves the piece to the end and keeps the others in sequence: picking 4 from {3, 4, 1, 2, 0}
    // leaves {3, 1, 2, 0, 4}.
    std::rotate(found, found + 1, order.end());
    lastX = mx;
    lastY = my;
    selected = piece;
    Sounds().Play(kPickUpSound);
}

void StarPuzzle::Render()
{
    StandNode::Render();
    // The selected piece is left out here and drawn after its shadow, so that the shadow falls on
    // the other kites.
    for (const i32 index : order) {
        if (index != selected) {
            const StarPiece& piece = pieces[static_cast<std::size_t>(index)];
            piece.image.Draw(piece.placed);
        }
    }
    if (selected < 0) {
        return;
    }
    const StarPiece& piece = pieces[static_cast<std::size_t>(selected)];
    // The shadow takes the piece's quads, which fit only a shadow cut into as many tiles.
    if (shadow.image.TileCount() * kVerticesPerTile == piece.placed.VertexCount()) {
        shadowSprite.CopyFrom(piece.placed);
        shadowSprite.Translate(static_cast<f32>(kShadowOffset), static_cast<f32>(kShadowOffset), 0.0f);
        shadow.image.Draw(shadowSprite);
    }
    piece.image.Draw(piece.placed);
}
