/*
 * Hands the encyclopedia's start page to the desktop shell and reports a failure in Hungarian or
 * English. OnShow locks the game's screen and clears the state of an earlier showing. Open either
 * starts the timer that OnUpdate watches or shows a failure text and leaves the exit button
 * usable. Both ways out go through Leave, which unlocks the game before it closes the screen.
 */
#include "screens/EncyclopediaHandler.h"

#include "compat/win32/Win32Shell.h"
#include "game/IGame.h"
#include "gui/GuiButton.h"
#include "gui/GuiStaticText.h"
#include "gui/IGuiScreen.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <cstring>

namespace {

constexpr ScreenControl kControls[] = {
    {"yes", EncyclopediaHandler::kYes},
    {"exit", EncyclopediaHandler::kExit},
    {"status", EncyclopediaHandler::kStatus},
};

constexpr const char* kStartPage = "Encyclopedia\\index.html";

struct FailureTexts {
    const char* missingFile;
    const char* missingOpener;
};

// The literals are split after \xE9 because a hex escape takes in each hex digit that follows, and
// the d of "dia" is one.
constexpr FailureTexts kHungarian = {"Az enciklop\xE9" "dia nincs telep\xEDtve.",
                                     "Nincs program az enciklop\xE9" "dia megnyit\xE1s\xE1hoz."};
constexpr FailureTexts kEnglish = {"The encyclopedia is not installed.",
                                   "No program was found to open the encyclopedia."};

const FailureTexts& TextsOfLanguage()
{
    return g_settings != nullptr && EqualsNoCase(g_settings->language, "hu") ? kHungarian : kEnglish;
}

}  // namespace

bool EncyclopediaPath(char (&out)[kPathFieldSize])
{
    // The resolved path must end in the complete page name and have something in front of it. The
    // length test comes first so that the subtraction below cannot point before the buffer.
    ResolvePath(kStartPage, out);
    const std::size_t length = std::strlen(out);
    const std::size_t pageLength = std::strlen(kStartPage);
    // A cut path would name another file.
    return length > pageLength && std::strcmp(out + length - pageLength, kStartPage) == 0;
}

EncyclopediaHandler::EncyclopediaHandler() : ScreenHandler(kControls) {}

bool EncyclopediaHandler::OnShow()
{
    closing = false;
    if (g_game != nullptr) {
        g_game->LockScreen(true);
    }
    if (IGuiScreen* const screen = Screen()) {
        screen->SetVisible(kYes, true);
        screen->SetVisible(kExit, true);
    }
    ShowStatus(nullptr);
    return true;
}

void EncyclopediaHandler::OnEvent(const i32 controlId, const i32 code)
{
    if (code != kGuiEventClick || closing) {
        return;
    }
    if (controlId == kYes) {
        Open();
    } else if (controlId == kExit) {
        Leave();
    }
}

void EncyclopediaHandler::OnUpdate()
{
    if (closing && timer.Elapsed() >= kCloseDelaySeconds) {
        // Cleared before leaving so that later updates do not close the screen again.
        closing = false;
        Leave();
    }
}

void EncyclopediaHandler::Open()
{
    IGuiScreen* const screen = Screen();
    if (screen == nullptr) {
        return;
    }
    char path[kPathFieldSize];
    // ShellExecute reports success with a value above 32. A path that fails the check is given the
    // missing-file code, so both cases share the handling below.
    const std::intptr_t result = EncyclopediaPath(path)
        ? ShellExecuteResult(ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL))
        : SE_ERR_FNF;
    screen->SendMessage(kYes, kButtonDisable, 0, 0);
    if (result <= 32) {
        const FailureTexts& texts = TextsOfLanguage();
        ShowStatus(result == SE_ERR_FNF ? texts.missingFile : texts.missingOpener);
        return;
    }
    // From here the timer closes the screen; OnEvent also drops clicks while closing is set.
    screen->SetVisible(kExit, false);
    closing = true;
    timer.Start();
}

void EncyclopediaHandler::Leave() const
{
    if (g_game != nullptr) {
        g_game->LockScreen(false);
    }
    if (IGuiScreen* const screen = Screen()) {
        screen->Close();
    }
}

void EncyclopediaHandler::ShowStatus(const char* const text) const
{
    if (IGuiScreen* const screen = Screen()) {
        screen->SendMessage(kStatus, kStaticTextSetText, kStaticTextKeepAlign, reinterpret_cast<intptr_t>(text));
    }
}
