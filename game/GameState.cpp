/*
 * Answers questions about the state of the game and changes its variables, narration marks and
 * taken documents. Variables and narrations belong to the current level, so without one a read
 * falls back to a neutral value and a write is dropped. Reloading the texts is different: it goes
 * through all loaded levels.
 */
#include "game/Game.h"

#include "game/AdventureCatalogue.h"
#include "game/GlobalsTable.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "game/NarrationTable.h"
#include "platform/Settings.h"
#include "platform/Text.h"

void Game::SetVariable(const char* const name, const i32 value)
{
    if (level == nullptr) {
        return;
    }
    // A name that the level does not know is ignored; no variable is created here.
    if (Variable* const variable = level->Variables().Find(name)) {
        variable->value = value;
    }
}

i32 Game::GetVariable(const char* const name) const
{
    const Variable* const variable = level != nullptr ? level->Variables().Find(name) : nullptr;
    // An unknown variable reads as 0, which a caller cannot tell from a stored 0.
    return variable != nullptr ? variable->value : 0;
}

bool Game::ClassHasValue(const char* const className, const i32 value) const
{
    return level != nullptr && level->Variables().ClassHasValue(className, value);
}

void Game::SetNarrationPlayed(const char* const narration, const bool played)
{
    if (level == nullptr || level->Narrations() == nullptr) {
        return;
    }
    if (Narration* const record = level->Narrations()->Find(narration)) {
        record->played = played;
    }
}

void Game::TakeDocument(const char* const document)
{
    if (g_globals != nullptr && level != nullptr) {
        g_globals->Add(level->Dir(), document);
    }
}

void Game::ReloadLocalizedTexts()
{
    const char* const language = g_settings != nullptr ? g_settings->language : "none";
    // All levels are reloaded, not just the current one, so that a later change of level does not
    // bring back texts in the old language.
    for (i32 index = 0; index < levelCount; ++index) {
        Level& entry = levels[static_cast<std::size_t>(index)];
        if (entry.Narrations() != nullptr) {
            entry.Narrations()->LoadSubtitles(language);
        }
        if (entry.Items() != nullptr) {
            entry.Items()->LoadTips(language);
        }
    }
}

void Game::LookupDisplayNames(char* const levelDir, char* const scenePath) const
{
    if (levelDir == nullptr || scenePath == nullptr) {
        return;
    }
    const Level* const found = FindLevel(levelDir);
    const SceneEntry* const entry = found != nullptr ? found->FindScene(scenePath) : nullptr;
    // Both lookups are finished before the first copy, because the copies overwrite the very
    // buffers that hold the keys. Either both texts are replaced or neither is.
    if (entry == nullptr) {
        return;
    }
    CopyBounded(levelDir, kNameFieldSize, found->Name());
    CopyBounded(scenePath, kNameFieldSize, entry->name);
}

Level* Game::LevelAt(const i32 index) const
{
    // With three levels, 0 to 2 give a level, while -1 and 3 give null.
    return index >= 0 && index < levelCount ? &levels[static_cast<std::size_t>(index)] : nullptr;
}

const char* Game::GetLevelDir() const
{
    // An empty text instead of null, so callers can use the result as a string directly.
    return level != nullptr ? level->Dir() : "";
}

const char* Game::GetAdventureDir() const
{
    return adventureDir;
}

i32 Game::GetLevelCount() const
{
    return levelCount;
}

i32 Game::GetLevelIndex() const
{
    return levelIndex;
}

bool Game::IsRulesViewActive() const
{
    return rulesView;
}

bool Game::IsGameCompleted() const
{
    return completed;
}

bool Game::IsGameCompletedStored() const
{
    // Read from the catalogue's end flag, while IsGameCompleted reports the flag held by the
    // running game.
    return catalogue.GetEndFlag();
}

bool Game::IsGameMenuOpen() const
{
    // There is no flag for the menu: a parked scene is what marks it as open.
    return parkedScene != nullptr;
}

bool Game::IsMoviePlaying() const
{
    // Also true while a movie waits for the scene's fade-out, since it is open from then on.
    return movie.IsOpen();
}

bool Game::Reserved58() const
{
    return false;
}

void Game::Reserved59(std::intptr_t /*argument*/) {}

void Game::SceneStub(std::intptr_t /*argument*/) {}

void Game::OnGoToNode() {}
