// Reads one CAD file with OCCT's plain readers and prints the facts that the
// real-CAD benchmark sizes and judges its meshes by, as one line:
//
//   diagonal=D solids=N volume=V shells=N faces=N edges=N kind=K
//
// diagonal: of the tight axis-aligned bounding box; volume: the sum of the
// solids' volumes (OCCT's global properties, each taken positive); kind:
// solid-part (one solid), assembly (several solids), iges-surface (an IGES
// file without solids), shell, face, wire (edges only) or empty.
// Lengths in the readers' default unit (millimetres for STEP and IGES), as
// Netgen and gmsh read them.
//
//   realcad_shape FILE        (.step .stp .iges .igs .brep .brp, any case)
// Exit status 1 with one line on standard error when the file cannot be read.
#include "CadFileType.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

template <class Reader>
TopoDS_Shape readWith(Reader& reader, const std::string& path)
{
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        throw std::runtime_error("cannot read " + path);
    reader.TransferRoots();
    return reader.OneShape();
}

TopoDS_Shape readShape(const std::string& path, CadFileType type)
{
    switch (type) {
    case CadFileType::Step: {
        STEPControl_Reader reader;
        return readWith(reader, path);
    }
    case CadFileType::Iges: {
        IGESControl_Reader reader;
        return readWith(reader, path);
    }
    case CadFileType::Brep: {
        TopoDS_Shape shape;
        BRep_Builder builder;
        if (!BRepTools::Read(shape, path.c_str(), builder))
            throw std::runtime_error("cannot read " + path);
        return shape;
    }
    case CadFileType::Unknown: break;
    }
    throw std::runtime_error("unknown CAD file type: " + path);
}

int count(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

double solidVolume(const TopoDS_Shape& shape)
{
    double volume = 0;
    TopTools_IndexedMapOfShape solids;
    TopExp::MapShapes(shape, TopAbs_SOLID, solids);
    for (int i = 1; i <= solids.Extent(); ++i) {
        GProp_GProps properties;
        BRepGProp::VolumeProperties(solids(i), properties);
        volume += std::fabs(properties.Mass());
    }
    return volume;
}

double diagonal(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, false, false);
    return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

const char* kind(int solids, int shells, int faces, int edges, bool iges)
{
    if (solids > 1)
        return "assembly";
    if (solids == 1)
        return "solid-part";
    if (faces > 0 && iges)
        return "iges-surface";
    if (shells > 0)
        return "shell";
    if (faces > 0)
        return "face";
    return edges > 0 ? "wire" : "empty";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: realcad_shape FILE\n");
        return 2;
    }
    // The readers' progress notes would mix with the one line of facts.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    try {
        const CadFileType type = cadFileType(argv[1]);
        const TopoDS_Shape shape = readShape(argv[1], type);
        if (shape.IsNull())
            throw std::runtime_error(std::string("no shape in ") + argv[1]);
        const int solids = count(shape, TopAbs_SOLID);
        const int shells = count(shape, TopAbs_SHELL);
        const int faces = count(shape, TopAbs_FACE);
        const int edges = count(shape, TopAbs_EDGE);
        const bool iges = type == CadFileType::Iges;
        std::printf("diagonal=%.9g solids=%d volume=%.9g shells=%d faces=%d edges=%d kind=%s\n", diagonal(shape),
                    solids, solidVolume(shape), shells, faces, edges, kind(solids, shells, faces, edges, iges));
        return 0;
    } catch (const Standard_Failure& failure) {
        std::fprintf(stderr, "OCCT failure: %s %s\n", failure.DynamicType()->Name(), failure.GetMessageString());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
