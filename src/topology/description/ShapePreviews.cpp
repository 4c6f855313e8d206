#include "topology/description/ShapePreviews.h"

#include "tavin_exception.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkIdTypeArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataWriter.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Sizes of the preview tessellation: a visual deflection relative to the
// shape's size, as viewers use, coarse enough for large assemblies.
constexpr double relativeDeflection = 0.004;
constexpr double angularDeflection = 20.0 * M_PI / 180.0;

// Values of the cell array "MESH_TYPES", the classification viewers of OCCT
// shapes use for their cells.
enum PreviewMeshType { FREE_EDGE = 3, BOUNDARY_EDGE = 4, SHARED_EDGE = 5, SHADED_FACE = 7 };

double largestExtent(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_False);
    if (box.IsVoid())
        return 0.0;
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    return std::max({xmax - xmin, ymax - ymin, zmax - zmin});
}

// Cells are collected per kind because polydata number lines before polygons;
// the cell data must follow that order.
struct CellList
{
    vtkNew<vtkCellArray> cells;
    std::vector<vtkIdType> subShapeIds;
    std::vector<int> meshTypes;
};

struct Tessellation
{
    vtkNew<vtkPoints> points;
    CellList lines;
    CellList polygons;
};

vtkIdType addPoint(Tessellation& result, const gp_Pnt& point)
{
    return result.points->InsertNextPoint(point.X(), point.Y(), point.Z());
}

void addFaceTriangles(const TopoDS_Face& face, vtkIdType subShapeId, Tessellation& result)
{
    TopLoc_Location location;
    Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
    if (triangulation.IsNull())
        return;
    const gp_Trsf transformation = location.Transformation();
    const vtkIdType offset = result.points->GetNumberOfPoints();
    for (int i = 1; i <= triangulation->NbNodes(); ++i)
        addPoint(result, triangulation->Node(i).Transformed(transformation));
    // A reversed face shows its other side: its triangles are turned round.
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (int i = 1; i <= triangulation->NbTriangles(); ++i) {
        int n1, n2, n3;
        triangulation->Triangle(i).Get(n1, n2, n3);
        if (reversed)
            std::swap(n2, n3);
        vtkIdType corners[3] = {offset + n1 - 1, offset + n2 - 1, offset + n3 - 1};
        result.polygons.cells->InsertNextCell(3, corners);
        result.polygons.subShapeIds.push_back(subShapeId);
        result.polygons.meshTypes.push_back(SHADED_FACE);
    }
}

void addEdgePolyline(const TopoDS_Edge& edge, vtkIdType subShapeId, int meshType, double deflection,
                     Tessellation& result)
{
    if (BRep_Tool::Degenerated(edge))
        return;
    BRepAdaptor_Curve curve(edge);
    GCPnts_TangentialDeflection sampler(curve, angularDeflection, deflection);
    if (sampler.NbPoints() < 2)
        return;
    std::vector<vtkIdType> ids;
    for (int i = 1; i <= sampler.NbPoints(); ++i)
        ids.push_back(addPoint(result, sampler.Value(i)));
    result.lines.cells->InsertNextCell(static_cast<vtkIdType>(ids.size()), ids.data());
    result.lines.subShapeIds.push_back(subShapeId);
    result.lines.meshTypes.push_back(meshType);
}

int edgeMeshType(int adjacentFaces)
{
    if (adjacentFaces == 0)
        return FREE_EDGE;
    return adjacentFaces == 1 ? BOUNDARY_EDGE : SHARED_EDGE;
}

// Faces and edges are numbered together, faces first, each distinct
// sub-shape once.
void tessellate(const TopoDS_Shape& shape, double deflection, Tessellation& result)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
        addFaceTriangles(TopoDS::Face(faces(i)), i - 1, result);

    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdges);
    for (int i = 1; i <= facesOfEdges.Extent(); ++i) {
        int meshType = edgeMeshType(facesOfEdges(i).Extent());
        addEdgePolyline(TopoDS::Edge(facesOfEdges.FindKey(i)), faces.Extent() + i - 1, meshType, deflection,
                        result);
    }
}

void appendCellData(const CellList& cells, vtkIdTypeArray* subShapeIds, vtkIntArray* meshTypes)
{
    for (std::size_t i = 0; i < cells.subShapeIds.size(); ++i) {
        subShapeIds->InsertNextValue(cells.subShapeIds[i]);
        meshTypes->InsertNextValue(cells.meshTypes[i]);
    }
}

vtkSmartPointer<vtkPolyData> toPolyData(const Tessellation& tessellation)
{
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(tessellation.points);
    polyData->SetLines(tessellation.lines.cells);
    polyData->SetPolys(tessellation.polygons.cells);
    vtkNew<vtkIdTypeArray> subShapeIds;
    subShapeIds->SetName("SUBSHAPE_IDS");
    vtkNew<vtkIntArray> meshTypes;
    meshTypes->SetName("MESH_TYPES");
    appendCellData(tessellation.lines, subShapeIds, meshTypes);
    appendCellData(tessellation.polygons, subShapeIds, meshTypes);
    polyData->GetCellData()->AddArray(subShapeIds);
    polyData->GetCellData()->AddArray(meshTypes);
    return polyData;
}

