// The sample adventure as the build leaves it in <build>/Data, read through the engine's own
// loaders: packages, level, scenes and nodes, screens, fonts, cursors, messages, sounds; and what
// the data holds together: the layers its scripts show, the uses of its items, the bar's buttons.

#include "app/AppInfo.h"
#include "compat/win32/Win32Module.h"
#include "game/Game.h"
#include "game/ItemRules.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "game/LevelContent.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SaveFile.h"
#include "graphics/Light.h"
#include "graphics/Model.h"
#include "graphics/Panorama.h"
#include "graphics/ResourceManager.h"
#include "graphics/TiledImage.h"
#include "gui/CursorManager.h"
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiButton.h"
#include "gui/GuiControl.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"
#include "gui/GuiScreen.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "puzzles/LevelLogicTable.h"
#include "puzzles/PuzzleFactory.h"
#include "scene/NodeFactory.h"
#include "scene/OceanEffect.h"
#include "scene/Layer.h"
#include "scene/LayerList.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/StandNode.h"
#include "scene/VariableTable.h"
#include "screens/AdventureHandler.h"
#include "screens/GuiHandlerFactory.h"
#include "screens/SlotScreenHandler.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeInputDevice.h"
#include "tests/support/RecordingRenderDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kLevelDir = "level_00";

bool NameIs(const TiXmlElement& element, const char* name)
{
    return std::strcmp(element.Value(), name) == 0;
}

std::string Attribute(const TiXmlElement& element, const char* name)
{
    const char* const value = element.Attribute(name);
    return value != nullptr ? value : "";
}

