// Reads arbitrary bytes as a "materials" element of a model description and binds every
// material (no device: colour textures are not made, files are not there).
#include "fuzz/FuzzStream.h"
#include "graphics/Material.h"
#include "platform/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes stream(data, size);
    TiXmlDocument document;
    if (!LoadXml(stream, document) || document.RootElement() == nullptr) {
        return 0;
    }
    MaterialList list;
    list.Load(*document.RootElement(), "Models\\fuzz\\");
    list.LoadAll();
    list.Find("a");
    return 0;
}
