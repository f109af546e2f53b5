/*
 * Decides what happens when inventory items are used or combined. Item names are matched against
 * fixed rules and against names read from the level content; a match then plays sounds, shows
 * documents, changes the inventory, sets game variables or opens another view. CanCombine tells
 * which pairs are accepted, and Combine carries them out. Watched sounds and one delayed scene
 * change both report back to Notify, which tells them apart by its argument, and the destructor
 * withdraws both.
 */
#include "puzzles/Level00ItemRules.h"

#include "audio/SoundManager.h"
#include "compat/win32/Win32Stderr.h"
#include "game/IGame.h"
#include "game/ItemTable.h"
#include "game/LevelContent.h"
#include "game/NarrationTable.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "puzzles/ScriptSound.h"
#include "scene/TimedCallbackList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Empty names and null never match.
bool Same(const char* const a, const char* const b)
{
    return a != nullptr && b != nullptr && b[0] != '\0' && EqualsNoCase(a, b);
}

// The order does not matter, since the player may hold either item of a pair.
bool IsPair(const char* const item, const char* const held, const char* const first, const char* const second)
{
    return (Same(item, first) && Same(held, second)) || (Same(item, second) && Same(held, first));
}

// This table only answers CanCombine. Each pair also needs its effect, either a branch in Combine
// or a row in kBuildRules, so a new pair has to be entered in both places.
constexpr const char* kCombinablePairs[][2] = {
    {"gyertya-off", "match"}, {"csillaglap", "deltoidok"}, {"titkos_papirok", "kodtabla"}, {"kalapacs", "szeg"},
    {"kalapacs-szeg", "fedo"}, {"labos", "tuzifa"},        {"labos-fa", "fedo"},          {"labos-fa", "fedo_lukas"},
    {"labos-fedo", "ko"},      {"hook", "kotel"},
};

// A pair that takes both items away and gives a third, with its sound.
struct BuildRule {
    const char* first;
    const char* second;
    // A pointer to the content field rather than a file name, because the names are read from the
    // level content at run time while this table is fixed.
    char (ItemRulesContent::*sound)[kNameFieldSize];
    const char* result;
};

// The rows form a chain in which one result is the next ingredient: "kalapacs" and "szeg" end up
// in "fedo_lukas", which joins "labos-fa" to make "labos-fedo", and "ko" completes it as
// "labos-fedo-ko".
const BuildRule kBuildRules[] = {
    {"kalapacs", "szeg", &ItemRulesContent::hammerNailSound, "kalapacs-szeg"},
    {"kalapacs-szeg", "fedo", &ItemRulesContent::lidHoleSound, "fedo_lukas"},
    {"labos", "tuzifa", &ItemRulesContent::potWoodSound, "labos-fa"},
    {"labos-fa", "fedo_lukas", &ItemRulesContent::potLidSound, "labos-fedo"},
    {"labos-fedo", "ko", &ItemRulesContent::potStoneSound, "labos-fedo-ko"},
};

constexpr const char* kDay5Variables[] = {"librarian_sit", "konyvtar.dialogue.day_5.eleje",
                                          "prof.dialogue.day_5.eleje", "recepcio.dialogue.day_5.semleges"};

void ShowDocument(const char* const document)
{
    if (g_game != nullptr && document != nullptr && document[0] != '\0') {
        g_game->ShowDocument(document);
    }
}

// Returns the length in seconds that the table reports, or 0 when there is nothing to play.
// CombineHookAndRope uses it as a delay, so a missing narration means no wait.
f32 PlayNarration(const char* const narration)
{
    if (g_narrationTable == nullptr || narration == nullptr || narration[0] == '\0') {
        return 0.0f;
    }
    return g_narrationTable->Play(narration);
}

void ReturnHeldItem()
{
    if (g_itemTable != nullptr) {
        g_itemTable->ReturnHeldItem();
    }
}

void SetVariable(const char* const name, const i32 value)
{
    // Skipping empty names matters for the dialogue variables, which stay empty when the content
    // does not give them.
    if (g_game != nullptr && name != nullptr && name[0] != '\0') {
        g_game->SetVariable(name, value);
    }
}

