#pragma once

#include "platform/Types.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ReadStop;
class Stream;
class TiXmlElement;
class TiledImage;

// A picture of an item, named relative to the data folder; loaded while an adventure runs.
struct ItemImage {
    char file[kPathFieldSize] = {};
    std::unique_ptr<TiledImage> image;

    ItemImage();
    ItemImage(ItemImage&&) noexcept;
    ItemImage& operator=(ItemImage&&) noexcept;
    ~ItemImage();

    // Nothing without a file or when loaded already; a picture that fails stays unloaded.
    void Load();
    void Release();
    const TiledImage* Image() const { return image.get(); }
};

// One item of the adventure.
struct Item {
    static constexpr int kTipFieldSize = 52;

    char name[kNameFieldSize] = {};
    char tip[kTipFieldSize] = {};
    i32 id = 0;
    bool inInventory = false;
    bool def = false;
    bool use = false;
    ItemImage icon;
    ItemImage cursorImage;
    ItemImage cursorHighlight;
};

inline constexpr i32 kInventorySlotCount = 60;

// One item of the items section of a save file.
struct ItemSaveFlag {
    i32 id = 0;
    bool inInventory = false;
};

// The items section of a save file as read against a table.
struct ItemSaveSection {
    // By the table's position, the flag the section gives each item it names (its last entry for
    // one counts).
    std::vector<std::optional<bool>> inInventory;
    // Slots past the stored count stay empty.
    i32 slots[kInventorySlotCount];

    ItemSaveSection();
};

// The level's items, their tool tips, the inventory of 60 slots and the item held on the cursor.
class ItemTable {
public:
    static constexpr i32 kSlotCount = kInventorySlotCount;

    ItemTable();
    ItemTable(const ItemTable&) = delete;
    ItemTable& operator=(const ItemTable&) = delete;
    ~ItemTable();

    // Reads the items file (relative to the level folder) through the file system.
    bool LoadFile(const char* levelDir, const char* file);
    // One item per "item" child of the root, then the tips of the settings' language.
    void Parse(const TiXmlElement* root, const char* levelDir = "");
    // Empties every tip, then reads "<level>\Items\items_<language>.xml" unless the language is "none".
    void LoadTips(const char* language);
    void LoadImages();
    // Also takes a released picture off the cursor.
    void ReleaseImages();

    Item* FindItem(const char* name);
    const Item* FindItem(const char* name) const;
    Item* FindItemById(i32 id);

    // Into the first empty slot; nothing when the inventory is full or item is null.
    void AddToInventory(Item* item);
    void RemoveFromInventory(Item* item);
    // The inventory screen's click on a slot: puts the held item down or picks the slot's item up.
    void ExchangeWithSlot(i32 slot);
    // The slot that holds `from` holds `to` instead; false when `from` holds no slot.
    bool ReplaceInSlot(Item& from, Item& to);
    // The held item goes into the first empty slot and leaves the cursor.
    void ReturnHeldItem();
    // The held item leaves the game.
    void RemoveHeldItem();
    // The item is held and counts as taken, without an inventory slot.
    void TakeToHand(Item* item);
    // Every slot emptied, then the "def" items in file order.
    void ResetInventory();

    // The items section of a save file; a held item is put into a slot first.
    bool Save(Stream& stream);
    // Hands the section's items to take one by one, then reads the slots (those past the stored
    // count stay as they are). False when the section ends early, a count is negative, above 60
    // slots or larger than the bytes left, or take answers false (the read ends there).
    static bool ReadEntries(Stream& stream, const std::function<bool(const ItemSaveFlag&)>& take,
                            i32 (&slotsRead)[kSlotCount]);
    // Reads the section, matching each item's id as it comes: ids of no item are passed over, so
    // what the section holds follows the table, not the file. Nothing of the table changes. False
    // as ReadEntries, or when stop says so.
    bool ReadSection(Stream& stream, ItemSaveSection& section, ReadStop& stop) const;
    // The flags of the known ids and the slots; afterwards nothing is held.
    void ApplySection(const ItemSaveSection& section);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);

    Item* HeldItem() const { return held; }
    i32 SlotItemId(const i32 slot) const { return slots[slot]; }
    i32 Count() const { return static_cast<i32>(items.size()); }
    Item& At(const i32 index) { return items[static_cast<std::size_t>(index)]; }
    const char* LevelDir() const { return levelDir; }

private:
    i32 FirstEmptySlot() const;
    // Into the first empty slot; false when the inventory is full.
    bool PutIntoFreeSlot(Item& item);
    void ParseItem(const TiXmlElement& element);
    bool OwnsImage(const TiledImage* image) const;
    // The position of the first item of that id; the count of items when no item has it.
    u32 PositionOfId(i32 id) const;

    std::vector<Item> items;
    // {id, position of its first item}, by id.
    std::vector<std::pair<i32, u32>> idPositions;
    i32 slots[kSlotCount];
    Item* held = nullptr;
    char levelDir[kNameFieldSize] = {};
};

// The current level's table, set when an adventure starts.
extern ItemTable* g_itemTable;

// Shows the image on the cursor in place of the shape; null shows no item.
void ShowCarriedImage(const ItemImage* image);
