/*
 * Grows layers of prisms, pyramids and tetrahedra into the tetrahedral volume mesh of one domain,
 * starting from chosen surfaces. The domain's tetrahedra and bounding triangles are copied into a
 * 0-based LayerVolume, with each triangle turned outward and marked as growing or held. The fit
 * turns the cumulative heights into a stack at each point, and the request is refused, before any
 * change to the mesh, when even the thinnest allowed first layer does not fit. The mesh then
 * changes in a fixed order: level points are added, with each original point moved to the top of
 * its stack; layer elements go between the levels; side faces go along walls; and growing
 * triangles and segments move onto the new surface points. Any inverted or flat element found
 * afterwards makes the call throw.
 */
#include <mystdlib.h>
#include <meshing.hpp>

#include "mesh/netgen/BoundaryLayers3D.h"

#include "mesh/netgen/BoundaryLayerFit3D.h"
#include "tavin_exception.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Stream formatting keeps numbers in messages short, for example 0.5 rather than std::to_string's
// 0.500000.
std::string describe(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

Point3 coordinates(const netgen::Point<3>& p)
{
    return {p(0), p(1), p(2)};
}

void checkThicknesses(const std::vector<double>& thicknesses)
{
    // !(thickness > 0) catches zero, negative and NaN values, and isfinite catches infinity.
    for (double thickness : thicknesses)
        if (!(thickness > 0) || !std::isfinite(thickness))
            throw tavin_exception("Boundary layer thicknesses must be positive, got " + describe(thickness));
}

// The domain the surfaces bound from inside, which the layers grow into.
int domainInside(const netgen::Mesh& mesh, const std::vector<int>& surfaceIds)
{
    // Every surface must bound the same domain from inside. With DomainIn values 1 and 1 the
    // result is domain 1, while 1 and 3 throw, naming both.
    if (surfaceIds.empty())
        throw tavin_exception("Boundary layers need at least one surface to grow from");
    int domain = 0;
    for (int id : surfaceIds) {
        if (id < 1 || id > mesh.GetNFD())
            throw tavin_exception("Boundary layers: the volume mesh has no surface " + std::to_string(id));
        const int inside = mesh.GetFaceDescriptor(id).DomainIn();
        if (inside <= 0)
            throw tavin_exception("Boundary layers: surface " + std::to_string(id) + " bounds no domain from inside");
        if (domain != 0 && inside != domain)
            throw tavin_exception("Boundary layers can grow into one domain only; the surfaces bound domains "
                                  + std::to_string(domain) + " and " + std::to_string(inside));
        domain = inside;
    }
    return domain;
}

// Either side counts, so walls that bound the domain from outside belong to its boundary too.
bool boundsDomain(const netgen::Mesh& mesh, int descriptor, int domain)
{
    const netgen::FaceDescriptor& face = mesh.GetFaceDescriptor(descriptor);
    return face.DomainIn() == domain || face.DomainOut() == domain;
}

using Key = std::array<int, 3>;

Key sortedKey(Key key)
{
    // Sorting makes the key independent of corner order, so a surface triangle matches the
    // tetrahedron face on the same three points.
    std::sort(key.begin(), key.end());
    return key;
}

// The volume as the fit sees it (points 0-based: Netgen point i is i - 1),
// with the Netgen numbers of its surface elements.
struct Extracted
{
    LayerVolume volume;
    std::vector<int> surfaceElements;
};

// For every face of a tetrahedron of the domain, the corner opposite it.
std::map<Key, int> oppositeCorners(const netgen::Mesh& mesh, int domain)
{
    // Each tetrahedron adds its four faces, each mapped to the corner not on that face; a face
    // shared by two tetrahedra keeps the corner of the one visited last.
    std::map<Key, int> opposite;
    for (int i = 1; i <= int(mesh.GetNE()); ++i) {
        const netgen::Element& element = mesh.VolumeElement(i);
        if (element.GetIndex() != domain)
            continue;
        // Elements of other kinds in the domain are refused, because the opposite-corner test
        // below needs four-cornered tetrahedra.
        if (element.GetType() != netgen::TET)
            throw tavin_exception("Boundary layers grow into a volume mesh of tetrahedra only; this one has "
                                  + std::to_string(element.GetNP()) + "-cornered elements (layers grown before?)");
        for (int j = 0; j < 4; ++j)
            opposite[sortedKey({int(element[(j + 1) % 4]), int(element[(j + 2) % 4]), int(element[(j + 3) % 4])})] =
                element[j];
    }
    return opposite;
}

Extracted extract(const netgen::Mesh& mesh, int domain, const std::set<int>& surfaces, const std::set<int>& held)
{
    Extracted result;
    LayerVolume& volume = result.volume;
    // All mesh points are copied, not only the domain's, so volume point p is always Netgen point
    // p + 1.
    for (int i = 1; i <= int(mesh.GetNP()); ++i)
        volume.points.push_back(coordinates(mesh.Point(i)));
    const std::map<Key, int> opposite = oppositeCorners(mesh, domain);
    for (int i = 1; i <= int(mesh.GetNE()); ++i) {
        const netgen::Element& element = mesh.VolumeElement(i);
        if (element.GetIndex() == domain)
            volume.tetrahedra.push_back({int(element[0]) - 1, int(element[1]) - 1, int(element[2]) - 1,
                                         int(element[3]) - 1});
    }
    if (volume.tetrahedra.empty())
        throw tavin_exception("Boundary layers need a volume mesh to grow into");
    for (int i = 1; i <= int(mesh.GetNSE()); ++i) {
        const netgen::Element2d& element = mesh.SurfaceElement(i);
        if (!boundsDomain(mesh, element.GetIndex(), domain))
            continue;
        if (element.GetNP() != 3)
            throw tavin_exception("Boundary layers grow from triangles only; surface "
                                  + std::to_string(element.GetIndex()) + " has other elements");
        Key corners{int(element[0]), int(element[1]), int(element[2])};
        const auto found = opposite.find(sortedKey(corners));
        if (found == opposite.end())
            throw tavin_exception("Boundary layers need a volume mesh that meets its surface; surface "
                                  + std::to_string(element.GetIndex()) + " has triangles on no tetrahedron");
        // Outward: the tetrahedron behind the triangle lies against its normal.
        const Point3 a = coordinates(mesh.Point(corners[0]));
        const Point3 b = coordinates(mesh.Point(corners[1]));
        const Point3 c = coordinates(mesh.Point(corners[2]));
        const Point3 d = coordinates(mesh.Point(found->second));
        const Point3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const Point3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        if (n[0] * (d[0] - a[0]) + n[1] * (d[1] - a[1]) + n[2] * (d[2] - a[2]) > 0)
            std::swap(corners[1], corners[2]);
        const int surface = element.GetIndex();
        // A surface on both lists grows and is not held. surfaceElements[t] stays paired with
        // triangles[t].
        volume.triangles.push_back({{corners[0] - 1, corners[1] - 1, corners[2] - 1}, surface,
                                    surfaces.count(surface) > 0, held.count(surface) > 0 && !surfaces.count(surface)});
        result.surfaceElements.push_back(i);
    }
    return result;
}

std::string surfaceName(const std::vector<std::string>& names, int id)
{
    // Names are indexed by surface id from 1; ids outside the list fall back to "surface N".
    return id >= 1 && id <= int(names.size()) ? names[id - 1] : "surface " + std::to_string(id);
}

// Where not even the thinnest allowed first layer fits inside a growing
// surface, the request cannot be met there.
void refuseUnmetRequest(const LayerFitReport& report, const std::vector<double>& thicknesses,
                        const std::vector<std::string>& names)
{
    if (report.refusedBySurface.empty())
        return;
    // Only the first refused surface is named; the others are only counted.
    const auto [surface, points] = report.refusedBySurface.front();
    const double least = kLeastFirstLayerShare * thicknesses.front();
    std::string text = "Boundary layers do not fit on " + surfaceName(names, surface) + ": at "
        + std::to_string(points) + " of its points not even a first layer of " + describe(least)
        + " (a tenth of the requested first layer " + describe(thicknesses.front()) + ") fits";
    // No room at all is reported as a sharp meeting with another surface.
    text += report.roomAtRefused > 0 ? " (room for " + describe(report.roomAtRefused) + " at most)"
                                     : " (the surface meets another one at too sharp an angle there)";
    if (report.refusedBySurface.size() > 1)
        text += "; " + std::to_string(report.refusedBySurface.size() - 1) + " more surfaces fail the same way";
    throw tavin_exception(text + ". Ask for a thinner first layer.");
}

// The points of each growing point's layer levels: [0] a new point on the
// surface, [1..n-1] new points inside, [n] the point itself, moved to the
// top of its stack, where the tetrahedra still meet it.
std::vector<std::vector<int>> addLayerPoints(netgen::Mesh& mesh, const LayerVolume& volume, const LayerStacks& stacks,
                                             const std::vector<double>& heights)
{
    // Rows are indexed by 0-based volume point, and a point with no layers keeps a single entry,
    // itself. With n = 3 the row is {new surface point, new point at level 1, new point at level
    // 2, the original moved to level 3}. The tetrahedra still name the original point, so they end
    // up sitting on top of the stack.
    std::vector<std::vector<int>> levels(volume.points.size());
    for (std::size_t p = 0; p < volume.points.size(); ++p) {
        const int n = stacks.layers[p];
        const int point = int(p) + 1;
        levels[p].push_back(point);
        if (n == 0)
            continue;
        const auto type = mesh.Point(point).Type();
        // The new point at the old position takes over the surface role and keeps the original
        // point type.
        levels[p][0] = mesh.AddPoint(netgen::Point3d(volume.points[p][0], volume.points[p][1], volume.points[p][2]), 1,
                                     type);
        for (int k = 1; k < n; ++k) {
            const Point3 at = layerPosition(volume, stacks, heights, int(p), k);
            levels[p].push_back(mesh.AddPoint(netgen::Point3d(at[0], at[1], at[2]), 1, netgen::INNERPOINT));
        }
        const Point3 top = layerPosition(volume, stacks, heights, int(p), n);
        mesh.Point(point).SetPoint(netgen::Point<3>(top[0], top[1], top[2]));
        mesh.Point(point).SetType(netgen::INNERPOINT);
        levels[p].push_back(point);
    }
    return levels;
}

int levelPoint(const std::vector<std::vector<int>>& levels, int p, int k)
{
    // k is clamped to the last level, so above an ended stack the corner repeats its top point.
    // The corner list from layerElementCorners then has 6, 5 or 4 entries, which are read as a
    // prism, a pyramid or a tetrahedron.
    return levels[p][std::min<std::size_t>(k, levels[p].size() - 1)];
}

void addLayerElements(netgen::Mesh& mesh, const LayerVolume& volume, const std::vector<std::vector<int>>& levels,
                      int domain, BoundaryLayerSummary& summary)
{
    for (const auto& triangle : volume.triangles) {
        if (!triangle.grows)
            continue;
        // The layers run up to the tallest of the three corner stacks.
        std::size_t most = 0;
        for (int p : triangle.corners)
            most = std::max(most, levels[p].size() - 1);
        for (int k = 1; k <= int(most); ++k) {
            std::array<int, 3> bottom, top;
            for (int j = 0; j < 3; ++j) {
                bottom[j] = levelPoint(levels, triangle.corners[j], k - 1);
                top[j] = levelPoint(levels, triangle.corners[j], k);
            }
            const std::vector<int> corners = layerElementCorners(bottom, top);
            const auto type = corners.size() == 6 ? netgen::PRISM : corners.size() == 5 ? netgen::PYRAMID : netgen::TET;
            (type == netgen::PRISM ? summary.prisms : type == netgen::PYRAMID ? summary.pyramids : summary.tetrahedra)++;
            netgen::Element element(type);
            for (std::size_t j = 0; j < corners.size(); ++j)
                element[j] = corners[j];
            element.SetIndex(domain);
            mesh.AddVolumeElement(element);
        }
    }
}

// The sides of the stacks along a wall: per layer a quadrilateral (or the
// triangle left where one stack has ended) on the wall, facing out like the
// wall's triangle on the same edge.
void addWallSides(netgen::Mesh& mesh, const LayerVolume& volume, const std::vector<std::vector<int>>& levels)
{
    // Every non-growing triangle, held or not, counts as a wall here.
    std::map<std::pair<int, int>, int> wallEdges; // directed as in the wall triangle -> surface
    for (const auto& triangle : volume.triangles)
        if (!triangle.grows)
            for (int j = 0; j < 3; ++j)
                wallEdges[{triangle.corners[j], triangle.corners[(j + 1) % 3]}] = triangle.surface;
    for (const auto& triangle : volume.triangles) {
        if (!triangle.grows)
            continue;
        for (int j = 0; j < 3; ++j) {
            // The wall triangle runs the shared edge the other way.
            const int a = triangle.corners[j], b = triangle.corners[(j + 1) % 3];
            // Outward-facing neighbours run a shared edge in opposite directions, so a growing
            // edge a to b meets a wall triangle holding b to a.
            const auto wall = wallEdges.find({b, a});
            if (wall == wallEdges.end())
                continue;
            const int most = int(std::max(levels[a].size(), levels[b].size())) - 1;
            for (int k = 1; k <= most; ++k) {
                // Outward for the wall: b, a at the bottom, then up.
                std::vector<int> side{levelPoint(levels, b, k - 1), levelPoint(levels, a, k - 1), levelPoint(levels, a, k),
                                      levelPoint(levels, b, k)};
                // Repeated points collapse where a stack has ended. For example, {b0, aTop, aTop,
                // b1} becomes the triangle {b0, aTop, b1}. If both stacks have ended, {b, a, a, b}
                // becomes {b, a, b}, then {b, a}, and is skipped.
                side.erase(std::unique(side.begin(), side.end()), side.end());
                if (side.size() > 1 && side.front() == side.back())
                    side.pop_back();
                if (side.size() < 3)
                    continue;
                netgen::Element2d element(int(side.size()));
                for (std::size_t i = 0; i < side.size(); ++i)
                    element[i] = side[i];
                // The side face takes the face descriptor of the wall it continues.
                element.SetIndex(wall->second);
                mesh.AddSurfaceElement(element);
            }
        }
    }
}

// Growing surfaces move onto the new surface points; a segment on a growing
// triangle's edge does too; one along a wall keeps its point at the top of
// the stack and gets the stack's segments below it.
void followSurface(netgen::Mesh& mesh, const Extracted& extracted, const std::vector<std::vector<int>>& levels)
{
    // These edges hold Netgen point numbers, which are 1-based.
    std::set<std::pair<int, int>> growingEdges;
    for (std::size_t t = 0; t < extracted.volume.triangles.size(); ++t) {
        const auto& triangle = extracted.volume.triangles[t];
        if (!triangle.grows)
            continue;
        for (int j = 0; j < 3; ++j)
            growingEdges.insert(std::minmax(triangle.corners[j] + 1, triangle.corners[(j + 1) % 3] + 1));
        netgen::Element2d& element = mesh.SurfaceElement(extracted.surfaceElements[t]);
        for (int j = 0; j < 3; ++j)
            element[j] = levels[element[j] - 1][0];
    }
    // The count is taken first, so the pieces appended below are not visited again.
    const int segments = int(mesh.GetNSeg());
    for (int i = 1; i <= segments; ++i) {
        netgen::Segment& segment = mesh.LineSegment(i);
        const int a = segment[0], b = segment[1];
        if (growingEdges.count(std::minmax(a, b))) {
            segment[0] = levels[a - 1][0];
            segment[1] = levels[b - 1][0];
            continue;
        }
        // A segment that is not on a growing edge keeps its original points, now at the stack
        // tops. Each end with a stack adds one copied segment per layer below it, and an end
        // without a stack adds nothing.
        for (int end : {a, b}) {
            const auto& stack = levels[end - 1];
            for (std::size_t k = 1; k < stack.size(); ++k) {
                netgen::Segment piece = mesh.LineSegment(i);
                piece[0] = stack[k - 1];
                piece[1] = stack[k];
                mesh.AddSegment(piece);
            }
        }
    }
}

void logLayers(const BoundaryLayerSummary& summary)
{
    (*netgen::mycout) << "Boundary layers: " << summary.requestedLayers << " layers, stack " << summary.requestedStack
                      << ", on " << summary.growingPoints << " surface points: " << summary.prisms << " prisms, "
                      << summary.pyramids << " pyramids, " << summary.tetrahedra << " tetrahedra" << std::endl;
    const std::string warning = compressionWarning(summary);
    if (!warning.empty())
        (*netgen::mycout) << warning << std::endl;
}

bool isCheckedKind(const netgen::Element& element)
{
    const auto type = element.GetType();
    // Only these three kinds are checked; elements of any other kind are not counted.
    return type == netgen::TET || type == netgen::PYRAMID || type == netgen::PRISM;
}

} // namespace

