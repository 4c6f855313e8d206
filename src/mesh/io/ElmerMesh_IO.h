#pragma once

#include "mesh/model/ElementTypes.h"
#include "mesh/io/IdNumbering.h"
#include "mesh/io/Mesh_IO.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Element;
class StagedOutput;

// Elmer mesh folder: path + "/meshElmer" with mesh.header, mesh.nodes,
// mesh.elements and mesh.boundary, plus mesh.names (Elmer's usual file of
// body and boundary names, so that entity names reach the solver). Bulk
// elements are those of the mesh's dimension D, boundary elements those of
// dimension D - 1; body and boundary numbers are entity ids. Only linear
// kinds can be written. Reading does nothing.
class ElmerMesh_IO : public Mesh_IO
{
public:
    ElmerMesh_IO();

    // Does nothing: Elmer meshes are only written.
    void read(const std::string& path, Mesh* mesh) override;
    // Creates path if needed (its last level only) and writes the files in
    // the order header, nodes, elements, boundary, names into a folder beside
    // path + "/meshElmer", renamed into place when complete: a failure leaves
    // a previous meshElmer folder whole and no new one. Throws
    // tavin_exception naming the path: "Elmer mesh folder cannot be created:
    // <path>", "Elmer mesh header file cannot be opened: <file>" (and likewise
    // node, element, boundary, names), "Element of type <t> not implemented
    // in Elmer mesh writing" for a second-order kind, and "Free faces are not
    // supported in Elmer mesh writer" for a boundary element without a bulk
    // parent.
    void write(const std::string& path, Mesh* mesh) override;

private:
    // Each writes its file into the staged folder.
    void writeHeader(const StagedOutput& output, Mesh* mesh);
    void writeNodes(const StagedOutput& output, Mesh* mesh);
    void writeElements(const StagedOutput& output, Mesh* mesh);
    void writeBoundary(const StagedOutput& output, Mesh* mesh);
    void writeNames(const StagedOutput& output, Mesh* mesh) const;
    int elmerCode(ElementTypes type) const;
    // Bulk elements that hold every node of boundary, ascending by id.
    std::vector<std::shared_ptr<Element>> parentsOf(const Element& boundary, int bulkDimension) const;

    // node id -> Elmer node number (indexed by id: node ids are 1..N).
    std::vector<int> nodeNumbers;
    // element id -> Elmer element number, for the boundary's parent columns.
    IdNumbering elementNumbers;
    const std::map<ElementTypes, int> elmerTypes;
};
