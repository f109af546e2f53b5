/*
 * Bounds a layer's name to its field; null becomes empty.
 */
#include "scene/Layer.h"

#include "platform/Text.h"

void Layer::SetName(const char* const value)
{
    CopyBounded(name, value != nullptr ? value : "");
}
