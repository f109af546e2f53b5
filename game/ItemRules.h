#pragma once

// The level's compiled-in item logic: uses of inventory items and combinations of two items.
class ItemRules {
public:
    ItemRules() = default;
    ItemRules(const ItemRules&) = delete;
    ItemRules& operator=(const ItemRules&) = delete;
    virtual ~ItemRules() = default;

    virtual void UseItem(const char* /*itemName*/) {}
    virtual void Combine(const char* /*itemName*/, const char* /*heldItemName*/) {}
    virtual bool CanCombine(const char* /*itemName*/, const char* /*heldItemName*/) { return false; }
};
