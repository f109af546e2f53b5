/*
 * Fills the slots from the headers of their save files and turns clicks into OnSlotClicked calls.
 * Showing and clicking both go through CurrentSlotPath and ReadSlotHeader, so they judge a slot by
 * the same test. A click reads the file again instead of relying on what OnShow found, and leaves
 * the path in the member that the derived screen uses.
 */
#include "screens/SlotScreenHandler.h"

#include "game/IGame.h"
#include "game/SaveFile.h"
#include "gui/GuiASlot.h"
#include "gui/IGuiScreen.h"
#include "platform/Bitmap.h"
#include "platform/DiskFile.h"

namespace {

constexpr ScreenControl kControls[] = {
    {"slot_1", 18},
    {"slot_2", 19},
    {"slot_3", 20},
    {"slot_4", 21},
    {"slot_5", 22},
    {"slot_6", 23},
    {"slot_7", 24},
    {"slot_8", 25},
    {"exit", SlotScreenHandler::kExit},
};

constexpr const char* kSlotSounds[] = {"load.mp3"};

bool FitsThumbnail(const Bitmap& picture)
{
    return picture.HasPixels() && picture.Width() <= SlotScreenHandler::kThumbnailWidth
        && picture.Height() <= SlotScreenHandler::kThumbnailHeight;
}

struct SlotHeader {
    char levelDir[kNameFieldSize] = {};
    char scenePath[kNameFieldSize] = {};
    char dateText[kNameFieldSize] = {};
    char timeText[kNameFieldSize] = {};
    Bitmap thumbnail;
};

// False when the file does not open or does not start as a save: the slot is empty.
bool ReadSlotHeader(const char* const slotPath, SlotHeader& header)
{
    DiskFile file;
    return file.Open(slotPath, kModeRead) && SaveHeader::Read(file, header.levelDir, header.scenePath,
                                                              header.dateText, header.timeText, header.thumbnail);
}

}  // namespace

bool CurrentSlotPath(const i32 slot, char (&out)[kPathFieldSize])
{
    out[0] = '\0';
    return g_game != nullptr && SaveSlotPath(g_game->GetLevelDir(), slot, out);
}

SlotScreenHandler::SlotScreenHandler() : ScreenHandler(kControls) {}

bool SlotScreenHandler::OnShow()
{
    for (i32 slot = 1; slot <= kSlotCount; ++slot) {
        ShowSlot(slot);
    }
    OpenMenuSounds(kSlotSounds);
    return true;
}

void SlotScreenHandler::ShowSlot(const i32 slot) const
{
    IGuiScreen* const screen = Screen();
    char slotPath[kPathFieldSize];
    // A true result from CurrentSlotPath also means that g_game is set, which the name lookup
    // below relies on.
    if (screen == nullptr || !CurrentSlotPath(slot, slotPath)) {
        return;
    }
    SlotHeader header;
    // The control is sent nothing for an empty or unreadable slot.
    if (!ReadSlotHeader(slotPath, header)) {
        return;
    }
    g_game->LookupDisplayNames(header.levelDir, header.scenePath);
    SlotContents contents;
    contents.line1 = header.scenePath;
    contents.line2 = header.dateText;
    contents.line3 = header.timeText;
    // A picture that is too large costs only the thumbnail; the three text lines are still sent.
    contents.thumbnail = FitsThumbnail(header.thumbnail) ? &header.thumbnail : nullptr;
    // Slot 3 goes to control 18 + 3 - 1 = 20. The message carries pointers to locals, which are
    // valid only until this method returns.
    screen->SendMessage(kFirstSlot + slot - 1, kASlotSetContents, 0, reinterpret_cast<intptr_t>(&contents));
}

void SlotScreenHandler::OnEvent(const i32 controlId, const i32 code)
{
    IGuiScreen* const screen = Screen();
    if (code != kGuiEventClick || screen == nullptr) {
        return;
    }
    if (controlId == kExit) {
        screen->Close();
        return;
    }
    if (controlId < kFirstSlot || controlId > kLastSlot) {
        return;
    }
    // The reverse of ShowSlot's numbering: control 20 gives 20 - 18 + 1 = slot 3.
    if (!CurrentSlotPath(controlId - kFirstSlot + 1, path)) {
        path[0] = '\0';
        return;
    }
    // A slot shown empty (no file, or one that does not read as a save) behaves as empty.
    SlotHeader header;
    OnSlotClicked(ReadSlotHeader(path, header));
}