// The folder of an engine path, with its closing backslash.
std::string FolderOf(const std::string& path)
{
    const std::size_t backslash = path.rfind('\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash + 1);
}

// Every element of the tree below root, root included.
void CollectElements(const TiXmlElement& root, std::vector<const TiXmlElement*>& out)
{
    out.push_back(&root);
    for (const TiXmlElement* child = root.FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        CollectElements(*child, out);
    }
}

// A rectangle of the screen, edges inclusive, as a control's and a hotspot's.
struct Box {
    i32 left = 0;
    i32 top = 0;
    i32 right = 0;
    i32 bottom = 0;
};

bool Overlap(const Box& one, const Box& other)
{
    return one.left <= other.right && other.left <= one.right && one.top <= other.bottom && other.top <= one.bottom;
}

bool Inside(const Box& inner, const Box& outer)
{
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top && inner.bottom <= outer.bottom;
}

Box HotspotBox(const StandHotspot& hotspot)
{
    return {hotspot.minX, hotspot.minY, hotspot.maxX, hotspot.maxY};
}

// A control's rectangle; a shown control takes the size of its picture.
Box ControlBox(const GuiControl& control)
{
    return {control.Left(), control.Top(), control.Right(), control.Bottom()};
}

// Where the bar shows subtitles: its panel's picture and the text over it.
std::optional<Box> SubtitlePanel(GuiScreen& bar)
{
    std::optional<Box> panel;
    for (const char* const name : {"subtitle_bg", "subtitle"}) {
        GuiControl* const control = bar.ControlById(bar.Handler().IdOf(name));
        if (control == nullptr) {
            ADD_FAILURE() << "the bar has no " << name;
            return std::nullopt;
        }
        control->Show();
        const Box box = ControlBox(*control);
        panel = panel ? Box {std::min(panel->left, box.left), std::min(panel->top, box.top),
                             std::max(panel->right, box.right), std::max(panel->bottom, box.bottom)}
                      : box;
    }
    if (panel->right - panel->left <= 100) {
        ADD_FAILURE() << "the panel's picture gives its size";
        return std::nullopt;
    }
    return panel;
}

// The two numbers of an "X,Y" attribute.
std::optional<std::array<i32, 2>> NumberPair(const std::string& text)
{
    std::array<i32, 2> numbers {};
    const char* const end = text.data() + text.size();
    const auto [afterFirst, first] = std::from_chars(text.data(), end, numbers[0]);
    if (first != std::errc() || afterFirst == end || *afterFirst != ',') {
        return std::nullopt;
    }
    const auto [afterSecond, second] = std::from_chars(afterFirst + 1, end, numbers[1]);
    if (second != std::errc() || afterSecond != end) {
        return std::nullopt;
    }
    return numbers;
}

// A handler that does nothing: the page keeps the controls the file gives.
class PlainHandler final : public IGuiHandler {};

class AnyScreen final : public IGuiHandlerFactory {
public:
    bool Create(const char* /*screenName*/, IGuiHandler*& out) override
    {
        out = new PlainHandler();
        return true;
    }
};

// The game's own handlers, and a plain one for a screen whose handler the factory lacks, so
// that the data's every screen opens.
class GameScreensOrPlain final : public IGuiHandlerFactory {
public:
    bool Create(const char* screenName, IGuiHandler*& out) override
    {
        if (g_guiHandlerFactory.Create(screenName, out)) {
            return true;
        }
        out = new PlainHandler();
        return true;
    }
};

// The game's screens file, opened with the game's own handlers.
class GameScreenFile {
public:
    GameScreenFile() : manager(new GuiManager(&input), [](GuiManager* doomed) { doomed->Release(); })
    {
        loaded = manager->Load("System\\screens\\game.xml", factory);
    }

    // The interface bar's screen; null when the file did not load.
    GuiScreen* Bar() const { return loaded ? manager->Find("adventure") : nullptr; }

private:
    GameScreensOrPlain factory;
    FakeInputDevice input;
    std::unique_ptr<GuiManager, void (*)(GuiManager*)> manager;
    bool loaded = false;
};

// The engine over <build>/Data with both packages mounted, as the program starts it.
class SampleDataTest : public testing::Test {
protected:
    SampleDataTest()
    {
        SetModuleFolderForTesting(CALDREVIN_BINARY_DIR);
        device.Install();
        CreateResourceManager(true);
        CopyBounded(settings.language, "en");
        g_settings = &settings;
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        SetPuzzleFactory(&CreatePuzzle);
        systemMounted = g_fileSystem != nullptr && g_fileSystem->Mount("System\\system.kfl");
        levelMounted = g_fileSystem != nullptr && g_fileSystem->Mount("level_00\\level_00.kfl");
    }
    ~SampleDataTest() override
    {
        SetPuzzleFactory(nullptr);
        g_fileSystem = nullptr;
        fileSystem.reset();
        g_settings = nullptr;
        DestroyResourceManager();
        SetModuleFolderForTesting(nullptr);
    }

    void SetUp() override
    {
        ASSERT_TRUE(fs::is_directory(fs::path(CALDREVIN_BINARY_DIR) / "Data")) << "build the sample_data target";
        ASSERT_TRUE(systemMounted);
        ASSERT_TRUE(levelMounted);
    }

    static bool Exists(const std::string& path)
    {
        FileHandle file;
        return file.Open(path.c_str());
    }

    // A "KIM10" picture the engine reads whole.
    static bool IsPicture(const std::string& path)
    {
        TiledImage image;
        return image.Load(path.c_str()) && image.Width() > 0 && image.Height() > 0;
    }

    static bool ReadDocument(const std::string& path, TiXmlDocument& document)
    {
        FileHandle file;
        return file.Open(path.c_str()) && LoadXml(file, document) && document.RootElement() != nullptr;
    }

    // Where a stand node's file places the picture of its layer, as large as the picture; none when
    // the file names no such layer or its picture does not load.
    static std::optional<Box> LayerBox(const std::string& path, const char* const layer)
    {
        TiXmlDocument document;
        if (!ReadDocument(path, document)) {
            return std::nullopt;
        }
        const TiXmlElement& root = *document.RootElement();
        std::vector<const TiXmlElement*> elements;
        CollectElements(root, elements);
        for (const TiXmlElement* element : elements) {
            if (!NameIs(*element, "image") || Attribute(*element, "name") != layer) {
                continue;
            }
            const std::optional<std::array<i32, 2>> position = NumberPair(Attribute(*element, "pos"));
            TiledImage picture;
            const std::string file = FolderOf(path) + Attribute(root, "path") + "\\" + Attribute(*element, "file");
            if (!position || !picture.Load(file.c_str())) {
                return std::nullopt;
            }
            const auto [x, y] = *position;
            return Box {x, y, x + picture.Width() - 1, y + picture.Height() - 1};
        }
        return std::nullopt;
    }

    // The first bytes of the file are an MPEG-1 layer III frame header.
    static bool IsLayer3Sound(const std::string& path)
    {
        FileHandle file;
        u8 header[2] = {};
        return file.Open(path.c_str()) && file.Read(header, 2) == 2 && header[0] == 0xFF && (header[1] & 0xFE) == 0xFA;
    }

    // Every picture a screen or node file names ("src", "file" of layers, "background") exists.
    static void ExpectPicturesExist(const TiXmlElement& root, const std::string& folder, const std::string& file)
    {
        std::vector<const TiXmlElement*> elements;
        CollectElements(root, elements);
        for (const TiXmlElement* element : elements) {
            for (const char* attribute : {"src", "background"}) {
                const std::string name = Attribute(*element, attribute);
                if (!name.empty()) {
                    EXPECT_TRUE(IsPicture(folder + name)) << file << " names " << name;
                }
            }
            if (NameIs(*element, "image") && element->Attribute("file") != nullptr) {
                EXPECT_TRUE(IsPicture(folder + Attribute(*element, "file"))) << file << " names " << Attribute(*element, "file");
            }
        }
    }

    // The control ids ("id" attributes) of a screen file, in file order.
    static std::set<std::string> ControlNames(const std::string& path)
    {
        std::set<std::string> names;
        TiXmlDocument document;
        if (ReadDocument(path, document)) {
            for (const TiXmlElement* child = document.RootElement()->FirstChildElement(); child != nullptr;
                 child = child->NextSiblingElement()) {
                names.insert(Attribute(*child, "id"));
            }
        }
        return names;
    }

    // The node files of every scene of the sample level, as data paths.
    static std::vector<std::string> NodeFilePaths()
    {
        Level level;
        level.SetCatalogueEntry("Caldrevin", kLevelDir);
        level.Load();
        std::vector<std::string> paths;
        for (i32 index = 0; index < level.SceneCount(); ++index) {
            const std::string folder = std::string(kLevelDir) + "\\" + level.Scene(index).path;
            TiXmlDocument document;
            if (!ReadDocument(folder + "\\scene.xml", document)) {
                ADD_FAILURE() << folder << " has no scene file";
                continue;
            }
            for (const TiXmlElement* node = document.RootElement()->FirstChildElement("nodes")->FirstChildElement("node");
                 node != nullptr; node = node->NextSiblingElement("node")) {
                paths.push_back(folder + "\\" + Attribute(*node, "file"));
            }
        }
        return paths;
    }

    Settings settings;
    RecordingRenderDevice device;
    std::unique_ptr<FileSystem> fileSystem;
    bool systemMounted = false;
    bool levelMounted = false;
};

TEST_F(SampleDataTest, LevelNamesItsScenesVariablesAndItems)
{
    Level level;
    level.SetCatalogueEntry("Caldrevin", kLevelDir);
    level.Load();
    ASSERT_GE(level.SceneCount(), 3);
    EXPECT_NE(level.FindScene(level.StartScene()), nullptr) << level.StartScene();
    for (const char* variable : {"use_kapucsengo", "door_open", "key_taken", "chest_open", "lamp_on", "map_enabled"}) {
        EXPECT_NE(level.Variables().Find(variable), nullptr) << variable;
    }
    ItemTable& items = *level.Items();
    ASSERT_GE(items.Count(), 2);
    for (i32 index = 0; index < items.Count(); ++index) {
        const Item& item = items.At(index);
        for (const ItemImage* image : {&item.icon, &item.cursorImage, &item.cursorHighlight}) {
            EXPECT_TRUE(IsPicture(image->file)) << item.name << ": " << image->file;
        }
    }
    ASSERT_NE(items.FindItem("lamp"), nullptr);
    EXPECT_NE(items.FindItem("lamp")->def, 0) << "the lamp starts in the inventory";
}

// A save slot is named by the level's name of the saved scene: each place of the map is a scene
// of its own, so that a game saved there is named as the map names the place.
TEST_F(SampleDataTest, EveryPlaceOfTheMapIsASceneOfItsOwn)
{
    Level level;
    level.SetCatalogueEntry("Caldrevin", kLevelDir);
    level.Load();
    ASSERT_TRUE(g_levelContent.Load(kLevelDir));
    std::set<std::string> scenes;
    i32 places = 0;
    for (i32 pin = 1; pin <= MapTable::kPinCount; ++pin) {
        const MapPlace* const place = g_levelContent.Map().Place(pin);
        if (place == nullptr) {
            continue;
        }
        ++places;
        EXPECT_NE(level.FindScene(place->scene), nullptr) << "pin " << pin << ": " << place->scene;
        EXPECT_TRUE(scenes.insert(place->scene).second) << "pin " << pin << " shares " << place->scene;
    }
    EXPECT_GE(places, 3);
    const SceneEntry* const farEnd = level.FindScene("scene_09");
    ASSERT_NE(farEnd, nullptr);
    EXPECT_STREQ(farEnd->name, "Far end") << "as the map's pin FAR END names it";
}

// A room is named by the place of the map it is reached from, then its own name ("Gatehouse:
// library"), so that a game saved there is found on the map by the name of its slot; every name
// fits the slot, drawn in the slots' font (the sixth of fonts.xml).
TEST_F(SampleDataTest, EveryScenesNameBeginsWithItsPlaceOnTheMapAndFitsASlot)
{
    Level level;
    level.SetCatalogueEntry("Caldrevin", kLevelDir);
    level.Load();
    ASSERT_TRUE(g_levelContent.Load(kLevelDir));
    std::vector<std::string> places;
    for (i32 pin = 1; pin <= MapTable::kPinCount; ++pin) {
        const MapPlace* const place = g_levelContent.Map().Place(pin);
        const SceneEntry* const scene = place != nullptr ? level.FindScene(place->scene) : nullptr;
        if (scene != nullptr) {
            places.emplace_back(scene->name);
        }
    }
    g_levelContent.Clear();
    ASSERT_GE(places.size(), 3u);
    FontTable fonts;
    ASSERT_TRUE(fonts.Load("System\\fonts\\fonts.xml"));
    constexpr i32 kSlotFont = 5;
    const Font* const slotFont = fonts.Get(kSlotFont);
    ASSERT_NE(slotFont, nullptr);
    for (i32 index = 0; index < level.SceneCount(); ++index) {
        const std::string name = level.Scene(index).name;
        const bool onTheMap = std::any_of(places.begin(), places.end(), [&name](const std::string& place) {
            return name == place || name.starts_with(place + ": ");
        });
        EXPECT_TRUE(onTheMap) << level.Scene(index).path << " is named \"" << name << "\", which the map does not show";
        EXPECT_LE(slotFont->MeasureText(name), SlotScreenHandler::kThumbnailWidth) << name << " is wider than a slot";
    }
}

TEST_F(SampleDataTest, ItemTipsComeInBothLanguages)
{
    Level level;
    level.SetCatalogueEntry("Caldrevin", kLevelDir);
    level.Load();
    ItemTable& items = *level.Items();
    ASSERT_GE(items.Count(), 2);
    std::vector<std::string> english;
    items.LoadTips("en");
    for (i32 index = 0; index < items.Count(); ++index) {
        english.emplace_back(items.At(index).tip);
        EXPECT_FALSE(english.back().empty()) << items.At(index).name;
    }
    items.LoadTips("hu");
    for (i32 index = 0; index < items.Count(); ++index) {
        EXPECT_FALSE(std::string(items.At(index).tip).empty()) << items.At(index).name;
        EXPECT_NE(english[static_cast<std::size_t>(index)], items.At(index).tip) << items.At(index).name;
    }
}

TEST_F(SampleDataTest, EverySceneAndNodeLoads)
{
    Level level;
    level.SetCatalogueEntry("Caldrevin", kLevelDir);
    level.Load();
    ASSERT_GE(level.SceneCount(), 3);
    i32 nodeCount = 0;
    for (i32 index = 0; index < level.SceneCount(); ++index) {
        const std::string folder = std::string(kLevelDir) + "\\" + level.Scene(index).path;
        Scene scene(nullptr);
        ASSERT_TRUE(scene.Load(folder.c_str())) << folder;
        TiXmlDocument document;
        ASSERT_TRUE(ReadDocument(folder + "\\scene.xml", document));
        const TiXmlElement* const nodes = document.RootElement()->FirstChildElement("nodes");
        ASSERT_NE(nodes, nullptr) << folder;
        std::set<std::string> names;
        for (const TiXmlElement* node = nodes->FirstChildElement("node"); node != nullptr;
             node = node->NextSiblingElement("node")) {
            const std::string path = folder + "\\" + Attribute(*node, "file");
            names.insert(Attribute(*node, "name"));
            ++nodeCount;
            TiXmlDocument nodeDocument;
            ASSERT_TRUE(ReadDocument(path, nodeDocument)) << path;
            const TiXmlElement& root = *nodeDocument.RootElement();
            std::unique_ptr<SceneNode> loaded(LoadSceneNode(Attribute(*node, "name").c_str(), path.c_str()));
            ASSERT_NE(loaded, nullptr) << path;
            if (Attribute(root, "type") == "pano") {
                const TiXmlElement* const panorama = root.FirstChildElement("panorama");
                ASSERT_NE(panorama, nullptr) << path;
                Panorama cube;
                EXPECT_TRUE(cube.Load((FolderOf(path) + Attribute(*panorama, "file")).c_str())) << path;
            } else {
                // A stand node, or a puzzle: a stand node with rules of its own on top.
                const std::string type = Attribute(root, "type");
                EXPECT_TRUE(type == "stand" || type.starts_with("puzzle_")) << path;
                const StandNode* const stand = dynamic_cast<const StandNode*>(loaded.get());
                ASSERT_NE(stand, nullptr) << path;
                if (type == "puzzle_kapukod" || type == "puzzle_books" || type == "puzzle_coat_of_arms") {
                    EXPECT_NE(stand->Page(), nullptr) << path;
                }
                ExpectPicturesExist(root, FolderOf(path) + Attribute(root, "path") + "\\", path);
            }
        }
        const TiXmlElement* const start = document.RootElement()->FirstChildElement("start");
        ASSERT_NE(start, nullptr) << folder;
        EXPECT_EQ(names.count(Attribute(*start, "node")), 1u) << folder;
    }
    EXPECT_GE(nodeCount, 5);
}

// Every layer that a node's script shows or hides exists: a panorama's overlay of that name, or a
// stand node's layer or numbered page control.
TEST_F(SampleDataTest, EveryLayerAScriptShowsExists)
{
    i32 named = 0;
    for (const std::string& path : NodeFilePaths()) {
        TiXmlDocument nodeDocument;
        ASSERT_TRUE(ReadDocument(path, nodeDocument)) << path;
        const TiXmlElement& root = *nodeDocument.RootElement();
        std::vector<const TiXmlElement*> elements;
        CollectElements(root, elements);
        std::set<std::string> layers;
        for (const TiXmlElement* element : elements) {
            if (NameIs(*element, "image") || NameIs(*element, "plane")) {
                layers.insert(Attribute(*element, "name"));
            }
        }
        Panorama cube;
        const TiXmlElement* const panorama = root.FirstChildElement("panorama");
        if (panorama != nullptr) {
            ASSERT_TRUE(cube.Load((FolderOf(path) + Attribute(*panorama, "file")).c_str())) << path;
        }
        for (const TiXmlElement* element : elements) {
            if (!NameIs(*element, "cmd") || Attribute(*element, "name") != "set_layer") {
                continue;
            }
            const std::string layer = Attribute(*element, "layer");
            ++named;
            if (panorama != nullptr) {
                EXPECT_NE(cube.FindLayer(layer.c_str()), -1) << path << " shows the overlay " << layer;
            } else {
                EXPECT_TRUE(layers.count(layer) == 1 || (layer[0] >= '0' && layer[0] <= '9'))
                    << path << " shows the layer " << layer;
            }
        }
    }
    EXPECT_GE(named, 10);
}

// Every item the player can be given has a use that the data names: a place whose use test takes
// it, a click in the drawer that the level's rules answer, a combination of the rules, or (the
// charcoal) the powder bench that fills a jar with it.
TEST_F(SampleDataTest, EveryItemHasAUse)
{
    Level level;
    level.SetCatalogueEntry("Caldrevin", kLevelDir);
    level.Load();
    std::set<std::string> used;
    for (const std::string& path : NodeFilePaths()) {
        TiXmlDocument nodeDocument;
        ASSERT_TRUE(ReadDocument(path, nodeDocument)) << path;
        std::vector<const TiXmlElement*> elements;
        CollectElements(*nodeDocument.RootElement(), elements);
        for (const TiXmlElement* element : elements) {
            if (NameIs(*element, "use_test")) {
                used.insert(Attribute(*element, "item"));
            }
        }
    }
    // The items that only show their document when clicked, and the envelope and the phone that
    // the rules open on a click.
    TiXmlDocument content;
    ASSERT_TRUE(ReadDocument(std::string(kLevelDir) + "\\content.xml", content));
    std::set<std::string> readable {"boritek", "phone"};
    const TiXmlElement* const rules = content.RootElement()->FirstChildElement("item_rules");
    ASSERT_NE(rules, nullptr);
    for (const TiXmlElement* document = rules->FirstChildElement("document"); document != nullptr;
         document = document->NextSiblingElement("document")) {
        readable.insert(Attribute(*document, "item"));
    }
    ASSERT_TRUE(g_levelContent.Load(kLevelDir));
    ItemRules* rawRules = nullptr;
    const bool made = CreateLevelItemRules(kLevelDir, &rawRules);
    g_levelContent.Clear();
    const std::unique_ptr<ItemRules> itemRules(rawRules);
    ASSERT_TRUE(made);
    ASSERT_NE(itemRules, nullptr);
    ItemTable& items = *level.Items();
    for (i32 index = 0; index < items.Count(); ++index) {
        const Item& item = items.At(index);
        bool combined = false;
        for (i32 other = 0; other < items.Count(); ++other) {
            combined = combined || itemRules->CanCombine(item.name, items.At(other).name);
        }
        const bool clicked = item.use != 0 && readable.count(item.name) == 1;
        const bool benchCharcoal = std::string(item.name) == "szenpor";
        EXPECT_TRUE(used.count(item.name) == 1 || clicked || combined || benchCharcoal) << item.name << " has no use";
    }
}

TEST_F(SampleDataTest, TheSampleModelLoadsFromThePackageAndItsSceneHasLights)
{
    Model model;
    ASSERT_TRUE(model.Load("level_00\\models\\totem.kmd"));
    ASSERT_EQ(model.RecordCount(), 3);
    for (const char* const record : {"Still", "Turn", "Sway"}) {
        ASSERT_TRUE(model.Play(record, true, true)) << record;
        EXPECT_GT(model.GetMesh().SubMeshCount(), 0) << record;
        model.Update();
    }
    EXPECT_TRUE(model.IsPlaying());
    EXPECT_EQ(model.Current()->TrackCount(), 2);
    EXPECT_NE(model.GetMesh().MaterialRefAt(1).material, nullptr);
    Scene scene(nullptr);
    ASSERT_TRUE(scene.Load("level_00\\scene_01"));
    ASSERT_NE(scene.GetLightSet(), nullptr);
    EXPECT_NE(scene.GetLightSet()->LightAt(1), nullptr);
    const SceneObjectRecord* const totem = scene.FindObject("totem");
    ASSERT_NE(totem, nullptr) << "the courtyard holds the totem";
    EXPECT_EQ(totem->visible, 1);
    EXPECT_TRUE(totem->model->IsLooping()) << "it sways from the start";
}

TEST_F(SampleDataTest, TheSeashoreHoldsTheSeaAMirrorAFlagRainAndAWarp)
{
    Scene scene(nullptr);
    ASSERT_TRUE(scene.Load("level_00\\scene_03"));
    ASSERT_EQ(scene.EffectCount(), 4);
    for (const char* const name : {"sea", "mirror", "flag", "rain"}) {
        EXPECT_NE(scene.FindEffect(name), nullptr) << name;
    }
    const auto* const sea = dynamic_cast<const OceanEffect*>(scene.FindEffect("sea")->effect.get());
    ASSERT_NE(sea, nullptr);
    EXPECT_TRUE(sea->HasWater());
    EXPECT_EQ(sea->WaveCount(), 7);
    ASSERT_EQ(scene.WarpCount(), 1);
    EXPECT_EQ(scene.WarpAt(0).visible, 0) << "the warp waits for the dream mark";
}

TEST_F(SampleDataTest, KeypadHoldsItsControlsSoundsAndSixDigitCode)
{
    TiXmlDocument node;
    ASSERT_TRUE(ReadDocument("level_00\\scene_02\\keypad.xml", node));
    const TiXmlElement* const layers = node.RootElement()->FirstChildElement("layers");
    ASSERT_NE(layers, nullptr);
    const TiXmlElement* const screen = layers->FirstChildElement("screen");
    ASSERT_NE(screen, nullptr);
    std::set<i32> ids;
    for (const TiXmlElement* control = screen->FirstChildElement(); control != nullptr;
         control = control->NextSiblingElement()) {
        ids.insert(std::atoi(Attribute(*control, "id").c_str()));
    }
    for (i32 id : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 100, 101, 102, 103, 104, 105, 200, 201, 202, 203, 204}) {
        EXPECT_EQ(ids.count(id), 1u) << "control " << id;
    }
    std::vector<std::string> sounds = {"bad_code.mp3", "enter.mp3", "other_beep.mp3"};
    for (char digit = '0'; digit <= '9'; ++digit) {
        sounds.push_back(std::string("keypad_") + digit + ".mp3");
    }
    for (const std::string& sound : sounds) {
        EXPECT_TRUE(IsLayer3Sound("level_00\\Fx\\" + sound)) << sound;
    }
    TiXmlDocument content;
    ASSERT_TRUE(ReadDocument("level_00\\content.xml", content));
    const TiXmlElement* const keypad = content.RootElement()->FirstChildElement("keypad");
    ASSERT_NE(keypad, nullptr);
    const std::string code = Attribute(*keypad, "code");
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
}

