#pragma once

#include "game/ItemRules.h"
#include "platform/Types.h"
#include "scene/Callback.h"

#include <array>

struct Item;
struct SoundSlot;

// The story's ids that level_00's item rules name, from the entry <item_rules> of the level's
// content file: one attribute per id below and up to four <document item="..." doc="..."/>
// children, the items that only show their document. A missing id leaves its step out.
struct ItemRulesContent {
    static constexpr i32 kDocumentItemCount = 4;
    static constexpr i32 kDialogueVariableCount = 3;

    struct DocumentItem {
        char item[kNameFieldSize] = {};
        char doc[kNameFieldSize] = {};
    };

    char letterItem[kNameFieldSize] = {};       // "letter_item": from the envelope "boritek"
    char letterDoc[kNameFieldSize] = {};        // "letter_doc"
    char secretDoc[kNameFieldSize] = {};        // "secret_doc": "titkos_papirok"
    char decipheredDoc[kNameFieldSize] = {};    // "deciphered_doc": "megfejtett_papirok"
    char prospectusItem[kNameFieldSize] = {};   // "prospectus_item"
    char enclosedItem[kNameFieldSize] = {};     // "enclosed_item": the letter in "nemet_boritek"
    char enclosedDoc[kNameFieldSize] = {};      // "enclosed_doc"
    char enclosedSecondDoc[kNameFieldSize] = {};  // "enclosed_second_doc"
    char lidNarration[kNameFieldSize] = {};     // "lid_narration": the lid without a hole
    char hammerNailSound[kNameFieldSize] = {};  // "hammer_nail_sound", sounds of the Fx folder
    char lidHoleSound[kNameFieldSize] = {};     // "lid_hole_sound"
    char potWoodSound[kNameFieldSize] = {};     // "pot_wood_sound"
    char potLidSound[kNameFieldSize] = {};      // "pot_lid_sound"
    char potStoneSound[kNameFieldSize] = {};    // "pot_stone_sound"
    char hookRopeSound[kNameFieldSize] = {};    // "hook_rope_sound"
    // "day5_variables": three comma-separated dialogue variables set on day 5.
    std::array<std::array<char, kNameFieldSize>, kDialogueVariableCount> dialogueVariables = {};
    std::array<DocumentItem, kDocumentItemCount> documents = {};

    // Reads the entry; false (and a message) when it is missing or holds an unusable value,
    // which is then left empty.
    bool Read();
};

// level_00's item logic: which items combine and into what, and what using an item does. Sounds
// it starts are released when they end, and also when the rules are deleted first, like its
// pending scene change.
class Level00ItemRules final : public ItemRules, public ICallback {
public:
    static constexpr i32 kPendingSoundCount = 8;

    Level00ItemRules();
    ~Level00ItemRules() override;

    void UseItem(const char* itemName) override;
    void Combine(const char* itemName, const char* heldItemName) override;
    bool CanCombine(const char* itemName, const char* heldItemName) override;

    void Notify(void* arg) override;

    const ItemRulesContent& Content() const { return content; }

private:
    void CombineBuilding(const char* item, const char* held);
    void CombineSecretPapers();
    void CombineHookAndRope();
    bool UseDocumentItem(const char* name);
    void UseEnvelope();
    void UseForeignEnvelope();

    void PlaySound(const char* file);
    void Forget(const SoundSlot* slot);

    ItemRulesContent content;
    std::array<SoundSlot*, kPendingSoundCount> pendingSounds = {};
};

// The steps the rules are made of, on the current level's item table.
void TakeAwayItem(const char* name);
void GiveItem(const char* name);
void TurnItemInto(const char* from, const char* to);
bool IsItemInInventory(const char* name);
