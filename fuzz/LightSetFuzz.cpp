// Reads arbitrary bytes as a scene's light "set" element and applies it (no device).
#include "fuzz/FuzzStream.h"
#include "graphics/Light.h"
#include "platform/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes stream(data, size);
    TiXmlDocument document;
    if (!LoadXml(stream, document) || document.RootElement() == nullptr) {
        return 0;
    }
    LightSet set;
    set.Load(*document.RootElement());
    set.Apply(true);
    set.Apply(false);
    return 0;
}