TEST_F(SampleDataTest, ScreensFilesOpenEveryScreen)
{
    struct ScreensFile {
        const char* path;
        std::vector<std::string> screens;
    };
    const ScreensFile files[] = {
        {"System\\screens\\main.xml", {"main_menu", "game_menu", "load", "save", "msg_ok", "msg_okcancel",
                                      "options", "encyclopedia", "extra"}},
        {"System\\screens\\game.xml", {"adventure", "map", "encyclopedia", "local_doc", "notebook", "intro"}},
    };
    AnyScreen factory;
    FakeInputDevice input;
    for (const ScreensFile& file : files) {
        const std::unique_ptr<GuiManager, void (*)(GuiManager*)> manager(new GuiManager(&input),
                                                                         [](GuiManager* doomed) { doomed->Release(); });
        ASSERT_TRUE(manager->Load(file.path, factory)) << file.path;
        EXPECT_EQ(manager->ScreenCount(), static_cast<i32>(file.screens.size())) << file.path;
        for (const std::string& screen : file.screens) {
            EXPECT_NE(manager->Find(screen.c_str()), nullptr) << screen;
        }
        // Every control element of a screen file makes a control of its page.
        TiXmlDocument document;
        ASSERT_TRUE(ReadDocument(file.path, document));
        for (const TiXmlElement* screen = document.RootElement()->FirstChildElement("screen"); screen != nullptr;
             screen = screen->NextSiblingElement("screen")) {
            TiXmlDocument page;
            const std::string path = FolderOf(file.path) + Attribute(*screen, "file");
            ASSERT_TRUE(ReadDocument(path, page)) << path;
            i32 controls = 0;
            for (const TiXmlElement* child = page.RootElement()->FirstChildElement(); child != nullptr;
                 child = child->NextSiblingElement()) {
                controls += NameIs(*child, "properties") ? 0 : 1;
            }
            const GuiScreen* const opened = manager->Find(Attribute(*screen, "name").c_str());
            ASSERT_NE(opened, nullptr) << path;
            EXPECT_EQ(opened->ControlCount(), controls) << path;
        }
    }
}

