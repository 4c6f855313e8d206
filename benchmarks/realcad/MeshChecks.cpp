/*
 * Checks how consistently a mesh fits together. Each face of a volume element, or each edge of a
 * surface element, becomes a sorted corner key. The keys are counted to find faces or edges used
 * by more than two elements, and once-used ones that no element of the dimension below covers. The
 * volume check also sums signed element volumes over a split into tetrahedra and counts inverted
 * and stray elements. nodeDiagonal gives the extent of the nodes.
 */
#include "MeshChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Sorted corner numbers of a face or edge; unused places hold -1.
using Key = std::array<int, 4>;

struct KeyHash
{
    // Folds the four places in order; adding one maps the unused -1 to 0.
    size_t operator()(const Key& key) const
    {
        size_t h = 0;
        for (int v : key)
            h = h * 1000003u ^ size_t(v + 1);
        return h;
    }
};

using KeyUses = std::unordered_map<Key, int, KeyHash>;
using KeySet = std::unordered_set<Key, KeyHash>;

// Tallies how often faces (edges) are used by the elements around them; the
// once-used ones are matched against the elements of the dimension below
// when the mesh has any.
SharingTally tallyUses(const KeyUses& uses, const KeySet& lower)
{
    SharingTally tally;
    // A count of two (a face between two elements, an edge between two faces) is not tallied. A
    // count of one lies on the boundary; unmatched stays zero when lower is empty, so a mesh
    // without elements of the dimension below reports none.
    for (const auto& [key, count] : uses) {
        if (count > 2)
            ++tally.overshared;
        if (count == 1) {
            ++tally.once;
            if (!lower.empty() && lower.count(key) == 0)
                ++tally.unmatched;
        }
    }
    return tally;
}

// Local corner numbers of the faces or tetrahedra of an element.
using Local = std::vector<std::vector<int>>;

Key keyOf(const int* corners, const std::vector<int>& local)
{
    Key key{-1, -1, -1, -1};
    for (size_t i = 0; i < local.size(); ++i)
        key[i] = corners[local[i]];
    // Sorting makes the key independent of corner order and orientation, so the elements on both
    // sides of a face give the same key. Places past local.size() keep -1, so a triangle's key
    // never equals a quadrangle's.
    std::sort(key.begin(), key.begin() + local.size());
    return key;
}

Key edgeKey(int a, int b)
{
    return {std::min(a, b), std::max(a, b), -1, -1};
}

// A volume family's faces, and tetrahedra that fill it, each positive for an
// element in Gmsh's orientation (checked by hand on the reference elements);
// in Gmsh's corner numbering.
struct VolumeShape
{
    Local faces;
    Local tetrahedra;
};

const VolumeShape& volumeShapeOf(MshFamily family)
{
    static const VolumeShape tetrahedron = {{{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}, {{0, 1, 2, 3}}};
    // Six tetrahedra around the diagonal 0-6; the prism splits into three, the pyramid into two
    // across its base diagonal 0-2.
    static const VolumeShape hexahedron = {
        {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}},
        {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}}};
    static const VolumeShape prism = {{{0, 1, 2}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}},
                                      {{0, 1, 2, 3}, {1, 2, 3, 4}, {2, 3, 4, 5}}};
    static const VolumeShape pyramid = {{{0, 1, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}},
                                        {{0, 1, 2, 4}, {0, 2, 3, 4}}};
    // Families without a volume shape get no faces or tetrahedra, so elementVolume gives them
    // zero.
    static const VolumeShape none;
    switch (family) {
    case MshFamily::Tetrahedron: return tetrahedron;
    case MshFamily::Hexahedron: return hexahedron;
    case MshFamily::Prism: return prism;
    case MshFamily::Pyramid: return pyramid;
    default: return none;
    }
}

double tetrahedronVolume(const MshMesh& mesh, int a, int b, int c, int d)
{
    const double* p = &mesh.coordinates[3 * size_t(a)];
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = mesh.coordinates[3 * size_t(b) + k] - p[k];
        v[k] = mesh.coordinates[3 * size_t(c) + k] - p[k];
        w[k] = mesh.coordinates[3 * size_t(d) + k] - p[k];
    }
    // One sixth of the triple product u·(v×w): corners (0,0,0), (1,0,0), (0,1,0), (0,0,1) give
    // 1/6, and swapping two corners flips the sign.
    return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]))
           / 6.0;
}

