/*
 * Loads the cursor shapes from an XML file and draws the carried item or the current shape at the
 * mouse position. Load fills the shape array through ParseCursor, and SetCursor and SetCarriedItem
 * prepare a sprite once per change. Draw then moves a copy of that sprite. The free functions at
 * the end work on the global manager and accept that there is none.
 */
#include "gui/CursorManager.h"

#include "graphics/TiledImage.h"
#include "gui/GuiFile.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <new>

CursorManager* g_cursorManager = nullptr;

namespace {

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr i32 kMoveCursor = 2;

struct CursorName {
    const char* word;
    i32 shape;
};

// The numbers are positions of "cursor" elements in the loaded file, so the order of that file
// matters. No word leads to 10 or 11.
constexpr CursorName kCursorNames[] = {
    {"arrow", 0}, {"std", 1},   {"move", 2},      {"action", 3}, {"talk", 4},  {"look", 5},
    {"take", 6},  {"back", 7},  {"pointer", 8},   {"wait", 9},   {"left", 13}, {"right", 14},
    {"rotation", 15}, {"null", 12}, {"hand", 16}, {"map", 17},
};

}  // namespace

// Constructor and destructor are defined here, where TiledImage is a complete type; the header
// only declares it, and the shapes' unique_ptr must be able to delete it.
CursorManager::CursorManager() = default;

CursorManager::~CursorManager() = default;

bool CursorManager::Load(const char* const path)
{
    // ParseCursor joins the image names to this folder, so it must be set before the elements are
    // read.
    FolderOfPath(path, folder);
    FileHandle file;
    if (path == nullptr || !file.Open(path)) {
        return false;
    }
    TiXmlDocument document;
    const bool parsed = LoadXml(file, document);
    file.Close();
    if (!parsed || document.RootElement() == nullptr) {
        return false;
    }
    const TiXmlElement& root = *document.RootElement();
    // currentShape points into the old array and must be cleared before that array is replaced. A
    // file that fails to open or parse returns earlier and leaves the old shapes in place.
    shapeCount = 0;
    currentShape = nullptr;
    shapes.reset(new (std::nothrow) CursorShape[static_cast<std::size_t>(XmlCountChildren(&root))]);
    if (shapes == nullptr) {
        return false;
    }
    for (const TiXmlElement* element = root.FirstChildElement("cursor"); element != nullptr;
         element = element->NextSiblingElement("cursor")) {
        ParseCursor(*element);
    }
    // Without any "cursor" element shapeCount is 0, and this selects no shape.
    SetCursor(0);
    return true;
}

void CursorManager::ParseCursor(const TiXmlElement& element)
{
    // The slot is taken before the image is loaded, so a cursor whose image fails keeps its number
    // and the later ones do not shift. The index is not checked here; the array must have room for
    // each "cursor" element.
    CursorShape& shape = shapes[static_cast<std::size_t>(shapeCount++)];
    const XmlElementRef attributes(&element);
    attributes.Int2Attribute("hotspot", shape.hotspotX, shape.hotspotY);
    shape.image.reset(new (std::nothrow) TiledImage());
    char imageName[kPathFieldSize];
    char imagePath[kPathFieldSize];
    if (shape.image != nullptr && attributes.StringAttribute("image", imageName, sizeof(imageName)) &&
        JoinPath(folder, imageName, imagePath) && shape.image->Load(imagePath)) {
        shape.image->Upload(true);
    }
}

void CursorManager::SetCursor(const i32 id)
{
    // Keeps the number asked for even when no such shape exists, so CurrentId may name a shape
    // that is not drawn.
    currentId = id;
    currentShape = id >= 0 && id < shapeCount ? &shapes[static_cast<std::size_t>(id)] : nullptr;
    if (currentShape != nullptr && currentShape->image != nullptr) {
        cursorSprite.Build(*currentShape->image, false, 0.0f, kWhite);
    }
}

void CursorManager::SetCarriedItem(const TiledImage* const item)
{
    // Only the pointer is kept, so the item must stay alive until another item or null replaces
    // it. Null leaves the old sprite and half sizes behind, which Draw ignores.
    carriedItem = item;
    if (item != nullptr) {
        carriedHalfWidth = item->Width() / 2;
        carriedHalfHeight = item->Height() / 2;
        carriedSprite.Build(*item, false, 0.0f, kWhite);
    }
}

void CursorManager::Draw(const i32 x, const i32 y)
{
    if (inputEnabled == 0) {
        return;
    }
    if (carriedItem != nullptr) {
        drawSprite.CopyFrom(carriedSprite);
        drawSprite.Translate(static_cast<f32>(x - carriedHalfWidth), static_cast<f32>(y - carriedHalfHeight), 0.0f);
        carriedItem->Draw(drawSprite);
        return;
    }
    if (currentShape == nullptr || currentShape->image == nullptr) {
        return;
    }
    // Moving cursorSprite itself would add up the offsets from one call to the next. With the
    // mouse at (100, 50) and a hotspot of (4, 2), the copy moves by (96, 48).
    drawSprite.CopyFrom(cursorSprite);
    drawSprite.Translate(static_cast<f32>(x - currentShape->hotspotX), static_cast<f32>(y - currentShape->hotspotY),
                         0.0f);
    currentShape->image->Draw(drawSprite);
}

i32 CursorIdByName(const char* const word)
{
    if (word == nullptr) {
        return kMoveCursor;
    }
    for (const CursorName& name : kCursorNames) {
        if (EqualsNoCase(name.word, word)) {
            return name.shape;
        }
    }
    return kMoveCursor;
}

bool CursorInputEnabled()
{
    return g_cursorManager == nullptr || g_cursorManager->IsInputEnabled();
}

void SetCursorShape(const i32 id)
{
    if (g_cursorManager != nullptr) {
        g_cursorManager->SetCursor(id);
    }
}
