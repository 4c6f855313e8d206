#include "mesh/netgen/FaceBoundary.h"

#include "tavin_exception.h"

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// One use of an edge in the face's wires, with the curve on the face that
// belongs to that use.
struct EdgeUse
{
    bool reversed;
    Handle(Geom2d_Curve) pcurve;
    double first, last;
};

struct BoundaryEdge
{
    TopoDS_Edge edge;
    Handle(Geom_Curve) curve;
    double s0 = 0, s1 = 0;
    bool closed = false;
    double tolerance = 0;
    Bnd_Box box;
    std::vector<EdgeUse> uses;
};

struct SegmentOnEdge
{
    int edge;
    std::array<double, 2> t; // normalised edge parameters of the two ends
};

gp_Pnt toOcc(const netgen::Point<3>& p)
{
    return gp_Pnt(p(0), p(1), p(2));
}

double edgeTolerance(const TopoDS_Edge& edge)
{
    return std::max({BRep_Tool::Tolerance(edge), BRep_Tool::Tolerance(TopExp::FirstVertex(edge)),
                     BRep_Tool::Tolerance(TopExp::LastVertex(edge))});
}

EdgeUse makeUse(const TopoDS_Edge& edge, const TopoDS_Face& face)
{
    EdgeUse use{edge.Orientation() == TopAbs_REVERSED, nullptr, 0, 0};
    use.pcurve = BRep_Tool::CurveOnSurface(edge, face, use.first, use.last);
    if (use.pcurve.IsNull())
        throw tavin_exception("Surface meshing: an edge of the face has no curve on the face");
    return use;
}

std::vector<BoundaryEdge> collectBoundaryEdges(const TopoDS_Face& face, double tolerance)
{
    std::vector<BoundaryEdge> edges;
    for (TopExp_Explorer explorer(face, TopAbs_EDGE); explorer.More(); explorer.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(explorer.Current());
        if (BRep_Tool::Degenerated(edge))
            continue;
        auto known = std::find_if(edges.begin(), edges.end(), [&](const BoundaryEdge& e) { return e.edge.IsSame(edge); });
        if (known != edges.end()) {
            known->uses.push_back(makeUse(edge, face));
            continue;
        }
        BoundaryEdge entry;
        entry.edge = edge;
        entry.curve = BRep_Tool::Curve(edge, entry.s0, entry.s1);
        if (entry.curve.IsNull())
            continue;
        entry.closed = TopExp::FirstVertex(edge).IsSame(TopExp::LastVertex(edge));
        entry.tolerance = tolerance + 2 * edgeTolerance(edge);
        BRepBndLib::Add(edge, entry.box);
        entry.box.Enlarge(entry.tolerance);
        entry.uses.push_back(makeUse(edge, face));
        edges.push_back(entry);
    }
    return edges;
}

gp_Pnt pointAt(const BoundaryEdge& edge, double t)
{
    return edge.curve->Value(edge.s0 + t * (edge.s1 - edge.s0));
}

// Normalised parameter of p on the edge by projection; -1 when p is off it.
double projectedParameter(const BoundaryEdge& edge, const gp_Pnt& p)
{
    gp_Pnt projection;
    double parameter = 0;
    ShapeAnalysis_Curve analysis;
    double distance = analysis.Project(edge.curve, p, edge.tolerance, projection, parameter, edge.s0, edge.s1, Standard_False);
    if (distance > edge.tolerance || edge.s1 == edge.s0)
        return -1;
    return std::clamp((parameter - edge.s0) / (edge.s1 - edge.s0), 0.0, 1.0);
}

// On a closed edge the shared vertex is both t = 0 and t = 1: take the one
// next to the segment's other end.
void resolveClosedEnds(std::array<double, 2>& t)
{
    for (int j = 0; j < 2; ++j) {
        const double other = t[1 - j];
        if (t[j] < 1e-9 && other > 0.5)
            t[j] = 1;
        else if (t[j] > 1 - 1e-9 && other < 0.5)
            t[j] = 0;
    }
}

// The edge parameters of the segment's ends on the edge, or nothing when the
// segment does not lie on it.
bool locateOnEdge(const BoundaryEdge& edge, const netgen::Segment& segment, const std::array<gp_Pnt, 2>& ends,
                  std::array<double, 2>& t)
{
    if (edge.box.IsOut(ends[0]) || edge.box.IsOut(ends[1]))
        return false;
    bool byParameter = true;
    for (int j = 0; j < 2; ++j) {
        t[j] = segment.epgeominfo[j].dist;
        byParameter = byParameter && t[j] >= 0 && t[j] <= 1 && pointAt(edge, t[j]).Distance(ends[j]) <= edge.tolerance;
    }
    if (byParameter)
        return true;
    for (int j = 0; j < 2; ++j) {
        t[j] = projectedParameter(edge, ends[j]);
        if (t[j] < 0)
            return false;
    }
    if (edge.closed)
        resolveClosedEnds(t);
    return true;
}

// How far the segment's middle lies from the edge's point halfway between
// the ends' parameters: the chord's sag on the edge it was cut from, much
// more on a neighbour that merely passes within tolerance of both ends.
double misfit(const BoundaryEdge& edge, const SegmentOnEdge& candidate, const std::array<gp_Pnt, 2>& ends)
{
    const gp_Pnt middle((ends[0].XYZ() + ends[1].XYZ()) / 2);
    return pointAt(edge, 0.5 * (candidate.t[0] + candidate.t[1])).Distance(middle);
}