TEST_F(SampleDataTest, ScreenFilesHoldTheControlsTheirHandlersName)
{
    struct ScreenFile {
        const char* file;
        std::vector<std::string> controls;
    };
    const ScreenFile screens[] = {
        {"main_menu.xml", {"new_game", "resume", "quit"}},
        {"game_menu.xml", {"load", "save", "back", "exit"}},
        {"load.xml", {"slot_1", "slot_2", "slot_3", "slot_4", "slot_5", "slot_6", "slot_7", "slot_8", "exit"}},
        {"save.xml", {"slot_1", "slot_2", "slot_3", "slot_4", "slot_5", "slot_6", "slot_7", "slot_8", "exit"}},
        {"msg_ok.xml", {"caption", "message", "ok"}},
        {"msg_okcancel.xml", {"caption", "message", "ok", "cancel"}},
        {"adventure.xml",
         {"menu", "inventory", "map", "note", "encyclopedia", "drawer", "subtitle", "dialogue", "slot_1", "slot_2",
          "slot_3", "slot_4", "slot_5", "slot_6", "slot_7", "drawer_left", "drawer_right", "phone_b1", "phone_b2",
          "phone_center", "map_hi", "note_hi", "pedia_hi", "debug_nodename"}},
    };
    const std::string folder = "System\\screens\\";
    for (const ScreenFile& screen : screens) {
        const std::string path = folder + screen.file;
        const std::set<std::string> names = ControlNames(path);
        for (const std::string& control : screen.controls) {
            EXPECT_EQ(names.count(control), 1u) << path << " lacks " << control;
        }
        TiXmlDocument document;
        ASSERT_TRUE(ReadDocument(path, document)) << path;
        ExpectPicturesExist(*document.RootElement(), folder, path);
    }
}

// The bar's highlights blink over its map, notebook and encyclopedia buttons: while one shows,
// a click on its button still reaches the button.
TEST_F(SampleDataTest, TheBarsBlinkingHighlightsLeaveTheClicksToTheirButtons)
{
    const GameScreenFile screens;
    GuiScreen* const bar = screens.Bar();
    ASSERT_NE(bar, nullptr);
    const struct {
        const char* button;
        const char* highlight;
    } pairs[] = {{"map", "map_hi"}, {"note", "note_hi"}, {"encyclopedia", "pedia_hi"}};
    for (const auto& pair : pairs) {
        GuiControl* const button = bar->ControlById(bar->Handler().IdOf(pair.button));
        GuiControl* const highlight = bar->ControlById(bar->Handler().IdOf(pair.highlight));
        ASSERT_NE(button, nullptr) << pair.button;
        ASSERT_NE(highlight, nullptr) << pair.highlight;
        // Shown, the controls take the sizes of their pictures.
        button->Show();
        highlight->Show();
        bar->SetVisible(highlight->Id(), true);
        for (const i32 x : {button->Left() + 1, (button->Left() + button->Right()) / 2, button->Right() - 1}) {
            for (const i32 y : {button->Top() + 1, (button->Top() + button->Bottom()) / 2, button->Bottom() - 1}) {
                EXPECT_EQ(bar->ControlAt(x, y), button) << pair.button << " at " << x << ", " << y;
            }
        }
        // The highlight is seen around its button.
        EXPECT_LT(highlight->Left(), button->Left()) << pair.highlight;
        EXPECT_GT(highlight->Right(), button->Right()) << pair.highlight;
    }
}

