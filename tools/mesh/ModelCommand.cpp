/*
 * Writes a model description as XML from command-line options, and prints one as the engine loads
 * it. WriteModel first gathers the whole command line into records and materials, then builds the
 * TinyXML tree and saves it, so a bad option ends the command before the output is touched. Names,
 * paths and colours go into the XML as given, without opening the files they refer to. PrintModel
 * goes the other way: it loads the description through Model and selects each record in turn,
 * which does bring in the mesh and animation.
 */
#include "graphics/Model.h"
#include "tools/mesh/Commands.h"

#include <tinyxml.h>

#include <cstdio>
#include <optional>

namespace {

struct RecordOption {
    std::string name;
    std::string mesh;
    std::string animation;
};

// Options that follow a --material gather here: textures add up in the order given, while a later
// colour replaces an earlier one.
struct MaterialOption {
    std::string name;
    std::vector<std::string> textures;
    std::optional<std::string> colour;
};

}  // namespace

int WriteModel(const std::string& out, Arguments& arguments)
{
    std::vector<RecordOption> records;
    std::vector<MaterialOption> materials;
    while (!arguments.Empty()) {
        // The loop condition guarantees a word here; the values that follow an option may be
        // absent and are checked one by one.
        const std::string option = *arguments.Next();
        if (option == "--anim") {
            RecordOption record;
            record.name = arguments.Next().value_or("");
            record.mesh = arguments.Next().value_or("");
            // value_or turns a missing word into an empty one, so this test refuses both.
            if (record.name.empty() || record.mesh.empty()) {
                return Fail("--anim needs NAME MESH.kms [ANIM.ksa]");
            }
            records.push_back(record);
        } else if (option == "--ksa") {
            const std::optional<std::string> file = arguments.Next();
            // The animation belongs to the latest --anim, so one must have come before; a second
            // --ksa for the same record replaces the first.
            if (records.empty() || !file) {
                return Fail("--ksa ANIM.ksa follows an --anim");
            }
            records.back().animation = *file;
        } else if (option == "--material") {
            const std::optional<std::string> name = arguments.Next();
            if (!name) {
                return Fail("--material needs a name");
            }
            materials.push_back({*name, {}, std::nullopt});
        } else if (option == "--texture" || option == "--color") {
            const std::optional<std::string> value = arguments.Next();
            if (materials.empty() || !value) {
                return Fail(option + " needs a value and follows a --material");
            }
            if (option == "--texture") {
                materials.back().textures.push_back(*value);
            } else {
                materials.back().colour = *value;
            }
        } else {
            return Fail("unknown option " + option + " for model");
        }
    }
    if (records.empty()) {
        return Fail("model needs at least one --anim NAME MESH.kms");
    }
    TiXmlDocument document;
    // LinkEndChild hands the new node to its parent, and the document frees the whole tree when it
    // goes out of scope, so nothing here is deleted by hand. It returns a plain node, hence
    // ToElement.
    TiXmlElement* const root = document.LinkEndChild(new TiXmlElement("model"))->ToElement();
    TiXmlElement* const animations = root->LinkEndChild(new TiXmlElement("animations"))->ToElement();
    for (const RecordOption& record : records) {
        TiXmlElement* const anim = animations->LinkEndChild(new TiXmlElement("anim"))->ToElement();
        anim->SetAttribute("name", record.name.c_str());
        anim->SetAttribute("kms", record.mesh.c_str());
        // A record without an animation gets no "ksa" attribute at all, rather than an empty one.
        if (!record.animation.empty()) {
            anim->SetAttribute("ksa", record.animation.c_str());
        }
    }
    // The "materials" element is written even when no --material was given.
    TiXmlElement* const list = root->LinkEndChild(new TiXmlElement("materials"))->ToElement();
    for (const MaterialOption& material : materials) {
        TiXmlElement* const element = list->LinkEndChild(new TiXmlElement("material"))->ToElement();
        element->SetAttribute("name", material.name.c_str());
        for (const std::string& texture : material.textures) {
            element->LinkEndChild(new TiXmlElement("texture"))->ToElement()->SetAttribute("file", texture.c_str());
        }
        if (material.colour) {
            element->LinkEndChild(new TiXmlElement("color"))->ToElement()->SetAttribute("rgba", material.colour->c_str());
        }
    }
    if (!document.SaveFile(out.c_str())) {
        return Fail("cannot write " + out);
    }
    return 0;
}

int PrintModel(const std::string& path)
{
    // Model::Load gets the path with backslashes, "data/a.kmd" becoming "data\a.kmd", while
    // messages keep the path as it was typed.
    std::string enginePath = path;
    for (char& c : enginePath) {
        c = c == '/' ? '\\' : c;
    }
    Model model;
    if (!model.Load(enginePath.c_str())) {
        return Fail(path + " is not a model description the engine reads");
    }
    std::printf("model %s\n", path.c_str());
    std::printf("records %d materials %d\n", model.RecordCount(), model.Materials().Count());
    for (i32 i = 0; i < model.Materials().Count(); ++i) {
        const Material& material = model.Materials().At(i);
        std::printf("material %d \"%s\" texture \"%s\"\n", i, material.Name(), material.TexturePath());
    }
    for (i32 i = 0; i < model.RecordCount(); ++i) {
        const AnimRecord& record = model.RecordAt(i);
        std::printf("record %d \"%s\" mesh \"%s\" animation \"%s\"\n", i, record.name, record.meshFile,
                    record.animFile);
        // GetMesh and Current describe the selected record, so the selection must come before the
        // lines below. The record's own line is already printed, and the first one that fails to
        // load ends the listing.
        if (!model.SetAnimationIndex(i)) {
            return Fail(std::string("record \"") + record.name + "\": its mesh or animation does not load");
        }
        const Mesh& mesh = model.GetMesh();
        i32 unbound = 0;
        for (i32 m = 0; m < mesh.MaterialNameCount(); ++m) {
            // Counts the mesh's material references that have no material attached once the record
            // is selected.
            unbound += mesh.MaterialRefAt(m).material == nullptr ? 1 : 0;
        }
        // Current() can be null, and tracks and length then print as 0.
        std::printf("  submeshes %d tracks %d length %g unbound materials %d\n", mesh.SubMeshCount(),
                    model.Current() != nullptr ? model.Current()->TrackCount() : 0,
                    model.Current() != nullptr ? model.Current()->Length() : 0.0f, unbound);
    }
    return 0;
}
