/*
 * Covers the item table of a level: reading items and their tips, the 60 inventory slots, the item
 * held in the hand, and saving and loading. The table also drives the global cursor manager, which
 * shows the picture of the held item, so many cases check the hand, the slots and the cursor
 * together. Most inventory cases start from LoadInventoryOfFour, which reads the items, then their
 * images, then fills the slots. An empty slot reads as -1.
 */
#include "game/ItemTable.h"

#include "game/StreamValues.h"
#include "graphics/TiledImageWriter.h"
#include "gui/CursorManager.h"
#include "platform/Bitmap.h"
#include "tests/platform/files/StringStream.h"
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An 8 x 8 "KIM10" picture.
std::string TinyImage()
{
    Bitmap picture;
    picture.Create(8, 8, 24);
    picture.Clear();
    KimImage image;
    BuildKimImage(picture, nullptr, 90, image);
    const std::vector<u8> bytes = image.Serialize();
    // The iterator pair carries zero bytes over, where a conversion from a C string would stop at
    // the first.
    return std::string(bytes.begin(), bytes.end());
}

// The extra text is pasted in as raw attributes, so callers bring their own quotes: "a", 1 and
// def="true" give an item element with name, id and def.
std::string ItemElement(const std::string& name, const int id, const std::string& extra = "")
{
    return "<item name=\"" + name + "\" id=\"" + std::to_string(id) + "\" " + extra + "/>";
}

class ItemTableTest : public testing::Test, protected EngineHarness {
protected:
    ItemTableTest() { g_cursorManager = &cursor; }
    // The images go first, while the global cursor is still set, because releasing them also takes
    // a held item's picture off the cursor.
    ~ItemTableTest() override
    {
        table.ReleaseImages();
        g_cursorManager = nullptr;
    }

    // The assertion ends just this helper when it fails; the calling test carries on.
    void Load(const std::string& items)
    {
        data.Write("level_00/items.xml", "<items>" + items + "</items>");
        ASSERT_TRUE(table.LoadFile("level_00", "items.xml"));
    }

    // Items a, b, c with cursor images, in slots 0, 1 and 2; d without one, in slot 3.
    void LoadInventoryOfFour()
    {
        // The picture has to be on disk before LoadImages runs. The items a, b and c share it.
        data.Write("level_00/items/cur.kim", TinyImage());
        Load(ItemElement("a", 1, "cur=\"cur.kim\" def=\"true\"") + ItemElement("b", 2, "cur=\"cur.kim\" def=\"true\"") +
             ItemElement("c", 3, "cur=\"cur.kim\" def=\"true\"") + ItemElement("d", 4, "def=\"true\""));
        table.LoadImages();
        table.ResetInventory();
    }

    CursorManager cursor;
    ItemTable table;
};

// Names are matched without regard to case, and so is the "true" of a flag; "no" counts as false.
// File names are prefixed with the items folder of the level. The comment and the unknown element
// add nothing, which leaves two items.
TEST_F(ItemTableTest, ReadsTheItemsFile)
{
    Load(ItemElement("Lamp", 3, "def=\"TRUE\" use=\"true\" icon=\"l.kim\" cur=\"lc.kim\" curh=\"lh.kim\"") +
         "<!-- note --><junk/>" + ItemElement("key", 9, "def=\"no\""));
    ASSERT_EQ(table.Count(), 2);
    const Item* lamp = table.FindItem("LAMP");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->id, 3);
    EXPECT_TRUE(lamp->def);
    EXPECT_TRUE(lamp->use);
    EXPECT_STREQ(lamp->icon.file, "level_00\\items\\l.kim");
    EXPECT_STREQ(lamp->cursorImage.file, "level_00\\items\\lc.kim");
    EXPECT_STREQ(lamp->cursorHighlight.file, "level_00\\items\\lh.kim");
    EXPECT_FALSE(table.FindItem("key")->def);
    EXPECT_EQ(table.FindItem("nothing"), nullptr);
}

