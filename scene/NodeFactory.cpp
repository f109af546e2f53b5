/*
 * Creates a scene node from an XML file, choosing its class by the root's type. LoadSceneNode
 * parses the file, MakeNodeOfType picks the class or asks the registered puzzle factory, and the
 * node then reads the root itself. The factory has to be set before a puzzle node is loaded.
 */
#include "scene/NodeFactory.h"

#include "game/IGame.h"
#include "graphics/Camera.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/CommandList.h"
#include "scene/PanoNode.h"
#include "scene/StandNode.h"
#include "scene/SceneNode.h"
#include "scene/SceneScript.h"
#include "scene/ScriptParser.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr std::string_view kPuzzlePrefix = "puzzle_";

PuzzleFactory g_puzzleFactory = nullptr;

SceneNode* MakeNodeOfType(const char* type)
{
    const std::string_view kind = type != nullptr ? type : "";
    if (EqualsNoCase(kind, "pano")) {
        return new PanoNode();
    }
    if (EqualsNoCase(kind, "stand")) {
        return new StandNode();
    }
    if (kind.size() >= kPuzzlePrefix.size() && EqualsNoCase(kind.substr(0, kPuzzlePrefix.size()), kPuzzlePrefix) &&
        g_puzzleFactory != nullptr) {
        // Passes on the text behind the prefix with its case kept: "PUZZLE_Lock" gives "Lock". A
        // match means that type is not null.
        return g_puzzleFactory(type + kPuzzlePrefix.size());
    }
    return nullptr;
}

}  // namespace

void SetPuzzleFactory(const PuzzleFactory factory)
{
    g_puzzleFactory = factory;
}

SceneNode* LoadSceneNode(const char* const name, const char* const path)
{
    FileHandle stream;
    TiXmlDocument document;
    if (path == nullptr || !stream.Open(path) || !LoadXml(stream, document) || document.RootElement() == nullptr) {
        return nullptr;
    }
    stream.Close();
    const TiXmlElement* const root = document.RootElement();
    std::unique_ptr<SceneNode> node(MakeNodeOfType(XmlElementRef(root).Attribute("type")));
    if (node == nullptr) {
        return nullptr;
    }
    node->SetDirFromPath(path);
    node->SetName(name);
    // Folder and name are set first so that they are known while the node reads. The document dies
    // with this function, so the node must not keep pointers into it.
    node->Load(root);
    return node.release();
}
