// Writes the BREP fuzzer's seed corpus: small shapes of each kind as OCCT
// writes them (a box, one of its faces and edges, a cylinder, a compound).
#include "topology/ShapeAlgorithms/CadFiles.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: brep_seeds <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1, 2).Shape();
    TopoDS_Compound both;
    BRep_Builder builder;
    builder.MakeCompound(both);
    builder.Add(both, box);
    builder.Add(both, cylinder);
    writeBrepFile(box, folder + "/box.brep");
    writeBrepFile(TopExp_Explorer(box, TopAbs_FACE).Current(), folder + "/face.brep");
    writeBrepFile(TopExp_Explorer(cylinder, TopAbs_EDGE).Current(), folder + "/edge.brep");
    writeBrepFile(cylinder, folder + "/cylinder.brep");
    writeBrepFile(both, folder + "/compound.brep");
    return 0;
}
