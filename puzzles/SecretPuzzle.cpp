/*
 * Runs a substitution puzzle: a click on a secret symbol and then one on a Latin letter write that
 * letter into decoded, from which the note is shown. LoadCustomElement must fill both alphabets
 * before Enter, which sizes the working arrays from them and from the note. decoded and
 * symbolPictures share the index of secret; noteLines and noteSymbols share that of note. Update
 * passes clicks to Press, which ends a pair with CheckNote, and Render rebuilds the text when
 * noteChanged is set.
 */
#include "puzzles/SecretPuzzle.h"

#include "compat/win32/Win32Stderr.h"
#include "game/IGame.h"
#include "game/ItemTable.h"
#include "game/LevelContent.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "gui/FontTable.h"
#include "platform/InputDevice.h"
#include "platform/Settings.h"
#include "platform/Xml.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr i32 kExitId = 99;
constexpr i32 kHandCursor = 16;
// Counted to each side with both ends included: a symbol at x 100 is hit from 90 to 110.
constexpr i32 kHoverReach = 10;
constexpr i32 kNoteFont = 6;
constexpr f32 kNoteColour[4] = {0.1411765f, 0.1411765f, 0.1411765f, 1.0f};
constexpr i32 kWritingSound = 0;
constexpr const char* kSolvedVariable = "secret_ready";
constexpr char kHintLetters[] = {'E', 'G', 'R'};
// A symbol in the note fits the 15 pixel pitch of its letters, a little below the pen.
constexpr i32 kNoteSymbolSide = 15;
constexpr i32 kNoteSymbolDrop = 3;

char Upper(const char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The element's name gives the character: its first, or its second after a lower-case "n".
char CharacterOfName(const char* const name)
{
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    // An XML name cannot begin with a digit, so "n1" stands for 1. A lone "n" falls through and
    // gives N.
    if (name[0] == 'n' && name[1] != '\0') {
        return Upper(name[1]);
    }
    return Upper(name[0]);
}

bool IsNear(const i32 cursorX, const i32 cursorY, const SecretPuzzle::Symbol& symbol)
{
    return std::abs(cursorX - symbol.x) <= kHoverReach && std::abs(cursorY - symbol.y) <= kHoverReach;
}

}  // namespace

void SecretPuzzle::LoadCustomElement(const TiXmlElement* const element)
{
    if (element == nullptr || std::strcmp(element->Value(), "letters") != 0) {
        return;
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "latin") == 0) {
            LoadSymbols(*child, latin);
        } else if (std::strcmp(child->Value(), "secret") == 0) {
            LoadSymbols(*child, secret);
        }
    }
}

void SecretPuzzle::LoadSymbols(const TiXmlElement& list, std::vector<Symbol>& symbols)
{
    // A list replaces what was loaded before, so a repeated element does not double the symbols.
    symbols.clear();
    for (const TiXmlElement* child = list.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        Symbol symbol;
        symbol.character = CharacterOfName(child->Value());
        // An element that gives no character is left out, so the indexes count the symbols kept
        // and not the elements in the file.
        if (symbol.character == 0) {
            continue;
        }
        const XmlElementRef attributes(child);
        attributes.Int2Attribute("pos", symbol.x, symbol.y);
        attributes.StringAttribute("image", symbol.image);
        symbols.push_back(symbol);
    }
}

bool SecretPuzzle::Enter()
{
    // Must come before LoadSymbolPictures, which attaches pictures to the sprites allocated here,
    // one for each glyph.
    ChooseNote();
    OpenSounds({"writing1.mp3"});
    // One entry for each secret symbol, all undecoded. DecodeAll and Press write by index and rely
    // on this size.
    decoded.assign(secret.size(), kNone);
    pressed = false;
    selectedSecret = kNone;
    selectedLatin = kNone;
    noteChanged = true;
    if (mark.Load("mark.kim", Dir())) {
        mark.Restore();
    }
    LoadSymbolPictures();
    solved = g_game != nullptr && g_game->GetVariable(kSolvedVariable) != 0;
    // Letters given on entry do not pass through CheckNote, so "puzzle_ready" does not run from
    // here. A solved puzzle also takes no more clicks in Update, while the hint leaves the other
    // letters to the player.
    if (solved) {
        DecodeAll(false);
    } else {
        const Item* const hint = g_itemTable != nullptr ? g_itemTable->FindItemById(g_levelContent.SecretHintItem())
                                                        : nullptr;
        if (hint != nullptr && hint->inInventory) {
            DecodeAll(true);
        }
    }
    return StandNode::Enter();
}

void SecretPuzzle::ChooseNote()
{
    const char* const language = g_settings != nullptr ? g_settings->language : "";
    note = LayOutNote(g_levelContent.SecretNote(language));
    if (note.empty()) {
        SayOnStderr("caldrevin: secret writing \"%s\": the level content gives no note; the puzzle cannot be solved\n",
                    Name());
    }
    // Fresh arrays match the length of the chosen note. An empty note gives arrays without
    // elements, which the loops over note never index.
    noteLines.reset(new TextLine[note.size()]);
    noteSymbols.reset(new Sprite[note.size()]);
}

