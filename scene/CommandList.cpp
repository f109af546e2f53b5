/*
 * Fills and empties the vector of owned script actions; null actions are dropped, so each stored
 * pointer can be dereferenced.
 */
#include "scene/CommandList.h"

void CommandList::Init()
{
    items.clear();
}

void CommandList::Destroy()
{
    items.clear();
    items.shrink_to_fit();
}

void CommandList::Reserve(const i32 count)
{
    if (count > 0) {
        items.reserve(static_cast<std::size_t>(count));
    }
}

void CommandList::Append(std::unique_ptr<ScriptAction> action)
{
    if (action) {
        items.push_back(std::move(action));
    }
}
