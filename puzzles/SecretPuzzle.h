#pragma once

#include "graphics/Sprite.h"
#include "gui/Picture.h"
#include "gui/TextLine.h"
#include "puzzles/Puzzle.h"
#include "puzzles/SecretNote.h"

#include <memory>
#include <vector>

// The secret writing (key "secret"): the player clicks a symbol of the secret alphabet, then the
// Latin letter it stands for; the note below shows every decoded letter. When each letter of the
// note is decoded right, "puzzle_ready" runs. The hint item gives E, G and R; the level variable
// "secret_ready" shows the note solved. The note and the hint item come from the level content.
//
// Node file: <letters><latin><A pos="x,y"/>...</latin><secret><n1 pos="x,y"/>...</secret></letters>
// (an element's name gives its character; after a lower-case "n" the second one, for digits). A
// secret symbol's optional "image" (a picture of the node's folder) is its look: the note shows
// it, small, at every place of that symbol's letter until the letter is decoded, so that the
// player sees which symbol stands where; without one the place shows "_".
class SecretPuzzle final : public Puzzle {
public:
    struct Symbol {
        char character = 0;
        i32 x = 0;
        i32 y = 0;
        char image[kNameFieldSize] = {};
    };

    static constexpr i32 kNone = -1;

    bool Enter() override;
    void Unload() override;
    void Update() override;
    void Render() override;
    void OnCommand(i32 id, i32 code) override;
    void LoadCustomElement(const TiXmlElement* element) override;

    const std::vector<Symbol>& Latin() const { return latin; }
    const std::vector<Symbol>& Secret() const { return secret; }
    const std::vector<NoteGlyph>& Note() const { return note; }
    // The character shown at the glyph: its decoded letter, "_" while undecoded, "." as it stands.
    char Shown(const NoteGlyph& glyph) const;
    // The secret symbol whose picture stands at the glyph in place of its "_", or kNone: a
    // letter still undecoded whose symbol's image has loaded.
    i32 SymbolShownAt(const NoteGlyph& glyph) const;
    i32 SelectedSecret() const { return selectedSecret; }
    i32 SelectedLatin() const { return selectedLatin; }
    // False when the level gives no note: nothing can solve the puzzle then.
    bool HasNote() const { return !note.empty(); }

private:
    static void LoadSymbols(const TiXmlElement& list, std::vector<Symbol>& symbols);
    void ChooseNote();
    void DecodeAll(bool onlyHintLetters);
    i32 LatinCharacterFor(char character) const;
    // The symbol or letter within reach of the point: a secret symbol before a Latin letter.
    i32 HoveredAt(i32 x, i32 y, bool& isSecret) const;
    void Press(i32 index, bool isSecret);
    void CheckNote();
    void PlaceMark(Sprite& sprite, i32 index, const std::vector<Symbol>& symbols);
    void RebuildNoteLines();
    i32 SecretIndexOf(char character) const;
    void LoadSymbolPictures();
    void DrawNoteSymbols() const;

    std::vector<Symbol> latin;
    std::vector<Symbol> secret;
    std::vector<i32> decoded;
    std::vector<NoteGlyph> note;
    std::unique_ptr<TextLine[]> noteLines;
    i32 selectedSecret = kNone;
    i32 selectedLatin = kNone;
    bool pressed = false;
    bool solved = false;
    bool noteChanged = true;
    std::unique_ptr<Picture[]> symbolPictures;
    std::unique_ptr<Sprite[]> noteSymbols;
    Picture mark;
    Sprite secretMark;
    Sprite latinMark;
};
