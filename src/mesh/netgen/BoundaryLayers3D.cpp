#include <mystdlib.h>
#include <meshing.hpp>

#include "mesh/netgen/BoundaryLayers3D.h"

#include "misc/Environment.h"
#include "tavin_exception.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

namespace {

using Vector = std::array<double, 3>;

Vector operator-(const Vector& a, const Vector& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vector cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vector& a, const Vector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double length(const Vector& a)
{
    return std::sqrt(dot(a, a));
}

// A corner spans positive volume when its three edges, in the element's
// order, form a right-handed frame. Flat corners count as bad: relative to
// the longest edge, so that the test does not depend on the model's units.
bool cornerIsPositive(const Vector& corner, const Vector& a, const Vector& b, const Vector& c)
{
    const Vector u = a - corner, v = b - corner, w = c - corner;
    const double longest = std::max({length(u), length(v), length(w)});
    return dot(cross(u, v), w) > 1e-10 * longest * longest * longest;
}

// Netgen orders the corners of a volume element so that the element lies
// behind its first face, against that face's right-hand normal (the
// opposite of Gmsh's order): a tetrahedron's fourth corner, a prism's top
// triangle, a pyramid's apex. Each corner of a valid element then sees its
// edges in the order used below as a right-handed frame.
bool isPositive(const std::vector<Vector>& p)
{
    switch (p.size()) {
    case 4:
        return cornerIsPositive(p[3], p[0], p[1], p[2]);
    case 5:
        for (int i = 0; i < 4; ++i)
            if (!cornerIsPositive(p[i], p[(i + 3) % 4], p[(i + 1) % 4], p[4]))
                return false;
        return true;
    case 6:
        for (int i = 0; i < 3; ++i) {
            const int next = (i + 1) % 3, last = (i + 2) % 3;
            if (!cornerIsPositive(p[i], p[last], p[next], p[i + 3]))
                return false;
            // The top corner, its third edge continuing the side edge upward.
            const Vector up = p[i + 3] - p[i];
            const Vector above = {p[i + 3][0] + up[0], p[i + 3][1] + up[1], p[i + 3][2] + up[2]};
            if (!cornerIsPositive(p[i + 3], p[last + 3], p[next + 3], above))
                return false;
        }
        return true;
    default:
        return true;
    }
}

bool isCheckedKind(const netgen::Element& element)
{
    const auto type = element.GetType();
    return type == netgen::TET || type == netgen::PYRAMID || type == netgen::PRISM;
}

Vector coordinates(const netgen::Point<3>& p)
{
    return {p(0), p(1), p(2)};
}

// The corners of a volume element, with the positions of the given points
// replaced where `moved` holds one.
std::vector<Vector> cornersOf(const netgen::Mesh& mesh, const netgen::Element& element,
                              const std::vector<Vector>* moved = nullptr, const std::vector<bool>* isMoved = nullptr)
{
    std::vector<Vector> corners;
    for (int j = 1; j <= element.GetNP(); ++j) {
        const int point = element.PNum(j);
        if (moved && (*isMoved)[point])
            corners.push_back((*moved)[point]);
        else
            corners.push_back(coordinates(mesh.Point(point)));
    }
    return corners;
}

std::string describe(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The domain the surfaces bound from inside, which the layers grow into.
int domainInside(const netgen::Mesh& mesh, const std::vector<int>& surfaceIds)
{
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

void checkThicknesses(const std::vector<double>& thicknesses)
{
    for (double thickness : thicknesses)
        if (!(thickness > 0) || !std::isfinite(thickness))
            throw tavin_exception("Boundary layer thicknesses must be positive, got " + describe(thickness));
}

// Where Netgen moves each surface point in its first step, which pushes the
// tetrahedra behind the surface inward by the whole stack: along the
// inverted sum of the unit normals of the point's surface elements (Netgen's
// growth direction), by the total thickness. Points of segments stay where
// they are while the mesh has segments.
struct PredictedMove
{
    std::vector<Vector> position;
    std::vector<bool> moves;
    int withoutDirection = 0;
};

PredictedMove predictFirstMove(const netgen::Mesh& mesh, const std::set<int>& surfaces, double total,
                               bool segmentsPinPoints)
{
    const int points = int(mesh.GetNP());
    std::vector<Vector> normalSum(points + 1, Vector{0, 0, 0});
    PredictedMove move;
    move.position.resize(points + 1);
    move.moves.assign(points + 1, false);
    for (int i = 1; i <= int(mesh.GetNSE()); ++i) {
        const netgen::Element2d& element = mesh.SurfaceElement(i);
        if (!surfaces.count(element.GetIndex()))
            continue;
        const int n = element.GetNP();
        for (int j = 0; j < n; ++j) {
            const Vector here = coordinates(mesh.Point(element[j]));
            const Vector next = coordinates(mesh.Point(element[(j + 1) % n]));
            const Vector previous = coordinates(mesh.Point(element[(j + n - 1) % n]));
            Vector normal = cross(next - here, previous - here);
            const double size = length(normal);
            if (size > 0)
                for (double& component : normal)
                    component /= size;
            Vector& sum = normalSum[element[j]];
            for (int k = 0; k < 3; ++k)
                sum[k] += normal[k];
            move.moves[element[j]] = true;
        }
    }
    if (segmentsPinPoints)
        for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
            move.moves[mesh.LineSegment(i)[0]] = false;
            move.moves[mesh.LineSegment(i)[1]] = false;
        }
    for (int p = 1; p <= points; ++p) {
        if (!move.moves[p])
            continue;
        const Vector& sum = normalSum[p];
        const double size = length(sum);
        const Vector here = coordinates(mesh.Point(p));
        if (!(size > 1e-12)) {
            ++move.withoutDirection;
            move.position[p] = here;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            move.position[p][k] = here[k] - total * sum[k] / size;
    }
    return move;
}

// Elements of the domain that the first move would turn inside out.
int countInvertedBehindSurface(const netgen::Mesh& mesh, const PredictedMove& move, int domain)
{
    int inverted = 0;
    for (int i = 1; i <= int(mesh.GetNE()); ++i) {
        const netgen::Element& element = mesh.VolumeElement(i);
        // Netgen moves only the elements of the domain the layers grow into.
        if (element.GetIndex() != domain || !isCheckedKind(element))
            continue;
        bool touches = false;
        for (int j = 1; j <= element.GetNP() && !touches; ++j)
            touches = move.moves[element.PNum(j)];
        if (touches && !isPositive(cornersOf(mesh, element, &move.position, &move.moves)))
            ++inverted;
    }
    return inverted;
}

// Whole-stack prisms (a surface triangle and its moved copy) that would be
// twisted inside out: on a coarse curved surface the growth directions of a
// triangle's corners may part so far that the prism folds at a corner.
int countTwistedStackPrisms(const netgen::Mesh& mesh, const std::set<int>& surfaces, const PredictedMove& move)
{
    int twisted = 0;
    for (int i = 1; i <= int(mesh.GetNSE()); ++i) {
        const netgen::Element2d& element = mesh.SurfaceElement(i);
        if (element.GetNP() != 3 || !surfaces.count(element.GetIndex()))
            continue;
        std::vector<Vector> prism;
        bool allMove = true;
        for (int j = 0; j < 3; ++j) {
            prism.push_back(coordinates(mesh.Point(element[j])));
            allMove = allMove && move.moves[element[j]];
        }
        if (!allMove)
            continue; // a pinned corner makes a pyramid or a tetrahedron of it
        for (int j = 0; j < 3; ++j)
            prism.push_back(move.position[element[j]]);
        if (!isPositive(prism))
            ++twisted;
    }
    return twisted;
}

// Refuses a stack that would turn elements inside out before Netgen changes
// anything.
void checkStackFits(const netgen::Mesh& mesh, const std::set<int>& surfaces, int domain, double total,
                    bool segmentsPinPoints)
{
    const PredictedMove move = predictFirstMove(mesh, surfaces, total, segmentsPinPoints);
    if (move.withoutDirection > 0)
        throw tavin_exception("Boundary layers cannot grow from " + std::to_string(move.withoutDirection)
                              + " surface points whose surfaces face opposite ways");
    const int inverted = countInvertedBehindSurface(mesh, move, domain);
    if (inverted > 0)
        throw tavin_exception("Boundary layers of total thickness " + describe(total)
                              + " do not fit into the volume mesh: " + std::to_string(inverted)
                              + " of its elements would turn inside out");
    const int twisted = countTwistedStackPrisms(mesh, surfaces, move);
    if (twisted > 0)
        throw tavin_exception("Boundary layers of total thickness " + describe(total) + " would fold "
                              + std::to_string(twisted)
                              + " of their prisms: the surface mesh is too coarse for the stack on its curved faces");
}

// True when the surfaces are all the surfaces that bound the domain.
bool coverDomainBoundary(const netgen::Mesh& mesh, const std::set<int>& surfaces, int domain)
{
    for (int i = 1; i <= mesh.GetNFD(); ++i) {
        const netgen::FaceDescriptor& descriptor = mesh.GetFaceDescriptor(i);
        if ((descriptor.DomainIn() == domain || descriptor.DomainOut() == domain) && !surfaces.count(i))
            return false;
    }
    return true;
}

// The packaged GenerateBoundaryLayer keeps every point of a segment where it
// is, so that surfaces without layers keep their shape. Where every surface
// of the domain grows layers that would only make the stack thin out to
// nothing along each edge of the solid: the segments are set aside while
// Netgen runs and put back onto the surface afterwards.
class SegmentsSetAside
{
public:
    explicit SegmentsSetAside(netgen::Mesh& mesh) : mesh(mesh)
    {
        for (int i = 1; i <= int(mesh.GetNSeg()); ++i)
            segments.push_back(mesh.LineSegment(i));
        for (int i = 1; i <= int(mesh.GetNSE()); ++i) {
            const netgen::Element2d& element = mesh.SurfaceElement(i);
            std::vector<netgen::PointIndex> points;
            for (int j = 0; j < element.GetNP(); ++j)
                points.push_back(element[j]);
            surfacePoints.push_back(points);
        }
        mesh.ClearSegments();
    }

    // Netgen hands the surface elements (kept in their order) to copies of
    // their points left on the surface; the segments follow them there.
    ~SegmentsSetAside()
    {
        std::map<int, netgen::PointIndex> onSurface;
        for (int i = 1; i <= int(mesh.GetNSE()) && i <= int(surfacePoints.size()); ++i) {
            const netgen::Element2d& element = mesh.SurfaceElement(i);
            const auto& before = surfacePoints[i - 1];
            for (int j = 0; j < element.GetNP() && j < int(before.size()); ++j)
                onSurface[before[j]] = element[j];
        }
        for (netgen::Segment segment : segments) {
            for (int end = 0; end < 2; ++end) {
                const auto found = onSurface.find(segment[end]);
                if (found != onSurface.end())
                    segment[end] = found->second;
            }
            mesh.AddSegment(segment);
        }
    }
    SegmentsSetAside(const SegmentsSetAside&) = delete;
    SegmentsSetAside& operator=(const SegmentsSetAside&) = delete;

private:
    netgen::Mesh& mesh;
    std::vector<netgen::Segment> segments;
    std::vector<std::vector<netgen::PointIndex>> surfacePoints;
};

// Netgen's GenerateBoundaryLayer of this version prints straight to
// standard output; its lines belong in the meshing log.
class ScopedNetgenPrintout
{
public:
    ScopedNetgenPrintout()
    {
        if (netgen::mycout && netgen::mycout != &std::cout)
            previous = std::cout.rdbuf(netgen::mycout->rdbuf());
    }
    ~ScopedNetgenPrintout()
    {
        if (previous) {
            std::cout.flush();
            std::cout.rdbuf(previous);
        }
    }
    ScopedNetgenPrintout(const ScopedNetgenPrintout&) = delete;
    ScopedNetgenPrintout& operator=(const ScopedNetgenPrintout&) = delete;

private:
    std::streambuf* previous = nullptr;
};

// GenerateBoundaryLayer writes "BndLayerDebug.log" into the working folder.
// Changing the process's working folder around the call would redirect
// every relative path of every other thread meanwhile, so the file is
// written where Netgen puts it and then dropped when empty, or moved beside
// the meshing log (when that folder exists).
class NetgenDebugFileMover
{
public:
    NetgenDebugFileMover() = default;
    ~NetgenDebugFileMover() { moveNetgenDebugFile(); }
    NetgenDebugFileMover(const NetgenDebugFileMover&) = delete;
    NetgenDebugFileMover& operator=(const NetgenDebugFileMover&) = delete;

private:
    static void moveNetgenDebugFile();
};

void NetgenDebugFileMover::moveNetgenDebugFile()
{
    const std::filesystem::path written("BndLayerDebug.log");
    std::error_code error;
    if (!std::filesystem::is_regular_file(written, error))
        return;
    // Netgen opens the file on every run and writes to it only when it has
    // something to report.
    if (std::filesystem::file_size(written, error) == 0 && !error) {
        std::filesystem::remove(written, error);
        return;
    }
    const auto folder = std::filesystem::path(getDatedLogPrefix()).parent_path();
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return;
    std::filesystem::rename(written, folder / written, error);
    if (error) { // another file system: copy, then remove
        std::filesystem::copy_file(written, folder / written, std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            std::filesystem::remove(written, error);
    }
}

// The older parameters: the surfaces, and for each layer the depth of its
// inner side below the surface (Netgen moves the points of layer k to
// heights[k - 1], deepest first). The prisms keep the domain's number, as
// Netgen re-attaches every element of another number to the surface.
netgen::BoundaryLayerParameters makeParameters(const std::vector<int>& surfaceIds,
                                               const std::vector<double>& thicknesses, int domain)
{
    netgen::BoundaryLayerParameters parameters;
    for (int id : surfaceIds)
        parameters.surfid.Append(id);
    double depth = 0;
    for (double thickness : thicknesses) {
        depth += thickness;
        parameters.heights.Append(depth);
    }
    parameters.prismlayers = int(thicknesses.size());
    parameters.bulk_matnr = domain;
    parameters.new_matnr = domain;
    parameters.hfirst = thicknesses.front();
    parameters.growthfactor = 1;
    return parameters;
}

} // namespace

int countInvertedVolumeElements(const netgen::Mesh& mesh)
{
    int inverted = 0;
    for (int i = 1; i <= int(mesh.GetNE()); ++i) {
        const netgen::Element& element = mesh.VolumeElement(i);
        if (isCheckedKind(element) && !isPositive(cornersOf(mesh, element)))
            ++inverted;
    }
    return inverted;
}

void growBoundaryLayers3D(netgen::Mesh& mesh, const std::vector<int>& surfaceIds,
                          const std::vector<double>& thicknesses)
{
    if (thicknesses.empty())
        return;
    checkThicknesses(thicknesses);
    if (mesh.GetNE() == 0)
        throw tavin_exception("Boundary layers need a volume mesh to grow into");
    const int domain = domainInside(mesh, surfaceIds);
    const std::set<int> surfaces(surfaceIds.begin(), surfaceIds.end());
    double total = 0;
    for (double thickness : thicknesses)
        total += thickness;
    const bool growsEverywhere = coverDomainBoundary(mesh, surfaces, domain);
    checkStackFits(mesh, surfaces, domain, total, !growsEverywhere && mesh.GetNSeg() > 0);

    netgen::BoundaryLayerParameters parameters = makeParameters(surfaceIds, thicknesses, domain);
    std::cout << "Preparing BL done" << std::endl;
    try {
        std::optional<SegmentsSetAside> setAside;
        if (growsEverywhere)
            setAside.emplace(mesh);
        const NetgenDebugFileMover debugFile;
        const ScopedNetgenPrintout printout;
        netgen::GenerateBoundaryLayer(mesh, parameters);
    } catch (const ngcore::Exception& error) {
        throw tavin_exception(std::string("Netgen Exception: ") + error.what());
    }
    std::cout << "Meshing BL done" << std::endl;

    const int inverted = countInvertedVolumeElements(mesh);
    if (inverted > 0)
        throw tavin_exception("Boundary layers of total thickness " + describe(total) + " left "
                              + std::to_string(inverted) + " volume elements inverted or flat");
}