TEST_F(ItemTableTest, DefaultItemsTakeTheFirstSlotsInFileOrder)
{
    Load(ItemElement("a", 10) + ItemElement("b", 11, "def=\"true\"") + ItemElement("c", 12) + ItemElement("d", 13, "def=\"True\""));
    // Item a is not a default item, so the reset must take it out again. Then b and d move up into
    // slots 0 and 1, with no gap for a or c.
    table.AddToInventory(table.FindItem("a"));
    table.ResetInventory();
    EXPECT_EQ(table.SlotItemId(0), 11);
    EXPECT_EQ(table.SlotItemId(1), 13);
    EXPECT_EQ(table.SlotItemId(2), -1);
    EXPECT_FALSE(table.FindItem("a")->inInventory);
    EXPECT_TRUE(table.FindItem("d")->inInventory);
}

TEST_F(ItemTableTest, TheSixtyFirstItemIsRefused)
{
    std::string items;
    // The condition includes kSlotCount on purpose, giving 61 items with ids 100 to 160. The table
    // holds them all; it is the inventory that stops at 60, leaving out the item with id 160.
    for (int id = 0; id <= ItemTable::kSlotCount; ++id) {
        items += ItemElement("item" + std::to_string(id), id + 100);
    }
    Load(items);
    for (int index = 0; index <= ItemTable::kSlotCount; ++index) {
        table.AddToInventory(&table.At(index));
    }
    Item& last = table.At(ItemTable::kSlotCount);
    EXPECT_FALSE(last.inInventory);
    for (int slot = 0; slot < ItemTable::kSlotCount; ++slot) {
        EXPECT_EQ(table.SlotItemId(slot), slot + 100);
    }
}

TEST_F(ItemTableTest, AReturnedItemTakesTheFirstEmptySlot)
{
    LoadInventoryOfFour();
    table.ExchangeWithSlot(1);
    ASSERT_EQ(table.HeldItem(), table.FindItem("b"));
    EXPECT_EQ(table.SlotItemId(1), -1);
    EXPECT_EQ(cursor.CarriedItem(), table.FindItem("b")->cursorImage.Image());
    // Rules out that the comparison above passed because both pointers were null.
    EXPECT_NE(cursor.CarriedItem(), nullptr);

    // Frees slot 0, so that the first empty slot is no longer the one b came from. A return to
    // slot 1 would mean the old place was remembered.
    table.RemoveFromInventory(table.FindItem("a"));
    table.ReturnHeldItem();
    EXPECT_EQ(table.HeldItem(), nullptr);
    EXPECT_EQ(table.SlotItemId(0), 2);
    EXPECT_EQ(table.SlotItemId(1), -1);
    EXPECT_EQ(cursor.CarriedItem(), nullptr);
}

// One call both takes and puts down, depending on the hand. An empty hand takes the item of the
// slot if it has a cursor image, so d stays in slot 3. A full hand puts its item into an empty
// slot, as a goes into slot 5, and leaves a filled one alone.
TEST_F(ItemTableTest, SlotExchangesFollowTheHand)
{
    LoadInventoryOfFour();
    table.ExchangeWithSlot(3);
    EXPECT_EQ(table.HeldItem(), nullptr) << "an item without a cursor image stays";
    EXPECT_EQ(table.SlotItemId(3), 4);

    table.ExchangeWithSlot(0);
    table.ExchangeWithSlot(2);
    EXPECT_EQ(table.HeldItem(), table.FindItem("a")) << "a filled slot is not taken while holding";
    EXPECT_EQ(table.SlotItemId(2), 3);

    table.ExchangeWithSlot(5);
    EXPECT_EQ(table.HeldItem(), nullptr);
    EXPECT_EQ(table.SlotItemId(5), 1);
    EXPECT_EQ(cursor.CarriedItem(), nullptr);
    // Slots on either side of 0 to 59; no expectation follows, the calls just have to return.
    table.ExchangeWithSlot(-1);
    table.ExchangeWithSlot(ItemTable::kSlotCount);
}

