/*
 * Keeps a level's items, the inventory slots and the item held on the cursor. Slots store item ids
 * with -1 for empty, while held points straight into the items vector, so refilling that vector
 * has to drop it. Parse fills the items and the sorted id index, on which the tips, the slot
 * clicks and the save matching rely. Saved data is first read into a separate section and applied
 * to the table only when all of it was read.
 */
#include "game/ItemTable.h"

#include "game/StreamValues.h"
#include "graphics/TiledImage.h"
#include "gui/CursorManager.h"
#include "platform/FileHandle.h"
#include "platform/MatchedSaveList.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

ItemTable* g_itemTable = nullptr;

namespace {

bool ReadDocument(const char* path, TiXmlDocument& document)
{
    FileHandle stream;
    return stream.Open(path) && LoadXml(stream, document);
}

// "<level>\items\<file>" into the image's name; a name that does not fit leaves it empty.
void NameImage(ItemImage& image, const char* levelDir, const char* file)
{
    // Without the attribute the name stays empty, which ItemImage::Load takes as having no
    // picture.
    if (file == nullptr) {
        return;
    }
    const int length = std::snprintf(image.file, sizeof image.file, "%s\\items\\%s", levelDir, file);
    if (length < 0 || length >= static_cast<int>(sizeof image.file)) {
        image.file[0] = '\0';
    }
}

}  // namespace

void ShowCarriedImage(const ItemImage* image)
{
    // The cursor manager gets a plain pointer while the ItemImage goes on owning the picture, so
    // the picture must leave the cursor before it is released.
    if (g_cursorManager != nullptr) {
        g_cursorManager->SetCarriedItem(image != nullptr ? image->Image() : nullptr);
    }
}

// These four are defined here because the header only forward-declares TiledImage, and unique_ptr
// needs the complete type to delete it.
ItemImage::ItemImage() = default;
ItemImage::ItemImage(ItemImage&&) noexcept = default;
ItemImage& ItemImage::operator=(ItemImage&&) noexcept = default;
ItemImage::~ItemImage() = default;

void ItemImage::Load()
{
    if (file[0] == '\0' || image != nullptr) {
        return;
    }
    // With nothrow, a failed allocation gives null and the item merely has no picture.
    image.reset(new (std::nothrow) TiledImage());
    if (image == nullptr) {
        return;
    }
    if (!image->Load(file)) {
        // Dropping the object keeps Image() null for a failed picture, and it lets a later Load
        // try again.
        image.reset();
        return;
    }
    image->Upload(true);
}

void ItemImage::Release()
{
    image.reset();
}

ItemSaveSection::ItemSaveSection()
{
    // Empty has to be -1, not 0: an item without an "id" attribute has id 0, so zeroed slots would
    // seem to hold it.
    std::fill(std::begin(slots), std::end(slots), -1);
}

ItemTable::ItemTable()
{
    std::fill(std::begin(slots), std::end(slots), -1);
}

ItemTable::~ItemTable()
{
    // The cursor may still show one of these pictures, which are destroyed along with the items.
    ReleaseImages();
}

bool ItemTable::LoadFile(const char* const folder, const char* const file)
{
    if (folder == nullptr || file == nullptr) {
        return false;
    }
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "%s\\%s", folder, file);
    TiXmlDocument document;
    if (length < 0 || length >= static_cast<int>(sizeof path) || !ReadDocument(path, document)) {
        return false;
    }
    // A document without a root element leaves the table as it was, and the result is still true
    // because the file was read.
    Parse(document.RootElement(), folder);
    return true;
}