bool ReadContentName(const TiXmlElement& element, const char* const attribute, char (&out)[kNameFieldSize])
{
    const char* const value = XmlElementRef(&element).Attribute(attribute);
    // An absent attribute is no error: the field stays empty, and the helpers and Same treat an
    // empty name as nothing to do.
    if (value == nullptr) {
        return true;
    }
    if (std::strlen(value) >= sizeof out) {
        SayOnStderr("caldrevin: content.xml: <item_rules> %s is too long\n", attribute);
        return false;
    }
    CopyBounded(out, value);
    return true;
}

// A sound of the content must stay inside the level's Fx folder.
bool ReadContentSound(const TiXmlElement& element, const char* const attribute, char (&out)[kNameFieldSize])
{
    if (!ReadContentName(element, attribute, out)) {
        return false;
    }
    if (out[0] != '\0' && !IsNameInsideFolder(out)) {
        SayOnStderr("caldrevin: content.xml: <item_rules> %s \"%s\" leaves the Fx folder\n", attribute, out);
        // The name was already copied, so it has to be cleared again or PlaySound would still use
        // it.
        out[0] = '\0';
        return false;
    }
    return true;
}

bool ReadDialogueVariables(const TiXmlElement& element, ItemRulesContent& content)
{
    const char* const value = XmlElementRef(&element).Attribute("day5_variables");
    if (value == nullptr) {
        return true;
    }
    std::string_view rest(value);
    for (std::size_t i = 0; i < content.dialogueVariables.size(); ++i) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        // The comma must be missing at the third name and at no earlier one. "a,b" fails at the
        // second name, where it is missing too soon, and "a,b,c,d" fails at the third, where one
        // is still found.
        if (name.empty() || name.size() >= kNameFieldSize || (comma == std::string_view::npos) != (i + 1 == 3)) {
            SayOnStderr("caldrevin: content.xml: <item_rules> day5_variables needs three names\n");
            // Names stored before the error go too, so it is all three or none.
            content.dialogueVariables = {};
            return false;
        }
        CopyBounded(content.dialogueVariables[i].data(), kNameFieldSize, name);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return true;
}

bool ReadDocumentItems(const TiXmlElement& element, ItemRulesContent& content)
{
    std::size_t count = 0;
    bool usable = true;
    for (const TiXmlElement* child = element.FirstChildElement("document"); child != nullptr;
         child = child->NextSiblingElement("document")) {
        // Tested before the entry is touched, so an extra document cannot write past the array.
        // Those already read stay in use.
        if (count == content.documents.size()) {
            SayOnStderr("caldrevin: content.xml: <item_rules> has more than four documents\n");
            return false;
        }
        ItemRulesContent::DocumentItem& entry = content.documents[count];
        if (!ReadContentName(*child, "item", entry.item) || !ReadContentName(*child, "doc", entry.doc)) {
            // Clears a half-read entry, whose item might otherwise match and show no document. It
            // still uses up its place, and reading goes on with the next one.
            entry = {};
            usable = false;
        }
        ++count;
    }
    return usable;
}

}  // namespace

