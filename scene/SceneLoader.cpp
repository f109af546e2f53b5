/*
 * Reads a scene folder's scene.xml into a Scene and then sets the scene going. Load runs Read,
 * which passes each top-level element to its loader in file order, and calls Start when Read
 * succeeds. Loaders share sceneDir for building paths, so it is set before the first element. A
 * bad node, sound id or light set is reported and skipped, while an unreadable file or a missing
 * start node refuses the whole scene.
 */
#include "scene/SceneLoader.h"

#include "audio/SoundManager.h"
#include "compat/win32/Win32Stderr.h"
#include "game/IGame.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/NodeFactory.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/ScriptParser.h"

#include <cstring>

namespace {

// Pi divided by 180, so a "rot" of 90 becomes about 1.5708.
constexpr f32 kRadiansPerDegree = 0.017453292f;
constexpr i32 kCaptureSide = 512;
constexpr i32 kSmallestCaptureSide = 128;
constexpr i32 kFallbackCaptureSide = 256;

bool NameIs(const TiXmlElement& element, const char* name)
{
    return std::strcmp(element.Value(), name) == 0;
}

// An id attribute of the sounds: 0 when absent; -1 with a warning when outside 0..count-1.
i32 ReadSoundId(const XmlElementRef& element, const char* kind)
{
    // An element without "id" therefore means sound 0, which is a valid id.
    i32 id = 0;
    element.IntAttribute("id", id);
    if (id < 0 || id >= Scene::kSoundIdCount) {
        SayOnStderr("caldrevin: scene: %s id %d ignored: ids run from 0 to %d\n", kind, id, Scene::kSoundIdCount - 1);
        return -1;
    }
    return id;
}

}  // namespace

bool Scene::Load(const char* const dir)
{
    // On failure Start is not run, so no script, entry command or light of a refused scene takes
    // effect. What Read had already loaded stays in the members.
    if (!Read(dir)) {
        return false;
    }
    Start();
    return true;
}

bool Scene::Read(const char* const dir)
{
    char path[kPathFieldSize] = {};
    FileHandle stream;
    TiXmlDocument document;
    // The tests run in order and stop at the first failure: each one needs the result of the one
    // before, and an empty document has no root to walk.
    if (!JoinDataPath(path, dir, "", "scene.xml") || !stream.Open(path) || !LoadXml(stream, document) ||
        document.RootElement() == nullptr) {
        CopyBounded(unreadableFile, path);
        return false;
    }
    stream.Close();
    // Must come before the loop, because node, sound and effect paths are all joined to sceneDir.
    CopyBounded(sceneDir, dir);
    for (const TiXmlElement* child = document.RootElement()->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        LoadElement(*child);
    }
    // A scene whose start node cannot be made cannot be entered: it is refused as one that cannot
    // be read.
    for (const auto& [name, file] : skippedNodes) {
        if (EqualsNoCase(name, startNodeName)) {
            CopyBounded(unreadableFile, file);
            return false;
        }
    }
    return true;
}

// Names are matched with letter case, and unknown elements are passed over without a message.
void Scene::LoadElement(const TiXmlElement& element)
{
    const XmlElementRef attributes(&element);
    if (NameIs(element, "nodes")) {
        LoadNodes(element);
    } else if (NameIs(element, "sounds")) {
        LoadSounds(element);
    } else if (NameIs(element, "lights")) {
        LoadLights(element);
    } else if (NameIs(element, "start")) {
        attributes.StringAttribute("node", startNodeName);
    } else if (NameIs(element, "entry")) {
        // A second "entry" replaces the first; without the Destroy its commands would be parsed
        // into a block that is still filled.
        entry.Destroy();
        ParseBlock(entry, &element);
    } else if (NameIs(element, "functions")) {
        functions.Load(&element);
    } else if (NameIs(element, "shadow")) {
        LoadShadowColor(element);
    } else if (NameIs(element, "objects")) {
        LoadSceneObjects(element);
    } else if (NameIs(element, "particles")) {
        LoadSceneEffects(element);
    } else if (NameIs(element, "atmosphere")) {
        LoadAtmosphere(element);
    } else if (NameIs(element, "model")) {
        LoadGeometry(element);
    } else if (NameIs(element, "commonfx")) {
        LoadCommonFx(element);
    }
}