// While a subtitle is up, a click on its panel goes to the panel: no place to click of a fixed
// view (a hotspot or a button of its page) lies under it, so that a click there always does what
// its place shows.
TEST_F(SampleDataTest, TheFixedViewsPlacesToClickLieClearOfTheSubtitlePanel)
{
    const GameScreenFile screens;
    ASSERT_NE(screens.Bar(), nullptr);
    const std::optional<Box> panel = SubtitlePanel(*screens.Bar());
    ASSERT_TRUE(panel.has_value());
    i32 places = 0;
    for (const std::string& path : NodeFilePaths()) {
        std::unique_ptr<SceneNode> loaded(LoadSceneNode(path.c_str(), path.c_str()));
        const StandNode* const stand = dynamic_cast<const StandNode*>(loaded.get());
        if (stand == nullptr) {
            continue;
        }
        for (i32 index = 0; index < stand->HotspotCount(); ++index) {
            const StandHotspot& hotspot = stand->Hotspot(index);
            EXPECT_FALSE(Overlap(HotspotBox(hotspot), *panel)) << path << ": hotspot " << hotspot.id;
            ++places;
        }
        GuiScreen* const page = stand->Page();
        for (i32 index = 0; page != nullptr && index < page->ControlCount(); ++index) {
            GuiControl* const control = page->Control(index);
            if (dynamic_cast<GuiButton*>(control) == nullptr) {
                continue;
            }
            control->Show();
            EXPECT_FALSE(Overlap(ControlBox(*control), *panel)) << path << ": button " << control->Id();
            ++places;
        }
    }
    EXPECT_GE(places, 50);
}

// The signs and the counter of the fixed views hide nothing: they lie clear of the places to click
// and the controls of their view, and of the subtitles' panel, which would come up over them.
TEST_F(SampleDataTest, TheSignsOfTheFixedViewsLieClearOfTheirPlacesAndTheSubtitlePanel)
{
    const GameScreenFile screens;
    ASSERT_NE(screens.Bar(), nullptr);
    const std::optional<Box> panel = SubtitlePanel(*screens.Bar());
    ASSERT_TRUE(panel.has_value());
    const struct {
        const char* node;
        const char* layer;
    } signs[] = {
        {"scene_04\\ring.xml", "counter"},         // the moon's count of the clicks, inside the ring
        {"scene_04\\kapucsengo.xml", "reply_line"}, // the intercom's reply, below its bell
        {"scene_04\\kapucsengo.xml", "no_answer"},  // the bell rung at a number nobody answers
        {"scene_04\\kapucsengo.xml", "dial_card"},  // what to dial, left of the bell
        {"scene_04\\kapucsengo.xml", "dialled_3"},  // the number dialled, right of the bell
        {"scene_05\\hall.xml", "bench_locked"},     // what opens the powder room, under its door
        {"scene_05\\tower.xml", "solved"},          // the candle tower's solved sign
    };
    for (const auto& sign : signs) {
        const std::string path = std::string(kLevelDir) + "\\" + sign.node;
        const std::optional<Box> box = LayerBox(path, sign.layer);
        if (!box) {
            ADD_FAILURE() << path << " places no picture for " << sign.layer;
            continue;
        }
        EXPECT_FALSE(Overlap(*box, *panel)) << path << ": " << sign.layer << " lies under the subtitles' panel";
        std::unique_ptr<SceneNode> loaded(LoadSceneNode(path.c_str(), path.c_str()));
        const StandNode* const stand = dynamic_cast<const StandNode*>(loaded.get());
        ASSERT_NE(stand, nullptr) << path;
        for (i32 index = 0; index < stand->HotspotCount(); ++index) {
            const StandHotspot& hotspot = stand->Hotspot(index);
            EXPECT_FALSE(Overlap(*box, HotspotBox(hotspot))) << path << ": " << sign.layer << " over hotspot " << hotspot.id;
        }
        GuiScreen* const page = stand->Page();
        for (i32 index = 0; page != nullptr && index < page->ControlCount(); ++index) {
            GuiControl* const control = page->Control(index);
            control->Show();
            EXPECT_FALSE(Overlap(*box, ControlBox(*control))) << path << ": " << sign.layer << " over control "
                                                               << control->Id();
        }
    }
}

// The moon ring's moon moves along the counter's track: every station lies on its plate.
TEST_F(SampleDataTest, TheMoonsStationsLieOnTheRingsCounter)
{
    const std::string path = std::string(kLevelDir) + "\\scene_04\\ring.xml";
    const std::optional<Box> counter = LayerBox(path, "counter");
    ASSERT_TRUE(counter.has_value());
    for (i32 station = 1; station <= 12; ++station) {
        const std::string name = "moon-" + std::to_string(station);
        const std::optional<Box> moon = LayerBox(path, name.c_str());
        ASSERT_TRUE(moon.has_value()) << name;
        EXPECT_TRUE(Inside(*moon, *counter)) << name;
    }
}

TEST_F(SampleDataTest, ScreenSoundsAndMenuMusicAreLayer3)
{
    const char* const sounds[] = {
        "mouse_over.mp3",           "on_click.mp3",      "load.mp3",         "click_on_button.mp3",
        "inventory_open.mp3",       "inventory_close.mp3", "telephone_callstart.mp3", "telephone_off.mp3",
        "telephone_on.mp3",         "telephone_pushbutton.mp3", "encyclo_bell.mp3", "jegyzet_bell.mp3",
        "map_sign.mp3",             "inventory_lapoz.mp3",
    };
    for (const char* sound : sounds) {
        EXPECT_TRUE(IsLayer3Sound(std::string("System\\Screens\\Sounds\\") + sound)) << sound;
    }
    EXPECT_TRUE(IsLayer3Sound("System\\screens\\menu.mp3"));
    EXPECT_TRUE(IsLayer3Sound("level_00\\scene_01\\sound\\step.mp3"));
}

TEST_F(SampleDataTest, FontsLoadAtTheNumbersTheScreensUse)
{
    FontTable fonts;
    ASSERT_TRUE(fonts.Load("System\\fonts\\fonts.xml"));
    ASSERT_GE(fonts.Count(), 8);
    for (i32 index = 0; index < fonts.Count(); ++index) {
        const Font* const font = fonts.Get(index);
        ASSERT_NE(font, nullptr);
        EXPECT_FALSE(font->IsEmpty()) << "font " << index;
        EXPECT_GT(font->LineHeight(), 0) << "font " << index;
    }
}

TEST_F(SampleDataTest, CursorsFileGivesEighteenShapes)
{
    CursorManager cursors;
    ASSERT_TRUE(cursors.Load("system\\cursors\\cursors.xml"));
    EXPECT_EQ(cursors.ShapeCount(), 18);
    TiXmlDocument document;
    ASSERT_TRUE(ReadDocument("system\\cursors\\cursors.xml", document));
    for (const TiXmlElement* cursor = document.RootElement()->FirstChildElement("cursor"); cursor != nullptr;
         cursor = cursor->NextSiblingElement("cursor")) {
        EXPECT_TRUE(IsPicture("system\\cursors\\" + Attribute(*cursor, "image"))) << Attribute(*cursor, "image");
    }
}

TEST_F(SampleDataTest, MessagesHoldTheConfirmationsAndNoticesOfTheMenus)
{
    TiXmlDocument document;
    ASSERT_TRUE(ReadDocument("system\\messages.xml", document));
    std::set<i32> ids;
    i32 children = 0;
    for (const TiXmlElement* message = document.RootElement()->FirstChildElement(); message != nullptr;
         message = message->NextSiblingElement()) {
        ++children;
        if (NameIs(*message, "message")) {
            ids.insert(std::atoi(Attribute(*message, "id").c_str()));
            EXPECT_FALSE(Attribute(*message, "msg").empty());
            EXPECT_FALSE(Attribute(*message, "cap").empty());
        }
    }
    // The confirmations, the notices of a save that fails (5 to 7 say why) and of a slot's file kept
    // aside (8, which names it).
    for (i32 id : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        EXPECT_EQ(ids.count(id), 1u) << "message " << id;
    }
    // The table holds as many records as the root has children: every id must lie below that.
    EXPECT_LT(*ids.rbegin(), children);
}