// Fills the fields from the level content and returns false when something was missing or
// unusable. A failure does not stop the reading: each bad value is left empty and the others are
// still taken.
bool ItemRulesContent::Read()
{
    *this = ItemRulesContent{};
    const TiXmlElement* const element = g_levelContent.Element("item_rules");
    if (element == nullptr) {
        SayOnStderr("caldrevin: content.xml: <item_rules> is missing; the rules that name story ids do less\n");
        return false;
    }
    const struct {
        const char* attribute;
        char (ItemRulesContent::*field)[kNameFieldSize];
    } names[] = {
        {"letter_item", &ItemRulesContent::letterItem},       {"letter_doc", &ItemRulesContent::letterDoc},
        {"secret_doc", &ItemRulesContent::secretDoc},         {"deciphered_doc", &ItemRulesContent::decipheredDoc},
        {"prospectus_item", &ItemRulesContent::prospectusItem}, {"enclosed_item", &ItemRulesContent::enclosedItem},
        {"enclosed_doc", &ItemRulesContent::enclosedDoc},     {"enclosed_second_doc", &ItemRulesContent::enclosedSecondDoc},
        {"lid_narration", &ItemRulesContent::lidNarration},
    };
    // Kept apart from the names above because these are files to open and go through the folder
    // check as well.
    const struct {
        const char* attribute;
        char (ItemRulesContent::*field)[kNameFieldSize];
    } sounds[] = {
        {"hammer_nail_sound", &ItemRulesContent::hammerNailSound}, {"lid_hole_sound", &ItemRulesContent::lidHoleSound},
        {"pot_wood_sound", &ItemRulesContent::potWoodSound},       {"pot_lid_sound", &ItemRulesContent::potLidSound},
        {"pot_stone_sound", &ItemRulesContent::potStoneSound},     {"hook_rope_sound", &ItemRulesContent::hookRopeSound},
    };
    bool usable = true;
    for (const auto& name : names) {
        // The call stands before "&& usable" on purpose; the other way round, the first failure
        // would skip reading all later attributes.
        usable = ReadContentName(*element, name.attribute, this->*name.field) && usable;
    }
    for (const auto& sound : sounds) {
        usable = ReadContentSound(*element, sound.attribute, this->*sound.field) && usable;
    }
    usable = ReadDialogueVariables(*element, *this) && usable;
    return ReadDocumentItems(*element, *this) && usable;
}

// Removes an item wherever it is, in the hand or in the inventory, so callers need not know which
// of a pair was held.
void TakeAwayItem(const char* const name)
{
    if (g_itemTable == nullptr) {
        return;
    }
    const Item* const held = g_itemTable->HeldItem();
    if (held != nullptr && Same(held->name, name)) {
        g_itemTable->RemoveHeldItem();
    } else {
        g_itemTable->RemoveFromInventory(g_itemTable->FindItem(name));
    }
}

void GiveItem(const char* const name)
{
    if (g_itemTable != nullptr) {
        g_itemTable->AddToInventory(g_itemTable->FindItem(name));
    }
}

// Puts the new item in the old one's slot. Both names must be known to the table; otherwise
// nothing changes and the old item is kept.
void TurnItemInto(const char* const from, const char* const to)
{
    if (g_itemTable == nullptr) {
        return;
    }
    Item* const source = g_itemTable->FindItem(from);
    Item* const target = g_itemTable->FindItem(to);
    if (source != nullptr && target != nullptr) {
        g_itemTable->ReplaceInSlot(*source, *target);
    }
}

bool IsItemInInventory(const char* const name)
{
    const Item* const item = g_itemTable != nullptr ? g_itemTable->FindItem(name) : nullptr;
    return item != nullptr && item->inInventory;
}

Level00ItemRules::Level00ItemRules()
{
    // The result is not needed: fields that could not be read are empty, and the rules depending
    // on them do nothing.
    content.Read();
}

// Both kinds of callback hold a pointer to this object, so sounds still watched and the delayed
// scene change have to be withdrawn before it goes.
Level00ItemRules::~Level00ItemRules()
{
    for (SoundSlot*& slot : pendingSounds) {
        ReleaseScriptSlot(slot);
    }
    if (g_timedCallbacks != nullptr) {
        g_timedCallbacks->Cancel(this, nullptr);
    }
}

bool Level00ItemRules::CanCombine(const char* const itemName, const char* const heldItemName)
{
    return std::ranges::any_of(kCombinablePairs, [itemName, heldItemName](const auto& pair) {
        return IsPair(itemName, heldItemName, pair[0], pair[1]);
    });
}