void Scene::LoadNodes(const TiXmlElement& element)
{
    for (const TiXmlElement* child = element.FirstChildElement("node"); child != nullptr;
         child = child->NextSiblingElement("node")) {
        LoadNode(*child);
    }
}

void Scene::LoadNode(const TiXmlElement& element)
{
    const XmlElementRef attributes(&element);
    char name[kNameFieldSize] = {};
    attributes.StringAttribute("name", name);
    const char* const file = attributes.Attribute("file");
    char path[kPathFieldSize];
    std::unique_ptr<SceneNode> node;
    const bool joined = JoinDataPath(path, sceneDir, "", file);
    if (joined) {
        node.reset(LoadSceneNode(name, path));
    }
    if (node == nullptr) {
        SayOnStderr("caldrevin: scene: node \"%s\" of %s skipped: its file \"%s\" gives no node\n", name, sceneDir,
                    file != nullptr ? file : "");
        // Keeps the name for the start node test in Read, with the joined path if there is one and
        // the file as written if not.
        skippedNodes.emplace_back(name, joined ? path : (file != nullptr ? file : ""));
        return;
    }
    f32 degrees[3] = {0.0f, 0.0f, 0.0f};
    attributes.Float3Attribute("rot", degrees[0], degrees[1], degrees[2]);
    const f32 rotation[3] = {degrees[0] * kRadiansPerDegree, degrees[1] * kRadiansPerDegree,
                             degrees[2] * kRadiansPerDegree};
    node->SetScene(this);
    node->SetRotation(rotation);
    // The node keeps a pointer to the scene's table and searches it at call time, so "functions"
    // may follow "nodes" in the file. The table must outlive the node.
    node->SetSceneFunctions(&functions);
    if (scriptFactory != nullptr) {
        SceneScript* nodeScript = nullptr;
        // The factory is given the node's own name, and AdoptScript takes ownership of what it
        // made; null is accepted and means no script.
        scriptFactory(sceneKey, node->Name(), &nodeScript, true);
        node->AdoptScript(nodeScript);
    }
    // File order is kept, and Start relies on it: the first node that loaded runs the entry
    // commands.
    nodes.push_back(std::move(node));
}

SoundSlot* Scene::OpenSceneSound(const char* const file, const i32 category, const bool streamed) const
{
    char path[kPathFieldSize];
    // Without a sound manager, or with a path that cannot be joined, the result is null and the
    // scene goes on without the sound.
    if (g_soundManager == nullptr || !JoinDataPath(path, sceneDir, "sound\\", file)) {
        return nullptr;
    }
    return g_soundManager->OpenFile(path, category, streamed);
}

void Scene::LoadSounds(const TiXmlElement& element)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const XmlElementRef attributes(child);
        const char* const file = attributes.Attribute("file");
        if (NameIs(*child, "music")) {
            if (g_soundManager != nullptr) {
                // The old slot is given back before the pointer is overwritten, or nothing would
                // be left to release it by. The last "music" wins.
                g_soundManager->ReleaseSlot(music);
            }
            music = OpenSceneSound(file, kSoundMusic, true);
            musicDelay = 0;
            attributes.IntAttribute("delay", musicDelay);
            // Starts the countdown value at the full delay, which is 0 when the attribute is
            // absent.
            musicNext = musicDelay;
        } else if (NameIs(*child, "ambient")) {
            const i32 id = ReadSoundId(attributes, "ambient");
            // The first file for an id wins, unlike "music" and "step". Just the name is stored
            // here; no sound is opened.
            if (id >= 0 && file != nullptr && ambientFiles[static_cast<std::size_t>(id)].empty()) {
                ambientFiles[static_cast<std::size_t>(id)] = file;
            }
        } else if (NameIs(*child, "step")) {
            const i32 id = ReadSoundId(attributes, "step");
            if (id < 0) {
                continue;
            }
            // A reference to the array's own slot, so the release and the new sound both act on
            // the stored pointer.
            SoundSlot*& step = stepSounds[static_cast<std::size_t>(id)];
            if (g_soundManager != nullptr) {
                g_soundManager->ReleaseSlot(step);
            }
            step = OpenSceneSound(file, kSoundNoise, false);
            // The time belongs to the scene, not to one step: every accepted "step" sets it, so
            // the last decides. If that one has no "time", the default replaces an earlier value.
            crossFadeTime = kDefaultCrossFadeSeconds;
            attributes.FloatAttribute("time", crossFadeTime);
        }
    }
}