void SecretPuzzle::LoadSymbolPictures()
{
    // Symbols without an image keep an unloaded entry, so that a picture's index stays that of its
    // symbol.
    symbolPictures.reset(new Picture[secret.size()]);
    for (std::size_t index = 0; index < secret.size(); ++index) {
        Picture& picture = symbolPictures[index];
        const char* const image = secret[index].image;
        if (image[0] == '\0') {
            continue;
        }
        if (!picture.Load(image, Dir())) {
            continue;
        }
        picture.Restore();
        // One picture serves each place of its letter, through a sprite of that place's own. The
        // size test keeps a picture without width or height out of the division below.
        for (std::size_t glyph = 0; glyph < note.size(); ++glyph) {
            if (SecretIndexOf(note[glyph].character) != static_cast<i32>(index) || picture.Width() <= 0 ||
                picture.Height() <= 0) {
                continue;
            }
            Sprite& sprite = noteSymbols[glyph];
            picture.Attach(0, 0, sprite);
            // Each side is scaled by itself to 15 pixels: a picture of 30 by 60 gets the factors
            // 0.5 and 0.25, so its proportions are not kept.
            sprite.Scale(static_cast<f32>(kNoteSymbolSide) / static_cast<f32>(picture.Width()),
                         static_cast<f32>(kNoteSymbolSide) / static_cast<f32>(picture.Height()), 1.0f);
            sprite.MoveTo(static_cast<f32>(note[glyph].x), static_cast<f32>(note[glyph].y + kNoteSymbolDrop), 0.0f);
        }
    }
}

void SecretPuzzle::DecodeAll(const bool onlyHintLetters)
{
    for (std::size_t index = 0; index < secret.size(); ++index) {
        const char character = secret[index].character;
        if (onlyHintLetters && std::memchr(kHintLetters, character, sizeof kHintLetters) == nullptr) {
            continue;
        }
        decoded[index] = LatinCharacterFor(character);
    }
}

// Returns the character itself, not an index into latin, because that is what decoded holds.
i32 SecretPuzzle::LatinCharacterFor(const char character) const
{
    for (const Symbol& letter : latin) {
        if (letter.character == character) {
            return letter.character;
        }
    }
    // With no Latin letter of that character the first one stands in; with none at all the
    // symbol stays undecoded.
    return latin.empty() ? kNone : latin.front().character;
}

void SecretPuzzle::Unload()
{
    mark.Free();
    symbolPictures.reset();
    Puzzle::Unload();
}

void SecretPuzzle::Update()
{
    StandNode::Update();
    if (solved || g_inputDevice == nullptr) {
        return;
    }
    // A symbol or a letter is taken where the button went down.
    const PointerFrame pointer = ReadButton(pressed);
    bool isSecret = false;
    const i32 hovered = HoveredAt(pointer.x, pointer.y, isSecret);
    if (hovered != kNone) {
        SetCursorShape(kHandCursor);
    }
    if (!pointer.down) {
        pressed = false;
        return;
    }
    // Acts once for each press. The flag below is set even when the press hit nothing, so moving
    // onto a symbol with the button held does not select it.
    if (!pressed && hovered != kNone) {
        Press(hovered, isSecret);
    }
    pressed = true;
}

// The index belongs to secret when isSecret comes back true, otherwise to latin. Both loops run to
// the end, so of several hits in one list the last wins, and a secret hit replaces a Latin one.
i32 SecretPuzzle::HoveredAt(const i32 x, const i32 y, bool& isSecret) const
{
    i32 hovered = kNone;
    isSecret = false;
    for (std::size_t index = 0; index < latin.size(); ++index) {
        if (IsNear(x, y, latin[index])) {
            hovered = static_cast<i32>(index);
        }
    }
    for (std::size_t index = 0; index < secret.size(); ++index) {
        if (IsNear(x, y, secret[index])) {
            hovered = static_cast<i32>(index);
            isSecret = true;
        }
    }
    return hovered;
}

void SecretPuzzle::Press(const i32 index, const bool isSecret)
{
    // A secret symbol can be picked at any time and opens a new pair, dropping the letter selected
    // before. What is already decoded stays until another letter is chosen for that symbol.
    if (isSecret) {
        Sounds().Play(kWritingSound);
        selectedSecret = index;
        selectedLatin = kNone;
        PlaceMark(secretMark, index, secret);
        return;
    }
    // No symbol is waiting for a letter: none was picked, or the picked one has its letter
    // already. To change a letter the player must click the symbol again first.
    if (selectedSecret == kNone || selectedLatin != kNone) {
        return;
    }
    Sounds().Play(kWritingSound);
    selectedLatin = index;
    PlaceMark(latinMark, index, latin);
    // Overwrites an earlier choice, and the same Latin letter may be given to several symbols;
    // only CheckNote judges whether it is right.
    decoded[static_cast<std::size_t>(selectedSecret)] = latin[static_cast<std::size_t>(index)].character;
    noteChanged = true;
    CheckNote();
}