TEST_F(ItemTableTest, TipsComeInTheSettingsLanguage)
{
    // Tips are matched by id, not by order, and the one for id 99 has no item and is ignored. The
    // 60 characters for "rope" are cut to the field, leaving room for the closing zero.
    data.Write("level_00/Items/items_hu.xml",
               "<tips><item id=\"2\" tip=\"" + std::string(60, 't') + "\"/><item id=\"99\" tip=\"lost\"/>"
               "<item id=\"1\" tip=\"kulcs\"/></tips>");
    Load(ItemElement("key", 1) + ItemElement("rope", 2) + ItemElement("box", 3));
    table.LoadTips("hu");
    EXPECT_STREQ(table.FindItem("key")->tip, "kulcs");
    EXPECT_EQ(std::string(table.FindItem("rope")->tip), std::string(Item::kTipFieldSize - 1, 't'));
    EXPECT_STREQ(table.FindItem("box")->tip, "");
    // No tips file exists for this language, and the tips of the previous one must not linger.
    table.LoadTips("NONE");
    EXPECT_STREQ(table.FindItem("key")->tip, "");
}

TEST_F(ItemTableTest, AnItemHeldWhileSavingIsInItsSlotAfterLoading)
{
    LoadInventoryOfFour();
    table.ExchangeWithSlot(1);
    // With a gone and b in the hand, slots 0 and 1 are both empty, so Save puts b into slot 0.
    table.RemoveFromInventory(table.FindItem("a"));
    StringStream saved;
    ASSERT_TRUE(table.Save(saved));
    EXPECT_EQ(cursor.CarriedItem(), nullptr) << "the cursor does not keep an item that is no longer held";
    // An item count, an id and a one-byte flag for each of the 4 items, a slot count and 60 slot
    // ids: 4 + 20 + 4 + 240 = 268 bytes.
    EXPECT_EQ(saved.Text().size(), 4u + 4u * 5u + 4u + 60u * 4u);

    table.ResetInventory();
    // Gives the load a different held item and a cursor picture to undo; c must end up back in
    // slot 2.
    table.TakeToHand(table.FindItem("c"));
    ShowCarriedImage(&table.FindItem("c")->cursorImage);
    saved.Rewind();
    ASSERT_TRUE(table.Load(saved));
    EXPECT_EQ(table.HeldItem(), nullptr);
    EXPECT_EQ(cursor.CarriedItem(), nullptr);
    EXPECT_EQ(table.SlotItemId(0), 2) << "the held item was saved in the first empty slot";
    EXPECT_EQ(table.SlotItemId(1), -1);
    EXPECT_EQ(table.SlotItemId(2), 3);
    EXPECT_FALSE(table.FindItem("a")->inInventory);
    EXPECT_TRUE(table.FindItem("b")->inInventory);
}

TEST_F(ItemTableTest, MoreThanSixtySlotsAreRefusedAndChangeNothing)
{
    Load(ItemElement("a", 1));
    StringStream section;
    // Two item records, of which id 77 is unknown to the table, then 65 slots with item 1 in slot
    // 59. The section is complete, so the slot count alone causes the refusal, and neither the
    // flag of a nor slot 59 may have been applied by then.
    WriteI32(section, 2);
    WriteI32(section, 1);
    WriteU8(section, 1);
    WriteI32(section, 77);
    WriteU8(section, 1);
    WriteI32(section, ItemTable::kSlotCount + 5);
    for (int slot = 0; slot < ItemTable::kSlotCount + 5; ++slot) {
        WriteI32(section, slot == ItemTable::kSlotCount - 1 ? 1 : -1);
    }
    section.Rewind();
    EXPECT_FALSE(table.Load(section));
    EXPECT_FALSE(table.FindItem("a")->inInventory);
    EXPECT_EQ(table.SlotItemId(ItemTable::kSlotCount - 1), -1);

    // Ten bytes hold the count, the first record of 5 bytes and a single byte of the second id.
    StringStream cut(section.Text().substr(0, 10));
    EXPECT_FALSE(table.Load(cut));
}

// The cursor carries the same image pointer that the item owns, so it must drop it when the images
// are released.
TEST_F(ItemTableTest, ReleasingTheImagesTakesTheItemOffTheCursor)
{
    LoadInventoryOfFour();
    table.ExchangeWithSlot(0);
    ASSERT_NE(cursor.CarriedItem(), nullptr);
    table.ReleaseImages();
    EXPECT_EQ(cursor.CarriedItem(), nullptr);
    EXPECT_EQ(table.FindItem("a")->cursorImage.Image(), nullptr);
}

}  // namespace