void Level00ItemRules::Combine(const char* const item, const char* const held)
{
    if (IsPair(item, held, "gyertya-off", "match")) {
        PlaySound("match_light.mp3");
        // The candle may be the item in the hand, so it goes back before its slot is exchanged.
        // The match is not used up.
        ReturnHeldItem();
        TurnItemInto("gyertya-off", "gyertya-on");
        if (g_game != nullptr) {
            g_game->CallFunction("match_lighting");
        }
    } else if (IsPair(item, held, "csillaglap", "deltoidok")) {
        ReturnHeldItem();
        if (g_game != nullptr) {
            g_game->OpenSubView("star");
        }
        // Neither item is taken away here; the combination just opens the view.
        PlayNarration("inventory05");
    } else if (IsPair(item, held, "titkos_papirok", "kodtabla")) {
        CombineSecretPapers();
    } else if (IsPair(item, held, "labos-fa", "fedo")) {
        // The lid without a hole gets only a spoken remark, and both items stay as they are.
        PlayNarration(content.lidNarration);
    } else if (IsPair(item, held, "hook", "kotel")) {
        CombineHookAndRope();
    } else {
        CombineBuilding(item, held);
    }
}

// Runs the row that fits the pair. With "szeg" in the hand and "kalapacs" in the inventory,
// TakeAwayItem removes the first from the hand and the second from the inventory, then
// "kalapacs-szeg" is given. A pair without a row changes nothing.
void Level00ItemRules::CombineBuilding(const char* const item, const char* const held)
{
    for (const BuildRule& rule : kBuildRules) {
        if (IsPair(item, held, rule.first, rule.second)) {
            PlaySound(content.*rule.sound);
            TakeAwayItem(rule.first);
            TakeAwayItem(rule.second);
            GiveItem(rule.result);
            return;
        }
    }
}

void Level00ItemRules::CombineSecretPapers()
{
    PlaySound("kod_es_papirok_kombinal.mp3");
    // With the hand emptied first, the next two steps work on the inventory whichever of the two
    // was held.
    ReturnHeldItem();
    TakeAwayItem("kodtabla");
    TurnItemInto("titkos_papirok", "megfejtett_papirok");
    ShowDocument(content.decipheredDoc);
    // The dialogue variables change on day 5 only, the fixed four and then those from the content.
    // The variable set after this block does not depend on the day.
    if (g_game != nullptr && g_game->GetVariable("day") == 5) {
        for (const char* const variable : kDay5Variables) {
            SetVariable(variable, 1);
        }
        for (const auto& variable : content.dialogueVariables) {
            SetVariable(variable.data(), 1);
        }
    }
    SetVariable("boritek_felbontva", 1);
    PlayNarration("inventory03");
}

void Level00ItemRules::CombineHookAndRope()
{
    PlaySound(content.hookRopeSound);
    TakeAwayItem("hook");
    TakeAwayItem("kotel");
    GiveItem("csakjakotel");
    // The scene change needs these two items besides the new one. Without them the combination
    // ends here, with no narration.
    if (!IsItemInInventory("lamp") || !IsItemInInventory("restkulcs")) {
        return;
    }
    const f32 seconds = PlayNarration("inventory01");
    if (g_timedCallbacks != nullptr) {
        // Calls Notify with a null argument when the narration's length has passed. The destructor
        // cancels with the same pair of arguments.
        g_timedCallbacks->Add(seconds, this, nullptr);
    }
}

// Tries the rules in order and stops at the first that fits. The documents from the content come
// before the fixed names below, so an entry there for "phone" would show its document instead of
// opening the phone. An item without a rule does nothing.
void Level00ItemRules::UseItem(const char* const item)
{
    if (Same(item, "boritek")) {
        UseEnvelope();
        return;
    }
    if (UseDocumentItem(item)) {
        return;
    }
    if (Same(item, "phone")) {
        if (g_game != nullptr) {
            g_game->OpenPhone();
        }
    } else if (Same(item, "csillaglap_megfejtve")) {
        PlaySound("csillaglap_elovesz.mp3");
        ShowDocument("csillaglap_megfejtve");
    } else if (Same(item, "csillaglap")) {
        PlaySound("csillaglap_elovesz.mp3");
        ShowDocument("csillaglap");
        PlayNarration("inventory04");
    } else if (Same(item, "torteneszuzenete")) {
        ShowDocument("tortenesz_uzenet");
    } else if (Same(item, content.prospectusItem)) {
        if (g_game != nullptr) {
            g_game->OpenSubView("prospektus");
        }
    } else if (Same(item, "nemet_boritek")) {
        UseForeignEnvelope();
    } else if (Same(item, content.enclosedItem)) {
        PlaySound("nemet_level_felvesz.mp3");
        ShowDocument(content.enclosedSecondDoc);
    } else if (Same(item, "titkos_papirok")) {
        PlaySound("titkosirasok_felvesz.mp3");
        ShowDocument(content.secretDoc);
        PlayNarration("inventory02");
    } else if (Same(item, "megfejtett_papirok")) {
        PlaySound("titkosirasok_felvesz.mp3");
        ShowDocument(content.decipheredDoc);
    } else if (Same(item, "csonka_m_cetli") || Same(item, "paper-1") || Same(item, "paper-2")) {
        // These items share their name with their document.
        ShowDocument(item);
    }
}

