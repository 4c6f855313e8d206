#pragma once

#include "mesh/model/ElementTypes.h"
#include "mesh/io/IdNumbering.h"
#include "mesh/io/Mesh_IO.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Element;

// Elmer mesh folder: path + "/meshElmer" with mesh.header, mesh.nodes,
// mesh.elements and mesh.boundary, plus mesh.names (Elmer's optional file of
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
    // Creates path and path + "/meshElmer" if needed and writes the files in
    // the order header, nodes, elements, boundary, names. Throws
    // tavin_exception for a file that cannot be opened ("Elmer mesh header
    // file cannot be opened", ...), "Element of type <t> not implemented in
    // Elmer mesh writing" for a second-order kind, and "Free faces are not
    // supported in Elmer mesh writer" for a boundary element without a bulk
    // parent. Files written before a failure stay.
    void write(const std::string& path, Mesh* mesh) override;

private:
    void writeHeader(const std::string& file, Mesh* mesh);
    void writeNodes(const std::string& file, Mesh* mesh);
    void writeElements(const std::string& file, Mesh* mesh);
    void writeBoundary(const std::string& file, Mesh* mesh);
    void writeNames(const std::string& file, Mesh* mesh) const;
    int elmerCode(ElementTypes type) const;
    // Bulk elements that hold every node of boundary, ascending by id.
    std::vector<std::shared_ptr<Element>> parentsOf(const Element& boundary, int bulkDimension) const;

    // node id -> Elmer node number (indexed by id: node ids are 1..N).
    std::vector<int> nodeNumbers;
    // element id -> Elmer element number, for the boundary's parent columns.
    IdNumbering elementNumbers;
    const std::map<ElementTypes, int> elmerTypes;
};