void ItemTable::Parse(const TiXmlElement* const root, const char* const folder)
{
    if (root == nullptr) {
        return;
    }
    // The folder is stored before the items are parsed, since ParseItem builds the picture names
    // from it and LoadTips builds its path from it.
    CopyBounded(levelDir, folder != nullptr ? folder : "");
    // This must run before the items are cleared: OwnsImage searches them to tell whether the
    // cursor shows one of their pictures. held points into the same vector and would dangle after
    // the clear.
    ReleaseImages();
    held = nullptr;
    items.clear();
    items.reserve(static_cast<std::size_t>(XmlCountChildren(root)));
    for (const TiXmlElement* child = root->FirstChildElement("item"); child != nullptr;
         child = child->NextSiblingElement("item")) {
        ParseItem(*child);
    }
    // Items with ids 7, 3, 7 give {7,0}, {3,1}, {7,2}; sorted, they are {3,1}, {7,0}, {7,2}, and
    // the duplicate removal leaves {3,1}, {7,0}. Lookups by id therefore find the first item in
    // file order.
    idPositions.clear();
    for (u32 position = 0; position < items.size(); ++position) {
        idPositions.emplace_back(items[position].id, position);
    }
    // Ordered by id and then position, so that the first of each id stays.
    std::sort(idPositions.begin(), idPositions.end());
    idPositions.erase(std::unique(idPositions.begin(), idPositions.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      idPositions.end());
    // The tips are matched through FindItemById, so the index has to be complete by now. Without
    // settings the language is "none" and the tips stay empty.
    LoadTips(g_settings != nullptr ? g_settings->language : "none");
}

void ItemTable::ParseItem(const TiXmlElement& element)
{
    const XmlElementRef attributes(&element);
    Item& item = items.emplace_back();
    attributes.StringAttribute("name", item.name);
    attributes.IntAttribute("id", item.id);
    u8 flag = 0;
    // flag is shared by both attributes, so it is used only when the attribute was read; otherwise
    // the item keeps its default of false.
    if (attributes.BoolAttribute("def", flag)) {
        item.def = flag != 0;
    }
    if (attributes.BoolAttribute("use", flag)) {
        item.use = flag != 0;
    }
    NameImage(item.icon, levelDir, attributes.Attribute("icon"));
    NameImage(item.cursorImage, levelDir, attributes.Attribute("cur"));
    NameImage(item.cursorHighlight, levelDir, attributes.Attribute("curh"));
}

void ItemTable::LoadTips(const char* const language)
{
    // Emptying comes before any early return, so no tip of the former language survives when the
    // new file is missing or leaves an item out.
    for (Item& item : items) {
        item.tip[0] = '\0';
    }
    if (language == nullptr || EqualsNoCase(language, "none")) {
        return;
    }
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "%s\\Items\\items_%s.xml", levelDir, language);
    TiXmlDocument document;
    if (length < 0 || length >= static_cast<int>(sizeof path) || !ReadDocument(path, document) ||
        document.RootElement() == nullptr) {
        return;
    }
    for (const TiXmlElement* child = document.RootElement()->FirstChildElement("item"); child != nullptr;
         child = child->NextSiblingElement("item")) {
        const XmlElementRef attributes(child);
        i32 id = 0;
        // An entry without an id is skipped; otherwise the initial 0 would give its tip to an item
        // whose id is 0.
        if (attributes.IntAttribute("id", id) == nullptr) {
            continue;
        }
        if (Item* item = FindItemById(id)) {
            attributes.StringAttribute("tip", item->tip, sizeof item->tip);
        }
    }
}

void ItemTable::LoadImages()
{
    for (Item& item : items) {
        item.icon.Load();
        item.cursorImage.Load();
        item.cursorHighlight.Load();
    }
}

bool ItemTable::OwnsImage(const TiledImage* const image) const
{
    // Pictures that are not loaded are null too, so without this check a null image would match
    // the first of them.
    if (image == nullptr) {
        return false;
    }
    return std::any_of(items.begin(), items.end(), [image](const Item& item) {
        return item.icon.Image() == image || item.cursorImage.Image() == image || item.cursorHighlight.Image() == image;
    });
}

void ItemTable::ReleaseImages()
{
    // Ownership is tested by pointer, so a picture on the cursor that comes from elsewhere stays
    // there. The test has to precede the releases, which set the pointers compared here to null.
    if (g_cursorManager != nullptr && OwnsImage(g_cursorManager->CarriedItem())) {
        g_cursorManager->SetCarriedItem(nullptr);
    }
    for (Item& item : items) {
        item.icon.Release();
        item.cursorImage.Release();
        item.cursorHighlight.Release();
    }
}

Item* ItemTable::FindItem(const char* const name)
{
    // Casting const away is valid here because this overload runs on a non-const table, whose
    // items are not const either.
    return const_cast<Item*>(static_cast<const ItemTable*>(this)->FindItem(name));
}