// Null when the shape has nothing to show or cannot be tessellated.
vtkSmartPointer<vtkPolyData> previewPolyData(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return nullptr;
    try {
        // Meshing stores triangulations in the shape's TShapes, which every
        // shape sharing them sees: mesh a copy that nobody else holds.
        TopoDS_Shape copy = BRepBuilderAPI_Copy(shape, Standard_True, Standard_False).Shape();
        double extent = largestExtent(copy);
        if (!(extent > 0.0))
            return nullptr;
        double deflection = relativeDeflection * extent;
        BRepMesh_IncrementalMesh(copy, deflection, Standard_False, angularDeflection, Standard_False);
        Tessellation tessellation;
        tessellate(copy, deflection, tessellation);
        if (tessellation.points->GetNumberOfPoints() == 0)
            return nullptr;
        return toPolyData(tessellation);
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

enum class PreviewResult { WRITTEN, NOTHING_TO_SHOW, WRITE_FAILED };

// Writes the preview, or reports why not; raises nothing of its own, so that
// preview threads can report a failure without each building an error.
PreviewResult writePreviewFile(const TopoDS_Shape& shape, const std::string& path)
{
    vtkSmartPointer<vtkPolyData> polyData = previewPolyData(shape);
    if (!polyData)
        return PreviewResult::NOTHING_TO_SHOW;
    vtkNew<vtkPolyDataWriter> writer;
    writer->SetFileName(path.c_str());
    writer->SetFileTypeToASCII();
    writer->SetInputData(polyData);
    if (writer->Write() != 1) {
        // A half-written preview would be read as a broken shape.
        std::remove(path.c_str());
        return PreviewResult::WRITE_FAILED;
    }
    return PreviewResult::WRITTEN;
}

// Joins every started thread, also when starting a later one fails.
class ThreadGroup
{
public:
    ThreadGroup() = default;
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup() { joinAll(); }

    template <class Work>
    void start(Work work)
    {
        errors.emplace_back();
        std::exception_ptr* error = &errors.back();
        threads.emplace_back([work, error]() {
            try {
                work();
            } catch (...) {
                *error = std::current_exception();
            }
        });
    }

    // Joins in start order, then raises the first error (in start order).
    void finish()
    {
        joinAll();
        for (const std::exception_ptr& error : errors) {
            if (error)
                std::rethrow_exception(error);
        }
    }

private:
    void joinAll()
    {
        for (std::thread& thread : threads) {
            if (thread.joinable())
                thread.join();
        }
    }

    // A deque keeps its elements in place while it grows, so a running thread
    // may write its slot while later threads are started.
    std::deque<std::exception_ptr> errors;
    std::vector<std::thread> threads;
};

} // namespace

bool writeVtkPreview(const TopoDS_Shape& shape, const std::string& path)
{
    PreviewResult result = writePreviewFile(shape, path);
    if (result == PreviewResult::WRITE_FAILED)
        throw tavin_exception("Could not write VTK preview " + path);
    return result == PreviewResult::WRITTEN;
}

nlohmann::json writeVolumePreviews(const TopoDS_Shape& shape, const std::string& folder, int index)
{
    // One result slot per file, written by its thread only.
    std::deque<std::pair<std::string, PreviewResult>> results;
    auto startPreview = [&results](ThreadGroup& threads, const TopoDS_Shape& part, const std::string& path) {
        results.emplace_back(path, PreviewResult::NOTHING_TO_SHOW);
        PreviewResult* result = &results.back().second;
        threads.start([part, path, result]() { *result = writePreviewFile(part, path); });
    };

    nlohmann::json boundaries = nlohmann::json::array();
    ThreadGroup threads;
    int number = 0;
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next(), ++number) {
        std::string name = "Face_" + std::to_string(number);
        std::string path = folder + "/" + name + ".vtk";
        startPreview(threads, explorer.Current(), path);
        boundaries.push_back({{"id", number}, {"name", name}, {"previewPath", path}});
    }
    std::string volumeName = "Volume_" + std::to_string(index + 1);
    std::string volumePath = folder + "/" + volumeName + ".vtk";
    startPreview(threads, shape, volumePath);
    threads.finish();
    // One error for the whole set: a missing folder fails every file alike.
    for (const auto& [path, result] : results) {
        if (result == PreviewResult::WRITE_FAILED)
            throw tavin_exception("Could not write VTK preview " + path);
    }
    return {{"id", index}, {"boundaries", boundaries}, {"name", volumeName}, {"previewPath", volumePath}};
}