std::string compressionWarning(const BoundaryLayerSummary& summary)
{
    // logLayers prints the warning only when it is non-empty.
    if (summary.compressedPoints == 0)
        return "";
    return "Boundary layers compressed to fit at " + std::to_string(summary.compressedPoints) + " of "
        + std::to_string(summary.growingPoints) + " surface points (thinnest stack " + describe(summary.thinnestStack)
        + " of the requested " + describe(summary.requestedStack) + ")";
}

// Checks every tetrahedron, pyramid and prism in the whole mesh, not only the layers, and counts
// those that isPositiveElement rejects.
int countInvertedVolumeElements(const netgen::Mesh& mesh)
{
    int inverted = 0;
    for (int i = 1; i <= int(mesh.GetNE()); ++i) {
        const netgen::Element& element = mesh.VolumeElement(i);
        if (!isCheckedKind(element))
            continue;
        std::vector<Point3> corners;
        for (int j = 0; j < element.GetNP(); ++j)
            corners.push_back(coordinates(mesh.Point(element[j])));
        inverted += isPositiveElement(corners) ? 0 : 1;
    }
    return inverted;
}

BoundaryLayerSummary growBoundaryLayers3D(netgen::Mesh& mesh, const std::vector<int>& surfaceIds,
                                          const std::vector<double>& thicknesses,
                                          const std::vector<std::string>& surfaceNames,
                                          const std::vector<int>& heldSurfaceIds)
{
    BoundaryLayerSummary summary;
    // An empty request returns the all-zero summary without touching the mesh.
    if (thicknesses.empty())
        return summary;
    checkThicknesses(thicknesses);
    if (mesh.GetNE() == 0)
        throw tavin_exception("Boundary layers need a volume mesh to grow into");
    const int domain = domainInside(mesh, surfaceIds);
    const Extracted extracted = extract(mesh, domain, std::set<int>(surfaceIds.begin(), surfaceIds.end()),
                                        std::set<int>(heldSurfaceIds.begin(), heldSurfaceIds.end()));
    // Unlike the 2D heights, these have no leading 0: {0.1, 0.2} gives {0.1, 0.3}.
    std::vector<double> heights;
    for (double thickness : thicknesses)
        heights.push_back((heights.empty() ? 0 : heights.back()) + thickness);

    std::cout << "Preparing BL done" << std::endl;
    const LayerFit3D fit = fitBoundaryLayers3D(extracted.volume, heights);
    // Throws before any change, so a refused request leaves the mesh as it was.
    refuseUnmetRequest(fit.report, thicknesses, surfaceNames);
    summary.requestedLayers = int(thicknesses.size());
    summary.requestedStack = heights.back();
    summary.growingPoints = fit.report.growingPoints;
    summary.compressedPoints = fit.report.compressed;
    summary.thinnestStack = fit.report.thinnestStack;

    // Every step appends, so extracted.surfaceElements still names the right triangles when
    // followSurface rewrites them last.
    const auto levels = addLayerPoints(mesh, extracted.volume, fit.stacks, heights);
    addLayerElements(mesh, extracted.volume, levels, domain, summary);
    addWallSides(mesh, extracted.volume, levels);
    followSurface(mesh, extracted, levels);
    std::cout << "Meshing BL done" << std::endl;
    logLayers(summary);

    // The check runs after the mesh has changed, so throwing here leaves the grown layers in it.
    const int inverted = countInvertedVolumeElements(mesh);
    if (inverted > 0)
        throw tavin_exception("Boundary layers of total thickness " + describe(heights.back()) + " left "
                              + std::to_string(inverted) + " volume elements inverted or flat");
    return summary;
}
