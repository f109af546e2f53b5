/*
 * Turns XML child elements into owned layers and passes each call on to them. List order is also
 * drawing order, so a later layer covers an earlier one. Names need not be unique: visibility and
 * frame changes reach every layer of the name, while playing stops at the first. Add refuses null,
 * so the loops use the items unchecked.
 */
#include "scene/LayerList.h"

#include "graphics/RenderDevice.h"
#include "platform/Numeric.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/ImageLayer.h"
#include "scene/PlaneLayer.h"

#include <algorithm>
#include <string_view>

namespace {

// A null name matches no layer, but an empty one matches each layer without a name.
bool HasName(const Layer& layer, const char* const name)
{
    return name != nullptr && EqualsNoCase(layer.Name(), name);
}

// A missing attribute counts as false, so "loop" and "vis" are off unless the file says "true".
bool IsTrue(const char* const text)
{
    return text != nullptr && EqualsNoCase(text, "true");
}

}  // namespace

void LayerList::Load(const TiXmlElement& element, const char* const folder)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string_view kind = child->Value();
        const XmlElementRef ref(child);
        std::unique_ptr<Layer> layer;
        if (kind == "image") {
            i32 x = 0;
            i32 y = 0;
            ref.Int2Attribute("pos", x, y);
            layer = std::make_unique<ImageLayer>(ref.Attribute("file"), folder, x, y, IsTrue(ref.Attribute("loop")));
        } else if (kind == "plane") {
            i32 minX = 0;
            i32 minY = 0;
            i32 maxX = 0;
            i32 maxY = 0;
            ref.Int2Attribute("min", minX, minY);
            ref.Int2Attribute("max", maxX, maxY);
            f32 rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            ref.Float4Attribute("color", rgba[0], rgba[1], rgba[2], rgba[3]);
            const auto channel = [&rgba](const int index) {
                return ChannelFromFloat(rgba[index]);
            };
            // With a device, the device packs the colour; without one the same four channels are
            // packed directly. The layer keeps this packed value, so the choice is made once, at
            // load time.
            const u32 colour = g_renderDevice != nullptr
                                   ? g_renderDevice->MakeColor(channel(0), channel(1), channel(2), channel(3))
                                   : PackArgb(channel(0), channel(1), channel(2), channel(3));
            layer = std::make_unique<PlaneLayer>(minX, minY, maxX, maxY, colour);
        } else {
            continue;
        }
        layer->SetName(ref.Attribute("name"));
        layer->SetVisible(IsTrue(ref.Attribute("vis")));
        Add(std::move(layer));
    }
}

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
    // The returned index fits At and stays right until Clear, since Add only appends.
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (HasName(*items[index], name)) {
            items[index]->Play(loop);
            return static_cast<i32>(index);
        }
    }
    return -1;
}

void LayerList::DrawAll() const
{
    // Unlike DrawVisible, this draws hidden layers too.
    for (const std::unique_ptr<Layer>& layer : items) {
        layer->Draw();
    }
}