// Returns whether an entry matched, which ends UseItem. If two entries name the same item, the
// earlier one wins.
bool Level00ItemRules::UseDocumentItem(const char* const item)
{
    for (const ItemRulesContent::DocumentItem& entry : content.documents) {
        if (Same(item, entry.item)) {
            ShowDocument(entry.doc);
            return true;
        }
    }
    return false;
}

void Level00ItemRules::UseEnvelope()
{
    TakeAwayItem("boritek");
    GiveItem(content.letterItem);
    GiveItem("key");
    ShowDocument(content.letterDoc);
    if (g_game == nullptr || g_soundManager == nullptr) {
        return;
    }
    SoundSlot* const slot = g_game->OpenFxSound("envelope_open_w_letter_and_keys.mp3");
    if (slot != nullptr) {
        // Unlike PlaySound, this does not watch the sound, so it takes no place in pendingSounds
        // and no notification comes back.
        g_soundManager->PlayAndRelease(slot);
    }
}

void Level00ItemRules::UseForeignEnvelope()
{
    PlaySound("nemet_csomag_kibont.mp3");
    ShowDocument(content.enclosedDoc);
    GiveItem("titkos_papirok");
    GiveItem("csillaglap");
    // The envelope's slot is passed on to the enclosed item, while the other two are added to the
    // inventory separately.
    TurnItemInto("nemet_boritek", content.enclosedItem);
}

// Starts an effect and remembers its slot in pendingSounds until Notify reports the end. A null
// entry there is a free place. An empty name, as left by content that could not be read, plays
// nothing.
void Level00ItemRules::PlaySound(const char* const file)
{
    if (g_game == nullptr || g_soundManager == nullptr || file == nullptr || file[0] == '\0') {
        return;
    }
    SoundSlot* const slot = g_game->OpenFxSound(file);
    if (slot == nullptr) {
        return;
    }
    const auto free = std::ranges::find(pendingSounds, nullptr);
    if (free == pendingSounds.end()) {
        // Every watched place is taken: the sound manager releases this one by itself.
        g_soundManager->PlayAndRelease(slot);
        return;
    }
    // Kept also when no completion entry is free: the sound then plays unwatched until the
    // rules are deleted.
    *free = slot;
    // The slot is also the callback argument, so Notify knows which sound ended and, as it is not
    // null, that it was a sound.
    g_soundManager->PlayAndNotify(slot, this, slot);
}

void Level00ItemRules::Forget(const SoundSlot* const slot)
{
    const auto found = std::ranges::find(pendingSounds, slot);
    if (found != pendingSounds.end()) {
        *found = nullptr;
    }
}

void Level00ItemRules::Notify(void* const arg)
{
    if (arg != nullptr) {
        SoundSlot* slot = static_cast<SoundSlot*>(arg);
        // Forget has to look for the pointer before the slot is released; an entry left behind
        // would be released again by the destructor.
        Forget(slot);
        ReleaseScriptSlot(slot);
        return;
    }
    // A null argument means the delay from CombineHookAndRope is over. Both items are checked
    // again, since the inventory may have changed while the narration played.
    if (IsItemInInventory("lamp") && IsItemInInventory("restkulcs") && g_game != nullptr) {
        g_game->RequestSceneChange("scene_19", nullptr);
    }
}
