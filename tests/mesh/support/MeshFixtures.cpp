/*
 * Builds small in-memory meshes for tests from entities that carry real shapes. Nodes and elements
 * are appended with an id one past the current count, so nodes must exist before the elements that
 * name them. BoxBuilder lays out a structured grid of nodes, covers the grid's outer planes with
 * triangles and fills each cube with six tetrahedra. boxOfSolids creates the face and solid
 * entities and drives BoxBuilder in the order that gives triangles the lowest ids. NodeGrid lets
 * hybridBlock name corners by position, so cells that share a corner share its node.
 */
#include "MeshFixtures.h"

#include "mesh/model/ElementFactory.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <array>
#include <map>
#include <utility>

namespace fixtures {

std::shared_ptr<MeshEntity> solidEntity(const std::string& name, int id)
{
    return std::make_shared<MeshEntity>(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), name, id);
}

std::shared_ptr<MeshEntity> faceEntity(const std::string& name, int id)
{
    // The face is the square 0 ≤ u, v ≤ 1 of the default plane.
    return std::make_shared<MeshEntity>(BRepBuilderAPI_MakeFace(gp_Pln(), 0.0, 1.0, 0.0, 1.0).Shape(), name, id);
}

std::shared_ptr<MeshEntity> edgeEntity(const std::string& name, int id)
{
    return std::make_shared<MeshEntity>(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape(), name, id);
}

std::shared_ptr<Node> addNode(Mesh& mesh, double x, double y, double z)
{
    // Ids stay 1..N only if every node is added this way to a mesh that started empty.
    auto node = std::make_shared<Node>(static_cast<int>(mesh.getNodeCount()) + 1, x, y, z);
    mesh.addNode(node);
    return node;
}

std::shared_ptr<Element> addElement(Mesh& mesh, ElementTypes type, const std::vector<int>& nodeIds,
                                    const std::shared_ptr<MeshEntity>& entity)
{
    auto element = createElement(type);
    std::vector<std::shared_ptr<Node>> nodes;
    // Each id must name a node that has already been added.
    for (int id : nodeIds)
        nodes.push_back(mesh.getNode(id));
    element->setNodes(nodes);
    element->setEntity(entity);
    element->setId(static_cast<int>(mesh.getElementCount()) + 1);
    mesh.addElement(element);
    return element;
}

void addTwoTetrahedraNodes(Mesh& mesh)
{
    addNode(mesh, 0, 0, 0);
    addNode(mesh, 1, 0, 0);
    addNode(mesh, 0, 1, 0);
    addNode(mesh, 0, 0, 1);
    // The fifth node lies below the plane z = 0, on the side opposite node 4, so the two
    // tetrahedra meet only at triangle 1-2-3.
    addNode(mesh, 0.3, 0.3, -1);
}

std::shared_ptr<Mesh> twoTetrahedra()
{
    auto mesh = std::make_shared<Mesh>();
    addTwoTetrahedraNodes(*mesh);
    auto solid = solidEntity("Solid_1", 1);
    auto face = faceEntity("Face_1", 2);
    mesh->addEntity(solid);
    mesh->addEntity(face);
    // These are the three free sides of each tetrahedron; the shared triangle 1-2-3 is interior
    // and gets no element.
    for (const auto& triangle : std::vector<std::vector<int>>{{1, 2, 4}, {2, 3, 4}, {3, 1, 4},
                                                              {1, 2, 5}, {2, 3, 5}, {3, 1, 5}})
        addElement(*mesh, TRI, triangle, face);
    addElement(*mesh, TETRA, {1, 2, 3, 4}, solid);
    // Listing 1, 3, 2 reverses the base so that the lower tetrahedron has the same sign. For
    // (0,0,0), (0,1,0), (1,0,0) and (0.3,0.3,-1), the triple product is (0,0,-1)·(0.3,0.3,-1) = 1,
    // the same as the first tetrahedron's.
    addElement(*mesh, TETRA, {1, 3, 2, 5}, solid);
    return mesh;
}

namespace {

struct BoxBuilder
{
    int n;
    double size;
    double offset;
    Mesh& mesh;

    // For n = 2, the node (1, 2, 0) gets 1 + 1 + 3·(2 + 0) = 8.
    int id(int i, int j, int k) const { return 1 + i + (n + 1) * (j + (n + 1) * k); }

    void addNodes()
    {
        mesh.reserveNodes((n + 1) * (n + 1) * (n + 1));
        // With k outermost and i innermost, the nodes are created in exactly the order of id(), so
        // the count-based ids that addNode hands out equal id(i, j, k).
        for (int k = 0; k <= n; ++k)
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i)
                    addNode(mesh, offset + i * size, offset + j * size, offset + k * size);
    }

