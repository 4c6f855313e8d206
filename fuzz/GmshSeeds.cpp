// Writes the fuzzer's seed corpus: our own files (text variant, and the
// layout variants the writer can produce) of the small test meshes, plus
// Gmsh files with the other physical-name and tag forms the reader accepts.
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
    std::ofstream(folder + "/version4-names.msh")
        << "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n$PhysicalNames\n2\n2 5 \"Inlet\"\n3 6 \"Body\"\n"
           "$EndPhysicalNames\n";
    std::ofstream(folder + "/three-tags.msh")
        << "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n1 \"Face_1\"\n$EndPhysicalNames\n"
           "$Nodes\n4\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n$EndNodes\n"
           "$Elements\n2\n1 2 3 1 9 9 1 2 3\n2 3 2 1 1 1 2 4 3\n$EndElements\n";
    return 0;
}