const Item* ItemTable::FindItem(const char* const name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    // Names are compared without regard to case, and of several equal names the first in file
    // order is found.
    for (const Item& item : items) {
        if (EqualsNoCase(item.name, name)) {
            return &item;
        }
    }
    return nullptr;
}

u32 ItemTable::PositionOfId(const i32 id) const
{
    // lower_bound gives the first entry whose id is not below the wanted one, so the id itself
    // must still be compared. With the entries {3,1}, {7,0} and three items, id 7 gives position
    // 0, while id 5 also lands on {7,0}, does not match and gives 3, the item count.
    const auto found = std::lower_bound(idPositions.begin(), idPositions.end(), id,
                                        [](const std::pair<i32, u32>& entry, const i32 wanted) { return entry.first < wanted; });
    return found != idPositions.end() && found->first == id ? found->second : static_cast<u32>(items.size());
}

Item* ItemTable::FindItemById(const i32 id)
{
    const u32 position = PositionOfId(id);
    // The pointer leads into the items vector and is valid until the next Parse.
    return position < items.size() ? &items[position] : nullptr;
}

i32 ItemTable::FirstEmptySlot() const
{
    for (i32 slot = 0; slot < kSlotCount; ++slot) {
        if (slots[slot] == -1) {
            return slot;
        }
    }
    return -1;
}

bool ItemTable::PutIntoFreeSlot(Item& item)
{
    // The flag is set only together with a slot; when the inventory is full, neither changes.
    const i32 slot = FirstEmptySlot();
    if (slot < 0) {
        return false;
    }
    slots[slot] = item.id;
    item.inInventory = true;
    return true;
}

void ItemTable::AddToInventory(Item* const item)
{
    if (item != nullptr) {
        PutIntoFreeSlot(*item);
    }
}

void ItemTable::RemoveFromInventory(Item* const item)
{
    if (item == nullptr) {
        return;
    }
    // Only the first slot with this id is emptied. An item that has no slot, such as one held on
    // the cursor, keeps its flag; RemoveHeldItem is the call that clears it there.
    for (i32& slot : slots) {
        if (slot == item->id) {
            slot = -1;
            item->inInventory = false;
            return;
        }
    }
}

bool ItemTable::ReplaceInSlot(Item& from, Item& to)
{
    for (i32& slot : slots) {
        if (slot == from.id) {
            slot = to.id;
            // Clearing from before setting to matters when both are the same item, which then
            // rightly ends up in the inventory.
            from.inInventory = false;
            to.inInventory = true;
            return true;
        }
    }
    return false;
}

void ItemTable::ExchangeWithSlot(const i32 slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    // An empty slot takes the held item, if there is one. A filled slot gives up its item only to
    // an empty hand, so two items are never swapped.
    if (slots[slot] == -1) {
        if (held != nullptr) {
            slots[slot] = held->id;
            held->inInventory = true;
            held = nullptr;
            ShowCarriedImage(nullptr);
        }
        return;
    }
    if (held != nullptr) {
        return;
    }
    Item* const item = FindItemById(slots[slot]);
    // An unknown id or an item without a loaded cursor picture stays in its slot, as nothing could
    // be shown on the cursor for it.
    if (item == nullptr || item->cursorImage.Image() == nullptr) {
        return;
    }
    held = item;
    // Only the slot is emptied: inInventory stays true while the item is held, so it still counts
    // as owned.
    slots[slot] = -1;
    ShowCarriedImage(&item->cursorImage);
}

void ItemTable::ReturnHeldItem()
{
    if (held == nullptr) {
        return;
    }
    PutIntoFreeSlot(*held);
    held = nullptr;
    ShowCarriedImage(nullptr);
}

void ItemTable::RemoveHeldItem()
{
    // Even with nothing held, the call goes on to take any picture off the cursor.
    if (held != nullptr) {
        held->inInventory = false;
    }
    held = nullptr;
    ShowCarriedImage(nullptr);
}

void ItemTable::TakeToHand(Item* const item)
{
    if (item == nullptr) {
        return;
    }
    // This changes the table only; unlike ExchangeWithSlot, it does not put a picture on the
    // cursor.
    held = item;
    item->inInventory = true;
}

