#include "scene/LayerList.h"

#include "platform/Text.h"

namespace {

bool HasName(const Layer& layer, const char* const name)
{
    return name != nullptr && EqualsNoCase(layer.Name(), name);
}

}  // namespace

void LayerList::Add(std::unique_ptr<Layer> layer)
{
    if (layer != nullptr) {
        items.push_back(std::move(layer));
    }
}

void LayerList::RestoreAll()
{
    for (const std::unique_ptr<Layer>& layer : items) {
        layer->Restore();
    }
}

void LayerList::InvalidateAll()
{
    for (const std::unique_ptr<Layer>& layer : items) {
        layer->Invalidate();
    }
}

void LayerList::DrawVisible() const
{
    for (const std::unique_ptr<Layer>& layer : items) {
        if (layer->IsVisible()) {
            layer->Draw();
        }
    }
}

void LayerList::SetVisible(const char* const name, const bool on)
{
    for (const std::unique_ptr<Layer>& layer : items) {
        if (HasName(*layer, name)) {
            layer->SetVisible(on);
        }
    }
}

void LayerList::SetFrame(const char* const name, const i32 frame)
{
    for (const std::unique_ptr<Layer>& layer : items) {
        if (HasName(*layer, name)) {
            layer->SetFrame(frame);
        }
    }
}

i32 LayerList::Play(const char* const name, const bool loop)
{
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (HasName(*items[index], name)) {
            items[index]->Play(loop);
            return static_cast<i32>(index);
        }
    }
    return -1;
}
