/*
 * Keeps the list of taken documents, reads their titles from XML files and stores the list in a
 * save. Add is the one way in, for a document taken in play as well as for one read by Load, so
 * both pass the same path and duplicate checks. Titles are not saved: Add reads each one again
 * from its document, so they follow the files present when the game is loaded.
 */
#include "game/GlobalsTable.h"

#include "compat/win32/Win32Stderr.h"
#include "game/StreamValues.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/SceneLoader.h"

#include <cstdio>
#include <cstring>

GlobalsTable* g_globals = nullptr;

namespace {

// Not null, contained below the folder it is joined to, and short enough for a name field.
bool IsStorablePath(const char* const text)
{
    // Null is tested first because strlen cannot take it. The length must be below the field size,
    // which leaves room for the terminator.
    return text != nullptr && std::strlen(text) < static_cast<std::size_t>(kNameFieldSize) &&
           IsContainedDataPath(text);
}

bool FormatDocumentPath(char (&out)[kPathFieldSize], const char* const dir, const char* const name)
{
    const int length = std::snprintf(out, sizeof out, "%s\\Globals\\%s.xml", dir, name);
    // A length equal to the buffer size already means a cut text, as the terminator needs the last
    // place.
    return length >= 0 && length < static_cast<int>(sizeof out);
}

}  // namespace

bool GlobalsTable::Add(const char* const levelDir, const char* const name)
{
    // Comes before the capacity test, so a document already in a full table still answers true.
    if (Find(levelDir, name) != nullptr) {
        return true;
    }
    char path[kPathFieldSize];
    // With 24 entries the table is full and a new one is refused. The path is built last, after
    // both texts are known not to be null, and here just to see whether it fits.
    if (count >= kCapacity || !IsStorablePath(levelDir) || !IsStorablePath(name) ||
        !FormatDocumentPath(path, levelDir, name)) {
        return false;
    }
    GlobalDocument& document = documents[static_cast<std::size_t>(count)];
    CopyBounded(document.dir, levelDir);
    CopyBounded(document.name, name);
    // Raised before the title is read, because LoadTitle refuses an index at or above count: the
    // third document makes count 3 and is then read as index 2.
    ++count;
    LoadTitle(count - 1);
    return true;
}

void GlobalsTable::LoadTitle(const i32 index)
{
    if (index < 0 || index >= count) {
        return;
    }
    GlobalDocument& document = documents[static_cast<std::size_t>(index)];
    // Set first, so that each early return below leaves a usable title. A missing or unreadable
    // file thus does not keep the document out of the table.
    CopyBounded(document.title, kUnknownTitle);
    char path[kPathFieldSize];
    FileHandle stream;
    TiXmlDocument xml;
    if (!DocumentPath(index, path) || !stream.Open(path) || !LoadXml(stream, xml) || xml.RootElement() == nullptr) {
        return;
    }
    XmlElementRef(xml.RootElement()).StringAttribute("id", document.title);
}

bool GlobalsTable::Save(Stream& stream) const
{
    // The count goes first, as Load needs it to know how many pairs follow.
    if (!WriteI32(stream, count)) {
        return false;
    }
    for (i32 index = 0; index < count; ++index) {
        const GlobalDocument& document = documents[static_cast<std::size_t>(index)];
        if (!WriteSaveText(stream, document.dir) || !WriteSaveText(stream, document.name)) {
            return false;
        }
    }
    return true;
}

bool GlobalsTable::Load(Stream& stream)
{
    i32 storedCount = 0;
    // The range is checked before the loop, so a damaged count cannot drive the reading.
    if (!ReadI32(stream, storedCount) || storedCount < 0 || storedCount > kCapacity) {
        return false;
    }
    // Filled on the side and copied over at the end, so a section that breaks off halfway leaves
    // the present table as it was.
    GlobalsTable loaded;
    for (i32 index = 0; index < storedCount; ++index) {
        char dir[kNameFieldSize];
        char name[kNameFieldSize];
        if (!ReadSaveText(stream, dir) || !ReadSaveText(stream, name)) {
            return false;
        }
        // Both texts have been read by now, so after a dropped entry the stream stands at the next
        // one. A repeated entry is accepted but adds nothing, so the table may end up shorter than
        // the stored count.
        if (!loaded.Add(dir, name)) {
            SayOnStderr("caldrevin: save: document \"%s\" of \"%s\" dropped: not a path inside the level\n", name, dir);
        }
    }
    *this = loaded;
    return true;
}

const GlobalDocument* GlobalsTable::At(const i32 index) const
{
    return index >= 0 && index < count ? &documents[static_cast<std::size_t>(index)] : nullptr;
}

const GlobalDocument* GlobalsTable::Find(const char* const levelDir, const char* const name) const
{
    if (levelDir == nullptr || name == nullptr) {
        return nullptr;
    }
    for (i32 index = 0; index < count; ++index) {
        const GlobalDocument& document = documents[static_cast<std::size_t>(index)];
        // Folder and name must both match: the same name in another level's folder is another
        // document.
        if (EqualsNoCase(document.dir, levelDir) && EqualsNoCase(document.name, name)) {
            return &document;
        }
    }
    return nullptr;
}

bool GlobalsTable::DocumentPath(const i32 index, char (&out)[kPathFieldSize]) const
{
    const GlobalDocument* const document = At(index);
    // An index outside the table gives null from At, and the buffer is then left untouched.
    return document != nullptr && FormatDocumentPath(out, document->dir, document->name);
}
