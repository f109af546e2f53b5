/*
 * Runs a paged document in which each page is a control group and one is shown at a time. IdOf
 * derives control ids from names, and OnProperties reads the sounds and the document's language
 * from XML. OnShow locks the game, shows page 1 and fills in defaults, so the properties must be
 * read before it to take effect. OnEvent turns pages or leaves, and OnHide plays the closing sound
 * and clears what belongs to this document.
 */
#include "screens/LocalDocHandler.h"

#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "gui/GuiATrans.h"
#include "gui/IGuiScreen.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/SceneNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kDefaultTurnSound = "def_turn.mp3";
constexpr const char* kDefaultCloseSound = "System\\Screens\\Sounds\\put_paper.mp3";
constexpr i32 kNumberLimit = 1000000;

// The number after the prefix as the C function atoi reads it (0 without digits), kept within
// kNumberLimit so that the id cannot overflow.
i32 NumberAfter(const char* const text)
{
    // strtol saturates instead of wrapping, so "page_99999999999" ends as 1000000 after the clamp.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<i32>(std::clamp<long>(value, -kNumberLimit, kNumberLimit));
}

bool StartsWith(const char* const text, const std::string_view prefix)
{
    return std::strncmp(text, prefix.data(), prefix.size()) == 0;
}

const char* SettingsLanguage()
{
    return g_settings != nullptr ? g_settings->language : "";
}

}  // namespace

LocalDocHandler::LocalDocHandler() : ScreenHandler({}) {}

i32 LocalDocHandler::IdOf(const char* const name)
{
    if (name == nullptr) {
        return -1;
    }
    constexpr std::string_view kPagePrefix = "page_";
    constexpr std::string_view kTranslatorPrefix = "translator_";
    // "page_3" gives kFirstPageId + 3. Without digits the result is kFirstPageId itself, which
    // OnEvent does not take for a page.
    if (StartsWith(name, kPagePrefix)) {
        return kFirstPageId + NumberAfter(name + kPagePrefix.size());
    }
    if (StartsWith(name, kTranslatorPrefix)) {
        return kFirstTranslatorId + NumberAfter(name + kTranslatorPrefix.size());
    }
    if (std::strcmp(name, "book") == 0) {
        return kBook;
    }
    if (std::strcmp(name, "back") == 0 || std::strcmp(name, "exit") == 0) {
        return kExit;
    }
    return -1;
}

void LocalDocHandler::OnProperties(const TiXmlElement& element)
{
    // Set before the loop so that a document without a subtitle element counts as written in the
    // player's language.
    CopyBounded(docLanguage, SettingsLanguage());
    char prevSound[kNameFieldSize] = {};
    char nextSound[kNameFieldSize] = {};
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const XmlElementRef attributes(child);
        const char* const value = child->Value();
        if (std::strcmp(value, "next") == 0) {
            attributes.StringAttribute("snd", nextSound, sizeof nextSound);
        } else if (std::strcmp(value, "prev") == 0) {
            attributes.StringAttribute("snd", prevSound, sizeof prevSound);
        } else if (std::strcmp(value, "close") == 0) {
            attributes.StringAttribute("snd", closeSound, sizeof closeSound);
        } else if (std::strcmp(value, "subtitle") == 0) {
            attributes.StringAttribute("lang", docLanguage, sizeof docLanguage);
        }
    }
    sounds.Reserve(2);
    // Added in this order whatever the order of the elements, so the back and forward sounds keep
    // fixed positions.
    sounds.AddFx(prevSound);
    sounds.AddFx(nextSound);
}

const char* LocalDocHandler::OverlayLanguage() const
{
    const bool subtitles = g_settings != nullptr && g_settings->subtitle != 0;
    const char* const language = SettingsLanguage();
    // With subtitles off, a document in "en" still gets the overlay for a player set to "hu",
    // while one in "hu" gets "none". With subtitles on, the player's language is always used.
    return subtitles || !EqualsNoCase(language, docLanguage) ? language : "none";
}

bool LocalDocHandler::OnShow()
{
    if (g_game != nullptr) {
        g_game->LockScreen(true);
    }
    // Empty when no properties were read since OnHide last cleared it.
    if (docLanguage[0] == '\0') {
        CopyBounded(docLanguage, SettingsLanguage());
    }
    IGuiScreen* const screen = Screen();
    currentPage = 1;
    if (screen != nullptr) {
        screen->SetGroupVisible(1, true);
        const char* const language = OverlayLanguage();
        // Page 1 is already up and gets no overlay language. Group 2 addresses kFirstTranslatorId
        // + 1, the id that IdOf gives "translator_1".
        for (i32 group = 2; group <= kPageCount; ++group) {
            screen->SetGroupVisible(group, false);
            screen->SendMessage(kFirstTranslatorId - 1 + group, kATransSetLanguage, 0,
                                reinterpret_cast<intptr_t>(language));
        }
    }
    // No sound at index 0 switches the whole document to the defaults: both directions get the
    // same turning sound, and the emptied closeSound sends OnHide to the default file.
    if (sounds.At(0) == nullptr) {
        sounds.Reserve(2);
        sounds.AddFile(kDefaultTurnSound);
        sounds.AddFile(kDefaultTurnSound);
        closeSound[0] = '\0';
    }
    return true;
}

void LocalDocHandler::OnEvent(const i32 controlId, const i32 code)
{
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
        // Comes last, after the game is unlocked and the screen has been told to close.
        RunDeferredCall();
        return;
    }
    // Page buttons name pages 1 to 23; other ids at or above them (the overlays) turn nothing.
    if (controlId > kFirstPageId && controlId <= kFirstPageId + kPageCount) {
        TurnTo(controlId - kFirstPageId);
    }
}

void LocalDocHandler::TurnTo(const i32 page)
{
    // Compares with the old page, so it must come before currentPage changes. A click for the page
    // already shown plays the back sound.
    sounds.Play(page > currentPage ? kSoundForward : kSoundBack);
    if (IGuiScreen* const screen = Screen()) {
        screen->SetGroupVisible(currentPage, false);
        currentPage = page;
        screen->SetGroupVisible(currentPage, true);
    } else {
        currentPage = page;
    }
}

void LocalDocHandler::OnHide()
{
    SoundSlot* slot = nullptr;
    if (closeSound[0] != '\0') {
        // The closing sound is opened outside the sounds member, so the ReleaseAll below does not
        // cover it.
        slot = g_game != nullptr ? g_game->OpenFxSound(closeSound) : nullptr;
    } else if (g_soundManager != nullptr) {
        slot = g_soundManager->OpenFile(kDefaultCloseSound, kSoundNoise, false);
    }
    if (slot != nullptr && g_soundManager != nullptr) {
        g_soundManager->PlayAndRelease(slot);
    }
    sounds.ReleaseAll();
    // The next document reads its own properties.
    closeSound[0] = '\0';
    docLanguage[0] = '\0';
}
