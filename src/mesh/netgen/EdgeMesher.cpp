/*
 * Divides the geometry's edges into Netgen segments. meshEdges loads the mesh's existing points
 * into a hash grid whose tolerance is 1e-6 of the bounding box diameter, and adds any vertex not
 * yet present. For each usable edge it then calls divideEdgeByLocalSize to place points at equal
 * shares of the integral of length over local size. It maps those points to point numbers through
 * the grid, fusing near-coincident points, and adds one segment per consecutive pair. The grid is
 * shared by all edges, so a point added for one edge is found again by the next.
 */
#include "mesh/netgen/EdgeMesher.h"

#include "mesh/netgen/PointHashGrid.h"
#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <utility>

namespace {

// Number of equal parameter steps; the integral table has kSections + 1 entries, index 0 at s0 and
// index kSections at s1.
constexpr int kSections = 10000;

PointHashGrid::Point toArray(const gp_Pnt& p)
{
    return {p.X(), p.Y(), p.Z()};
}

PointHashGrid::Point toArray(const netgen::Point<3>& p)
{
    return {p(0), p(1), p(2)};
}

// Accumulated length / local size at the 10001 sample points.
std::vector<double> sizeIntegral(const netgen::Mesh& mesh, const Handle(Geom_Curve) & curve, double s0, double s1)
{
    std::vector<double> h(kSections + 1, 0.0);
    gp_Pnt p = curve->Value(s0);
    for (int i = 0; i < kSections; ++i) {
        gp_Pnt q = curve->Value(s0 + (i + 1) / double(kSections) * (s1 - s0));
        // Each step adds the chord between consecutive samples divided by the local size at its
        // far end; e.g. a 10-unit edge with local size 2 everywhere ends with h[kSections] = 5.
        h[i + 1] = h[i] + p.Distance(q) / mesh.GetH(netgen::Point3d(q.X(), q.Y(), q.Z()));
        p = q;
    }
    return h;
}

int segmentCount(double integral)
{
    // A zero local size makes the integral infinite or NaN; both, and counts too large for an int,
    // are rejected before the cast. Rounding takes 2.5 to 3, and 0.3 to 1 because at least one
    // segment is kept.
    if (!std::isfinite(integral) || integral > INT_MAX / 2)
        throw tavin_exception("Edge division failed: the local mesh size along the edge is zero or too small");
    return std::max(1, static_cast<int>(std::floor(integral + 0.5)));
}

int addPoint(netgen::Mesh& mesh, PointHashGrid& grid, const netgen::Point<3>& p)
{
    int number = mesh.AddPoint(netgen::Point3d(p(0), p(1), p(2)), 1);
    // The new point also enters the grid, so a later edge sharing it fuses with it instead of
    // adding a duplicate.
    grid.insert(toArray(p), number);
    return number;
}

bool isShortClosedEdge(const netgen::OCCGeometry& geometry, const TopoDS_Edge& edge, double eps)
{
    // Both ends are the same entry of the vertex map and the whole edge is shorter than the fusing
    // tolerance, so all its points would collapse onto that vertex.
    return geometry.vmap.FindIndex(TopExp::FirstVertex(edge)) == geometry.vmap.FindIndex(TopExp::LastVertex(edge))
        && getLength(edge) < eps;
}

void addEdgeSegments(netgen::Mesh& mesh, const std::vector<int>& numbers, const std::vector<double>& parameters, int edgeNumber,
                     bool reversed)
{
    for (std::size_t k = 1; k < numbers.size(); ++k) {
        netgen::Segment segment;
        segment[0] = numbers[k - 1];
        segment[1] = numbers[k];
        // The segment's edgenr is the emap number plus one, while its end infos carry the plain
        // emap number; a reversed edge swaps ends and parameters together, so each parameter stays
        // with its point.
        segment.edgenr = edgeNumber + 1;
        segment.si = 1;
        segment.cd2i = -1;
        segment.epgeominfo[0].dist = parameters[k - 1];
        segment.epgeominfo[1].dist = parameters[k];
        segment.epgeominfo[0].edgenr = edgeNumber;
        segment.epgeominfo[1].edgenr = edgeNumber;
        if (reversed) {
            std::swap(segment[0], segment[1]);
            std::swap(segment.epgeominfo[0].dist, segment.epgeominfo[1].dist);
            std::swap(segment.epgeominfo[0].u, segment.epgeominfo[1].u);
            std::swap(segment.epgeominfo[0].v, segment.epgeominfo[1].v);
        }
        mesh.AddSegment(segment);
    }
}

// Point numbers along the edge: its vertices (the last point within eps
// wins, as in a scan of all points), then every interior point fused with
// the first point within eps or added.
std::vector<int> edgePointNumbers(netgen::Mesh& mesh, PointHashGrid& grid, const TopoDS_Edge& edge,
                                  const std::vector<netgen::MeshPoint>& interior)
{
    std::vector<int> numbers;
    numbers.reserve(interior.size() + 2);
    numbers.push_back(grid.findHighest(toArray(BRep_Tool::Pnt(TopExp::FirstVertex(edge)))));
    for (const netgen::MeshPoint& p : interior) {
        // A grid result of 0 means no point within tolerance: an interior point is then added,
        // while a missing end vertex is caught below.
        int existing = grid.findLowest(toArray(p));
        numbers.push_back(existing ? existing : addPoint(mesh, grid, p));
    }
    numbers.push_back(grid.findHighest(toArray(BRep_Tool::Pnt(TopExp::LastVertex(edge)))));
    if (numbers.front() == 0 || numbers.back() == 0)
        throw tavin_exception("Edge division failed: an end vertex of the edge is not in the mesh");
    return numbers;
}

} // namespace

