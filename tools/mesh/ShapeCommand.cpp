/*
 * Turns the options of the box, grid and tube commands into a mesh file, and holds the mesh load
 * and save helpers shared with other commands. WriteShape starts from the default shapes,
 * overwrites fields as options arrive, builds the one requested shape and saves it. Options are
 * checked before anything is built and the output is opened last, so a refused command leaves an
 * existing file as it was.
 */
#include "graphics/Mesh.h"
#include "platform/DiskFile.h"
#include "tools/mesh/Commands.h"
#include "tools/mesh/Shapes.h"

#include <optional>

namespace {

bool ReadVec3(Arguments& arguments, Vec3& out)
{
    // Three separate statements fix the reading order; as arguments of one call the words could be
    // taken in any order. All three are consumed even if the first is bad, and out changes only
    // when all are numbers.
    const std::optional<float> x = arguments.NextFloat();
    const std::optional<float> y = arguments.NextFloat();
    const std::optional<float> z = arguments.NextFloat();
    if (!x || !y || !z) {
        return false;
    }
    out = {*x, *y, *z};
    return true;
}

// Accepts 1 to largest, both included, and leaves out unchanged otherwise.
bool ReadPositive(Arguments& arguments, int& out, const int largest)
{
    const std::optional<int> value = arguments.NextInt();
    if (!value || *value < 1 || *value > largest) {
        return false;
    }
    out = *value;
    return true;
}

}  // namespace

bool SaveMesh(const std::string& path, const Mesh& mesh)
{
    DiskFile file;
    if (!file.Open(path.c_str(), kModeWriteCreate) || !WriteMesh(file, mesh)) {
        // Fail is called for its message alone; the caller turns false into the exit status.
        Fail("cannot write " + path);
        return false;
    }
    return true;
}

bool LoadMesh(const std::string& path, Mesh& mesh)
{
    if (!mesh.LoadFile(path.c_str())) {
        Fail(path + " is not a mesh the engine reads (\"KMS10\", counts, ranges and indices that fit)");
        return false;
    }
    return true;
}

int WriteShape(const std::string& shape, const std::string& out, Arguments& arguments)
{
    BoxShape box;
    GridShape grid;
    TubeShape tube;
    std::vector<std::string> materials = {"Paint", "Metal"};
    while (!arguments.Empty()) {
        const std::string option = *arguments.Next();
        // Each branch clears this when its value is missing or malformed, so one message below
        // serves all options.
        bool good = true;
        if (option == "--materials") {
            const std::optional<std::string> names = arguments.Next();
            good = names.has_value();
            if (good) {
                materials = Arguments::SplitNames(*names);
            }
        } else if (shape == "box" && option == "--size") {
            // An option counts only for its own shape: --size takes three numbers for a box and
            // one for a grid, and is unknown for a tube.
            good = ReadVec3(arguments, box.size);
        } else if (shape == "box" && option == "--centre") {
            good = ReadVec3(arguments, box.centre);
        } else if (shape == "box" && option == "--swap-corners") {
            box.swapCorners = true;
        } else if (shape == "grid" && option == "--cells") {
            // 200 cells give 201 x 201 = 40401 vertices, which 16-bit indices can still number.
            good = ReadPositive(arguments, grid.cells, 200);
        } else if (shape == "grid" && option == "--centre") {
            good = ReadVec3(arguments, grid.centre);
        } else if (shape == "grid" && option == "--size") {
            const std::optional<float> size = arguments.NextFloat();
            good = size.has_value();
            grid.size = size.value_or(grid.size);
        } else if (shape == "tube" && option == "--segments") {
            // Segments and rings are limited singly here; BuildTube checks their product.
            good = ReadPositive(arguments, tube.segments, 4096);
        } else if (shape == "tube" && option == "--rings") {
            good = ReadPositive(arguments, tube.rings, 4096);
        } else if (shape == "tube" && option == "--radius") {
            const std::optional<float> radius = arguments.NextFloat();
            good = radius.has_value();
            tube.radius = radius.value_or(tube.radius);
        } else if (shape == "tube" && option == "--height") {
            const std::optional<float> height = arguments.NextFloat();
            good = height.has_value();
            tube.height = height.value_or(tube.height);
        } else {
            return Fail("unknown option " + option + " for " + shape);
        }
        if (!good) {
            return Fail("option " + option + " needs a valid value");
        }
    }
    if (materials.empty() || materials.size() > 65535) {
        return Fail("--materials needs 1 to 65535 names");
    }
    Mesh mesh;
    if (shape == "box") {
        BuildBox(box, materials, mesh);
    } else if (shape == "grid") {
        // Any shape other than box and grid is built as a tube, so a new shape needs its own
        // branch here.
        BuildGrid(grid, materials, mesh);
    } else if (!BuildTube(tube, materials, mesh)) {
        return Fail("the tube needs more than 65536 vertices");
    }
    return SaveMesh(out, mesh) ? 0 : 1;
}
