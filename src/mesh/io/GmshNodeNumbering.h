#pragma once

#include <unordered_map>

// The node ids of a Gmsh file and the ids the mesh gives the same nodes. A
// mesh keeps node i at position i - 1, while Gmsh may number its nodes with
// gaps or out of order; the reader numbers the nodes 1, 2, ... in file order
// and turns the ids that elements name through this table.
//
// Files that list ids 1..n in order (every file this module writes, and most
// that gmsh writes) need no table: until the first id out of step, ids map to
// themselves and nothing is stored.
class GmshNodeNumbering
{
public:
    // Records that the node the file calls fileId is mesh node meshId (given
    // in order 1, 2, ...). False when the file named fileId before.
    bool add(int fileId, int meshId);
    // The mesh id of the file's node fileId; 0 when the file listed none.
    int meshIdOf(int fileId) const;

private:
    // File ids 1..inStep map to themselves.
    int inStep = 0;
    bool stepping = true;
    std::unordered_map<int, int> others;
};
