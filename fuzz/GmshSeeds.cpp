// Writes the fuzzer's seed corpus: our own files (text and binary, in our own
// layout and in the format 2.2 layout for gmsh) of the small test meshes,
// plus Gmsh files with the forms gmsh writes that the reader accepts:
// unnamed and elementary-only groups, point elements, node ids out of order,
// sections it skips.
#include "MeshFixtures.h"
#include "mesh/io/Gmsh_IO.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gmsh_seeds <folder>\n";
        return 2;
    }
    std::string folder = argv[1];
    fixtures::twoTetrahedra()->exportMesh(folder + "/two-tetrahedra.msh", "GMSH", 0);
    fixtures::triangleSurface()->exportMesh(folder + "/triangle-surface.msh", "GMSH", 0);
    fixtures::tetrahedralBox(2)->exportMesh(folder + "/box.msh", "GMSH", 0);
    fixtures::tetrahedralBox(1, 0.001)->exportMesh(folder + "/box-quoted.msh", "GMSH", Gmsh_IO::QuotedNamesFlag);
    fixtures::tetrahedralBox(1)->exportMesh(folder + "/box-binary.msh", "GMSH", Gmsh_IO::BinaryFlag);
    fixtures::hybridBlock()->exportMesh(folder + "/hybrid-binary-quoted.msh", "GMSH",
                                        Gmsh_IO::BinaryFlag | Gmsh_IO::QuotedNamesFlag);
    std::ofstream(folder + "/gmsh-groups.msh")
        << "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Comments\n$Nodes\n$EndComments\n"
           "$PhysicalNames\n2\n0 3 \"Corner point\"\n2 8 \"named\"\n$EndPhysicalNames\n"
           "$Nodes\n4\n10 0 0 0\n2 1 0 0\n30 0 1 0\n4 0 0 1\n$EndNodes\n"
           "$Elements\n5\n1 15 2 3 1 10\n2 2 2 7 1 10 2 30\n3 4 2 7 1 10 2 30 4\n4 2 2 8 2 10 2 4\n"
           "5 1 2 0 3 10 2\n$EndElements\n$Periodic\n1\n2 2 1\n1\n2 4\n$EndPeriodic\n";
    std::ofstream(folder + "/three-tags.msh")
        << "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n1 \"Face_1\"\n$EndPhysicalNames\n"
           "$Nodes\n4\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n$EndNodes\n"
           "$Elements\n2\n1 2 3 1 9 9 1 2 3\n2 3 2 1 1 1 2 4 3\n$EndElements\n";
    return 0;
}
