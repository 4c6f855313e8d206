// Meshes a box and writes it as a Gmsh file: box_mesher OUTPUT.msh
#include "mesh/generator/MeshGenerator.h"
#include "mesh/generator/ShapeRegistration.h"
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <iostream>

int main(int argc, char** argv)
{
    // The program takes exactly one argument, the output path; any other count returns 2.
    if (argc != 2) {
        std::cerr << "usage: box_mesher OUTPUT.msh" << std::endl;
        return 2;
    }
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    MeshGenerator generator(box);
    // Sub-shape names are registered on the generator before meshing; the flag asks the Gmsh
    // writer for quoted names.
    registerNamedSubShapes(generator, box);
    const auto mesh = generator.generate();
    mesh->exportMesh(argv[1], "GMSH", Gmsh_IO::QuotedNamesFlag);
    std::cout << mesh->getNodeCount() << " nodes, " << mesh->getElementCount() << " elements" << std::endl;
    return 0;
}
