#pragma once

#include <memory>
#include <vector>

class Mesh;
class MeshEntity;

// The numbers Mesh::toNetgenMesh gives a mesh's entities: the edge entities
// are Netgen edges 1, 2, ... and the face entities Netgen surfaces 1, 2, ...,
// each in entity order. An entity counts as an edge (face) when its kind is
// EDGE (FACE), or when it has no kind of its own - the entities of a mesh
// read from a file - and carries line (surface) elements.

// Entry n - 1 is the entity handed over as Netgen edge n.
std::vector<std::shared_ptr<MeshEntity>> handOverEdges(const Mesh& mesh);
// Entry n - 1 is the entity handed over as Netgen surface n.
std::vector<std::shared_ptr<MeshEntity>> handOverFaces(const Mesh& mesh);