void ItemTable::ResetInventory()
{
    // All slots are emptied before the loop, so the "def" items fill them from 0 upwards: if only
    // the items at positions 2 and 5 are "def", they get slots 0 and 1. A held item is not
    // touched.
    std::fill(std::begin(slots), std::end(slots), -1);
    for (Item& item : items) {
        item.inInventory = item.def;
        if (item.def) {
            PutIntoFreeSlot(item);
        }
    }
}

bool ItemTable::Save(Stream& stream)
{
    // The section has no field for a held item, so it goes back to a slot first. The layout is the
    // item count, an id and a flag byte per item, the slot count and the slot ids: two items take
    // 4 + 10 + 4 + 240 = 258 bytes. After the first failed write, the && chain skips the rest.
    ReturnHeldItem();
    bool written = WriteI32(stream, Count());
    for (const Item& item : items) {
        written = written && WriteI32(stream, item.id) && WriteU8(stream, item.inInventory ? 1 : 0);
    }
    written = written && WriteI32(stream, kSlotCount);
    for (const i32 slot : slots) {
        written = written && WriteI32(stream, slot);
    }
    return written;
}

bool ItemTable::ReadEntries(Stream& stream, const std::function<bool(const ItemSaveFlag&)>& take,
                            i32 (&slotsRead)[kSlotCount])
{
    constexpr u32 kFlagSize = 4 + 1;
    constexpr u32 kSlotSize = 4;
    i32 itemCount = 0;
    // The count is checked against the bytes left before anything is read: with 23 bytes left at 5
    // per entry, at most 4 items are accepted. The test for a negative count must come before the
    // cast, which would turn it into a huge number.
    if (!ReadI32(stream, itemCount) || itemCount < 0 || static_cast<u32>(itemCount) > BytesLeft(stream) / kFlagSize) {
        return false;
    }
    ItemSaveFlag flag;
    for (i32 read = 0; read < itemCount; ++read) {
        u8 inInventory = 0;
        if (!ReadI32(stream, flag.id) || !ReadU8(stream, inInventory)) {
            return false;
        }
        flag.inInventory = inInventory != 0;
        if (!take(flag)) {
            return false;
        }
    }
    i32 slotCount = 0;
    // The limit of kSlotCount keeps the loop below within slotsRead; a smaller count is accepted
    // and fills only the first slots.
    if (!ReadI32(stream, slotCount) || slotCount < 0 || slotCount > kSlotCount ||
        static_cast<u32>(slotCount) > BytesLeft(stream) / kSlotSize) {
        return false;
    }
    for (i32 index = 0; index < slotCount; ++index) {
        if (!ReadI32(stream, slotsRead[index])) {
            return false;
        }
    }
    return true;
}

bool ItemTable::ReadSection(Stream& stream, ItemSaveSection& section, ReadStop& stop) const
{
    // Reading goes into a local section, so the caller's section is unchanged when the read fails.
    // PositionOfId gives items.size() for an unknown id, the same count that is passed first,
    // which marks the id as matching no item.
    ItemSaveSection read;
    const bool whole = ReadMatchedValues(
        items.size(), stop, [&](const auto& take) { return ReadEntries(stream, take, read.slots); },
        [this](const ItemSaveFlag& flag) { return PositionOfId(flag.id); },
        [](const ItemSaveFlag& flag) { return flag.inInventory; }, read.inInventory);
    if (!whole) {
        return false;
    }
    section = std::move(read);
    return true;
}

void ItemTable::ApplySection(const ItemSaveSection& section)
{
    // The saved state knows no held item, so the hand is emptied along with the cursor. The
    // section's flags go by table position, so it must have been read against this table with no
    // Parse in between.
    held = nullptr;
    ShowCarriedImage(nullptr);
    ApplyMatchedValues(section.inInventory, items, &Item::inInventory);
    std::copy(std::begin(section.slots), std::end(section.slots), std::begin(slots));
}

bool ItemTable::Load(Stream& stream)
{
    ItemSaveSection section;
    ReadStop never;
    if (!ReadSection(stream, section, never)) {
        return false;
    }
    ApplySection(section);
    return true;
}
