// meshtool: writes the engine's 3D files and prints what the engine's readers see in them.
//   meshtool box OUT.kms [--size X Y Z] [--centre X Y Z] [--swap-corners] [--materials A,B]
//   meshtool grid OUT.kms [--cells N] [--size S] [--centre X Y Z] [--materials A,B]
//   meshtool tube OUT.kms [--segments N] [--rings N] [--radius R] [--height H] [--materials A,B]
//   meshtool anim OUT.ksa --v10|--v11 --rigid|--skinned --mesh MESH.kms [--length S] [--angle DEG]
//                [--keyless-track] [--parent-after-child]
//     rigid: "Root" turns the first sub-mesh about y, "Bob" (its child) lifts the others;
//     skinned: "Top", a child of "Base" half-way up, bends every vertex weighted by height.
//   meshtool model OUT.kmd (--anim NAME MESH.kms [--ksa ANIM.ksa])... [--material NAME [--texture FILE]...
//                [--color R,G,B,A]]...
//   meshtool info FILE        (a mesh, an animation or a model description)
// Bad input gives a message on standard error and exit status 1.

#include "tools/mesh/Commands.h"

#include <cstdio>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: meshtool box|grid|tube OUT.kms [options]\n"
                         "       meshtool anim OUT.ksa --v10|--v11 --rigid|--skinned --mesh MESH.kms [options]\n"
                         "       meshtool model OUT.kmd --anim NAME MESH.kms [--ksa ANIM.ksa] [options]\n"
                         "       meshtool info FILE\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    const std::string command = argv[1];
    const std::string target = argv[2];
    Arguments arguments(argc, argv, 3);
    if (command == "box" || command == "grid" || command == "tube") {
        return WriteShape(command, target, arguments);
    }
    if (command == "anim") {
        return WriteAnim(target, arguments);
    }
    if (command == "model") {
        return WriteModel(target, arguments);
    }
    if (command == "info" && arguments.Empty()) {
        return PrintInfo(target);
    }
    return Usage();
}