TEST_F(SampleDataTest, LanguagesGiveTwoSuffixesWithItemTips)
{
    Settings read;
    ASSERT_TRUE(LoadLanguage(read));
    EXPECT_STREQ(read.language, "en");
    for (const char* tips : {"level_00\\Items\\items_hu.xml", "level_00\\Items\\items_en.xml"}) {
        EXPECT_TRUE(Exists(tips)) << tips;
    }
}

TEST_F(SampleDataTest, ScriptsUseOnlyKnownKeywords)
{
    const fs::path tool = fs::path(CALDREVIN_TOOLS_DIR) / "scriptcheck";
    if (!fs::exists(tool)) {
        GTEST_SKIP() << "scriptcheck is not built";
    }
    const fs::path stage = fs::path(CALDREVIN_BINARY_DIR) / "sample_stage" / "level_00";
    std::string command = tool.string();
    for (const char* file : {"level.xml", "scene_01/scene.xml", "scene_01/n1.xml", "scene_09/scene.xml", "scene_09/n2.xml",
                             "scene_02/scene.xml", "scene_02/n3.xml", "scene_02/keypad.xml", "scene_03/shore.xml",
                             "scene_04/ring.xml", "scene_04/kapucsengo.xml", "scene_05/hall.xml", "scene_05/bench.xml",
                             "scene_05/tower.xml", "scene_07/piano.xml", "Dialogue/ending/ending.xml"}) {
        command += " '" + (stage / file).string() + "'";
    }
    command += " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// A game on the engine harness over copies of the built packages, with the real screen
// handlers and puzzles, as the program plays the sample adventure.
class SamplePlayTest : public testing::Test, protected EngineHarness {
protected:
    SamplePlayTest()
    {
        CopyBounded(settings.language, "en");
        SetPuzzleFactory(&CreatePuzzle);
        catalogue.Init();
    }
    ~SamplePlayTest() override
    {
        game.reset();
        SetPuzzleFactory(nullptr);
    }

    void SetUp() override
    {
        const fs::path built = fs::path(CALDREVIN_BINARY_DIR) / "Data";
        for (const char* file : {"languages.xml", "System/system.kfl", "level_00/level_00.kfl"}) {
            const fs::path target = ProgramFolder() / "Data" / file;
            fs::create_directories(target.parent_path());
            ASSERT_TRUE(fs::copy_file(built / file, target, fs::copy_options::overwrite_existing)) << file;
        }
        ASSERT_TRUE(Mount("System\\system.kfl"));
        GamePlugins plugins;
        plugins.screenHandlers = &screens;
        if (withItemRules) {
            plugins.createLevelItemRules = &CreateLevelItemRules;
        }
        game = std::make_unique<Game>(catalogue, plugins);
        ASSERT_TRUE(game->Init());
    }

    static std::string TopScreen(const GuiManager* manager)
    {
        return manager != nullptr && manager->Current() != nullptr ? manager->Current()->Name() : "";
    }
    std::string CurrentNodeName() const
    {
        const Scene* current = game->CurrentScene();
        return current != nullptr && current->CurrentNode() != nullptr ? current->CurrentNode()->Name() : "";
    }
    bool LayerShown(const char* name) const
    {
        const Scene* current = game->CurrentScene();
        SceneNode* const node = current != nullptr ? current->CurrentNode() : nullptr;
        Panorama* const panorama = node != nullptr ? node->GetPanorama() : nullptr;
        const i32 layer = panorama != nullptr ? panorama->FindLayer(name) : -1;
        return layer >= 0 && panorama->Layer(layer).IsVisible();
    }
    // A requested scene change: the fade out, then the change in the frame after it.
    void ChangeScene(const char* scene, const char* node)
    {
        game->RequestSceneChange(scene, node);
        game->Frame();
        clock.Advance(1.01);
        game->Frame();
        game->Frame();
    }

    AppInfo catalogue;
    GameScreensOrPlain screens;
    // The level's own item rules answer the drawer's items.
    bool withItemRules = false;
    std::unique_ptr<Game> game;
};

TEST_F(SamplePlayTest, TheGameStartsAtTheMainMenuWithItsCursorsFontsAndMusic)
{
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu");
    EXPECT_EQ(game->MenuScreens()->ScreenCount(), 9) << "the menus, the boxes, options, encyclopedia, extras";
    EXPECT_EQ(game->GameScreens()->ScreenCount(), 6) << "the bar, map, encyclopedia, documents, notebook, intro";
    ASSERT_NE(g_cursorManager, nullptr);
    EXPECT_EQ(g_cursorManager->ShapeCount(), 18);
    ASSERT_NE(g_fontTable, nullptr);
    EXPECT_GE(g_fontTable->Count(), 8);
    EXPECT_NE(game->MenuMusic(), nullptr);
}

TEST_F(SamplePlayTest, AClickOnTheCourtyardTotemRunsItsPickFunction)
{
    ASSERT_TRUE(game->NewGame());
    clock.Advance(1.01);
    game->Frame();
    SceneNode* const courtyard = game->CurrentScene()->CurrentNode();
    constexpr f32 kNorthEast[3] = {0.0f, 0.7853982f, 0.0f};
    courtyard->SetRotation(kNorthEast);
    input.MoveTo(400, 300);
    game->Frame();
    input.SetButton(1, true);
    game->Frame();
    input.SetButton(1, false);
    game->Frame();
    EXPECT_EQ(game->GetVariable("totem_touched"), 1);
    EXPECT_FALSE(game->CurrentScene()->GetObjectModel("totem")->IsLooping()) << "it turns once";
}

TEST_F(SamplePlayTest, ANewGameStartsInTheCourtyardAndTheKeypadCodeOpensTheGate)
{
    ASSERT_TRUE(game->NewGame());
    ASSERT_NE(game->CurrentScene(), nullptr);
    EXPECT_STREQ(game->CurrentScene()->SceneKey(), "scene_01");
    EXPECT_EQ(CurrentNodeName(), "n1");
    EXPECT_EQ(TopScreen(game->GameScreens()), "adventure");
    ASSERT_NE(g_itemTable, nullptr);
    EXPECT_EQ(g_itemTable->SlotItemId(0), 2) << "the lamp starts in the inventory";

    SceneNode* courtyard = game->CurrentScene()->CurrentNode();
    courtyard->ClickHotspot(4);
    EXPECT_EQ(game->GetVariable("lamp_on"), 1) << "the lamp switch tests the variable";
    courtyard->ClickHotspot(4);
    EXPECT_EQ(game->GetVariable("lamp_on"), 0);
    courtyard->ClickHotspot(2);
    EXPECT_EQ(game->GetVariable("key_taken"), 1);
    EXPECT_EQ(g_itemTable->SlotItemId(1), 1) << "the iron key is taken into the inventory";

    ChangeScene("scene_09", "n2");
    ASSERT_EQ(CurrentNodeName(), "n2");
    game->CurrentScene()->CurrentNode()->ClickHotspot(2);
    EXPECT_EQ(game->GetVariable("chest_open"), 0) << "the chest needs the iron key in hand";
    g_itemTable->TakeToHand(g_itemTable->FindItem("iron_key"));
    game->CurrentScene()->CurrentNode()->ClickHotspot(2);
    EXPECT_EQ(game->GetVariable("chest_open"), 1);
    EXPECT_EQ(g_itemTable->HeldItem(), nullptr) << "the key is used up";

    ChangeScene("scene_02", "n3");
    for (int ring = 0; ring < 3; ++ring) {
        game->CurrentScene()->CurrentNode()->ClickHotspot(1);
    }
    EXPECT_EQ(game->GetVariable("use_kapucsengo"), 3) << "three rings show the keypad's buttons";

    // The gate is shut before the code, and its sign says what opens it.
    ASSERT_FALSE(LayerShown("gate_shut"));
    game->CurrentScene()->CurrentNode()->ClickHotspot(4);
    ChangeScene("scene_02", "n3");
    EXPECT_EQ(CurrentNodeName(), "n3") << "the shut gate leads nowhere";
    game->CurrentScene()->CurrentNode()->ClickHotspot(4);
    EXPECT_TRUE(LayerShown("gate_shut"));

    ChangeScene("scene_02", "keypad");
    EXPECT_STREQ(game->CurrentScene()->SceneKey(), "scene_02");
    ASSERT_EQ(CurrentNodeName(), "keypad");
    EXPECT_EQ(game->GetVariable("door_open"), 0);
    EXPECT_TRUE(game->CurrentScene()->CurrentNode()->CallFunction("code_ok"));
    EXPECT_EQ(game->GetVariable("door_open"), 1);

    ChangeScene("scene_02", "n3");
    ASSERT_EQ(CurrentNodeName(), "n3");
    game->CurrentScene()->CurrentNode()->ClickHotspot(4);
    game->Frame();
    clock.Advance(1.01);
    game->Frame();
    game->Frame();
    EXPECT_STREQ(game->CurrentScene()->SceneKey(), "scene_09") << "the open gate leads back to the far end";
    EXPECT_EQ(CurrentNodeName(), "n2");
}

// With every topic talked through the guard's talk no longer opens: TALK shows his sign instead,
// also when the far end is entered again.
TEST_F(SamplePlayTest, TheGuardWhoHasSaidAllSaysSoOnHisSign)
{
    ASSERT_TRUE(game->NewGame());
    ChangeScene("scene_09", "n2");
    ASSERT_EQ(CurrentNodeName(), "n2");
    for (const char* topic : {"topic_gate", "topic_bell", "topic_name"}) {
        game->SetVariable(topic, 2);
    }
    EXPECT_FALSE(LayerShown("guard_done"));
    game->CurrentScene()->CurrentNode()->ClickHotspot(6);
    game->Frame();
    EXPECT_EQ(CurrentNodeName(), "n2") << "no talk opens";
    EXPECT_TRUE(LayerShown("guard_done"));

    ChangeScene("scene_01", "n1");
    ChangeScene("scene_09", "n2");
    ASSERT_EQ(CurrentNodeName(), "n2");
    EXPECT_TRUE(LayerShown("guard_done")) << "the sign stays";
}

// The powder bench's bowl names what has gone into it, a line for each ingredient, while the
// bench is in view; mixed, the bowl names the mixture alone.
TEST_F(SamplePlayTest, ThePowderBowlsLinesFollowWhatHasGoneIn)
{
    ASSERT_TRUE(game->NewGame());
    // Into the bench by the hall's door, as the player walks in.
    ChangeScene("scene_05", "hall");
    game->SetVariable("bench_unlocked", 1);
    // The door's action, as a click on it runs it.
    dynamic_cast<StandNode&>(*game->CurrentScene()->CurrentNode()).OnEvent(2, 0);
    for (i32 frame = 0; frame < 100 && (CurrentNodeName() != "bench" || game->CurrentScene()->WalkTarget() != nullptr); ++frame) {
        clock.Advance(0.05);
        game->Frame();
    }
    ASSERT_EQ(CurrentNodeName(), "bench");
    const auto* const bench = dynamic_cast<const StandNode*>(game->CurrentScene()->CurrentNode());
    ASSERT_NE(bench, nullptr);
    const auto shown = [bench](const char* name) {
        const LayerList& layers = bench->BackLayers();
        for (i32 i = 0; i < layers.Count(); ++i) {
            if (std::strcmp(layers.At(i).Name(), name) == 0) {
                return layers.At(i).IsVisible();
            }
        }
        ADD_FAILURE() << "no layer " << name;
        return false;
    };
    const auto after = [this](const char* variable) {
        game->SetVariable(variable, 1);
        clock.Advance(0.25);
        game->Frame();
        game->Frame();
    };
    EXPECT_FALSE(shown("bowl_saltpetre") || shown("bowl_sulphur") || shown("bowl_charcoal")) << "the bowl is empty";
    after("sal_ready");
    EXPECT_TRUE(shown("bowl_saltpetre"));
    EXPECT_FALSE(shown("bowl_sulphur") || shown("bowl_charcoal"));
    after("ken_ready");
    EXPECT_TRUE(shown("bowl_saltpetre") && shown("bowl_sulphur"));
    EXPECT_FALSE(shown("bowl_charcoal"));
    after("szen_ready");
    EXPECT_FALSE(shown("bowl_saltpetre") || shown("bowl_sulphur") || shown("bowl_charcoal")) << "mixed, no lines";
}

TEST_F(SampleDataTest, TheNotebookAndThePhoneLoadWithTheirPicturesAndSounds)
{
    Notebook notebook;
    notebook.LoadFile();
    ASSERT_EQ(notebook.Notes().size(), 4u);
    EXPECT_STREQ(notebook.Notes()[0].name, "The gate code");
    EXPECT_STREQ(notebook.Notes()[1].subtitle, "intro.kmv");
    Phone phone;
    phone.LoadFile();
    phone.ReceiveSms("gate_code", nullptr, nullptr, nullptr);
    EXPECT_NE(phone.CurrentSms(), nullptr);
    for (const char* language : {"en", "hu"}) {
        for (const char* image : {"gsm.kim", "76_181_tarcsaz.kim", "76_181_felvesz.kim", "76_181_olvas.kim", "sms_gate.kim",
                                  "sms_gate_2.kim"}) {
            EXPECT_TRUE(IsPicture(std::string("Level_00\\Phone\\") + language + "\\" + image)) << language << " " << image;
        }
    }
    for (const char* sound : {"telefon_sms.mp3", "telefon_csorog.mp3", "telefon_tarcsaz.mp3", "vonal_kicsorog.mp3",
                              "vonal_foglalt.mp3"}) {
        EXPECT_TRUE(IsLayer3Sound(std::string("level_00\\Fx\\") + sound)) << sound;
    }
}

}  // namespace

