// The sample adventure played through the real program: the application runs headless on a copy
// of <build>/Data, a clock advanced by a fixed step per presented frame drives its timing, and a
// script of steps, run before each frame is presented, feeds SDL input and checks the game's state
// and the pictures drawn. Every step leaves a picture under artifacts/e2e/.

#include "gui/GuiAInvSlot.h"
#include "platform/DiskFile.h"
#include "platform/Xml.h"
#include "tests/app/EndToEndScript.h"

namespace {

using namespace e2e;

// The bottom edge of the drawer's picture (adventure.xml: 90 pixels high at the top).
constexpr i32 kDrawerBottom = 90;
// Frames of the script's clock in a second (twenty milliseconds each).
constexpr i32 kFramesPerSecond = 50;
// The middle of the courtyard lamp (scene_01/scene.xml), below its switch.
const Vec3 kLampMiddle {0.0f, -2.6f, -4.0f};

// The frame's blue, green and red where the lamp stands, or nothing when it is out of the view.
std::optional<std::array<u8, 3>> LampPixel(const Bitmap& frame)
{
    const Point at = ScreenPointOf(kLampMiddle);
    if (!frame.HasPixels() || at.x < 0 || at.x >= kWidth || at.y < 0 || at.y >= kHeight) {
        return std::nullopt;
    }
    const u8* const pixel = frame.Pixels() + static_cast<std::ptrdiff_t>(at.y) * frame.Pitch() + at.x * 3;
    return std::array<u8, 3> {pixel[0], pixel[1], pixel[2]};
}

// The lamp glows yellow while it is on, and is dark while it is off.
bool LampGlows(const Bitmap& frame)
{
    const std::optional<std::array<u8, 3>> bgr = LampPixel(frame);
    return bgr && (*bgr)[2] > 150 && (*bgr)[1] > 110 && (*bgr)[0] < 110;
}

// Where to click a hotspot of the current panorama, kept in place for the checks after the click.
std::function<std::optional<Point>()> HotspotKeptIn(Point& place, const i32 hotspot)
{
    return [&place, hotspot]() -> std::optional<Point> {
        const std::optional<Point> at = HotspotCentre(*CurrentPano(), hotspot);
        place = at.value_or(Point {});
        return at;
    };
}

// The lamp's pixel summed over its blue, green and red; brighter than any pixel while the lamp is
// out of the view.
i32 LampShade(const Bitmap& frame)
{
    const std::optional<std::array<u8, 3>> bgr = LampPixel(frame);
    return bgr ? (*bgr)[0] + (*bgr)[1] + (*bgr)[2] : 3 * 255 + 1;
}

bool LampDark(const i32 shade)
{
    return shade < 240;
}

bool LampDark(const Bitmap& frame)
{
    return LampDark(LampShade(frame));
}

TEST_F(EndToEndGlTest, TheSampleAdventureIsPlayedSavedAndLoadedAgain)
{
    GameState saved;
    f32 yawBeforeDrag = 0.0f;
    i32 walkFrames = 0;

    Playthrough first("first");
    AddStartUp(first);
    AddNewGame(first);
    first.Add("start_node", [&first] {
        EXPECT_EQ(CurrentNodeName(), "n1");
        ExpectAdventurePicture(first.ReadFrame());
        EXPECT_EQ(g_itemTable->SlotItemId(0), 2) << "the lamp starts in the inventory";
        return true;
    });

    // A drag turns the view.
    first.Add("drag", [&first, &yawBeforeDrag, phase = 0]() mutable {
        const SceneNode* const node = CurrentNode();
        switch (phase++) {
        case 0:
            yawBeforeDrag = node->GetRotation()[1];
            first.Press({kCentreX, kCentreY});
            for (i32 x = kCentreX + 20; x <= kCentreX + 200; x += 20) {
                first.MoveTo({x, kCentreY});
            }
            for (i32 hold = 0; hold < 20; ++hold) {
                first.Schedule({});
            }
            first.Release({kCentreX + 200, kCentreY});
            first.Schedule({});
            return false;
        default:
            EXPECT_GT(std::abs(node->GetRotation()[1] - yawBeforeDrag), 0.1f) << "the drag turned the view";
            return true;
        }
    });

    // The iron key (east of the courtyard) is taken; its place on the wall is bare afterwards.
    Point keyPlace;
    first.Add("take_key_aim", first.AimAt(2));
    first.Add("take_key", first.ClickThen(HotspotKeptIn(keyPlace, 2), [] {
        return g_itemTable->FindItem("iron_key") != nullptr && g_itemTable->SlotItemId(1) == 1
            && TheGame()->GetVariable("key_taken") == 1;
    }));
    first.Add("key_gone_from_the_wall", [&first, &keyPlace] {
        EXPECT_TRUE(PanoLayerShown("key_taken"));
        EXPECT_LT(MarkInkAround(first.ReadFrame(), keyPlace), 50) << "no KEY mark is left where the key hung";
        return true;
    });

    // The lamp's switch (south): the lamp beside it glows, and is dark again at the second click;
    // the switch's sign says which, also where the lamp below it is out of view.
    const auto lampSwitch = []() -> std::optional<Point> {
        const PanoNode* const node = CurrentPano();
        return node != nullptr ? HotspotCentre(*node, 4) : std::nullopt;
    };
    first.Add("lamp_aim", first.AimAt(4));
    // Snow falls at random, and a flake near the eye can cover the lamp for a few frames: the
    // darkest of half a second of frames is the lamp's own.
    first.Add("lamp_dark", [&first, frames = 0, darkest = 3 * 255 + 1]() mutable {
        darkest = std::min(darkest, LampShade(first.ReadFrame()));
        if (++frames < 25) {
            return false;
        }
        EXPECT_EQ(TheGame()->GetVariable("lamp_on"), 0);
        EXPECT_TRUE(LampDark(darkest)) << "the lamp is off at the start";
        return true;
    });
    first.Add("lamp_on", first.ClickThen(lampSwitch, [&first] {
        return TheGame()->GetVariable("lamp_on") == 1 && LampGlows(first.ReadFrame());
    }));
    first.Add("lamp_switch_says_on", [] {
        EXPECT_TRUE(PanoLayerShown("lamp_switched_on")) << "the switch reads ON";
        return true;
    });
    first.Add("lamp_off", first.ClickThen(lampSwitch, [&first] {
        return TheGame()->GetVariable("lamp_on") == 0 && LampDark(first.ReadFrame());
    }));
    first.Add("lamp_switch_says_off", [] {
        EXPECT_FALSE(PanoLayerShown("lamp_switched_on")) << "the switch reads OFF again";
        return true;
    });

    // North leads to the far end, a place of its own.
    first.AimAndClick("walk_to_n2", 1, [] { return StandingAt("scene_09", "n2"); });

    // The drawer shows the key; it is picked into the hand and used on the chest.
    first.Add("drawer_open", first.ClickThen([] { return BarControl("inventory"); }, [] { return true; }), 60);
    first.Add("drawer_check", [&first] {
        const GuiScreen* const bar = TheGame()->GameScreens()->Find("adventure");
        const std::optional<Point> slot = BarControl("slot_2");
        EXPECT_TRUE(slot.has_value());
        if (slot) {
            const GuiControl* const under = bar->ControlAt(slot->x, slot->y);
            EXPECT_NE(under, nullptr) << "the drawer's second slot is open to the mouse";
            EXPECT_GT(LitShare(first.ReadFrame(), slot->x - 20, slot->y - 20, slot->x + 20, slot->y + 20), 0.5)
                << "the key's icon shows in the drawer";
        }
        return true;
    });
    // The sky below the drawer darkened by the key's name box, for the pointer resting below the
    // key's slot (the snow's white flakes pass unseen).
    const auto keyNameShade = [&first] {
        const std::optional<Point> slot = BarControl("slot_2");
        return slot ? NearCount(first.ReadFrame(), slot->x + 20, slot->y + 47, slot->x + 77, slot->y + 62,
                                {47, 65, 98}, 20)
                    : -1;
    };
    // The pixels of that place down to the box's last row that show the sky's blue as it is (blue
    // well above red): the name's box halves the sky, its letters and any flake under it, so none
    // shows where the box lies, wherever the flakes fall.
    const auto keyNameSky = [&first] {
        const std::optional<Point> slot = BarControl("slot_2");
        if (!slot) {
            return -1;
        }
        const Bitmap& frame = first.ReadFrame();
        i32 sky = 0;
        for (i32 y = slot->y + 47; y < slot->y + 61; ++y) {
            for (i32 x = slot->x + 20; x < slot->x + 77; ++x) {
                const u8* const pixel = frame.Pixels() + static_cast<std::ptrdiff_t>(y) * frame.Pitch() + x * 3;
                sky += pixel[0] - pixel[2] > 75 ? 1 : 0;
            }
        }
        return sky;
    };
    // The key's name shows in a box below and right of the mouse, whole, though it reaches below
    // the drawer.
    first.Add("key_name", [&first, &keyNameShade, &keyNameSky, moved = false]() mutable {
        const std::optional<Point> slot = BarControl("slot_2");
        if (!slot) {
            return false;
        }
        const Point at {slot->x, slot->y + 20};
        if (!moved) {
            first.MoveTo(at);
            first.Schedule({});
            moved = true;
            return false;
        }
        // The name's white letters, from the top of its line to below the drawer's edge.
        const Bitmap& frame = first.ReadFrame();
        i32 inkTop = kHeight;
        i32 inkBottom = -1;
        for (i32 y = at.y + 16; y < at.y + 44; ++y) {
            for (i32 x = at.x + 20; x < at.x + 80; ++x) {
                if (PixelNear(frame, x, y, {255, 255, 255}, 60)) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
            }
        }
        EXPECT_GE(inkBottom - inkTop, 8) << "the name is drawn whole";
        EXPECT_GT(inkBottom, kDrawerBottom) << "the name reaches below the drawer";
        EXPECT_EQ(keyNameSky(), 0) << "the name's box darkens the sky below the drawer";
        EXPECT_GT(keyNameShade(), 100) << "the name's box shows between its letters and the flakes";
        return true;
    });
    // The space key closes the drawer under the pointer resting on the key: the name goes with it,
    // and does not come back when the bar's button opens the drawer again.
    first.Add("drawer_closed_under_the_name", [&first, typed = false]() mutable {
        if (!typed) {
            first.Schedule({window_test::Text(Playthrough::Window(), " ")});
            typed = true;
            return false;
        }
        return !DrawerShown();
    });
    first.Add("drawer_open_again", first.ClickThen([] { return BarControl("inventory"); }, DrawerShown), 60);
    first.Add("key_name_gone", [&keyNameShade] {
        EXPECT_EQ(keyNameShade(), 0) << "no name where the pointer rested when the drawer closed";
        const GuiScreen* const bar = TheGame()->GameScreens()->Find("adventure");
        const auto* const slot = dynamic_cast<const GuiAInvSlot*>(bar->ControlById(bar->Handler().IdOf("slot_2")));
        EXPECT_TRUE(slot != nullptr && !slot->IsHovered()) << "the key's slot lost the pointer with the drawer";
        return true;
    });
    first.Add("pick_key", first.ClickThen([] { return BarControl("slot_2"); }, [] { return HeldIs("iron_key"); }));
    Point chestPlace;
    first.Add("open_chest_aim", first.AimAt(2));
    first.Add("open_chest", first.ClickThen(HotspotKeptIn(chestPlace, 2), [] {
        return TheGame()->GetVariable("chest_open") == 1 && g_itemTable->HeldItem() == nullptr;
    }));
    // The chest is drawn open and empty, a sign in place of its mark.
    first.Add("chest_powder", [&first, &chestPlace] {
        const Item* const powder = g_itemTable->FindItem("szenpor");
        EXPECT_TRUE(powder != nullptr && powder->inInventory) << "the chest holds the powder bench's charcoal";
        EXPECT_TRUE(PanoLayerShown("chest_open"));
        const Bitmap& frame = first.ReadFrame();
        EXPECT_LT(MarkInkAround(frame, chestPlace), 50) << "the chest is no longer a place to click";
        EXPECT_GT(NearCount(frame, chestPlace.x - 90, chestPlace.y - 60, chestPlace.x + 90, chestPlace.y + 60, {35, 30, 25}, 25),
                  3000)
            << "the open chest's sign shows where its mark was";
        return true;
    });

    // Back south, then west to the gatehouse (a scene change). The drawer, open since the key was
    // taken from it, closes on the way.
    first.Add("drawer_still_open", [] {
        EXPECT_TRUE(DrawerShown());
        return true;
    });
    first.AimAndClick("walk_to_n1", 1, [] { return StandingAt("scene_01", "n1"); });
    first.Add("drawer_closed_on_the_way", [] { return !DrawerShown(); });
    first.AimAndClick("walk_to_gatehouse", 3, [] { return StandingAt("scene_02", "n3"); }, 1);
    // The first visit makes the encyclopedia's button blink: a click on it while its highlight
    // shows opens the encyclopedia's question; NO closes it.
    first.Add("encyclopedia_blinking", ClickWhileBlinking(first, "encyclopedia", "pedia_hi", [] {
        return GameTop() == "encyclopedia";
    }), 10);
    first.Add("encyclopedia_no", first.ClickThen([] { return GameControl("encyclopedia", "exit"); },
                                                 [] { return StandingAt("scene_02", "n3"); }));

    // Before the bell has rung, the keypad sleeps: no keys, and its sign says what wakes it.
    first.AimAndClick("keypad_asleep", 2, [] { return StandingAt("scene_02", "keypad"); }, 10);
    first.Add("keypad_asleep_sign", [&first] {
        const StandNode* const keypad = dynamic_cast<const StandNode*>(CurrentNode());
        const GuiControl* const key = keypad->Page()->ControlById(12);
        EXPECT_FALSE(key->IsVisible()) << "the digit keys wait for the bell";
        EXPECT_GT(NearCount(first.ReadFrame(), 160, 260, 560, 350, {235, 225, 200}, 20), 20000)
            << "the sign that says to ring the bell lies where the keys will be";
        return true;
    });
    first.Add("keypad_asleep_back", first.ClickThen([] { return Point {kCentreX, 580}; },
                                                    [] { return StandingAt("scene_02", "n3"); }));

    // The gate before the code: shut, and its sign says what opens it.
    first.AimAndClick("gate_shut", 4, [] { return StandingAt("scene_02", "n3") && PanoLayerShown("gate_shut"); }, 10);

    // Three rings of the bell, each counted on the sign over it, then the keypad.
    for (i32 ring = 1; ring <= 3; ++ring) {
        first.AimAndClick("ring_" + std::to_string(ring), 1, [ring] {
            return TheGame()->GetVariable("use_kapucsengo") == ring && PanoLayerShown(("rung_" + std::to_string(ring)).c_str());
        });
    }
    // The sign that counts the rings lies over the bell: wherever the bell can be clicked, beside
    // the phone's panel too, the sign shows. It shows whole, above the bar and the subtitles' panel,
    // its white writing on its dark plate.
    first.Add("rung_sign_in_view", [&first] {
        TiXmlElement sign("hotspot");
        sign.SetAttribute("side", "N");
        sign.SetAttribute("min", "282,468");
        sign.SetAttribute("max", "486,598");
        PanoHotspot area;
        EXPECT_TRUE(ParsePanoHotspot(sign, 0.0f, false, area));
        area.enabled = true;
        const PanoNode& node = *CurrentPano();
        i32 shown = 0;
        i32 covered = 0;
        i32 cut = 0;
        for (i32 y = 5; y < kHeight; y += 10) {
            for (i32 x = 5; x < kWidth; x += 10) {
                if (HotspotContains(area, PickDirection(node.Cameras().panorama, x, y))) {
                    ++shown;
                    covered += y >= kSceneBottom || (x >= kSubtitlePanelLeft && y >= kSubtitlePanelTop) ? 1 : 0;
                    cut += x == 5 || x + 10 >= kWidth ? 1 : 0;
                }
            }
        }
        EXPECT_GT(shown, 100) << "the sign is in view over the bell";
        EXPECT_EQ(covered, 0) << "points of the sign under the bar or the subtitles' panel";
        EXPECT_EQ(cut, 0) << "points of the sign at the screen's edge, where it would be cut";
        const std::vector<Point> bell = HotspotPixels(node, 1);
        EXPECT_FALSE(bell.empty());
        EXPECT_EQ(std::count_if(bell.begin(), bell.end(),
                                [&](const Point& at) {
                                    return !HotspotContains(area, PickDirection(node.Cameras().panorama, at.x, at.y));
                                }),
                  0)
            << "points of the bell beside the sign";
        const std::optional<Point> middle = HotspotCentre(node, 1);
        EXPECT_TRUE(middle.has_value());
        if (middle) {
            const Bitmap& frame = first.ReadFrame();
            const i32 left = middle->x - 60;
            const i32 top = middle->y - 40;
            EXPECT_GT(NearCount(frame, left, top, left + 120, top + 80, {35, 30, 25}, 20), 120 * 80 / 3)
                << "the sign's plate covers the bell";
            EXPECT_GT(NearCount(frame, left, top, left + 120, top + 80, {245, 245, 235}, 30), 300)
                << "the sign's writing shows over the bell";
        }
        return true;
    });
    // The keypad is a view of the gatehouse's own: the walk to it turns towards it, then
    // cross-fades.
    first.AimAndClick("walk_to_keypad", 2, [&walkFrames, &first] {
        const Scene* const scene = TheGame()->CurrentScene();
        if (scene->WalkTarget() != nullptr) {
            if (++walkFrames % 15 == 0) {
                first.ReadFrame();
                char name[64];
                std::snprintf(name, sizeof name, "first_walk_%03d.bmp", walkFrames);
                WriteBmp(ArtifactPath("e2e", name), kWidth, kHeight, first.Frame().Pixels(), first.Frame().Pitch(), 3);
            }
            return false;
        }
        return StandingAt("scene_02", "keypad");
    }, 10);
    first.Add("walked", [&walkFrames] {
        EXPECT_GT(walkFrames, 30) << "the turn and the cross-fade of the walk take frames";
        return true;
    });
    first.Add("keypad_awake", [&first] {
        EXPECT_LT(NearCount(first.ReadFrame(), 160, 260, 560, 350, {235, 225, 200}, 20), 2000) << "the sleeping sign is gone";
        return true;
    });
    first.Add("keypad_key_hand", HandShownOver(first, {390, 190}, "a key of the keypad"));
    for (const char digit : std::string("246813")) {
        const i32 id = 10 + (digit - '0');
        first.Add(std::string("digit_") + digit, first.ClickThen(
                                                     [id]() -> std::optional<Point> {
                                                         const StandNode* const stand = dynamic_cast<StandNode*>(CurrentNode());
                                                         const GuiControl* const button =
                                                             stand != nullptr ? stand->Page()->ControlById(id) : nullptr;
                                                         if (button == nullptr || !button->IsVisible()) {
                                                             return std::nullopt;
                                                         }
                                                         return Point {(button->Left() + button->Right()) / 2,
                                                                       (button->Top() + button->Bottom()) / 2};
                                                     },
                                                     [] { return true; }),
                  3);
    }
    first.Add("code_accepted", [] { return TheGame()->GetVariable("door_open") == 1; }, 30);
    // The right code's card says so in the task's place, and stays while the lamp blinks OK, past
    // the time a wrong code's lamp would take to go.
    first.Add("code_right_card", CardShown(first, {574, 254}, {786, 336}, "that the code is right"));
    first.Add("code_right_card_stays", [&first, frames = 0]() mutable {
        if (++frames < 4 * kFramesPerSecond) {
            return false;
        }
        EXPECT_TRUE(LayerShown("code_right")) << "the card stays until the keypad is left";
        const StandNode* const keypad = dynamic_cast<const StandNode*>(CurrentNode());
        EXPECT_FALSE(keypad->Page()->ControlById(20)->IsVisible()) << "in the task's place";
        return CardShown(first, {574, 254}, {786, 336}, "that the code is right")();
    });
    first.Add("leave_keypad", first.ClickThen([] { return Point {kCentreX, 580}; },
                                              [] { return StandingAt("scene_02", "n3"); }));
    first.AimAndClick("through_the_gate", 4, [] { return StandingAt("scene_09", "n2"); }, kFadeFrames);

    // The menu button, the game menu, the save into slot 1.
    first.Add("game_menu", first.ClickThen([] { return BarControl("menu"); }, [&saved] {
        if (MenuActive() && MenuTop() == "game_menu") {
            return true;
        }
        saved = CaptureGameState();
        return false;
    }),
              kFadeFrames);
    first.Add("game_menu_check", [&first] {
        ExpectMenuPicture(first.ReadFrame());
        return true;
    });
    first.Add("save_screen", first.ClickThen([] { return MenuControl("save"); }, [] { return MenuTop() == "save"; }),
              10);
    first.Add("saved", first.ClickThen([] { return MenuControl("slot_1"); }, SlotOneSaved), 10);

    // Out to the main menu and quit.
    first.Add("main_menu_again", first.ClickThen([] { return MenuControl("exit"); }, [] {
        return MenuActive() && MenuTop() == "main_menu";
    }),
              kFadeFrames);
    first.Add("quit", first.ClickThen([] { return MenuControl("quit"); }, [] { return false; }));

    EXPECT_EQ(RunProgram(first), 0);
    EXPECT_EQ(first.CurrentStepName(), "quit") << "the program ended by its quit button";
    EXPECT_EQ(g_game, nullptr);
    EXPECT_EQ(g_guiRoot, nullptr);
    EXPECT_EQ(g_itemTable, nullptr);
    EXPECT_EQ(g_renderDevice, nullptr);
    EXPECT_EQ(g_fileSystem, nullptr);
    EXPECT_EQ(g_settings, nullptr);
    ASSERT_EQ(saved.node, "n2");
    ASSERT_FALSE(HasFailure());

    // The second start: a new game, then slot 1 loaded from the game menu.
    Playthrough second("second");
    AddStartUp(second);
    AddNewGame(second);
    AddGameMenu(second, "game_menu");
    AddLoadScreen(second);
    // The slot names the far end, where the game was saved, as the map's pin FAR END does.
    second.Add("slot_names_the_far_end", [] {
        char path[kPathFieldSize];
        DiskFile file;
        char levelDir[kNameFieldSize] = {};
        char scene[kNameFieldSize] = {};
        char date[kNameFieldSize] = {};
        char time[kNameFieldSize] = {};
        Bitmap thumbnail;
        EXPECT_TRUE(SaveSlotPath(TheGame()->GetLevelDir(), 1, path) && file.Open(path, kModeRead)
                    && SaveHeader::Read(file, levelDir, scene, date, time, thumbnail));
        TheGame()->LookupDisplayNames(levelDir, scene);
        EXPECT_STREQ(scene, "Far end");
        return true;
    });
    // The thumbnail fills its slot: no slot background shows beside it, only the slot's border.
    second.Add("slot_thumbnail_fills_the_slot", [&second] {
        const GuiScreen* const screen = TheGame()->MenuScreens()->Current();
        const GuiControl* const slot = screen->ControlById(screen->Handler().IdOf("slot_1"));
        EXPECT_NE(slot, nullptr);
        if (slot == nullptr) {
            return true;
        }
        const Bitmap& frame = second.ReadFrame();
        constexpr i32 kThumbnailWidth = 150;
        const i32 backgroundShown = NearCount(frame, slot->Left() + 2 + kThumbnailWidth, slot->Top() + 10, slot->Right(),
                                              slot->Top() + 70, {200, 190, 165}, 45);
        EXPECT_EQ(backgroundShown, 0) << "the slot is no wider than its thumbnail and border";
        EXPECT_LE(slot->Width(), kThumbnailWidth + 4);
        // The caption's plate lies below the thumbnail, never over it.
        constexpr i32 kThumbnailHeight = 75;
        constexpr std::array<i32, 3> kCaptionPlate = {200, 190, 165};
        const i32 left = slot->Left() + 2;
        const i32 right = left + kThumbnailWidth;
        const i32 thumbnailBottom = slot->Top() + 2 + kThumbnailHeight;
        EXPECT_LT(NearCount(frame, left, slot->Top() + 2, right, thumbnailBottom, kCaptionPlate, 20),
                  kThumbnailWidth * kThumbnailHeight / 50)
            << "no caption lies over the thumbnail";
        EXPECT_GT(NearCount(frame, left, thumbnailBottom + 2, right, slot->Bottom() - 2, kCaptionPlate, 20),
                  kThumbnailWidth * (slot->Bottom() - thumbnailBottom - 4) / 3)
            << "the caption's plate lies below the thumbnail";
        return true;
    });
    AddLoadSlotOne(second, "loaded");
    second.Add("restored", [&second, &saved] {
        const GameState loaded = CaptureGameState();
        EXPECT_EQ(loaded.scene, saved.scene);
        EXPECT_EQ(loaded.node, saved.node);
        EXPECT_NEAR(loaded.pitch, saved.pitch, 1e-4f);
        EXPECT_NEAR(loaded.yaw, saved.yaw, 1e-4f);
        EXPECT_EQ(loaded.slots, saved.slots);
        EXPECT_EQ(loaded.variables, saved.variables);
        EXPECT_EQ(g_itemTable->HeldItem(), nullptr);
        ExpectAdventurePicture(second.ReadFrame());
        return true;
    });
    QuitAndRun(second);
}

}  // namespace
