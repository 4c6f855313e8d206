/*
 * Fills a ShapeSummary from one shape: validity by the OCCT checker, counts of distinct solids,
 * faces and edges, the number of degenerated edges, the shortest real edge, the volume and the
 * bounding box. describeSummary turns the result into one report line. A null shape returns the
 * all-default summary.
 */
#include "ShapeSummary.h"

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <limits>

#include <sstream>

namespace {

int countDistinct(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    // MapShapes keeps each sub-shape once, so an edge shared by two faces counts once.
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

void measureEdges(const TopoDS_Shape& shape, ShapeSummary& summary)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    double shortest = std::numeric_limits<double>::max();
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        if (BRep_Tool::Degenerated(edge)) {
            ++summary.degeneratedEdges;
            continue;
        }
        GProp_GProps properties;
        BRepGProp::LinearProperties(edge, properties);
        shortest = std::min(shortest, properties.Mass());
    }
    // If there are no edges, or every edge is degenerated, shortest still holds the max-double
    // sentinel, so 0 is reported instead; for example, 12 edges of which 2 are degenerated give
    // the minimum of 10 lengths.
    summary.shortestEdge = edges.Extent() > summary.degeneratedEdges ? shortest : 0;
}

}  // namespace

ShapeSummary summarizeShape(const TopoDS_Shape& shape)
{
    ShapeSummary summary;
    if (shape.IsNull())
        return summary;
    summary.valid = BRepCheck_Analyzer(shape).IsValid();
    summary.solids = countDistinct(shape, TopAbs_SOLID);
    summary.faces = countDistinct(shape, TopAbs_FACE);
    summary.edges = countDistinct(shape, TopAbs_EDGE);
    measureEdges(shape, summary);

    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    summary.volume = properties.Mass();

    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    // An empty shape leaves the box void, and its corners then stay 0.
    if (!box.IsVoid())
        box.Get(summary.xMin, summary.yMin, summary.zMin, summary.xMax, summary.yMax, summary.zMax);
    return summary;
}

std::string describeSummary(const ShapeSummary& s)
{
    std::ostringstream out;
    out << (s.valid ? "valid" : "INVALID") << ", " << s.solids << " solids, " << s.faces << " faces, "
        << s.edges << " edges (" << s.degeneratedEdges << " degenerated, shortest " << s.shortestEdge
        << "), volume " << s.volume << ", box (" << s.xMin << ", " << s.yMin << ", "
        << s.zMin << ") - (" << s.xMax << ", " << s.yMax << ", " << s.zMax << ")";
    return out.str();
}
