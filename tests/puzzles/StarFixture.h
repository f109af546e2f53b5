#pragma once

#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "game/ItemTable.h"
#include "game/LevelContent.h"
#include "graphics/TiledImageWriter.h"
#include "platform/Bitmap.h"
#include "platform/Xml.h"
#include "puzzles/PuzzleFactory.h"
#include "puzzles/StarPuzzle.h"
#include "tests/puzzles/PuzzleFixture.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace star_test {

inline constexpr int kPieceWidth = 40;
inline constexpr int kPieceHeight = 120;
inline constexpr int kWaist = 40;  // the kite is widest this far below its top
inline constexpr const char* kSlots = "0,72,144,216,288,360";

// Inside the kite of a piece image: widest at the waist, pointed at the top and at the bottom
// middle, the pivot.
inline bool InKite(const int x, const int y)
{
    const double half = y < kWaist ? 20.0 * y / kWaist : 20.0 * (kPieceHeight - y) / (kPieceHeight - kWaist);
    return std::abs(x + 0.5 - kPieceWidth / 2.0) <= half;
}

// A "KIM10" kite in the colour (blue, green, red), clear around it.
inline std::string KiteImage(const u8 blue, const u8 green, const u8 red)
{
    Bitmap picture;
    Bitmap mask;
    picture.Create(kPieceWidth, kPieceHeight, 24);
    mask.Create(kPieceWidth, kPieceHeight, 24);
    for (int y = 0; y < kPieceHeight; ++y) {
        for (int x = 0; x < kPieceWidth; ++x) {
            u8* const colour = picture.Pixels() + y * picture.Pitch() + x * 3;
            colour[0] = blue;
            colour[1] = green;
            colour[2] = red;
            u8* const alpha = mask.Pixels() + y * mask.Pitch() + x * 3;
            alpha[0] = alpha[1] = alpha[2] = InKite(x, y) ? 255 : 0;
        }
    }
    KimImage image;
    BuildKimImage(picture, &mask, 95, image);
    const std::vector<u8> bytes = image.Serialize();
    return std::string(bytes.begin(), bytes.end());
}

// The star puzzle made by the factory from the node file "level_00\star.xml" (pictures in
// "level_00\star\"), current in a fake scene, with the level's items and the slot angles of a
// regular five-pointed star.
class StarTest : public testing::Test, protected EngineHarness {
protected:
    StarTest()
    {
        // The recording game owns the puzzle's sounds; no sound manager may destroy them.
        harnessSounds = g_soundManager;
        g_soundManager = nullptr;
        g_game = &game;
        const char* const files[] = {"deltoid_xii", "deltoid_iii", "deltoid_v", "deltoid_vii", "deltoid_ix"};
        const u8 colours[][3] = {{40, 40, 220}, {40, 200, 40}, {220, 60, 40}, {40, 200, 220}, {200, 40, 200}};
        for (int i = 0; i < StarPuzzle::kPieceCount; ++i) {
            data.Write("level_00/star/" + std::string(files[i]) + ".kim", KiteImage(colours[i][0], colours[i][1], colours[i][2]));
        }
        data.Write("level_00/star/shadow.kim", KiteImage(20, 20, 20));
        TiXmlDocument items;
        items.Parse(R"(<items><item name="csillaglap" id="1"/><item name="deltoidok" id="2"/><item name="lamp" id="3"/></items>)");
        table.Parse(items.RootElement());
        g_itemTable = &table;
        UseContent(std::string("<content><star slots=\"") + kSlots + "\"/></content>");
        game.DeclareVariable("star_ready", 0);
    }

    ~StarTest() override
    {
        if (star != nullptr) {
            star->Unload();
        }
        star.reset();
        SceneNode::DeletePending();
        g_levelContent.Clear();
        g_itemTable = nullptr;
        g_game = nullptr;
        g_soundManager = harnessSounds;
    }

    void UseContent(const std::string& text) const
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        g_levelContent.Clear();
        g_levelContent.Parse(document.RootElement());
    }

    // The puzzle entered; its "puzzle_ready" sets the variable "solved".
    void EnterStar()
    {
        star.reset(static_cast<StarPuzzle*>(CreatePuzzle("star")));
        ASSERT_NE(star, nullptr);
        TiXmlDocument document;
        document.Parse(R"(<node type="puzzle_star"><functions><function name="puzzle_ready">
                            <cmd name="set_var" var="solved" val="1"/></function></functions></node>)");
        star->SetName("star");
        star->SetDirFromPath("level_00\\star\\star.xml");
        star->SetScene(&scene);
        scene.SetCurrentNode(star.get());
        star->Load(document.RootElement());
        game.DeclareVariable("solved", 0);
        star->Enter();
    }

    void Frame(const int x, const int y, const bool down)
    {
        input.MoveTo(x, y);
        input.SetButton(1, down);
        star->Update();
    }

    // A point on the piece's axis, `along` pixels from its pivot toward its top.
    static void AxisPoint(const StarPiece& piece, const double along, int& x, int& y)
    {
        const double radians = piece.angle * 3.14159265358979 / 180.0;
        x = static_cast<int>(std::lround(piece.x + std::sin(radians) * along));
        y = static_cast<int>(std::lround(piece.y - std::cos(radians) * along));
    }

    // Drags the piece by its waist and lets it go at `distance` from the centre in the direction
    // `degrees` (clockwise from straight up).
    void DragTo(const int index, const double degrees, const double distance)
    {
        int x = 0;
        int y = 0;
        AxisPoint(star->Piece(index), kPieceHeight - kWaist, x, y);
        ASSERT_EQ(star->PieceAt(x, y), index) << "piece " << index << " is on top at its waist";
        Frame(x, y, false);
        Frame(x, y, true);
        const double radians = degrees * 3.14159265358979 / 180.0;
        const int targetX = static_cast<int>(std::lround(StarPuzzle::kCentreX + std::sin(radians) * distance));
        const int targetY = static_cast<int>(std::lround(StarPuzzle::kCentreY - std::cos(radians) * distance));
        for (int step = 1; step <= 4; ++step) {
            Frame(x + (targetX - x) * step / 4, y + (targetY - y) * step / 4, true);
        }
        Frame(targetX, targetY, false);
    }

    void SolveByDragging()
    {
        // The top piece first, so every later one is free to pick at its waist.
        for (const int index : {0, 2, 1, 4, 3}) {
            DragTo(index, 72.0 * index + 10.0, 80.0);
        }
    }

    puzzle_test::PuzzleGame game;
    FakeScene scene;
    ItemTable table;
    std::unique_ptr<StarPuzzle> star;

private:
    SoundManager* harnessSounds = nullptr;
};

}  // namespace star_test
