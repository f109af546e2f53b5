/*
 * Tests the parts that the screens share: the factory that turns a screen name into a handler, the
 * control names, the list of a screen's sounds, and the black fade. Most checks call these parts
 * directly. The recording draw device shows what a fade drew, the fixture game supplies the sound
 * slots, and Wait() moves the time that a fade measures. Sound slots and factory-made handlers
 * have to be released by whoever holds them, and several tests depend on that.
 */
#include "audio/SoundManager.h"
#include "gui/CursorManager.h"
#include "gui/ColourVertex.h"
#include "screens/AdventureHandler.h"
#include "screens/DrawFade.h"
#include "screens/EncyclopediaHandler.h"
#include "screens/GameMenuHandler.h"
#include "screens/GuiHandlerFactory.h"
#include "screens/LoadHandler.h"
#include "screens/MainMenuHandler.h"
#include "screens/MapHandler.h"
#include "screens/MessageHandler.h"
#include "screens/OptionsHandler.h"
#include "screens/SaveHandler.h"
#include "screens/ScreenFade.h"
#include "screens/SoundList.h"
#include "tests/screens/ScreenTestWorld.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using screens_test::ScreenWorld;

class HelpersTest : public ::testing::Test, public ScreenWorld {
protected:
    // The opacity byte of every fade quad drawn since the last call.
    std::vector<u32> FadeAlphas()
    {
        std::vector<u32> alphas;
        for (const DrawRecord& draw : device.Draws()) {
            // Format and vertex count pick out the fade quads among other draws. The opacity sits
            // in the top byte, so 0x7F000000 gives 127.
            if (draw.vertexFormat == kColourVertexFormat && draw.vertexCount == 4) {
                alphas.push_back(draw.VerticesAs<ColourVertex>()[0].colour >> 24);
            }
        }
        device.ClearDraws();
        return alphas;
    }
};

struct FactoryCase {
    const char* name;
    // Null marks a name for which the factory has no handler.
    const std::type_info* type;
};

TEST_F(HelpersTest, FactoryMakesTheHandlerOfEachScreenNameInAnyCase)
{
    const FactoryCase cases[] = {
        {"main_menu", &typeid(MainMenuHandler)}, {"MAIN_MENU", &typeid(MainMenuHandler)},
        {"Game_Menu", &typeid(GameMenuHandler)}, {"load", &typeid(LoadHandler)},
        {"SAVE", &typeid(SaveHandler)},          {"msg_ok", &typeid(MessageHandler)},
        {"Msg_OkCancel", &typeid(MessageHandler)}, {"Adventure", &typeid(AdventureHandler)},
        {"credits", nullptr}, {"obj_view", nullptr}, {"rules", nullptr},
        {"Options", &typeid(OptionsHandler)}, {"map", &typeid(MapHandler)},
        {"ENCYCLOPEDIA", &typeid(EncyclopediaHandler)}, {"main_menu2", nullptr}, {"", nullptr},
    };
    for (const FactoryCase& entry : cases) {
        // Starts as a non-null dummy, so the check below proves that Create() itself sets null for
        // an unknown name rather than leaving the argument as it was.
        IGuiHandler* handler = reinterpret_cast<IGuiHandler*>(1);
        const bool known = g_guiHandlerFactory.Create(entry.name, handler);
        EXPECT_EQ(known, entry.type != nullptr) << entry.name;
        ASSERT_EQ(handler != nullptr, entry.type != nullptr) << entry.name;
        if (handler != nullptr) {
            EXPECT_EQ(typeid(*handler), *entry.type) << entry.name;
            EXPECT_FALSE(handler->IsHostOwned());
            // The handler is not owned by a host, so the caller has to release it.
            handler->Release();
        }
    }
    IGuiHandler* handler = reinterpret_cast<IGuiHandler*>(1);
    EXPECT_FALSE(g_guiHandlerFactory.Create(nullptr, handler));
    EXPECT_EQ(handler, nullptr);
}

TEST_F(HelpersTest, ScreensFileGivesPagesOnlyForKnownNamesAndTwoDistinctBoxes)
{
    // The factory refuses this name, so no screen exists for it and opening it leaves no current
    // screen.
    EXPECT_EQ(Screen("credits"), nullptr);
    ASSERT_NE(Screen("msg_ok"), nullptr);
    ASSERT_NE(Screen("msg_okcancel"), nullptr);
    // Both names lead to the same handler type, but each screen needs an instance of its own.
    EXPECT_NE(&Handler("msg_ok"), &Handler("msg_okcancel"));
    menu->Open("credits");
    EXPECT_STREQ(CurrentName(), "none");
}

TEST_F(HelpersTest, ControlNamesAreExactAndUnknownNamesAreMinusOne)
{
    // Unlike screen names, control names are case-sensitive. Slot ids are 17 plus the slot number:
    // slot_1 gives 18 and slot_8 gives 25.
    EXPECT_EQ(Handler("main_menu").IdOf("resume"), 102);
    EXPECT_EQ(Handler("main_menu").IdOf("Resume"), -1);
    EXPECT_EQ(Handler("load").IdOf("slot_1"), 18);
    EXPECT_EQ(Handler("save").IdOf("slot_8"), 25);
    EXPECT_EQ(Handler("save").IdOf("exit"), 40);
    EXPECT_EQ(Handler("msg_ok").IdOf("message"), 311);
    EXPECT_EQ(Handler("game_menu").IdOf("quit"), -1);
}

