#pragma once

#include "mesh/model/Mesh.h"

#include <memory>
#include <string>
#include <vector>

// Small meshes built in memory, shared by the mesh tests, the benchmark and
// the fuzz seeds. Element ids run 1..M in insertion order, as in meshes the
// generator builds.
namespace fixtures {

// Entity meshes with real shapes, so that their kinds are EDGE, FACE or SOLID
// (a segment, a planar square, a unit box).
std::shared_ptr<MeshEntity> solidEntity(const std::string& name, int id);
std::shared_ptr<MeshEntity> faceEntity(const std::string& name, int id);
std::shared_ptr<MeshEntity> edgeEntity(const std::string& name, int id);

// Adds an element of the given kind on nodes with the given ids; id =
// element count + 1.
std::shared_ptr<Element> addElement(Mesh& mesh, ElementTypes type, const std::vector<int>& nodeIds,
                                    const std::shared_ptr<MeshEntity>& entity);
// Adds node id = node count + 1 at (x, y, z).
std::shared_ptr<Node> addNode(Mesh& mesh, double x, double y, double z);

// The five nodes of twoTetrahedra: (0,0,0), (1,0,0), (0,1,0), (0,0,1) and
// (0.3,0.3,-1), below the triangle 1-2-3.
void addTwoTetrahedraNodes(Mesh& mesh);

// Two tetrahedra (1,2,3,4) and (1,3,2,5) sharing the triangle 1-2-3, both on
// "Solid_1" (id 1), and their six outer triangles on "Face_1" (id 2). The
// triangles come first (ids 1..6), the tetrahedra are ids 7 and 8.
std::shared_ptr<Mesh> twoTetrahedra();

// A box of n x n x n cubes of edge size, each split into six positively
// oriented tetrahedra along its main diagonal (a conforming split), on
// "Solid_1" (id 7); the outer faces are covered by triangles on six face
// entities "Face_1".."Face_6" (ids 1..6: x = 0, x = max, y = 0, y = max,
// z = 0, z = max). Triangles come before tetrahedra. Node (i, j, k) has id
// 1 + i + (n+1) (j + (n+1) k). offset is added to every coordinate (a box
// far from the origin).
std::shared_ptr<Mesh> tetrahedralBox(int n, double size = 1.0, double offset = 0.0);
// The same box of unit cubes with its cubes in slabs along x, one per solid:
// "Solid_1", "Solid_2", ... (ids 7, 8, ...), cube column i on solid
// i * solids / n.
std::shared_ptr<Mesh> tetrahedralBoxOfSolids(int n, int solids);

// One cell of every linear volume kind, conforming: the unit cube as six
// pyramids around its centre, a hexahedron on its side x = 1, two prisms
// (triangles in the xy plane) on the hexahedron's side x = 2, and a
// tetrahedron on the first prism's top triangle; all positively oriented.
// The cells are on "Solid_1" (id 1, the pyramids and the hexahedron) and
// "Solid_2" (id 2, the prisms and the tetrahedron), 10 cells in all with 16
// faces between them and 18 on the outside. The outer face x = 0 of the cube
// is a quadrangle on "Inlet" (id 3), the prisms' outer side x = 3 one on
// "Outlet" (id 4); the other outer faces are covered by no element.
std::shared_ptr<Mesh> hybridBlock();

// The unit square in the plane z = 0 as four triangles around the centre
// node on "Face_1" (id 5), with its sides as line elements on "Edge_1".."Edge_4"
// (ids 1..4). Lines come first.
std::shared_ptr<Mesh> triangleSurface();

} // namespace fixtures
