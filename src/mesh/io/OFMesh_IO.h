#pragma once

#include "mesh/io/Mesh_IO.h"
#include "mesh/io/PolyMeshFaces.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Element;
class MeshEntity;
class StagedOutput;

// OpenFOAM polyMesh folder (path + "/polyMesh": points, faces, owner,
// neighbour, boundary, cellZones) of the volume part of a mesh. Cells are the
// volume elements of the entities named in names (the exporter passes every
// solid), or of the whole mesh when those have none; each entity that holds
// cells becomes one cellZone of its name. Every volume kind is a cell:
// tetrahedra, hexahedra, prisms, pyramids, and second-order tetrahedra by
// their corners. Faces come from PolyMeshFaces.
//
// The result is a mesh OpenFOAM accepts: every face is written once and
// points out of its owner cell; internal faces come first in upper-triangular
// order (by owner cell, then neighbour cell, owner < neighbour); boundary
// faces are grouped in patches named after the surface entities that cover
// them, and boundary faces that no surface element covers form a last patch
// "defaultFaces", so that the mesh is closed. The points are the cells'
// corner nodes, ascending by id (a mid-side node or a node of no cell would
// be a point no face uses, which OpenFOAM refuses). Reading does nothing.
class OFMesh_IO : public Mesh_IO
{
public:
    // Does nothing: polyMesh folders are only written.
    void read(const std::string& path, Mesh* mesh) override;
    // Creates path if needed (its last level only) and writes the polyMesh
    // folder beside its target, renaming it into place when complete: a
    // failure leaves a previous polyMesh whole. Throws tavin_exception naming
    // the path: "OpenFOAM case folder cannot be created: <path>", "Point file
    // cannot be opened: <file>" (and likewise Face, Owner, Neighbour,
    // Boundary, Cell zone), "polyMesh folder cannot be written: <folder>";
    // "No volume elements to write as OpenFOAM cells: <path>" for a mesh
    // without cells (a polyMesh without cells is no mesh); "A face of element
    // <id> is shared by more than two volume elements".
    void write(const std::string& path, Mesh* mesh) override;

private:
    struct Zone
    {
        std::string name;
        std::vector<int> cells;
    };

    void selectCells(Mesh* mesh);
    void addCell(const Element& element, std::size_t zone);
    void assignPatches(Mesh* mesh, PolyMeshFaces& faces);
    int patchFor(const MeshEntity& entity);
    // Adds base to the list, with "_1", "_2", ... appended while the name is
    // taken; returns the name added.
    static std::string addUniqueName(std::vector<std::string>& names, const std::string& base);

    void writePoints(const StagedOutput& folder, Mesh* mesh);
    void writeFaces(const StagedOutput& folder, const PolyMeshFaces& faces, const std::vector<std::uint32_t>& order) const;
    void writeOwner(const StagedOutput& folder, const PolyMeshFaces& faces, const std::vector<std::uint32_t>& order) const;
    void writeNeighbour(const StagedOutput& folder, const PolyMeshFaces& faces,
                        const std::vector<std::uint32_t>& order) const;
    void writeBoundary(const StagedOutput& folder, const PolyMeshFaces& faces) const;
    void writeCellZones(const StagedOutput& folder) const;

    std::vector<PolyMeshFaces::Cell> cells;
    std::vector<Zone> zones;
    // OpenFOAM patch names, in order of first appearance ("defaultFaces" last).
    std::vector<std::string> patchNames;
    // entity name -> patch index (entity names made OpenFOAM words; distinct
    // names stay distinct patches).
    std::map<std::string, int> patchOfEntity;
    // node id -> point number from 0 (-1: not a point); node ids are 1..N.
    std::vector<int> pointNumbers;
};
