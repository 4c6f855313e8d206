/*
 * Computes sizes, centres, boxes and distances of shapes through OCCT global properties.
 * getShapeStatistics dispatches on getMainShapeType: a vertex gives only a centre, an edge a
 * length, a face an area plus axial volume, any other type a volume; all but vertices then get an
 * optimal bounding box. The smaller get functions call the same three property helpers, so each
 * call integrates the shape again.
 */
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/ShapeGeometry.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

namespace {

// Threshold for length, area and volume alike, in model units.
constexpr double negligibleMeasure = 1e-8;
// Returned by getMinEdgeLength when the shape has no edge.
constexpr double noEdgeLength = 1e20;

GProp_GProps linearProperties(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    // Exact geometry, not triangulation; shared sub-shapes are counted once per occurrence.
    BRepGProp::LinearProperties(shape, properties, Standard_False, Standard_False);
    return properties;
}

GProp_GProps surfaceProperties(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(shape, properties, Standard_False, Standard_False);
    return properties;
}

GProp_GProps volumeProperties(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    // OnlyClosed is false, so open shells contribute too.
    BRepGProp::VolumeProperties(shape, properties, Standard_False, Standard_False, Standard_False);
    return properties;
}

void setCentre(ShapeStatistics& stats, const gp_Pnt& centre)
{
    stats.centreX = centre.X();
    stats.centreY = centre.Y();
    stats.centreZ = centre.Z();
}

void setOptimalBox(const TopoDS_Shape& shape, ShapeStatistics& stats)
{
    try {
        Bnd_Box box;
        // No gap and no shape tolerance, so the box follows the geometry itself.
        box.SetGap(0.0);
        BRepBndLib::AddOptimal(shape, box, Standard_True, Standard_False);
        gp_Pnt upper = box.CornerMax();
        gp_Pnt lower = box.CornerMin();
        stats.maxX = upper.X();
        stats.maxY = upper.Y();
        stats.maxZ = upper.Z();
        stats.minX = lower.X();
        stats.minY = lower.Y();
        stats.minZ = lower.Z();
    } catch (const Standard_Failure&) {
        throw tavin_exception("Could not compute bounding box for shape during getShapeStatistics");
    } catch (const std::exception&) {
        throw tavin_exception("Could not compute bounding box for shape during getShapeStatistics");
    }
}

} // namespace

void getShapeStatistics(const TopoDS_Shape& shape, ShapeStatistics& stats)
{
    switch (getMainShapeType(shape)) {
    case TopAbs_VERTEX: {
        TopExp_Explorer explorer(shape, TopAbs_VERTEX);
        // Only the first vertex is used; with none, stats stay untouched.
        if (explorer.More())
            setCentre(stats, BRep_Tool::Pnt(TopoDS::Vertex(explorer.Current())));
        // Returns before the box step, so vertex statistics get no bounding box.
        return;
    }
    case TopAbs_EDGE: {
        GProp_GProps properties = linearProperties(shape);
        setCentre(stats, properties.CentreOfMass());
        stats.length = properties.Mass();
        break;
    }
    case TopAbs_FACE: {
        GProp_GProps properties = surfaceProperties(shape);
        setCentre(stats, properties.CentreOfMass());
        stats.area = properties.Mass();
        // Uses the centre just set, so the axial volume is non-zero only when the face's centre of
        // mass has z exactly 0.
        stats.axialVolume = getAxialVolume(&shape, stats.centreZ);
        break;
    }
    // Every other main type is measured by volume.
    default: {
        GProp_GProps properties = volumeProperties(shape);
        setCentre(stats, properties.CentreOfMass());
        stats.volume = properties.Mass();
        break;
    }
    }
    setOptimalBox(shape, stats);
}

ShapeStatistics getShapeStatistics(const TopoDS_Shape& shape)
{
    ShapeStatistics stats;
    getShapeStatistics(shape, stats);
    return stats;
}

bool isNegligible(const TopoDS_Shape& shape)
{
    switch (getMainShapeType(shape)) {
    case TopAbs_EDGE:
        // A reversed solid has negative volume and so also counts as negligible.
        return getLength(shape) < negligibleMeasure;
    case TopAbs_FACE:
        return getArea(shape) < negligibleMeasure;
    case TopAbs_SOLID:
        return getVolume(shape) < negligibleMeasure;
    default:
        // Vertices and other types never count as negligible.
        return false;
    }
}

double getBoundingBoxDiagonal(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    box.SetGap(0.0);
    // Unlike setOptimalBox this box is not optimal and may be larger; a void box, such as that of
    // an empty compound, gives 0.
    BRepBndLib::Add(shape, box, Standard_True);
    if (box.IsVoid())
        return 0.0;
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    // For a box spanning 3 by 4 by 0 the diagonal is 5.
    return std::sqrt((xmax - xmin) * (xmax - xmin) + (ymax - ymin) * (ymax - ymin) + (zmax - zmin) * (zmax - zmin));
}

double getMinEdgeLength(const TopoDS_Shape& shape)
{
    double shortest = noEdgeLength;
    // Each occurrence of an edge is measured separately, shared edges included.
    for (TopExp_Explorer explorer(shape, TopAbs_EDGE); explorer.More(); explorer.Next())
        shortest = std::min(shortest, getLength(explorer.Current()));
    return shortest;
}

double getVolume(const TopoDS_Shape& shape)
{
    return volumeProperties(shape).Mass();
}

double getArea(const TopoDS_Shape& shape)
{
    return surfaceProperties(shape).Mass();
}

double getLength(const TopoDS_Shape& shape)
{
    return linearProperties(shape).Mass();
}

ShapeDistance getMinDistance(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    ShapeDistance best;
    BRepExtrema_DistShapeShape distance(a, b, Extrema_ExtFlag_MINMAX, Extrema_ExtAlgo_Grad);
    // When extrema fail, the defaults of ShapeDistance are returned.
    if (!distance.IsDone())
        return best;
    // Solutions are 1-based; the smallest is kept, with its vector pointing from a to b.
    for (int i = 1; i <= distance.NbSolution(); ++i) {
        gp_Pnt onA = distance.PointOnShape1(i);
        gp_Pnt onB = distance.PointOnShape2(i);
        double d = onA.Distance(onB);
        if (d < best.distance) {
            best.distance = d;
            best.vector = gp_Vec(onA, onB);
        }
    }
    return best;
}

void getCentreOfMass(const TopoDS_Shape& shape, gp_Pnt& point)
{
    // For vertices and other types the point is left unchanged.
    switch (getMainShapeType(shape)) {
    case TopAbs_SOLID:
        point = volumeProperties(shape).CentreOfMass();
        break;
    case TopAbs_FACE:
        point = surfaceProperties(shape).CentreOfMass();
        break;
    case TopAbs_EDGE:
        point = linearProperties(shape).CentreOfMass();
        break;
    default:
        break;
    }
}

bool hasInternalFaces(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape shells;
    // Only faces inside shells are inspected; loose faces are ignored.
    TopExp::MapShapes(shape, TopAbs_SHELL, shells);
    TopTools_IndexedMapOfShape faces;
    for (int i = 1; i <= shells.Extent(); ++i) {
        // All shells add to one map, so the inner loop also re-checks earlier shells' faces; any
        // INTERNAL face found returns true.
        TopExp::MapShapes(shells(i), TopAbs_FACE, faces);
        for (int j = 1; j <= faces.Extent(); ++j) {
            if (faces(j).Orientation() == TopAbs_INTERNAL)
                return true;
        }
    }
    return false;
}
