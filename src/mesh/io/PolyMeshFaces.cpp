/*
 * Turns volume cells into the unique faces of an OpenFOAM polyMesh. The constructor checks every
 * corner id; listEntries then writes one entry per cell face, keyed by its sorted corner ids and
 * bucketed by the smallest of them, and matchEntries merges entries with equal keys into one face.
 * Each face is owned by the lower-numbered cell, has the other cell as neighbour when there is
 * one, and is oriented out of its owner. Afterwards boundaryFace lets surface elements find the
 * boundary face they cover, and fileOrder returns the face order the writer needs.
 */
#include "mesh/io/PolyMeshFaces.h"

#include "mesh/model/Node.h"
#include "tavin_exception.h"

#include <algorithm>
#include <string>

namespace {

// A kind's corner faces by corner position (the Gmsh corner order of each
// kind); -1 ends a triangle. Plain arrays: the tables are read four million
// times for a million cells.
struct Table
{
    // Number of faces of the kind; the remaining rows of faces are unused.
    int count;
    // Each face as corner positions within the cell, with -1 in the fourth slot for a triangle.
    std::array<std::array<int, 4>, 6> faces;
};
constexpr Table tetraFaces{4, {{{0, 1, 2, -1}, {1, 3, 2, -1}, {3, 0, 2, -1}, {0, 3, 1, -1}}}};
constexpr Table hexaFaces{6, {{{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6}, {4, 0, 3, 7}, {3, 2, 6, 7}, {5, 1, 0, 4}}}};
constexpr Table prismFaces{5, {{{0, 1, 2, -1}, {0, 3, 4, 1}, {2, 5, 3, 0}, {1, 4, 5, 2}, {3, 5, 4, -1}}}};
constexpr Table pyramidFaces{5, {{{0, 1, 2, 3}, {0, 4, 1, -1}, {1, 4, 2, -1}, {2, 4, 3, -1}, {3, 4, 0, -1}}}};
// A kind with no table has a face count of 0 and yields no faces.
constexpr Table none{0, {}};

int sizeOf(const std::array<int, 4>& face)
{
    return face[3] < 0 ? 3 : 4;
}

const Table& facesOf(ElementTypes kind)
{
    switch (kind) {
    case TETRA:
    // A second-order tetrahedron lists its corners first, so the linear table serves it too.
    case TETRA2:
        return tetraFaces;
    case HEXA:
        return hexaFaces;
    case PRISM:
        return prismFaces;
    case PYRA:
        return pyramidFaces;
    default:
        return none;
    }
}

struct Point
{
    double x = 0, y = 0, z = 0;
};

Point positionOf(const std::vector<std::shared_ptr<Node>>& nodes, int id)
{
    // A node id i sits at list position i-1; the constructor checked that every corner id lies in
    // 1..N.
    const Node& node = *nodes[static_cast<std::size_t>(id - 1)];
    return {node.getX(), node.getY(), node.getZ()};
}

// Newell's normal of the face as listed (exact for planar polygons, robust
// for warped quadrilaterals) against the direction from the cell's corner
// centre to the face centre: true when the face points into the cell.
bool pointsIntoCell(const PolyMeshFaces::Face& face, const PolyMeshFaces::Cell& cell, int cornerCount,
                    const std::vector<std::shared_ptr<Node>>& nodes)
{
    // The cell centre is the mean of the corner nodes only.
    Point cellCentre;
    for (int c = 0; c < cornerCount; ++c) {
        Point p = positionOf(nodes, cell.corners[static_cast<std::size_t>(c)]);
        cellCentre.x += p.x / cornerCount;
        cellCentre.y += p.y / cornerCount;
        cellCentre.z += p.z / cornerCount;
    }
    Point normal;
    Point centre;
    for (int i = 0; i < face.size; ++i) {
        Point p = positionOf(nodes, face.nodes[static_cast<std::size_t>(i)]);
        Point q = positionOf(nodes, face.nodes[static_cast<std::size_t>((i + 1) % face.size)]);
        // Newell's sums give twice the area vector of the face, following the right-hand rule for
        // the order in which its nodes are listed.
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
        centre.x += p.x / face.size;
        centre.y += p.y / face.size;
        centre.z += p.z / face.size;
    }
    double outward = normal.x * (centre.x - cellCentre.x) + normal.y * (centre.y - cellCentre.y) +
                     normal.z * (centre.z - cellCentre.z);
    // A negative product means the normal points back toward the cell centre; a zero product, as
    // for a degenerate face, counts as outward and keeps the listed order.
    return outward < 0;
}

} // namespace

