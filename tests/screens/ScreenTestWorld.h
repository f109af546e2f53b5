/*
 * Drives the menu screens through their handlers and shows what they ask of the game, of their
 * controls and of the disk. A click reaches a handler, which may call ScreenGame; that notes the
 * call, gives the answer the test chose and may open a message box on the same screen manager,
 * whose reply then goes to the screen below. Controls added by a test write what they receive to
 * one shared journal, in order of arrival. Save slots are real files below the program folder,
 * made with SaveHeaderBytes or written by ScreenGame. The world hands its manager to the game
 * last, and until then boxes are only recorded.
 */
#pragma once

#include "graphics/JpegCodec.h"
#include "gui/CursorManager.h"
#include "gui/GuiASlot.h"
#include "gui/GuiControl.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"
#include "gui/GuiScreen.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/DiskFile.h"
#include "screens/GuiHandlerFactory.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace screens_test {

using Journal = std::vector<std::string>;

// Records the messages the handlers send to a control: texts as they came, slot contents as
// their lines and thumbnail size.
class RecordingControl final : public GuiControl {
public:
    // The journal is kept by reference and has to outlive the control.
    RecordingControl(const i32 id, IGuiHandler& owner, Journal& journal)
        : GuiControl(0, 0, 10, 10, id, &owner), journal(journal)
    {
    }

    i32 Message(const i32 msg, const intptr_t a, const intptr_t b) override
    {
        std::string entry = std::to_string(Id()) + ":" + std::to_string(msg) + "," + std::to_string(a);
        // Slot contents and plain texts both arrive as message 0, so the id decides how b is read:
        // 18 to 25 are the slots and get a SlotContents pointer, while other ids get a C string.
        if (msg == kASlotSetContents && Id() >= 18 && Id() <= 25) {
            const auto* contents = reinterpret_cast<const SlotContents*>(b);
            entry += ',';
            // Each line is followed by a bar, the last one too, so the thumbnail part follows
            // directly, as in "Hall|'07 M\xE1rcius 14|09:05|150x75". The contents are turned into
            // text during the call, and no pointer to them is kept.
            for (const char* const line : {contents->line1, contents->line2, contents->line3}) {
                entry += Text(line);
                entry += '|';
            }
            if (contents->thumbnail != nullptr) {
                entry += std::to_string(contents->thumbnail->Width());
                entry += 'x';
                entry += std::to_string(contents->thumbnail->Height());
            } else {
                entry += "none";
            }
        } else if (msg == 0) {
            entry += ',';
            entry += Text(reinterpret_cast<const char*>(b));
        }
        // For messages other than 0, b is left out of the entry, since it need not be a pointer.
        journal.push_back(entry);
        return 0;
    }

private:
    static std::string Text(const char* text) { return text != nullptr ? text : "null"; }

    Journal& journal;
};

// The game as the screens see it: answers set by the test, and message boxes opened on the menu
// screens and filled as the game does.
class ScreenGame final : public FakeGame {
public:
    bool newGameResult = true;
    bool resumeResult = true;
    bool loadResult = true;
    bool parked = false;
    GuiManager* menu = nullptr;

    // The comma operator runs the base call for its record, drops its result and returns the
    // answer set by the test. The next two methods work the same way.
    bool NewGame() override { return FakeGame::NewGame(), newGameResult; }
    bool ResumeGame() override { return FakeGame::ResumeGame(), resumeResult; }
    bool LoadGame(const char* path) override { return FakeGame::LoadGame(path), loadResult; }
    bool SaveGame(const char* path) override
    {
        // Here the base's answer decides. A false one leaves the disk untouched, which is how
        // tests tell a failed save from a good one.
        const bool saved = FakeGame::SaveGame(path);
        DiskFile file;
        if (saved && file.Open(path, kModeWriteCreate)) {
            // Five bytes without a terminator: enough to recognise that the slot was written, but
            // not a readable save, as they do not begin with SAV1.
            file.Write("saved", 5);
        }
        return saved;
    }
    bool IsGameMenuOpen() const override { return parked; }
    void LookupDisplayNames(char* levelDir, char* scenePath) const override
    {
        FakeGame::LookupDisplayNames(levelDir, scenePath);
        // Both names have to match, so level_00 with scene_09 comes back unchanged. The buffers
        // are input and output at once and need room for 10 and 5 bytes, terminators included.
        if (std::strcmp(levelDir, "level_00") == 0 && std::strcmp(scenePath, "scene_01") == 0) {
            std::strcpy(levelDir, "Caldrevin");
            std::strcpy(scenePath, "Hall");
        }
    }
    void ShowMessageBox(const i32 messageId, const i32 kind, const i32 replyCode) override
    {
        // Recorded before the box opens, so the call shows up even while `menu` is null.
        FakeGame::ShowMessageBox(messageId, kind, replyCode);
        OpenBox(messageId, kind, replyCode, "text " + std::to_string(messageId));
    }
    void ShowMessageBoxNaming(const i32 messageId, const i32 kind, const i32 replyCode, const char* const name) override
    {
        FakeGame::ShowMessageBoxNaming(messageId, kind, replyCode, name);
        OpenBox(messageId, kind, replyCode, "text " + std::to_string(messageId) + " " + name);
    }

private:
    void OpenBox(const i32 messageId, const i32 kind, const i32 replyCode, std::string boxText)
    {
        if (menu == nullptr) {
            return;
        }
        // Kept in members because only raw pointers are sent below; they stay valid until the next
        // box replaces the strings.
        caption = "caption " + std::to_string(messageId);
        text = std::move(boxText);
        // Kind 1 gives the box with OK alone, and any other value the one with OK and Cancel. It
        // must be open before the sends, which go to whichever screen is current.
        menu->Open(kind == 1 ? "msg_ok" : "msg_okcancel");
        menu->SendToCurrent(17, 0, reinterpret_cast<intptr_t>(caption.c_str()));
        menu->SendToCurrent(18, 0, reinterpret_cast<intptr_t>(text.c_str()));
        // The reply code travels as a number, not a pointer; the box hands it back with its
        // answer, so the screen below knows which question was answered.
        menu->SendToCurrent(19, 0, replyCode);
    }

