#pragma once

#include "screens/ScreenHandler.h"

// "local_doc": a document opened with its own screen file, page by page (control groups 1 to 23),
// with translation overlays in the player's language and the document's own page-turn and
// closing sounds. Locks the scene while open; closing runs the deferred call of the script that
// showed it.
class LocalDocHandler final : public ScreenHandler {
public:
    static constexpr i32 kExit = 40;
    static constexpr i32 kFirstPageId = 90;
    static constexpr i32 kFirstTranslatorId = 180;
    static constexpr i32 kBook = 181;
    static constexpr i32 kPageCount = 23;
    // Sounds by index: the "prev" sound plays on a turn forward, the "next" sound on a turn back.
    static constexpr i32 kSoundForward = 0;
    static constexpr i32 kSoundBack = 1;

    LocalDocHandler();

    // "page_<n>" 90 + n, "translator_<n>" 180 + n, "book" 181, "back" and "exit" 40.
    i32 IdOf(const char* name) override;
    void OnProperties(const TiXmlElement& element) override;
    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;
    void OnHide() override;

    i32 CurrentPage() const { return currentPage; }
    const char* CloseSound() const { return closeSound; }
    const char* DocLanguage() const { return docLanguage; }
    // The language given to the overlays: "none" for a document in the player's own language
    // while subtitles are off.
    const char* OverlayLanguage() const;

private:
    ~LocalDocHandler() override = default;

    void TurnTo(i32 page);

    i32 currentPage = 1;
    char closeSound[kNameFieldSize] = {};
    char docLanguage[kNameFieldSize] = {};
};
