#pragma once

#include "mesh/model/Face.h"
#include "mesh/io/IdNumbering.h"
#include "mesh/io/Mesh_IO.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Element;
class vector_with_hash;

// OpenFOAM polyMesh folder (path + "/polyMesh": points, faces, owner,
// neighbour, boundary) of the volume part of a mesh. Cells are the volume
// elements of the entities named in names (the exporter passes the first
// solid), or of the whole mesh when those have none. Faces come from the
// elements' face tables, matched by node set.
//
// The result is a mesh OpenFOAM accepts: every face is written once and points
// out of its owner cell; internal faces come first in upper-triangular order
// (by owner cell, then neighbour cell, owner < neighbour); boundary faces are
// grouped in patches named after the surface entities that cover them, and
// boundary faces that no surface element covers form a last patch
// "defaultFaces", so that the mesh is closed. Reading does nothing.
class OFMesh_IO : public Mesh_IO
{
public:
    // Does nothing: polyMesh folders are only written.
    void read(const std::string& path, Mesh* mesh) override;
    // Creates path and path + "/polyMesh" if needed and writes the five files.
    // Throws tavin_exception "Point file cannot be opened" (and likewise
    // Face, Owner, Neighbour, Boundary); files written before stay.
    void write(const std::string& path, Mesh* mesh) override;

private:
    void calculateFaces(Mesh* mesh);
    // Faces seen once so far (matched faces leave it), by node set.
    using OpenFaces = std::unordered_map<vector_with_hash, std::size_t>;
    void addCell(const Element& cell, Mesh* mesh, OpenFaces& open);
    void refuseFacesOfMoreThanTwoCells(const OpenFaces& open) const;
    void assignPatches(Mesh* mesh, const OpenFaces& open);
    std::string patchFor(const std::string& entityName);
    // Adds base to the patch names, with "_1", "_2", ... appended while the
    // name is taken; returns the name added.
    std::string addPatchName(const std::string& base);

    // Where a face goes: group 0 = internal faces, then one group per patch.
    struct FaceKey
    {
        int group;
        int ownerCell;
        int neighbourCell;
    };
    std::vector<FaceKey> faceKeys() const;
    static std::vector<std::size_t> sortedOrder(const std::vector<FaceKey>& keys);
    void layOutPatches(const std::vector<FaceKey>& keys);
    void applyOrder(std::vector<std::size_t> order);

    void writePoints(const std::string& file, Mesh* mesh);
    void writeFaces(const std::string& file) const;
    void writeOwner(const std::string& file) const;
    void writeNeighbour(const std::string& file) const;
    void writeBoundary(const std::string& file) const;
    int cellOf(int elementId) const;

    // After calculateFaces: internal faces, then boundary faces by patch. A
    // deque grows in blocks: a vector's doubling would briefly hold the table
    // twice, which for a million cells is hundreds of megabytes.
    std::deque<Face> faces;
    // OpenFOAM patch names, in order of first appearance ("defaultFaces" last).
    std::vector<std::string> patchNames;
    std::map<std::string, int> patchSizes;
    std::map<std::string, int> patchStarts;
    // entity name -> patch name (entity names made valid OpenFOAM words).
    std::map<std::string, std::string> patchOfEntity;
    // node id -> point number from 0 (-1: not written); node ids are 1..N.
    std::vector<int> pointNumbers;
    // element id -> cell number from 0.
    IdNumbering cellNumbers;
    // True when the cells are those of the named entities (their nodes are
    // the points), false when all volume elements are cells (all nodes).
    bool cellsFromNames = false;
};