void divideEdgeByLocalSize(const netgen::Mesh& mesh, const TopoDS_Edge& edge, std::vector<netgen::MeshPoint>& points,
                           std::vector<double>& parameters)
{
    double s0 = 0, s1 = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, s0, s1);
    if (curve.IsNull())
        throw tavin_exception("Edge division failed: the edge has no 3D curve");
    const std::vector<double> h = sizeIntegral(mesh, curve, s0, s1);
    int n = segmentCount(h[kSections]);
    points.assign(n - 1, netgen::MeshPoint());
    parameters.assign(n + 1, 0.0);

    int i = 1, i1 = 0;
    do {
        // Point i goes at the first sample whose share of the total integral reaches i / n; e.g.
        // with n = 4 and uniform size, point 1 lands at sample 2500, parameter 0.25. i1 advances
        // after every placement, so each point takes a distinct sample.
        if (h[i1] / h[kSections] * n >= i) {
            parameters[i] = i1 / double(kSections);
            gp_Pnt p = curve->Value(s0 + parameters[i] * (s1 - s0));
            points[i - 1] = netgen::MeshPoint(netgen::Point<3>(p.X(), p.Y(), p.Z()), 1);
            ++i;
        }
        ++i1;
        // Running past the last sample keeps only the points placed so far: n becomes i, the
        // vectors shrink to match, and the loop condition then ends the loop.
        if (i1 > kSections) {
            n = i;
            points.resize(n - 1);
            parameters.resize(n + 1);
            std::cout << "divide edge: local h too small" << std::endl;
        }
    } while (i < n);

    parameters[0] = 0;
    parameters[n] = 1;
    // A last interior point at parameter 1 coincides with the end vertex, so it is dropped and the
    // segment count falls by one.
    if (parameters[n - 1] >= parameters[n]) {
        std::cout << "CORRECTED" << std::endl;
        points.resize(n - 2);
        parameters.resize(n);
        parameters[n - 1] = 1;
    }
}

void meshEdges(netgen::Mesh& mesh, const netgen::OCCGeometry& geometry)
{
    // The tolerance scales with the model: a bounding box diameter of 1000 gives 0.001.
    const double eps = 1e-6 * geometry.boundingbox.Diam();
    PointHashGrid grid(eps);
    for (int i = 1; i <= int(mesh.GetNP()); ++i)
        grid.insert(toArray(mesh.Point(i)), i);

    // Vertices are added before any edge, so each edge finds its end points in the grid instead of
    // creating them.
    for (int i = 1; i <= geometry.vmap.Extent(); ++i) {
        gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(geometry.vmap(i)));
        if (!grid.findLowest(toArray(p)))
            addPoint(mesh, grid, netgen::Point<3>(p.X(), p.Y(), p.Z()));
    }

    for (int j = 1; j <= geometry.emap.Extent(); ++j) {
        const TopoDS_Edge edge = TopoDS::Edge(geometry.emap(j));
        if (BRep_Tool::Degenerated(edge))
            continue;
        // g, the edge's emap index, numbers its segments; an edge whose index is below 1 is
        // skipped.
        const int g = geometry.emap.FindIndex(edge);
        if (g < 1)
            continue;
        if (isShortClosedEdge(geometry, edge, eps)) {
            std::cout << "ignoring edge " << g << ". closed edge with length < " << eps << std::endl;
            continue;
        }
        std::vector<netgen::MeshPoint> interior;
        std::vector<double> parameters;
        divideEdgeByLocalSize(mesh, edge, interior, parameters);
        const std::vector<int> numbers = edgePointNumbers(mesh, grid, edge, interior);
        (*netgen::mycout) << "NP = " << int(mesh.GetNP()) << std::endl;
        addEdgeSegments(mesh, numbers, parameters, g, edge.Orientation() == TopAbs_REVERSED);
    }

    if (int(mesh.GetNP()) == 0 || int(mesh.GetNSeg()) == 0)
        throw tavin_exception("No points or segments in 1D mesh");
}
