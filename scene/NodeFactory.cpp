#include "scene/NodeFactory.h"

#include "game/IGame.h"
#include "graphics/Camera.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/CommandList.h"
#include "scene/SceneNode.h"
#include "scene/SceneScript.h"
#include "scene/ScriptParser.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr std::string_view kPuzzlePrefix = "puzzle_";

PuzzleFactory g_puzzleFactory = nullptr;

// Stand-in for the panorama and stand nodes until they are built: it keeps the node's functions,
// its entry and leave lists and its step and ambient ids, runs the lists, and shows nothing.
class StandInNode final : public SceneNode {
public:
    explicit StandInNode(const bool panorama)
    {
        isPanorama = panorama;
        atmosphere = true;
    }

    bool Load(const TiXmlElement* root) override
    {
        for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            const std::string_view element = child->Value();
            if (element == "functions") {
                LoadFunctions(child);
            } else if (element == "entry") {
                ParseBlock(entry, child);
            } else if (element == "leave") {
                ParseBlock(leave, child);
            } else if (element == "step") {
                XmlElementRef(child).IntAttribute("id", stepId);
            } else if (element == "ambient") {
                XmlElementRef(child).IntAttribute("id", ambientId);
            }
        }
        return true;
    }

    bool Enter() override
    {
        if (g_game != nullptr) {
            g_game->OnNodeEntered(Name());
        }
        if (Script() != nullptr) {
            Script()->OnEnter();
        }
        RunCommands(&entry);
        return true;
    }

    void Leave() override
    {
        if (Script() != nullptr) {
            Script()->OnLeave();
        }
        RunCommands(&leave);
    }

    void Unload() override {}
    void Update() override {}
    void Render() override {}
    void SaveState(Stream*) override {}
    void LoadState(Stream*) override {}
    Camera* GetCamera() override { return &camera; }
    i32 GetStepSound() const override { return stepId; }
    i32 GetAmbient() const override { return ambientId; }
    const f32* GetRotation() const override { return rotation; }
    void SetRotation(const f32* value) override { std::memcpy(rotation, value, sizeof rotation); }
    void SetLayerActive(const char*, bool) override {}
    void PlayLayer(const char*, bool) override {}
    void StopLayer(const char*) override {}
    void SetLayerFrame(const char*, i32) override {}
    bool IsLayerPlaying(i32) const override { return false; }
    void SetHotspotCursor(i32, i32) override {}
    Camera* GetObjectCamera() override { return &camera; }

private:
    CommandList entry;
    CommandList leave;
    i32 stepId = 0;
    i32 ambientId = 0;
    f32 rotation[3] = {0.0f, 0.0f, 0.0f};
    Camera camera;
};

SceneNode* MakeNodeOfType(const char* type)
{
    const std::string_view kind = type != nullptr ? type : "";
    if (EqualsNoCase(kind, "pano")) {
        return new StandInNode(true);
    }
    if (EqualsNoCase(kind, "stand")) {
        return new StandInNode(false);
    }
    if (kind.size() >= kPuzzlePrefix.size() && EqualsNoCase(kind.substr(0, kPuzzlePrefix.size()), kPuzzlePrefix) &&
        g_puzzleFactory != nullptr) {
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
    node->Load(root);
    return node.release();
}