    std::string caption;
    std::string text;
};

// Bytes of a "SAV1" header: level, scene, date and time, thumbnail JPEG.
inline std::string SaveHeaderBytes(const std::string& level, const std::string& scene, const u16 (&date)[5],
                                   const i32 thumbnailWidth, const i32 thumbnailHeight)
{
    std::string bytes = "SAV1";
    // Low byte first: 2007 is 0x07D7 and is written as D7 07.
    const auto put16 = [&bytes](const u32 value) {
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
    };
    const auto putText = [&](const std::string& text) {
        // The length counts the terminator, so "level_00" is written as 9, its eight characters
        // and a zero byte.
        put16(static_cast<u32>(text.size() + 1));
        bytes += text;
        bytes.push_back('\0');
    };
    putText(level);
    putText(scene);
    for (const u16 value : date) {
        put16(value);
    }
    DataBuffer jpeg;
    // A blank picture will do, since the tests look only at the thumbnail's size.
    Bitmap picture(thumbnailWidth, thumbnailHeight, 24);
    picture.Clear();
    JpegCodec().Encode(jpeg, picture);
    // The 32-bit size goes out as two halves, low one first: 70000 is 0x00011170 and becomes
    // 0x1170, then 0x0001.
    put16(jpeg.Size() & 0xFFFF);
    put16(jpeg.Size() >> 16);
    bytes.append(reinterpret_cast<const char*>(jpeg.Data()), jpeg.Size());
    return bytes;
}

// The menu screens of the game on the engine's singletons, headless: every screen of the factory
// without controls of its own, and recording controls added by the test.
class ScreenWorld : public EngineHarness {
public:
    ScreenWorld()
    {
        // The globals are set before the screens load, so handlers can rely on them from the
        // start.
        g_cursorManager = &cursors;
        g_game = &game;
        // Made up front, so a save to an unused slot finds its folder.
        std::filesystem::create_directories(ProgramFolder() / "Data/Save/level_00");
        data.Write("System/screens/main.xml",
                   "<screens name=\"main\">"
                   "<screen name=\"main_menu\" file=\"empty\"/><screen name=\"game_menu\" file=\"empty\"/>"
                   "<screen name=\"load\" file=\"empty\"/><screen name=\"save\" file=\"empty\"/>"
                   "<screen name=\"msg_ok\" file=\"empty\"/><screen name=\"msg_okcancel\" file=\"empty\"/>"
                   "<screen name=\"credits\" file=\"empty\"/></screens>");
        menu = new GuiManager(&input);
        menu->Load("System\\screens\\main.xml", g_guiHandlerFactory);
        game.menu = menu;
    }
    ScreenWorld(const ScreenWorld&) = delete;
    ScreenWorld& operator=(const ScreenWorld&) = delete;
    ~ScreenWorld()
    {
        // Releases the screens while the globals still point to live objects; clearing them comes
        // after.
        menu->Release();
        g_game = nullptr;
        g_cursorManager = nullptr;
    }

    GuiScreen* Screen(const char* name) const { return menu->Find(name); }
    IGuiHandler& Handler(const char* name) const { return Screen(name)->Handler(); }
    template <class Handler>
    Handler& As(const char* name) const
    {
        // The template parameter hides the member function of the same name, so `this->` is needed
        // to reach the function.
        return dynamic_cast<Handler&>(this->Handler(name));
    }
    // A recording control of the screen with that id.
    void AddControl(const char* screen, const i32 id)
    {
        Screen(screen)->AddControl(new RecordingControl(id, Handler(screen), journal));
    }
    // Goes to the named screen even when another one covers it.
    void Click(const char* screen, const i32 id) { Handler(screen).OnEvent(id, 0); }
    // One frame of the menu screens.
    void Frame() { menu->Update(); }
    // Only moves the clock. Nothing on the screens reacts until the next Frame.
    void Wait(const double seconds) { clock.Advance(seconds); }
    const char* CurrentName() const { return menu->Current() != nullptr ? menu->Current()->Name() : "none"; }

    // A file below the program folder ('/'-separated).
    void WriteFile(const std::string& relative, const std::string& bytes) const { program.Write(relative, bytes); }
    std::string ReadFile(const std::string& relative) const { return program.Read(relative); }
    std::string SlotFile(const i32 slot) const
    {
        // The zero is fixed, so the name has two digits only for slots 0 to 9: slot 3 is
        // ruma_03.sav.
        return "Data/Save/level_00/ruma_0" + std::to_string(slot) + ".sav";
    }
    // The slot's path as the screens name it.
    std::string SlotPath(const i32 slot) const
    {
        // Names the same file as SlotFile, but in full and with backslashes, because tests compare
        // it character by character with the recorded SaveGame and LoadGame calls.
        return program.WindowsPath() + "\\Data\\Save\\level_00\\ruma_0" + std::to_string(slot) + ".sav";
    }

    ScreenGame game;
    CursorManager cursors;
    GuiManager* menu = nullptr;
    Journal journal;
    using EngineHarness::device;
};

}  // namespace screens_test
