#pragma once

#include "screens/ScreenHandler.h"

// "notebook": the notes found so far, one day at a time (tabs up to today's "day"), and the text
// of the note chosen in the list, laid out from its note file. Locks the scene while open.
class NotebookHandler final : public ScreenHandler {
public:
    static constexpr i32 kExit = 40;
    static constexpr i32 kFirstTab = 200;
    static constexpr i32 kTextBox = 205;
    static constexpr i32 kNoteList = 206;
    static constexpr i32 kFirstMarker = 500;
    static constexpr i32 kDays = 5;
    static constexpr i32 kSoundClick = 0;
    static constexpr i32 kSoundTurn = 1;

    NotebookHandler();

    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;

    i32 SelectedDay() const { return selectedDay; }
    // The marker "day-<today>_<selected>" that draws the selected tab of that day.
    static i32 MarkerId(i32 today, i32 selected);

private:
    ~NotebookHandler() override = default;

    void Refresh();
    // The text of the found entry's note; an entry outside the found ones changes nothing.
    void ShowNote(i32 entry);

    i32 selectedDay = 1;
};
