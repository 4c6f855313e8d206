#include "topology/ShapeAlgorithms/CadFiles.h"

#include "misc/FileSystem.h"
#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/IsolatedShapeRead.h"
#include "topology/ShapeAlgorithms/OcctFailure.h"
#include "topology/ShapeAlgorithms/ShapePreparation.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <IGESData_IGESType.hxx>
#include <Interface_Check.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

namespace {

std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool isBrepEntityType(int type)
{
    switch (type) {
    case 186: // manifold solid B-Rep object
    case 502: // vertex list
    case 504: // edge list
    case 508: // loop
    case 510: // face
    case 514: // shell
        return true;
    default:
        return false;
    }
}

bool holdsBrepEntity(const IGESControl_Reader& reader)
{
    Handle(IGESData_IGESModel) model = reader.IGESModel();
    if (model.IsNull())
        return false;
    for (int i = 1; i <= model->NbEntities(); ++i) {
        if (isBrepEntityType(model->Entity(i)->IGESType().Type()))
            return true;
    }
    return false;
}

// IGES is a fixed-column format whose last record is the terminate section
// ("T" in column 73). OCCT reads a cut-off file without complaint and then
// crashes transferring its half-read entities, so a file that does not end
// in that record is refused before any transfer.
bool endsWithTerminateSection(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string line, last;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(' ') != std::string::npos)
            last = line;
    }
    return last.size() >= 73 && last[72] == 'T';
}

ShapeReadOutcome refusal(const std::string& message)
{
    return {TopoDS_Shape(), message, std::string()};
}

// The first failure the STEP reader recorded while loading the file (a
// reference to an entity the file does not hold, a record it could not
// parse), as "entity <number>: <message>", or "" when it recorded none. OCCT
// loads such a file with the status "done" and may then follow the null
// reference it left during the transfer.
std::string stepLoadFault(const STEPControl_Reader& reader)
{
    Handle(Interface_InterfaceModel) model = reader.Model();
    if (model.IsNull())
        return "no model was read";
    const Handle(Interface_Check)& global = model->GlobalCheck(Standard_True);
    if (!global.IsNull() && global->HasFailed())
        return global->CFail(1);
    for (int i = 1; i <= model->NbEntities(); ++i) {
        const Handle(Interface_Check)& check = model->Check(i, Standard_True);
        if (!check.IsNull() && check->HasFailed())
            return "entity " + std::to_string(i) + ": " + check->CFail(1);
    }
    return std::string();
}

// The STEP reader's options are process-wide; a read must not see another
// thread change them halfway.
std::mutex& stepReaderLock()
{
    static std::mutex lock;
    return lock;
}

// Raises the refusal of a read as our error; prints its notice.
TopoDS_Shape shapeOrError(const ShapeReadOutcome& outcome)
{
    if (!outcome.refusal.empty())
        throw tavin_exception(outcome.refusal);
    if (!outcome.notice.empty())
        std::cerr << outcome.notice << std::endl;
    return outcome.shape;
}

// Runs in the reader's child process: refuses by returning a message, never
// by raising tavin_exception (which would log and dump there).
ShapeReadOutcome transferStepFile(const std::string& path)
{
    STEPControl_Reader reader;
    // Transferring after a failed read dereferences the missing model, so a
    // file that cannot be read yields the empty shape the callers handle.
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return {TopoDS_Shape(), std::string(), "Could not read STEP file " + path};
    Interface_Static::SetIVal("read.step.nonmanifold", 1);
    std::string fault = stepLoadFault(reader);
    if (!fault.empty())
        return {TopoDS_Shape(), "STEP file " + getFileName(path) + " is malformed: " + fault, std::string()};
    reader.TransferRoots();
    return {reader.OneShape(), std::string(), std::string()};
}

// True when the shape has an edge: something a mesh can be made of.
bool holdsMeshablePart(const TopoDS_Shape& shape)
{
    return !shape.IsNull() && TopExp_Explorer(shape, TopAbs_EDGE).More();
}

// The transferred roots of a read IGES file. A surface model (no B-Rep
// entity: trimmed and bounded surfaces, each face a root of its own) comes
// out as loose faces, which are sewn along the edges they have in common.
TopoDS_Shape transferIgesRoots(IGESControl_Reader& reader, bool surfaceModel)
{
    reader.ClearShapes();
    reader.TransferRoots();
    const TopoDS_Shape shape = reader.OneShape();
    return surfaceModel ? prepareForMeshing(shape) : shape;
}