int PolyMeshFaces::cornerCount(ElementTypes kind)
{
    switch (kind) {
    case TETRA:
    case TETRA2:
        return 4;
    case HEXA:
        return 8;
    case PRISM:
        return 6;
    case PYRA:
        return 5;
    default:
        return 0;
    }
}

int PolyMeshFaces::surfaceCornerCount(ElementTypes kind)
{
    switch (kind) {
    case TRI:
    case TRI2:
        return 3;
    case QUAD:
        return 4;
    default:
        return 0;
    }
}

PolyMeshFaces::PolyMeshFaces(const std::vector<Cell>& cells, const std::vector<std::shared_ptr<Node>>& nodes)
{
    // One bucket for each possible smallest id 0..N, plus one slot for the prefix sum, hence N+2.
    bucketStart.assign(nodes.size() + 2, 0);
    for (const Cell& cell : cells) {
        for (int c = 0; c < cornerCount(cell.kind); ++c) {
            int id = cell.corners[static_cast<std::size_t>(c)];
            // Checked before any id is used to index buckets or node positions.
            if (id < 1 || static_cast<std::size_t>(id) > nodes.size())
                throw tavin_exception("Node " + std::to_string(id) + " of element " +
                                      std::to_string(cell.elementId) + " is not in the mesh");
        }
    }
    // listEntries must run first: matchEntries walks the sorted entries it produces.
    listEntries(cells);
    matchEntries(cells, nodes);
}

PolyMeshFaces::Key PolyMeshFaces::keyOf(const int* ids, int count)
{
    // Insertion sort: at most four ids.
    Key key{0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        int j = i;
        for (; j > 0 && key[static_cast<std::size_t>(j - 1)] > ids[i]; --j)
            key[static_cast<std::size_t>(j)] = key[static_cast<std::size_t>(j - 1)];
        key[static_cast<std::size_t>(j)] = ids[i];
    }
    return key;
}

void PolyMeshFaces::listEntries(const std::vector<Cell>& cells)
{
    // Twice over the cells: count the faces of each bucket, then place them.
    auto forEachFace = [&cells](auto&& visit) {
        int ids[4];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Table& table = facesOf(cells[c].kind);
            for (int f = 0; f < table.count; ++f) {
                const auto& face = table.faces[static_cast<std::size_t>(f)];
                int count = sizeOf(face);
                for (int i = 0; i < count; ++i)
                    ids[i] = cells[c].corners[static_cast<std::size_t>(face[static_cast<std::size_t>(i)])];
                visit(keyOf(ids, count), static_cast<int>(c), f);
            }
        }
    };
    // Each count goes one slot ahead, so the prefix sum turns bucketStart[n] into the start of
    // bucket n.
    forEachFace([this](const Key& key, int, int) { ++bucketStart[static_cast<std::size_t>(key[0]) + 1]; });
    for (std::size_t n = 1; n < bucketStart.size(); ++n)
        bucketStart[n] += bucketStart[n - 1];
    entries.resize(bucketStart.back());
    // next holds the fill position of each bucket; entries land in their bucket in cell order.
    std::vector<std::size_t> next(bucketStart.begin(), bucketStart.end() - 1);
    forEachFace([this, &next](const Key& key, int cell, int face) {
        entries[next[static_cast<std::size_t>(key[0])]++] = Entry{key, cell, face};
    });
    for (std::size_t n = 0; n + 1 < bucketStart.size(); ++n) {
        // Sorting by key and then by cell brings equal keys together and puts the lower cell index
        // first, which makes that cell the owner.
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(bucketStart[n]),
                  entries.begin() + static_cast<std::ptrdiff_t>(bucketStart[n + 1]),
                  [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.cell < b.cell; });
    }
}