void Scene::LoadLights(const TiXmlElement& element)
{
    i32 set = 0;
    XmlElementRef(&element).IntAttribute("set", set);
    // Checked before the array is indexed. An absent "set" means set 0, the one Start makes
    // active.
    if (set < 0 || set >= kLightSetCount) {
        SayOnStderr("caldrevin: scene: light set %d of %s ignored: sets run from 0 to %d\n", set, sceneDir,
                    kLightSetCount - 1);
        return;
    }
    lightSets[static_cast<std::size_t>(set)].Load(element);
}

void Scene::LoadShadowColor(const TiXmlElement& element)
{
    f32 rgb[3] = {255.0f, 255.0f, 255.0f};
    // The stored colour changes when the attribute can be read, and is otherwise left alone.
    // "255,128,0" gives 1, 0.502, 0.
    if (XmlElementRef(&element).Float3Attribute("color", rgb[0], rgb[1], rgb[2])) {
        for (i32 channel = 0; channel < 3; ++channel) {
            shadowColor[channel] = rgb[channel] / 255.0f;
        }
    }
}

void Scene::Start()
{
    if (game != nullptr) {
        game->EnableMap(false);
    }
    if (scriptFactory != nullptr) {
        SceneScript* sceneScript = nullptr;
        // A null node name and a false flag ask for the scene's script, where LoadNode passes a
        // name and true.
        scriptFactory(sceneKey, nullptr, &sceneScript, false);
        script.reset(sceneScript);
        if (script != nullptr) {
            // Runs before the entry commands, and before the lights, shadows and capture texture
            // below are set up.
            script->OnEnter();
        }
    }
    // Commands need a node to run on, so the first loaded one serves; a scene without nodes skips
    // them.
    if (!nodes.empty()) {
        nodes.front()->RunCommands(&entry);
    }
    activeLightSet = &lightSets[0];
    activeLightSet->Apply(true);
    InitShadows();
    CreateCaptureTexture();
    // The fade is laid out in an 800 by 600 space, whatever the size of the window.
    MatrixOrthoOffCenter(fadeProjection, 0.0f, 0.0f, 800.0f, 600.0f, -1.0f, 1.0f);
}

void Scene::CreateCaptureTexture()
{
    if (g_renderDevice == nullptr) {
        return;
    }
    // Tries 512, 256 and then 128, halving until the device accepts a render target. captureSize
    // is set before each try, so it matches the texture that was made.
    for (i32 side = kCaptureSide; side >= kSmallestCaptureSide; side /= 2) {
        captureSize = side;
        Texture* texture = nullptr;
        if (g_renderDevice->CreateTexture(&texture, side, side, TextureFlags::RenderTarget) >= 0) {
            captureTexture = texture;
            return;
        }
    }
    // No render target could be made, so an ordinary 256 texture is tried without the flag. If
    // this fails too, captureTexture is left as it was while captureSize still says 256.
    captureSize = kFallbackCaptureSide;
    Texture* texture = nullptr;
    if (g_renderDevice->CreateTexture(&texture, captureSize, captureSize, 0) >= 0) {
        captureTexture = texture;
    }
}