// Runs in the reader's child process, like transferStepFile.
ShapeReadOutcome transferIgesFile(const std::string& path)
{
    IGESControl_Reader reader;
    IFSelect_ReturnStatus status = reader.ReadFile(path.c_str());
    std::string name = getFileName(path);
    switch (status) {
    case IFSelect_RetVoid:
        return refusal("No data to process in imported IGES file (" + name + ")");
    case IFSelect_RetDone: {
        if (!endsWithTerminateSection(path))
            return refusal("IGES file (" + name + ") is truncated: its terminate section is missing");
        TopoDS_Shape shape = transferIgesRoots(reader, !holdsBrepEntity(reader));
        if (!holdsMeshablePart(shape))
            return refusal("IGES file " + name + " holds nothing to mesh: no solid, face or edge could be read");
        return {shape, std::string(), std::string()};
    }
    case IFSelect_RetError:
        return refusal("Error in IGES file (" + name + ") input data");
    case IFSelect_RetFail:
        return refusal("IGES file (" + name + ") processing failed");
    case IFSelect_RetStop:
        return refusal("IGES file (" + name + ") processing stopped with error");
    default:
        return refusal("Wrong format of the imported file (" + name + "). Can't import file.");
    }
}

// Runs in the reader's child process, like transferStepFile. OCCT's BREP
// reader loops without end on some cut-off or garbled files (a list of
// curve representations whose end it never finds), hence the child.
ShapeReadOutcome transferBrepFile(const std::string& path)
{
    TopoDS_Shape shape;
    BRep_Builder builder;
    bool read = false;
    std::string failure;
    try {
        read = BRepTools::Read(shape, path.c_str(), builder);
    } catch (const Standard_Failure& error) {
        failure = " (" + describeOcctFailure(error) + ")";
    }
    if (!read)
        return refusal("Could not read BREP file " + path + failure);
    return {shape, std::string(), std::string()};
}

// A BREP file is read at tens of megabytes a second: a read that takes
// longer than this plus a second per megabyte is a reader stuck in a loop.
constexpr std::chrono::seconds brepBaseTimeout{10};

} // namespace

TopoDS_Shape readCadFile(const std::string& path)
{
    std::string extension = upperCase(getFileExtension(path));
    if (extension == ".STP" || extension == ".STEP")
        return readStepFile(path);
    if (extension == ".IGS" || extension == ".IGES")
        return readIgesFile(path);
    throw tavin_exception("File format " + extension + " is not supported. Please choose other CAD file!");
}

TopoDS_Shape readStepFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(stepReaderLock());
    // Set here as well as in the child, where the transfer reads it: the
    // process keeps the value a STEP read leaves behind.
    STEPControl_Controller::Init();
    Interface_Static::SetIVal("read.step.nonmanifold", 1);
    return shapeOrError(readShapeInChild(path, [&path] { return transferStepFile(path); }));
}

TopoDS_Shape readIgesFile(const std::string& path)
{
    return shapeOrError(readShapeInChild(path, [&path] { return transferIgesFile(path); }));
}

TopoDS_Shape readBrepShape(const std::string& path)
{
    std::error_code unknown;
    const auto size = std::filesystem::file_size(path, unknown);
    const auto megabytes = unknown ? 0 : static_cast<long long>(size >> 20);
    return shapeOrError(readShapeInChild(
        path, [&path] { return transferBrepFile(path); }, brepBaseTimeout + std::chrono::seconds(megabytes)));
}

void readBrepFile(TopTools_ListOfShape& shapes, const std::string& path)
{
    if (!fileExists(path))
        return;
    TopoDS_Shape shape = readBrepShape(path);
    if (!shape.IsNull())
        shapes.Append(shape);
}

bool writeStepFile(const TopoDS_Shape& shape, const std::string& path)
{
    STEPControl_Writer writer;
    writer.Transfer(shape, STEPControl_AsIs, Standard_True);
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}

bool writeBrepFile(const TopoDS_Shape& shape, const std::string& path)
{
    return BRepTools::Write(shape, path.c_str(), Standard_True, Standard_True, TopTools_FormatVersion_VERSION_1);
}