TEST_F(HelpersTest, ReserveReleasesLiveEntriesAndKeepsAnArrayOfTheSameSize)
{
    SoundSlot* const first = g_soundManager->CreateSlot(kSoundNoise, false);
    SoundSlot* const second = g_soundManager->CreateSlot(kSoundNoise, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    SoundList list;
    list.Reserve(2);
    // The fixture game hands out this slot at the next AddFx(), so it has to be set anew before
    // each call.
    game.fxSound = first;
    EXPECT_TRUE(list.AddFx("a.mp3"));
    game.fxSound = second;
    EXPECT_TRUE(list.AddFx("b.mp3"));
    EXPECT_EQ(list.At(1), second);

    // Asking for the same size still empties the list: both sounds are released and the count
    // returns to 0, while the capacity stays 2.
    list.Reserve(2);
    EXPECT_EQ(first->sound, nullptr);
    EXPECT_EQ(second->sound, nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 2);

    list.Reserve(3);
    EXPECT_EQ(list.Capacity(), 3);
    // A file that cannot be loaded still takes a place, as a null entry, so the indexes of later
    // sounds do not shift. Playing that entry, an index past the end or a negative one does
    // nothing.
    EXPECT_TRUE(list.AddFile("missing.mp3"));
    EXPECT_EQ(list.At(0), nullptr);
    list.Play(0);
    list.Play(7);
    list.Play(-1);
}

TEST_F(HelpersTest, AddingBeyondTheReservedRoomIsRefused)
{
    SoundList list;
    list.Reserve(1);
    game.fxSound = g_soundManager->CreateSlot(kSoundNoise, false);
    EXPECT_TRUE(list.AddFx("a.mp3"));
    SoundSlot* const extra = g_soundManager->CreateSlot(kSoundNoise, false);
    game.fxSound = extra;
    // A full list refuses the sound without taking over or releasing its slot, which is why the
    // test has to release it.
    EXPECT_FALSE(list.AddFx("b.mp3"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.AddFile("c.mp3"));
    EXPECT_NE(extra->sound, nullptr);
    g_soundManager->ReleaseSlot(extra);
    // Clears the entries but keeps the count, whereas Reserve() sets it back to 0.
    list.ReleaseAll();
    EXPECT_EQ(list.At(0), nullptr);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(HelpersTest, DrawFadeClampsTheOpacityAndDrawsTheWholeScreen)
{
    // Opacity is limited to 0..1 and then scaled to a byte with the fraction cut off: 0.5 * 255 =
    // 127.5 becomes 127, and 1.7 becomes 255.
    const std::pair<f32, u32> cases[] = {{1.7f, 255}, {1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {-0.2f, 0}};
    for (const auto& [alpha, expected] : cases) {
        device.ClearDraws();
        DrawFade(alpha);
        ASSERT_EQ(device.Draws().size(), 1u);
        const DrawRecord& draw = device.Draws()[0];
        EXPECT_EQ(draw.type, static_cast<u32>(PrimitiveType::TriangleStrip));
        EXPECT_EQ(draw.texture, nullptr);
        EXPECT_EQ(draw.alphaBlend, 1u);
        EXPECT_EQ(draw.blendSource, static_cast<u32>(BlendFactor::SrcAlpha));
        EXPECT_EQ(draw.blendDestination, static_cast<u32>(BlendFactor::InvSrcAlpha));
        const std::vector<ColourVertex> quad = draw.VerticesAs<ColourVertex>();
        ASSERT_EQ(quad.size(), 4u);
        // The last vertex of the strip is the corner opposite the origin, so it shows that the
        // quad reaches across the 800x600 screen.
        EXPECT_EQ(quad[3].x, 800.0f);
        EXPECT_EQ(quad[3].y, 600.0f);
        for (const ColourVertex& vertex : quad) {
            // The colour bits are zero, leaving black with only the opacity in the top byte.
            EXPECT_EQ(vertex.colour, expected << 24) << alpha;
        }
    }
}

TEST_F(HelpersTest, FadeInGoesFromBlackToNothingInOneSecond)
{
    ScreenFade fade;
    fade.StartIn();
    EXPECT_FALSE(fade.Draw().has_value());
    Wait(0.5);
    EXPECT_FALSE(fade.Draw().has_value());
    Wait(0.5);
    EXPECT_FALSE(fade.Draw().has_value());
    EXPECT_FALSE(fade.IsFadingIn());
    // A finished fade draws nothing, so this fourth call adds no quad and the list holds three
    // values.
    fade.Draw();
    EXPECT_EQ(FadeAlphas(), (std::vector<u32>{255, 127, 0}));
}

TEST_F(HelpersTest, FadeOutRunsItsActionInTheFirstFrameAfterBlackWithTheCursorBackOn)
{
    ScreenFade fade;
    fade.StartOut(7);
    EXPECT_TRUE(fade.IsLeaving());
    EXPECT_FALSE(cursors.IsInputEnabled());
    EXPECT_FALSE(fade.Draw().has_value());
    Wait(0.5);
    EXPECT_FALSE(fade.Draw().has_value());
    // 0.5 + 0.6 = 1.1 seconds is past the end, so the opacity is held at 255. The fade is done,
    // but its action is held back so that a fully black frame is seen first.
    Wait(0.6);
    EXPECT_FALSE(fade.Draw().has_value());
    EXPECT_TRUE(fade.IsDone());
    EXPECT_FALSE(cursors.IsInputEnabled());
    Wait(0.02);
    // This frame still draws black as it returns the action and turns input back on. The action
    // comes out once: the next draw returns nothing and adds no quad, so five draws leave four
    // values.
    EXPECT_EQ(fade.Draw(), 7);
    EXPECT_TRUE(cursors.IsInputEnabled());
    EXPECT_FALSE(fade.IsLeaving());
    EXPECT_FALSE(fade.Draw().has_value());
    EXPECT_EQ(FadeAlphas(), (std::vector<u32>{0, 127, 255, 255}));
}

}  // namespace
