/*
 * Decides whether two vertices, edges, faces or solids are geometrically the same. Vertices are
 * compared by point distance; the other shapes by measure (length, area or volume), centre of mass
 * and bounding box, each within a relative tolerance. The cheap measure and centre are compared
 * first and the boxes last, taking the values from the shared ShapeMeasureCache when it is enabled
 * and computing them directly otherwise. Triangulation and triangulation-based boxing happen under
 * one process-wide mutex, which the entry points take; the Unlocked helper expects its caller to
 * hold it.
 */
#include "topology/ShapeAlgorithms/GeometricEquality.h"

#include "topology/ShapeAlgorithms/ShapeMeasureCache.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr double vertexTolerance = 1e-6;
constexpr double relativeMeasureTolerance = 0.001;
constexpr double relativeCentreTolerance = 0.001;
constexpr double relativeBoxTolerance = 0.04;
constexpr double relativeDeflection = 0.001;
constexpr double angularDeflection = 0.5;

// Triangulations live in TShapes that every copy of a shape shares, so
// meshing one shape while another thread meshes or boxes an overlapping one
// would race; every triangulation and triangulation-based box goes through it.
std::mutex& triangulationLock()
{
    static std::mutex lock;
    return lock;
}

Bnd_Box triangulationBox(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    // With the triangulation flag on, the box follows the triangulation where the shape has one.
    BRepBndLib::Add(shape, box, Standard_True);
    return box;
}

double largestExtent(const Bnd_Box& box)
{
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    return std::max({xmax - xmin, ymax - ymin, zmax - zmin});
}

void triangulateUnlocked(const TopoDS_Shape& shape)
{
    // A degenerated edge has no 3D curve to mesh, so it is left alone.
    if (shape.ShapeType() == TopAbs_EDGE && BRep_Tool::Degenerated(TopoDS::Edge(shape)))
        return;
    Bnd_Box box = triangulationBox(shape);
    // A shape with nothing to box, such as an empty compound, gives a void box and is skipped.
    if (box.IsVoid())
        return;
    double extent = largestExtent(box);
    // A zero deflection would make the mesher refine without end.
    if (!(extent > 0.0))
        return;
    // The linear deflection is absolute and scales with the shape: an extent of 200 gives 0.2,
    // with an angular deflection of 0.5 rad and no parallel meshing.
    BRepMesh_IncrementalMesh(shape, relativeDeflection * extent, Standard_False, angularDeflection,
                             Standard_False);
}

GProp_GProps globalProperties(const TopoDS_Shape& shape, MeasureKind kind)
{
    GProp_GProps properties;
    switch (kind) {
    case MeasureKind::LENGTH:
        // With the triangulation flag off, the measure and centre come from the exact curves and
        // surfaces; the triangulation made beforehand serves only the boxes.
        BRepGProp::LinearProperties(shape, properties, Standard_False, Standard_False);
        break;
    case MeasureKind::AREA:
        BRepGProp::SurfaceProperties(shape, properties, Standard_False, Standard_False);
        break;
    case MeasureKind::VOLUME:
        BRepGProp::VolumeProperties(shape, properties, Standard_False, Standard_False, Standard_False);
        break;
    }
    return properties;
}

// The length scale of the centre tolerance: the measure brought to a length.
double lengthScale(double measure, MeasureKind kind)
{
    switch (kind) {
    case MeasureKind::LENGTH:
        return measure;
    case MeasureKind::AREA:
        // An area of 4 gives a scale of 2, so centres may lie up to 0.002 apart; a volume of 8
        // gives the same scale.
        return std::sqrt(measure);
    case MeasureKind::VOLUME:
        return std::pow(measure, 1.0 / 3.0);
    }
    return measure;
}

// The cheap part of the comparison, before any bounding box is looked at.
// With a negative first measure the allowed difference is negative, so a
// reversed solid equals nothing; NaN scales fail the comparison too.
bool haveSameMeasureAndCentre(double m1, const gp_Pnt& c1, double m2, const gp_Pnt& c2, MeasureKind kind)
{
    // The tolerance scales with the first measure only: with m1 = 100, m2 may differ by up to 0.1,
    // so 100.05 passes.
    if (std::abs(m1 - m2) > relativeMeasureTolerance * m1)
        return false;
    double allowed = relativeCentreTolerance * lengthScale(m1, kind);
    return c1.IsEqual(c2, allowed);
}