void SecretPuzzle::PlaceMark(Sprite& sprite, const i32 index, const std::vector<Symbol>& symbols)
{
    // Without the mark's picture the selection still works but is not shown.
    if (!mark.IsLoaded()) {
        return;
    }
    const Symbol& symbol = symbols[static_cast<std::size_t>(index)];
    // Takes off half the mark's size to centre it on the symbol: a mark 40 pixels wide at x 100
    // starts at 80.
    mark.Attach(symbol.x - mark.Width() / 2, symbol.y - mark.Height() / 2, sprite);
}

char SecretPuzzle::Shown(const NoteGlyph& glyph) const
{
    if (!IsCodedCharacter(glyph.character)) {
        return glyph.character;
    }
    // A letter that no secret symbol carries has no entry in decoded, so it also shows "_" and no
    // click can change it.
    const i32 index = SecretIndexOf(glyph.character);
    return index != kNone && decoded[static_cast<std::size_t>(index)] != kNone
               ? static_cast<char>(decoded[static_cast<std::size_t>(index)])
               : '_';
}

// The first match counts: when two symbols carry the same character, the note shows the state and
// picture of the first.
i32 SecretPuzzle::SecretIndexOf(const char character) const
{
    for (std::size_t index = 0; index < secret.size(); ++index) {
        if (secret[index].character == character) {
            return static_cast<i32>(index);
        }
    }
    return kNone;
}

i32 SecretPuzzle::SymbolShownAt(const NoteGlyph& glyph) const
{
    if (!IsCodedCharacter(glyph.character)) {
        return kNone;
    }
    const i32 index = SecretIndexOf(glyph.character);
    const bool undecoded = index != kNone && static_cast<std::size_t>(index) < decoded.size() &&
                           decoded[static_cast<std::size_t>(index)] == kNone;
    // After Unload the pictures are gone while the note and decoded remain, hence the null test.
    return undecoded && symbolPictures != nullptr && symbolPictures[static_cast<std::size_t>(index)].IsLoaded() ? index
                                                                                                             : kNone;
}

void SecretPuzzle::CheckNote()
{
    // Without a note there is nothing to decode, and nothing may count as decoded.
    if (note.empty()) {
        return;
    }
    // Each coded glyph needs a symbol of its character decoded to that same character. For the
    // note "AB." a decoded A alone fails at B; with both right the full stop is skipped and the
    // check passes. Wrong pairs for letters outside the note do not matter.
    for (const NoteGlyph& glyph : note) {
        if (!IsCodedCharacter(glyph.character)) {
            continue;
        }
        bool right = false;
        for (std::size_t index = 0; index < secret.size() && !right; ++index) {
            right = secret[index].character == glyph.character && decoded[index] == glyph.character;
        }
        if (!right) {
            return;
        }
    }
    CallFunction("puzzle_ready");
}

void SecretPuzzle::Render()
{
    StandNode::Render();
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Point));
    }
    if (selectedSecret != kNone) {
        mark.Draw(secretMark);
    }
    if (selectedLatin != kNone) {
        mark.Draw(latinMark);
    }
    // The text is built only after a change, so code that alters decoded must also set
    // noteChanged, or the old letters stay on the screen.
    if (noteChanged) {
        RebuildNoteLines();
    }
    for (std::size_t index = 0; index < note.size(); ++index) {
        noteLines[index].Draw();
    }
    DrawNoteSymbols();
}

void SecretPuzzle::DrawNoteSymbols() const
{
    for (std::size_t index = 0; index < note.size(); ++index) {
        const i32 symbol = SymbolShownAt(note[index]);
        if (symbol != kNone) {
            symbolPictures[static_cast<std::size_t>(symbol)].Draw(noteSymbols[index]);
        }
    }
}

void SecretPuzzle::RebuildNoteLines()
{
    noteChanged = false;
    const Font* const font = FontAt(kNoteFont);
    for (std::size_t index = 0; index < note.size(); ++index) {
        TextLine& line = noteLines[index];
        line.UseFont(font);
        // A symbol shown in the letter's place leaves its line empty.
        const char shown = SymbolShownAt(note[index]) != kNone ? ' ' : Shown(note[index]);
        // No font builds an empty line, which draws nothing.
        line.Build(std::string_view(&shown, 1), kNoteColour, static_cast<f32>(note[index].x),
                   static_cast<f32>(note[index].y));
    }
}

// Only the exit control is handled as a command; symbols and letters are found by position in
// Update.
void SecretPuzzle::OnCommand(const i32 id, const i32 code)
{
    if (code == 0 && id == kExitId) {
        CallFunction("exit");
    }
}