double elementVolume(const MshMesh& mesh, int element)
{
    const int* c = mesh.cornersOf(element);
    double volume = 0;
    for (const auto& t : volumeShapeOf(mesh.families[size_t(element)]).tetrahedra) {
        volume += tetrahedronVolume(mesh, c[t[0]], c[t[1]], c[t[2]], c[t[3]]);
    }
    return volume;
}

Key surfaceKey(const MshMesh& mesh, int element)
{
    static const std::vector<int> triangle = {0, 1, 2};
    static const std::vector<int> quadrangle = {0, 1, 2, 3};
    // Any surface family other than Triangle is keyed with four corners.
    const bool isTriangle = mesh.families[size_t(element)] == MshFamily::Triangle;
    return keyOf(mesh.cornersOf(element), isTriangle ? triangle : quadrangle);
}

} // namespace

bool hasVolumeElements(const MshMesh& mesh)
{
    return std::any_of(mesh.families.begin(), mesh.families.end(), [](MshFamily f) { return dimensionOf(f) == 3; });
}

VolumeFindings checkVolumeMesh(const MshMesh& mesh)
{
    VolumeFindings findings;
    KeyUses faceUses;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const MshFamily family = mesh.families[size_t(e)];
        if (dimensionOf(family) != 3)
            continue;
        ++findings.volumeElements;
        for (const auto& face : volumeShapeOf(family).faces)
            ++faceUses[keyOf(mesh.cornersOf(e), face)];
        const double volume = elementVolume(mesh, e);
        findings.volume += volume;
        // Written so that a NaN volume counts as inverted too, as does a zero one.
        if (!(volume > 0))
            ++findings.inverted;
    }
    KeySet covered;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        if (dimensionOf(mesh.families[size_t(e)]) != 2)
            continue;
        ++findings.surfaceElements;
        const Key key = surfaceKey(mesh, e);
        // A surface element whose corners form no volume face is stray; covered then lets
        // tallyUses report once-used volume faces that no surface element lies on.
        if (faceUses.count(key) == 0)
            ++findings.stray;
        covered.insert(key);
    }
    findings.faces = tallyUses(faceUses, covered);
    return findings;
}

SurfaceFindings checkSurfaceMesh(const MshMesh& mesh)
{
    SurfaceFindings findings;
    KeyUses edgeUses;
    KeySet lines;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const MshFamily family = mesh.families[size_t(e)];
        const int* c = mesh.cornersOf(e);
        if (family == MshFamily::Line) {
            ++findings.lineElements;
            // Only the first two corners key a line.
            lines.insert(edgeKey(c[0], c[1]));
        } else if (dimensionOf(family) == 2) {
            ++findings.surfaceElements;
            const int n = cornerCount(family);
            // Edges run around the corners in order, the last closing to the first: two triangles
            // sharing an edge give it two uses and their other four edges one each.
            for (int i = 0; i < n; ++i)
                ++edgeUses[edgeKey(c[i], c[(i + 1) % n])];
        }
    }
    findings.edges = tallyUses(edgeUses, lines);
    return findings;
}

double nodeDiagonal(const MshMesh& mesh)
{
    // Without nodes the infinite starting bounds would remain, so zero is returned; nodes spanning
    // 3 by 4 by 0 give 5.
    if (mesh.nodeCount() == 0)
        return 0;
    double low[3], high[3];
    for (int k = 0; k < 3; ++k) {
        low[k] = std::numeric_limits<double>::max();
        high[k] = std::numeric_limits<double>::lowest();
    }
    for (int i = 0; i < mesh.nodeCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], mesh.coordinates[3 * size_t(i) + k]);
            high[k] = std::max(high[k], mesh.coordinates[3 * size_t(i) + k]);
        }
    return std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1])
                     + (high[2] - low[2]) * (high[2] - low[2]));
}