// The comparison without cache: triangulate both, compare properties, and only
// then compute the boxes.
bool isSameUncached(const TopoDS_Shape& a, const TopoDS_Shape& b, MeasureKind kind)
{
    std::lock_guard<std::mutex> guard(triangulationLock());
    triangulateUnlocked(a);
    triangulateUnlocked(b);
    GProp_GProps pa = globalProperties(a, kind);
    GProp_GProps pb = globalProperties(b, kind);
    if (!haveSameMeasureAndCentre(pa.Mass(), pa.CentreOfMass(), pb.Mass(), pb.CentreOfMass(), kind))
        return false;
    // Boxes are computed only after measure and centre match, still under the lock so that they
    // see the triangulations just made.
    return haveSimilarBoxes(triangulationBox(a), triangulationBox(b));
}

bool isSameMeasured(const TopoDS_Shape& a, const TopoDS_Shape& b, MeasureKind kind)
{
    ShapeMeasureCache& cache = ShapeMeasureCache::shared();
    // With the cache off, every comparison triangulates and measures both shapes again.
    if (!cache.isEnabled())
        return isSameUncached(a, b, kind);
    ComparisonMeasures ma = cache.measuresOf(a, kind);
    ComparisonMeasures mb = cache.measuresOf(b, kind);
    if (!haveSameMeasureAndCentre(ma.measure, ma.centre, mb.measure, mb.centre, kind))
        return false;
    return haveSimilarBoxes(ma.box, mb.box);
}

} // namespace

bool isSameVertex(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    gp_Pnt pa = BRep_Tool::Pnt(TopoDS::Vertex(a));
    gp_Pnt pb = BRep_Tool::Pnt(TopoDS::Vertex(b));
    // An absolute tolerance, unlike the relative ones of the other kinds; TopoDS::Vertex raises
    // when a shape is not a vertex.
    return pa.IsEqual(pb, vertexTolerance);
}

bool isSameEdge(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return isSameMeasured(a, b, MeasureKind::LENGTH);
}

bool isSameFace(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return isSameMeasured(a, b, MeasureKind::AREA);
}

bool isSameSolid(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return isSameMeasured(a, b, MeasureKind::VOLUME);
}

bool haveSimilarBoundingBoxes(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    std::lock_guard<std::mutex> guard(triangulationLock());
    // Triangulates nothing, so each box follows whatever triangulation the shape already has.
    return haveSimilarBoxes(triangulationBox(a), triangulationBox(b));
}

bool haveSimilarBoxes(const Bnd_Box& a, const Bnd_Box& b)
{
    double ca[6], cb[6];
    a.Get(ca[0], ca[1], ca[2], ca[3], ca[4], ca[5]);
    b.Get(cb[0], cb[1], cb[2], cb[3], cb[4], cb[5]);
    // Boxes with largest extents 10 and 10.2 give a tolerance of 0.408, which each of the six
    // corner coordinates must stay strictly below.
    double tolerance = relativeBoxTolerance * std::max(largestExtent(a), largestExtent(b));
    for (int i = 0; i < 6; ++i) {
        if (!(std::abs(ca[i] - cb[i]) < tolerance))
            return false;
    }
    return true;
}

void prepareTriangulation(const TopoDS_Shape& shape)
{
    std::lock_guard<std::mutex> guard(triangulationLock());
    triangulateUnlocked(shape);
}

ComparisonMeasures computeComparisonMeasures(const TopoDS_Shape& shape, MeasureKind kind)
{
    // Triangulation, properties and box are made under one lock, so the box reflects the
    // triangulation made here.
    std::lock_guard<std::mutex> guard(triangulationLock());
    triangulateUnlocked(shape);
    GProp_GProps properties = globalProperties(shape, kind);
    ComparisonMeasures measures;
    measures.measure = properties.Mass();
    measures.centre = properties.CentreOfMass();
    measures.box = triangulationBox(shape);
    return measures;
}
