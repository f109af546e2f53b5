/*
 * Loads the fonts listed in an XML file into one array and hands them out by index. Load empties
 * the table, sizes the array from the root's child elements, then fills it in document order. A
 * font that fails to load keeps its place, so the indexes after it do not shift.
 */
#include "gui/FontTable.h"

#include "gui/Font.h"
#include "gui/GuiFile.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <new>

FontTable* g_fontTable = nullptr;

namespace {

i32 CountChildElements(const TiXmlElement& root)
{
    i32 count = 0;
    for (const TiXmlElement* element = root.FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        ++count;
    }
    return count;
}

}  // namespace

FontTable::FontTable() = default;

// Defined here because destroying the array needs the complete Font type, which the header only
// declares.
FontTable::~FontTable() = default;

bool FontTable::Load(const char* const path)
{
    Free();
    char folder[kPathFieldSize];
    FolderOfPath(path, folder);
    TiXmlDocument document;
    if (!LoadGuiXml(path, document) || document.RootElement() == nullptr) {
        return false;
    }
    const TiXmlElement& root = *document.RootElement();
    const i32 entries = CountChildElements(root);
    // Child elements of any name were counted, while the loop below takes only "font" ones, so
    // next cannot pass the end of the array.
    fonts.reset(new (std::nothrow) Font[static_cast<std::size_t>(entries)]);
    if (fonts == nullptr) {
        return false;
    }
    count = entries;
    i32 next = 0;
    for (const TiXmlElement* element = root.FirstChildElement("font"); element != nullptr;
         element = element->NextSiblingElement("font")) {
        char file[kPathFieldSize];
        char fontPath[kPathFieldSize];
        Font& font = fonts[static_cast<std::size_t>(next++)];
        const bool named = XmlElementRef(element).StringAttribute("file", file, sizeof(file));
        const bool joined = named && JoinPath(folder, file, fontPath);
        // Only the first failure is recorded, under the best name known: the joined path, else the
        // bare file attribute, else the placeholder.
        if (!(joined && font.Load(fontPath)) && missingFont[0] == '\0') {
            CopyBounded(missingFont, joined ? fontPath : (named ? file : "(a font without a file)"));
        }
    }
    return true;
}

void FontTable::Free()
{
    fonts.reset();
    count = 0;
    missingFont[0] = '\0';
}

const Font* FontTable::Get(const i32 index) const
{
    return index >= 0 && index < count ? &fonts[static_cast<std::size_t>(index)] : nullptr;
}

const Font* FontAt(const i32 index)
{
    return g_fontTable != nullptr ? g_fontTable->Get(index) : nullptr;
}