// The phone of the sample's game: the guard's call after his talk, and his message with the gate
// code after the call.
class SamplePhoneTest : public SamplePlayTest {
protected:
    SamplePhoneTest() { withItemRules = true; }

    // The call's movie, a loose file of the Data folder, plays in the phone's window.
    void SetUp() override
    {
        SamplePlayTest::SetUp();
        const char* const movie = "level_00/Movie/Telefon/guardcall.kmv";
        const fs::path target = ProgramFolder() / "Data" / movie;
        fs::create_directories(target.parent_path());
        ASSERT_TRUE(fs::copy_file(fs::path(CALDREVIN_BINARY_DIR) / "Data" / movie, target,
                                  fs::copy_options::overwrite_existing));
    }
    // Frames of a tenth of a second, until the condition holds or `seconds` have passed.
    bool RunUntil(const std::function<bool()>& done, const f64 seconds)
    {
        for (f64 passed = 0.0; passed < seconds; passed += 0.1) {
            if (done()) {
                return true;
            }
            clock.Advance(0.1);
            game->Frame();
        }
        return done();
    }
    // What the end of the guard's talk leaves; back at the far end, the guard calls.
    void LeaveTheTalk()
    {
        game->SetVariable("phone_number", 1);
        game->SetVariable("call_pending", 1);
        ChangeScene("scene_01", "n1");
        ChangeScene("scene_09", "n2");
    }
    // From a new game to the guard's message waiting at the far end, the call answered.
    void TheMessageComes()
    {
        ASSERT_TRUE(game->NewGame());
        ChangeScene("scene_09", "n2");
        LeaveTheTalk();
        ASSERT_TRUE(RunUntil([] { return g_phone->State() == PhoneState::Ringing; }, 2.0));
        g_phone->PressGreen();
        ASSERT_EQ(g_phone->State(), PhoneState::CallVideo);
        ASSERT_TRUE(RunUntil([] { return g_phone->State() == PhoneState::SmsWaiting; }, 30.0));
    }
    // The interface bar shows the phone's panel.
    bool PanelShown() const
    {
        const GuiScreen* const bar = game->GameScreens()->Find("adventure");
        const auto* const handler = bar != nullptr ? dynamic_cast<const AdventureHandler*>(&bar->Handler()) : nullptr;
        return handler != nullptr && handler->Bar().IsPhoneShown();
    }
    static bool HoldsThePhone()
    {
        const Item* const phone = g_itemTable != nullptr ? g_itemTable->FindItem("phone") : nullptr;
        return phone != nullptr && phone->inInventory;
    }
};

