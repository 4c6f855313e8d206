#pragma once

#include "mesh/model/ElementTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Node;

// The face table of an OpenFOAM polyMesh, built from volume cells.
//
// Every corner face of every cell (tetrahedra, hexahedra, prisms, pyramids;
// second-order cells by their corners) is listed once; a face two cells share
// is internal, owned by the lower cell number; a face of one cell is a
// boundary face. Faces are matched by their sorted corner ids, bucketed by
// the smallest id (a counting sort over the node ids), so the cost grows
// linearly with the mesh and no hash table of a million keys is built. Each
// face is listed as its owner's face table gives it, reversed where that
// points into the owner, so that it points out of the owner whatever the
// cell's own orientation.
class PolyMeshFaces
{
public:
    // One cell: its kind and its corner node ids (at most 8).
    struct Cell
    {
        ElementTypes kind;
        int elementId;
        std::array<int, 8> corners;
    };
    struct Face
    {
        std::array<int, 4> nodes; // node ids; a triangle leaves nodes[3] = 0
        int size;
        int owner;          // cell number
        int neighbour = -1; // cell number; -1 for a boundary face
        int patch = -1;     // patch index of a boundary face; -1 while none
        bool isBoundary() const { return neighbour < 0; }
    };

    // Corner count of the kinds that can be cells (volume kinds); 0 for the
    // others.
    static int cornerCount(ElementTypes kind);
    // Corner count of the surface kinds that can cover a boundary face; 0 for
    // the others.
    static int surfaceCornerCount(ElementTypes kind);

    // nodes: the mesh's nodes (node id i at position i - 1), for orientation.
    // Throws tavin_exception when a face is shared by more than two cells or
    // twice by one cell.
    PolyMeshFaces(const std::vector<Cell>& cells, const std::vector<std::shared_ptr<Node>>& nodes);

    const std::vector<Face>& faces() const { return table; }
    // The boundary face with exactly these corner ids (in any order); -1 when
    // there is none (no such face, or an internal one).
    int boundaryFace(const int* cornerIds, int count) const;
    void setPatch(int face, int patch) { table[static_cast<std::size_t>(face)].patch = patch; }
    // Face numbers in file order: the internal faces in upper-triangular
    // order (by owner cell, then neighbour cell), then the boundary faces
    // patch by patch (patches 0..patchCount-1, each by owner cell). Every
    // boundary face must have its patch.
    std::vector<std::uint32_t> fileOrder(int patchCount, int cellCount) const;

private:
    using Key = std::array<int, 4>;
    struct Entry
    {
        Key key;
        int cell;
        int face; // the cell's face position, then the face number in table
    };
    static Key keyOf(const int* ids, int count);
    void listEntries(const std::vector<Cell>& cells);
    void matchEntries(const std::vector<Cell>& cells, const std::vector<std::shared_ptr<Node>>& nodes);

    std::vector<Face> table;
    // Every cell face, bucketed by its smallest node id: bucket n holds
    // entries[bucketStart[n] .. bucketStart[n + 1]), sorted by key and cell.
    std::vector<Entry> entries;
    std::vector<std::size_t> bucketStart;
};
