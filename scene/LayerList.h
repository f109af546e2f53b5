#pragma once

#include "platform/Types.h"
#include "scene/Layer.h"

#include <memory>
#include <vector>

// Owned layers in file order; names compare ignoring ASCII case.
class TiXmlElement;

class LayerList {
public:
    // Appends an "image" or "plane" layer per child element, file names relative to the folder;
    // other children are skipped.
    void Load(const TiXmlElement& element, const char* folder);
    void Clear() { items.clear(); }
    void Add(std::unique_ptr<Layer> layer);
    void RestoreAll();
    void InvalidateAll();
    void DrawVisible() const;
    void DrawAll() const;
    void SetVisible(const char* name, bool on);
    void SetFrame(const char* name, i32 frame);
    // Plays the first layer of that name; its index, or -1 when none has it.
    i32 Play(const char* name, bool loop);

    i32 Count() const { return static_cast<i32>(items.size()); }
    const Layer& At(const i32 index) const { return *items[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<Layer>> items;
};