    // The result is six times the signed volume; only its sign is used.
    double signedVolume(const std::array<int, 4>& t) const
    {
        auto p = [&](int c) { return mesh.getNode(t[static_cast<std::size_t>(c)])->getCoordinates(); };
        auto a = p(0), b = p(1), c = p(2), d = p(3);
        double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
               u[2] * (v[0] * w[1] - v[1] * w[0]);
    }

    // Kuhn's split: one tetrahedron per order of the three axes, each the
    // path from the cube's lowest corner to its highest. Neighbouring cubes
    // split their common face along the same diagonal.
    void addCube(int i, int j, int k, const std::shared_ptr<MeshEntity>& solid)
    {
        // There are six permutations of the three axes, one per tetrahedron.
        static const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto& order : orders) {
            int c[3] = {i, j, k};
            std::array<int, 4> tet{};
            tet[0] = id(c[0], c[1], c[2]);
            for (int step = 0; step < 3; ++step) {
                // Each step raises one coordinate by one, so every path runs from (i, j, k) to
                // (i+1, j+1, k+1). For n = 1 and order {0, 1, 2}, the ids are 1, 2, 4, 8, with a
                // triple product of +1.
                ++c[order[step]];
                tet[static_cast<std::size_t>(step) + 1] = id(c[0], c[1], c[2]);
            }
            // Swapping two points flips the sign, which puts the tetrahedra from the odd axis
            // orders into positive orientation.
            if (signedVolume(tet) < 0)
                std::swap(tet[2], tet[3]);
            addElement(mesh, TETRA, {tet[0], tet[1], tet[2], tet[3]}, solid);
        }
    }

    // A boundary square split along the diagonal from its lowest to its
    // highest corner, like the cubes' split.
    void addSquare(int low, int a, int b, int high, const std::shared_ptr<MeshEntity>& face)
    {
        addElement(mesh, TRI, {low, a, high}, face);
        addElement(mesh, TRI, {low, high, b}, face);
    }

    // faces is indexed by 2·axis + side, so it must hold six entities in that order. Each plane
    // gives 2n² triangles, or 12n² in all.
    void addBoundary(const std::vector<std::shared_ptr<MeshEntity>>& faces)
    {
        // Face by face (x = 0, x = max, y = 0, ...), so that patches appear
        // in entity order.
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
                for (int p = 0; p < n; ++p)
                    for (int q = 0; q < n; ++q)
                        addPlaneSquare(axis, side * n, p, q, faces[static_cast<std::size_t>(2 * axis + side)]);
    }

    // The square (p, q) of the boundary plane where coordinate axis is at.
    void addPlaneSquare(int axis, int at, int p, int q, const std::shared_ptr<MeshEntity>& face)
    {
        auto corner = [&](int dp, int dq) {
            int c[3];
            c[axis] = at;
            c[(axis + 1) % 3] = p + dp;
            // The other two axes are taken cyclically: for axis 0, p runs along y and q along z;
            // for axis 1, along z and x; for axis 2, along x and y. corner(0,0) is therefore the
            // square's lowest corner and corner(1,1) its highest.
            c[(axis + 2) % 3] = q + dq;
            return id(c[0], c[1], c[2]);
        };
        addSquare(corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1), face);
    }
};

} // namespace

namespace {

// The box of tetrahedralBox with its cubes in slabs along x, one solid each
// ("Solid_1", "Solid_2", ... with ids 7, 8, ...).
std::shared_ptr<Mesh> boxOfSolids(int n, double size, double offset, int solidCount)
{
    auto mesh = std::make_shared<Mesh>();
    std::vector<std::shared_ptr<MeshEntity>> faces;
    for (int f = 1; f <= 6; ++f) {
        faces.push_back(faceEntity("Face_" + std::to_string(f), f));
        mesh->addEntity(faces.back());
    }
    std::vector<std::shared_ptr<MeshEntity>> solids;
    for (int s = 1; s <= solidCount; ++s) {
        // Solid ids start at 7, after the six faces' ids 1..6.
        solids.push_back(solidEntity("Solid_" + std::to_string(s), 6 + s));
        mesh->addEntity(solids.back());
    }

    BoxBuilder box{n, size, offset, *mesh};
    box.addNodes();
    // There are 12n² boundary triangles and 6n³ tetrahedra.
    mesh->reserveElements(12 * n * n + 6 * n * n * n);
    // The boundary is built before the cubes, so triangles take ids 1..12n² and tetrahedra the ids
    // after them.
    box.addBoundary(faces);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                box.addCube(i, j, k, solids[static_cast<std::size_t>(i * solidCount / n)]);
    return mesh;
}

} // namespace

std::shared_ptr<Mesh> tetrahedralBox(int n, double size, double offset)
{
    return boxOfSolids(n, size, offset, 1);
}

std::shared_ptr<Mesh> tetrahedralBoxOfSolids(int n, int solids)
{
    return boxOfSolids(n, 1.0, 0.0, solids);
}