// Best fitting edge first. Where vertex tolerances are large against the
// segments (a short edge of a coarse model), a segment next to a vertex lies
// within tolerance of the neighbouring edge as well; taken for that edge it
// would be turned the neighbour's way and open the boundary. The order is
// stable, so that segments which fit several edges equally well are still
// spread over them in turn.
void rankByFit(std::vector<SegmentOnEdge>& candidates, const std::vector<BoundaryEdge>& edges,
               const std::array<gp_Pnt, 2>& ends)
{
    if (candidates.size() < 2)
        return;
    std::vector<std::pair<double, SegmentOnEdge>> ranked;
    for (const SegmentOnEdge& candidate : candidates)
        ranked.emplace_back(misfit(edges[candidate.edge], candidate, ends), candidate);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < ranked.size(); ++k)
        candidates[k] = ranked[k].second;
}

std::vector<std::vector<SegmentOnEdge>> findCandidates(const netgen::Mesh& mesh, const std::vector<BoundaryEdge>& edges)
{
    std::vector<std::vector<SegmentOnEdge>> candidates(int(mesh.GetNSeg()) + 1);
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const netgen::Segment& segment = mesh.LineSegment(i);
        const std::array<gp_Pnt, 2> ends{toOcc(mesh.Point(segment[0])), toOcc(mesh.Point(segment[1]))};
        for (std::size_t e = 0; e < edges.size(); ++e) {
            std::array<double, 2> t{};
            if (locateOnEdge(edges[e], segment, ends, t))
                candidates[i].push_back({static_cast<int>(e), t});
        }
        if (candidates[i].empty())
            throw tavin_exception("Surface meshing: boundary segment " + std::to_string(i) + " lies on no edge of the face");
        rankByFit(candidates[i], edges, ends);
    }
    return candidates;
}

// Segments between the same two points that fit several edges (two edges
// joining the same vertices, each in one segment) are spread over those
// edges, one each, so that every edge keeps its own segment.
std::vector<SegmentOnEdge> assignEdges(const netgen::Mesh& mesh, const std::vector<std::vector<SegmentOnEdge>>& candidates)
{
    std::vector<SegmentOnEdge> assigned(candidates.size(), SegmentOnEdge{-1, {0, 0}});
    std::map<std::pair<int, int>, std::size_t> seen;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const netgen::Segment& segment = mesh.LineSegment(i);
        std::pair<int, int> key = std::minmax(int(segment[0]), int(segment[1]));
        std::size_t count = candidates[i].size() > 1 ? seen[key]++ : 0;
        assigned[i] = candidates[i][count % candidates[i].size()];
    }
    return assigned;
}

void swapEnds(netgen::Segment& segment)
{
    std::swap(segment[0], segment[1]);
    std::swap(segment.epgeominfo[0], segment.epgeominfo[1]);
}

// Turns the segment the way the use runs and fills its ends' (u, v).
void fitToUse(netgen::Segment& segment, const EdgeUse& use, std::array<double, 2> t, int faceNumber)
{
    if ((t[0] > t[1]) != use.reversed) {
        swapEnds(segment);
        std::swap(t[0], t[1]);
    }
    for (int j = 0; j < 2; ++j) {
        gp_Pnt2d uv = use.pcurve->Value(use.first + t[j] * (use.last - use.first));
        segment.epgeominfo[j].dist = t[j];
        segment.epgeominfo[j].u = uv.X();
        segment.epgeominfo[j].v = uv.Y();
    }
    segment.si = faceNumber;
}

} // namespace

void completeFaceBoundary(netgen::Mesh& mesh, const netgen::OCCGeometry& geometry, int faceNumber)
{
    const TopoDS_Face face = TopoDS::Face(geometry.fmap(faceNumber));
    const std::vector<BoundaryEdge> edges = collectBoundaryEdges(face, 1e-5 * geometry.boundingbox.Diam());
    const std::vector<SegmentOnEdge> assigned = assignEdges(mesh, findCandidates(mesh, edges));

    // A seam merged once gets its second side; one merged with both sides
    // keeps them (each side takes one use of the edge).
    using SideKey = std::pair<int, std::pair<int, int>>;
    std::map<SideKey, std::size_t> sideCount;
    std::vector<std::size_t> sideOf(int(mesh.GetNSeg()) + 1, 0);
    auto keyOf = [&](int i) {
        const netgen::Segment& segment = mesh.LineSegment(i);
        return SideKey(assigned[i].edge, std::minmax(int(segment[0]), int(segment[1])));
    };
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i)
        sideOf[i] = sideCount[keyOf(i)]++;

    std::vector<netgen::Segment> secondSides;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const BoundaryEdge& edge = edges[assigned[i].edge];
        const bool needsSecondSide = edge.uses.size() > 1 && sideCount[keyOf(i)] == 1;
        netgen::Segment& segment = mesh.LineSegment(i);
        fitToUse(segment, edge.uses[std::min(sideOf[i], edge.uses.size() - 1)], assigned[i].t, faceNumber);
        if (needsSecondSide) {
            netgen::Segment other = segment;
            fitToUse(other, edge.uses[1], {other.epgeominfo[0].dist, other.epgeominfo[1].dist}, faceNumber);
            secondSides.push_back(other);
        }
    }
    for (const netgen::Segment& other : secondSides)
        mesh.AddSegment(other);
}
