/*
 * Lists the found notes of one selected day and shows the text of the note picked from that list.
 * OnShow starts at day 1, and Refresh redraws tabs, markers and list from selectedDay, the "day"
 * variable and the notebook; a click on a tab changes selectedDay and runs it again. Each list row
 * carries its index among the found entries, which comes back through OnEvent to ShowNote.
 * ShowNote then finds the note, builds its file path from the subtitle name and the language, and
 * fills the text box.
 */
#include "screens/NotebookHandler.h"

#include "game/IGame.h"
#include "game/Notebook.h"
#include "gui/GuiListBox.h"
#include "gui/GuiTextBox.h"
#include "gui/IGuiScreen.h"
#include "platform/Settings.h"
#include "screens/NoteText.h"

#include <cstdio>

namespace {

// The day markers have to stay in this order without gaps, because MarkerId computes their ids.
constexpr ScreenControl kControls[] = {
    {"tab-1", NotebookHandler::kFirstTab + 0},
    {"tab-2", NotebookHandler::kFirstTab + 1},
    {"tab-3", NotebookHandler::kFirstTab + 2},
    {"tab-4", NotebookHandler::kFirstTab + 3},
    {"tab-5", NotebookHandler::kFirstTab + 4},
    {"textbox", NotebookHandler::kTextBox},
    {"notelist", NotebookHandler::kNoteList},
    {"day-1_1", NotebookHandler::kFirstMarker + 0},
    {"day-2_1", NotebookHandler::kFirstMarker + 1},
    {"day-2_2", NotebookHandler::kFirstMarker + 2},
    {"day-3_1", NotebookHandler::kFirstMarker + 3},
    {"day-3_2", NotebookHandler::kFirstMarker + 4},
    {"day-3_3", NotebookHandler::kFirstMarker + 5},
    {"day-4_1", NotebookHandler::kFirstMarker + 6},
    {"day-4_2", NotebookHandler::kFirstMarker + 7},
    {"day-4_3", NotebookHandler::kFirstMarker + 8},
    {"day-4_4", NotebookHandler::kFirstMarker + 9},
    {"day-5_1", NotebookHandler::kFirstMarker + 10},
    {"day-5_2", NotebookHandler::kFirstMarker + 11},
    {"day-5_3", NotebookHandler::kFirstMarker + 12},
    {"day-5_4", NotebookHandler::kFirstMarker + 13},
    {"day-5_5", NotebookHandler::kFirstMarker + 14},
    {"exit", NotebookHandler::kExit},
};

// Ordered as kSoundClick and kSoundTurn, which index it.
constexpr const char* kSounds[] = {"click_on_button.mp3", "book_next_page_01.mp3"};

}  // namespace

NotebookHandler::NotebookHandler() : ScreenHandler(kControls) {}

i32 NotebookHandler::MarkerId(const i32 today, const i32 selected)
{
    // Day n has n markers, so those of the earlier days take up n * (n - 1) / 2 ids. For today 3
    // and selected 2 that is 500 + 3 + 2 - 1 = 504, the id of "day-3_2".
    return kFirstMarker + today * (today - 1) / 2 + selected - 1;
}

bool NotebookHandler::OnShow()
{
    if (g_game != nullptr) {
        g_game->LockScreen(true);
    }
    selectedDay = 1;
    Refresh();
    sounds.Reserve(static_cast<i32>(std::size(kSounds)));
    for (const char* const file : kSounds) {
        sounds.AddFile(file);
    }
    return true;
}

void NotebookHandler::OnEvent(const i32 controlId, const i32 code)
{
    // For the list, code is a found entry's index and not a kind of event, so this has to come
    // before the click test, which would drop it.
    if (controlId == kNoteList) {
        ShowNote(code);
        return;
    }
    if (code != kGuiEventClick) {
        return;
    }
    if (controlId == kExit) {
        if (g_game != nullptr) {
            g_game->LockScreen(false);
        }
        if (IGuiScreen* const screen = Screen()) {
            screen->Close();
        }
    } else if (controlId >= kFirstTab && controlId < kFirstTab + kDays) {
        selectedDay = controlId - kFirstTab + 1;
        sounds.Play(kSoundTurn);
        Refresh();
    }
}

void NotebookHandler::Refresh()
{
    IGuiScreen* const screen = Screen();
    if (screen == nullptr) {
        return;
    }
    // Without a game today is 0, which hides all tabs and markers.
    const i32 today = g_game != nullptr ? g_game->GetVariable("day") : 0;
    for (i32 day = 1; day <= kDays; ++day) {
        for (i32 selected = 1; selected <= day; ++selected) {
            // At most one marker is visible, and it takes the place of the selected day's tab,
            // which is hidden below. On day 3 with day 2 selected, marker 504 shows together with
            // tabs 200 and 202.
            screen->SetVisible(MarkerId(day, selected), day == today && selected == selectedDay);
        }
        screen->SetVisible(kFirstTab + day - 1, day <= today && day != selectedDay);
    }
    // Cleared before the notebook is checked, so no rows of another day remain when there is none.
    screen->SendMessage(kNoteList, kListBoxClear, 0, 0);
    if (g_notebook == nullptr) {
        return;
    }
    const std::vector<Note>& notes = g_notebook->Notes();
    const std::vector<NoteEntry>& found = g_notebook->Found();
    for (std::size_t entry = 0; entry < found.size(); ++entry) {
        if (static_cast<i32>(found[entry].day) != selectedDay || found[entry].noteIndex >= notes.size()) {
            continue;
        }
        // The row gets the index in the whole found list, not its position on screen, since
        // entries of other days are skipped.
        screen->SendMessage(kNoteList, kListBoxAddRow, static_cast<intptr_t>(entry),
                            reinterpret_cast<intptr_t>(notes[found[entry].noteIndex].name));
    }
}

void NotebookHandler::ShowNote(const i32 entry)
{
    IGuiScreen* const screen = Screen();
    if (screen == nullptr || g_notebook == nullptr || entry < 0 ||
        static_cast<std::size_t>(entry) >= g_notebook->Found().size()) {
        return;
    }
    const u32 noteIndex = g_notebook->Found()[static_cast<std::size_t>(entry)].noteIndex;
    // A found entry may name a note outside the list; the text box then keeps what it shows.
    if (noteIndex >= g_notebook->Notes().size()) {
        return;
    }
    // From here the old text is gone, so a note file that cannot be opened leaves an empty box.
    screen->SendMessage(kTextBox, kTextBoxClear, 0, 0);
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "Level_00\\%s_%s.srt", g_notebook->Notes()[noteIndex].subtitle,
                                     g_settings != nullptr ? g_settings->language : "");
    // snprintf returns the length the full path would need, so a value of sizeof path or more
    // means it was cut; such a path is not opened.
    if (length >= 0 && length < static_cast<int>(sizeof path)) {
        for (const NoteTextLine& line : ReadNoteFile(path)) {
            screen->SendMessage(kTextBox, kTextBoxAppend, line.style, reinterpret_cast<intptr_t>(line.text.c_str()));
        }
    }
    screen->SendMessage(kTextBox, kTextBoxToTop, 0, 0);
}