std::shared_ptr<Mesh> triangleSurface()
{
    auto mesh = std::make_shared<Mesh>();
    addNode(*mesh, 0, 0, 0);
    addNode(*mesh, 1, 0, 0);
    addNode(*mesh, 1, 1, 0);
    addNode(*mesh, 0, 1, 0);
    addNode(*mesh, 0.5, 0.5, 0);
    std::vector<std::shared_ptr<MeshEntity>> edges;
    for (int e = 1; e <= 4; ++e) {
        edges.push_back(edgeEntity("Edge_" + std::to_string(e), e));
        mesh->addEntity(edges.back());
    }
    auto face = faceEntity("Face_1", 5);
    mesh->addEntity(face);
    for (int e = 0; e < 4; ++e)
        addElement(*mesh, LINE, {e + 1, (e + 1) % 4 + 1}, edges[static_cast<std::size_t>(e)]);
    for (int e = 0; e < 4; ++e)
        addElement(*mesh, TRI, {e + 1, (e + 1) % 4 + 1, 5}, face);
    return mesh;
}


namespace {

// Nodes by position, each made once.
struct NodeGrid
{
    Mesh& mesh;
    // Keys are exact coordinate values, so two positions match only if their doubles are equal.
    std::map<std::array<double, 3>, int> ids;

    int at(double x, double y, double z)
    {
        // emplace inserts the placeholder 0 only for a new position, and only then creates a node.
        // A repeated position returns the id stored the first time.
        auto [found, added] = ids.emplace(std::array<double, 3>{x, y, z}, 0);
        if (added)
            found->second = addNode(mesh, x, y, z)->getId();
        return found->second;
    }
};

} // namespace

std::shared_ptr<Mesh> hybridBlock()
{
    auto mesh = std::make_shared<Mesh>();
    auto first = solidEntity("Solid_1", 1);
    auto second = solidEntity("Solid_2", 2);
    auto inlet = faceEntity("Inlet", 3);
    auto outlet = faceEntity("Outlet", 4);
    for (const auto& entity : std::vector<std::shared_ptr<MeshEntity>>{first, second, inlet, outlet})
        mesh->addEntity(entity);
    NodeGrid grid{*mesh, {}};
    // The mesh is empty here, so the centre node gets id 1.
    int centre = grid.at(0.5, 0.5, 0.5);

    // The cube's sides, each listed counter-clockwise seen from the centre's
    // far side, so that its normal points at the centre (the apex).
    const double sides[6][4][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}};
    for (const auto& side : sides) {
        std::vector<int> pyramid;
        for (const auto& corner : side)
            pyramid.push_back(grid.at(corner[0], corner[1], corner[2]));
        // The four corners of a side form the pyramid's base and the centre is its apex.
        pyramid.push_back(centre);
        addElement(*mesh, PYRA, pyramid, first);
    }
    // The hexahedron spans x = 1..2: its z = 0 face comes first, then its z = 1 face in the same
    // corner order.
    addElement(*mesh, HEXA,
               {grid.at(1, 0, 0), grid.at(2, 0, 0), grid.at(2, 1, 0), grid.at(1, 1, 0), grid.at(1, 0, 1),
                grid.at(2, 0, 1), grid.at(2, 1, 1), grid.at(1, 1, 1)},
               first);
    // The two prisms split the square x = 2..3, y = 0..1 along its diagonal from (3,0) to (2,1).
    // Each lists its z = 0 triangle and then its z = 1 triangle.
    addElement(*mesh, PRISM,
               {grid.at(2, 0, 0), grid.at(3, 0, 0), grid.at(2, 1, 0), grid.at(2, 0, 1), grid.at(3, 0, 1),
                grid.at(2, 1, 1)},
               second);
    addElement(*mesh, PRISM,
               {grid.at(3, 0, 0), grid.at(3, 1, 0), grid.at(2, 1, 0), grid.at(3, 0, 1), grid.at(3, 1, 1),
                grid.at(2, 1, 1)},
               second);
    // The tetrahedron stands on the first prism's top triangle, with its apex at z = 2.
    addElement(*mesh, TETRA, {grid.at(2, 0, 1), grid.at(3, 0, 1), grid.at(2, 1, 1), grid.at(2.3, 0.3, 2)}, second);
    // The quadrangle uses the same corners, in the same order, as the pyramid base on the side x =
    // 0, so it reuses those nodes.
    addElement(*mesh, QUAD, {grid.at(0, 0, 0), grid.at(0, 1, 0), grid.at(0, 1, 1), grid.at(0, 0, 1)}, inlet);
    addElement(*mesh, QUAD, {grid.at(3, 0, 0), grid.at(3, 1, 0), grid.at(3, 1, 1), grid.at(3, 0, 1)}, outlet);
    return mesh;
}

} // namespace fixtures
