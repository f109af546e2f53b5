#pragma once

#include "graphics/Sprite.h"
#include "platform/Types.h"

#include <memory>

class TiXmlElement;
class TiledImage;

struct CursorShape {
    i32 hotspotX = 0;
    i32 hotspotY = 0;
    std::unique_ptr<TiledImage> image;
};

// The game's own mouse cursor: shapes by number from the cursors file, the carried item drawn in
// its place, and the flag that lets the player use the mouse at all.
class CursorManager {
public:
    CursorManager();
    ~CursorManager();
    CursorManager(const CursorManager&) = delete;
    CursorManager& operator=(const CursorManager&) = delete;

    // "cursor" elements numbered from 0: "hotspot" x,y and an "image" relative to the file's
    // folder. False when the file cannot be opened or parsed.
    bool Load(const char* path);
    // A number outside the loaded shapes leaves no shape: nothing is drawn.
    void SetCursor(i32 id);
    // Not owned; null for none.
    void SetCarriedItem(const TiledImage* item);
    // Nothing while input is off. The carried item centred on (x, y), else the shape's hotspot on it.
    void Draw(i32 x, i32 y);

    bool IsInputEnabled() const { return inputEnabled != 0; }
    void SetInputEnabled(bool on) { inputEnabled = on ? 1 : 0; }
    i32 CurrentId() const { return currentId; }
    i32 ShapeCount() const { return shapeCount; }
    const TiledImage* CarriedItem() const { return carriedItem; }

private:
    void ParseCursor(const TiXmlElement& element);

    char folder[kPathFieldSize] = {};
    std::unique_ptr<CursorShape[]> shapes;
    i32 shapeCount = 0;
    i32 currentId = 0;
    Sprite cursorSprite;
    Sprite drawSprite;
    const CursorShape* currentShape = nullptr;
    u8 inputEnabled = 1;
    const TiledImage* carriedItem = nullptr;
    Sprite carriedSprite;
    i32 carriedHalfWidth = 0;
    i32 carriedHalfHeight = 0;
};

extern CursorManager* g_cursorManager;

// Shape number of a cursor word ("arrow", "talk", ...), ignoring ASCII case; 2 ("move") for an
// unknown word.
i32 CursorIdByName(const char* word);

// Cursor input is on, or there is no cursor manager.
bool CursorInputEnabled();
// The shape of the global cursor manager, when there is one.
void SetCursorShape(i32 id);