// A game left or saved before the gate code has been seen (in the talk's last topic, while the
// phone rings or the call plays, while the message waits, shown or put away) gets it again at the
// far end once it is resumed; one left with the message opened to its code, or read, gets nothing
// more, and its phone stays away.
struct LeftGame {
    const char* name;
    bool inTheTalk;
    // How far the phone got: ringing (0), the call answered (1), the message come (2), opened (3)
    // and read to its last page (4).
    i32 phoneStage;
    // Red pressed then: the waiting message put away.
    bool putAway;
    PhoneState resumed;
};

class SampleGuardCallTest : public SamplePhoneTest, public testing::WithParamInterface<LeftGame> {};

TEST_P(SampleGuardCallTest, TheGuardsCallAndMessageComeAgainAtTheFarEndOnceTheGameIsResumed)
{
    const LeftGame& left = GetParam();
    ASSERT_TRUE(game->NewGame());
    ChangeScene("scene_09", "n2");
    ASSERT_EQ(CurrentNodeName(), "n2");
    ASSERT_NE(g_phone, nullptr);
    if (left.inTheTalk) {
        ASSERT_TRUE(game->OpenDialogue("guard", nullptr, false));
        for (const char* topic : {"topic_gate", "topic_bell", "topic_name"}) {
            game->SetVariable(topic, 2);
        }
    } else {
        LeaveTheTalk();
        ASSERT_TRUE(RunUntil([] { return g_phone->State() == PhoneState::Ringing; }, 2.0));
        if (left.phoneStage >= 1) {
            g_phone->PressGreen();
            ASSERT_EQ(g_phone->State(), PhoneState::CallVideo);
        }
        if (left.phoneStage >= 2) {
            ASSERT_TRUE(RunUntil([] { return g_phone->State() == PhoneState::SmsWaiting; }, 30.0));
            EXPECT_TRUE(HoldsThePhone()) << "the phone is in the drawer from the message on";
        }
        if (left.phoneStage >= 3) {
            g_phone->PressGreen();
            ASSERT_EQ(g_phone->State(), PhoneState::ReadingSms);
        }
        if (left.phoneStage >= 4) {
            ASSERT_TRUE(RunUntil([] {
                if (g_phone->State() == PhoneState::ReadingSms) {
                    g_phone->PressGreen();
                }
                return g_phone->State() == PhoneState::Idle;
            }, 2.0));
        }
        if (left.putAway) {
            g_phone->PressRed();
            ASSERT_FALSE(PanelShown());
        }
    }
    game->OpenGameMenu();
    game->Frame();
    char slot[kPathFieldSize];
    ASSERT_TRUE(SaveSlotPath("level_00", 1, slot));
    ASSERT_TRUE(game->SaveGame(slot));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game->LoadGame(slot));
    // The message's sound ends before it waits to be read.
    RunUntil([] { return false; }, 3.0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CurrentNodeName(), "n2");
    EXPECT_EQ(said.find("dialogue"), std::string::npos) << said;
    EXPECT_EQ(game->GetVariable("phone_number"), 1);
    EXPECT_EQ(g_phone->State(), left.resumed);
    EXPECT_EQ(PanelShown(), left.resumed != PhoneState::Idle) << "the phone is up only with something to take";
}

INSTANTIATE_TEST_SUITE_P(
    LeftBeforeTheGateCode, SampleGuardCallTest,
    testing::Values(LeftGame{"InTheTalksLastTopic", true, 0, false, PhoneState::Ringing},
                    LeftGame{"WhileThePhoneRang", false, 0, false, PhoneState::Ringing},
                    LeftGame{"WhileTheCallPlayed", false, 1, false, PhoneState::Ringing},
                    LeftGame{"WhileTheMessageWaited", false, 2, false, PhoneState::SmsWaiting},
                    LeftGame{"WithTheMessagePutAwayUnread", false, 2, true, PhoneState::SmsWaiting},
                    LeftGame{"WithTheMessageOpenedToItsCode", false, 3, false, PhoneState::Idle},
                    LeftGame{"WithTheMessageRead", false, 4, false, PhoneState::Idle}),
    [](const testing::TestParamInfo<LeftGame>& info) { return std::string(info.param.name); });

// Red puts the waiting message away for good, however often the far end is visited; the phone in
// the drawer takes it out again, and once it is read it comes no more.
TEST_F(SamplePhoneTest, AMessagePutAwayStaysAwayUntilThePhoneIsTakenOut)
{
    TheMessageComes();
    ASSERT_TRUE(PanelShown());
    g_phone->PressRed();
    EXPECT_FALSE(PanelShown());
    for (const char* scene : {"scene_01", "scene_09", "scene_04", "scene_09"}) {
        ChangeScene(scene, nullptr);
        RunUntil([] { return false; }, 3.0);
        EXPECT_FALSE(PanelShown()) << "at " << scene;
    }
    ASSERT_TRUE(HoldsThePhone());
    game->UseItem(g_itemTable->FindItem("phone"));
    EXPECT_TRUE(PanelShown());
    ASSERT_EQ(g_phone->State(), PhoneState::SmsWaiting) << "the message still waits";
    // Green opens it to its code, red reads on to its last page and then puts the phone away.
    g_phone->PressGreen();
    g_phone->PressRed();
    EXPECT_EQ(g_phone->Page(), 1);
    g_phone->PressRed();
    EXPECT_EQ(g_phone->State(), PhoneState::Idle);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(game->GetVariable("gate_code_read"), 1);
    ChangeScene("scene_01", "n1");
    ChangeScene("scene_09", "n2");
    RunUntil([] { return false; }, 3.0);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(g_phone->State(), PhoneState::Idle);
}

// Back from the ending's talk, the far end goes on to the epilogue: neither the guard's call nor
// his message starts on the way there.
struct PhoneOnTheWayOut {
    const char* name;
    i32 callHeard;
};

class SampleEndingPhoneTest : public SamplePhoneTest, public testing::WithParamInterface<PhoneOnTheWayOut> {};

TEST_P(SampleEndingPhoneTest, NothingOfThePhoneStartsOnTheWayToTheEpilogue)
{
    ASSERT_TRUE(game->NewGame());
    game->SetVariable("phone_number", 1);
    game->SetVariable("call_pending", 1);
    game->SetVariable("call_heard", GetParam().callHeard);
    game->SetVariable("ending_choice", 1);
    ChangeScene("scene_09", "n2");
    ASSERT_TRUE(RunUntil([this] { return game->CurrentScene() != nullptr &&
                                     std::string(game->CurrentScene()->SceneKey()) == "scene_08"; },
                         5.0));
    RunUntil([] { return false; }, 3.0);
    EXPECT_EQ(g_phone->State(), PhoneState::Idle);
    EXPECT_FALSE(PanelShown());
}

INSTANTIATE_TEST_SUITE_P(ChosenEnding, SampleEndingPhoneTest,
                         testing::Values(PhoneOnTheWayOut{"TheCallNotYetHeard", 0},
                                         PhoneOnTheWayOut{"TheMessageNotYetSent", 1}),
                         [](const testing::TestParamInfo<PhoneOnTheWayOut>& info) { return std::string(info.param.name); });