void PolyMeshFaces::matchEntries(const std::vector<Cell>& cells, const std::vector<std::shared_ptr<Node>>& nodes)
{
    // Most faces are shared by two entries, so there are about half as many faces as entries, plus
    // room for boundary faces.
    table.reserve(entries.size() / 2 + entries.size() / 8);
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i + 1;
        while (j < entries.size() && entries[j].key == entries[i].key)
            ++j;
        const Cell& owner = cells[static_cast<std::size_t>(entries[i].cell)];
        // A face shared by more than two cells cannot be written as a polyMesh face.
        if (j - i > 2)
            throw tavin_exception("A face of element " + std::to_string(owner.elementId) +
                                  " is shared by more than two volume elements");
        // Two entries of the same cell with one key mean that two faces of the element lie on the
        // same nodes.
        if (j - i == 2 && entries[i + 1].cell == entries[i].cell)
            throw tavin_exception("Element " + std::to_string(owner.elementId) + " has two faces on the same nodes");

        // The face takes its nodes from the owner's table in the owner's winding and is reversed
        // if it points into the owner.
        const auto& corners = facesOf(owner.kind).faces[static_cast<std::size_t>(entries[i].face)];
        Face face{{0, 0, 0, 0}, sizeOf(corners), entries[i].cell};
        for (std::size_t k = 0; k < static_cast<std::size_t>(face.size); ++k)
            face.nodes[k] = owner.corners[static_cast<std::size_t>(corners[k])];
        if (pointsIntoCell(face, owner, cornerCount(owner.kind), nodes))
            std::reverse(face.nodes.begin(), face.nodes.begin() + face.size);
        // A second entry makes the face internal, and that cell, the higher index, is its
        // neighbour.
        if (j - i == 2)
            face.neighbour = entries[i + 1].cell;
        // From here on, entries hold the face's index in table instead of the table face number,
        // which is what boundaryFace returns.
        for (std::size_t k = i; k < j; ++k)
            entries[k].face = static_cast<int>(table.size());
        table.push_back(face);
        i = j;
    }
}

int PolyMeshFaces::boundaryFace(const int* cornerIds, int count) const
{
    Key key = keyOf(cornerIds, count);
    // A smallest id outside the cells' node range matches no bucket, so such a surface element
    // covers no face.
    if (key[0] < 1 || static_cast<std::size_t>(key[0]) + 1 >= bucketStart.size())
        return -1;
    auto first = entries.begin() + static_cast<std::ptrdiff_t>(bucketStart[static_cast<std::size_t>(key[0])]);
    auto last = entries.begin() + static_cast<std::ptrdiff_t>(bucketStart[static_cast<std::size_t>(key[0]) + 1]);
    // Only the bucket of the smallest id is searched.
    auto found = std::find_if(first, last, [&key](const Entry& entry) { return entry.key == key; });
    // An internal face also gives -1, so a surface element inside the cells takes no patch.
    if (found == last || !table[static_cast<std::size_t>(found->face)].isBoundary())
        return -1;
    return found->face;
}

std::vector<std::uint32_t> PolyMeshFaces::fileOrder(int patchCount, int cellCount) const
{
    // Counting sort of all faces by owner cell.
    std::vector<std::size_t> ownerStart(static_cast<std::size_t>(cellCount) + 2, 0);
    for (const Face& face : table)
        ++ownerStart[static_cast<std::size_t>(face.owner) + 1];
    for (std::size_t c = 1; c < ownerStart.size(); ++c)
        ownerStart[c] += ownerStart[c - 1];
    std::vector<std::uint32_t> byOwner(table.size());
    {
        std::vector<std::size_t> next(ownerStart.begin(), ownerStart.end() - 1);
        for (std::size_t f = 0; f < table.size(); ++f)
            byOwner[next[static_cast<std::size_t>(table[f].owner)]++] = static_cast<std::uint32_t>(f);
    }

    std::vector<std::uint32_t> order;
    order.reserve(table.size());
    std::vector<std::size_t> patchSize(static_cast<std::size_t>(patchCount) + 1, 0);
    // For each owner cell, internal faces are appended sorted by neighbour, which gives the
    // upper-triangular order; boundary faces are only counted per patch here, one slot ahead.
    for (std::size_t c = 0; c + 1 < ownerStart.size(); ++c) {
        std::size_t first = order.size();
        for (std::size_t k = ownerStart[c]; k < ownerStart[c + 1]; ++k) {
            const Face& face = table[byOwner[k]];
            if (!face.isBoundary())
                order.push_back(byOwner[k]);
            else if (face.patch < 0 || face.patch >= patchCount)
                throw tavin_exception("A boundary face of cell " + std::to_string(c) + " belongs to no patch");
            else
                ++patchSize[static_cast<std::size_t>(face.patch) + 1];
        }
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return table[a].neighbour < table[b].neighbour; });
    }
    // next[p] is where patch p begins, after all internal faces and the earlier patches, e.g. 10
    // internal faces and patches of 3 and 2 faces give 10 and 13.
    std::vector<std::size_t> next(static_cast<std::size_t>(patchCount), order.size());
    for (int p = 1; p < patchCount; ++p)
        next[static_cast<std::size_t>(p)] = next[static_cast<std::size_t>(p) - 1] + patchSize[static_cast<std::size_t>(p)];
    order.resize(table.size());
    // Boundary faces are placed in byOwner order, so within a patch they run by owner cell.
    for (std::uint32_t f : byOwner) {
        if (table[f].isBoundary())
            order[next[static_cast<std::size_t>(table[f].patch)]++] = f;
    }
    return order;
}
