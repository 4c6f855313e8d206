/*
 * Geometric and topological checks on a generated Mesh, reported as non-fatal gtest failures.
 * Elements are read through the mesh's element and entity lists. Tetrahedron faces and face-mesh
 * triangles are keyed by their sorted node ids, so the same triangle matches whatever its corner
 * order. A Findings object collects one check's failures and reports them once, when it goes out
 * of scope at the end of that check. Distances and inside tests use OpenCASCADE's extrema and
 * solid classifier on the entity's shape.
 */
#include "MeshQualityChecks.h"

#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace quality {

namespace {

// Collects a check's findings and reports their number with the first few,
// so that one broken mesh does not bury the report in thousands of lines.
class Findings
{
public:
    explicit Findings(std::string what) : what(std::move(what)) {}
    // The destructor does the reporting, so a check must keep its Findings alive until its last
    // add; with no findings the expectation passes silently.
    ~Findings() { EXPECT_EQ(count, 0) << what << ", for example:\n" << examples; }

    void add(const std::string& finding)
    {
        // Every finding is counted but only the first five are kept as text; for example, 8
        // findings report a count of 8 with five examples.
        if (++count <= 5)
            examples += "  " + finding + "\n";
    }

private:
    std::string what;
    int count = 0;
    std::string examples;
};

using Key = std::array<int, 3>;

// Sorting makes the key independent of corner order: (7, 2, 5) and (5, 7, 2) both give {2, 5, 7}.
Key sortedKey(int a, int b, int c)
{
    Key key{a, b, c};
    std::sort(key.begin(), key.end());
    return key;
}

gp_Pnt pointOf(const Node& node)
{
    return gp_Pnt(node.getX(), node.getY(), node.getZ());
}

gp_Pnt centreOf(const Element& element)
{
    const auto c = element.getCenter();
    return gp_Pnt(c[0], c[1], c[2]);
}

double diagonalOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    // An empty shape gives a void box and so 0, which leaves only the absolute part of the
    // tolerance in expectElementsOnTheirEntities.
    return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

double distanceTo(const TopoDS_Shape& shape, const gp_Pnt& point)
{
    BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(point).Vertex(), shape);
    // A failed distance computation counts as very far, so nodesOnShape reports the node as off
    // the shape rather than passing it.
    return distance.IsDone() ? distance.Value() : 1e300;
}

// Tetrahedron faces as keys, with the solid entity of each tetrahedron.
std::map<Key, std::vector<int>> tetraFaces(const Mesh& mesh)
{
    std::map<Key, std::vector<int>> faces;
    for (const auto& element : mesh.elementList()) {
        if (element->getType() != TETRA)
            continue;
        const auto n = element->getNodes();
        const int solid = element->getEntity()->getId();
        // Each row is one triangle of the tetrahedron, leaving out one corner (3, 0, 1, 2 in
        // turn); the order within a row does not matter, because sortedKey sorts it.
        static const int corners[4][3] = {{0, 1, 2}, {1, 3, 2}, {3, 0, 2}, {0, 3, 1}};
        for (const auto& f : corners)
            faces[sortedKey(n[f[0]]->getId(), n[f[1]]->getId(), n[f[2]]->getId())].push_back(solid);
    }
    return faces;
}

// True when every node of the element lies within tolerance of the shape.
bool nodesOnShape(const Element& element, const TopoDS_Shape& shape, double tolerance)
{
    for (const auto& node : element.getNodes())
        if (distanceTo(shape, pointOf(*node)) > tolerance)
            return false;
    return true;
}

} // namespace

double tetraVolume(const Element& tetra)
{
    const auto n = tetra.getNodes();
    const gp_Vec a(pointOf(*n[0]), pointOf(*n[1]));
    const gp_Vec b(pointOf(*n[0]), pointOf(*n[2]));
    const gp_Vec c(pointOf(*n[0]), pointOf(*n[3]));
    // Triple product of the three edges from corner 0, divided by 6; corners at the origin and at
    // the three unit axis points give (x × y) · z / 6 = 1/6.
    return a.Crossed(b).Dot(c) / 6.0;
}

void expectConforming(const Mesh& mesh)
{
    Findings findings("the mesh is not conforming");
    const auto faces = tetraFaces(mesh);
    std::map<Key, int> triangles;
    for (const auto& element : mesh.elementList()) {
        if (element->getType() != TRI)
            continue;
        const auto n = element->getNodes();
        const Key key = sortedKey(n[0]->getId(), n[1]->getId(), n[2]->getId());
        const std::string triangle =
            "triangle " + std::to_string(element->getId()) + " of " + element->getEntity()->getName();
        // emplace fails when the key is already present, that is when another triangle has the
        // same three nodes.
        if (!triangles.emplace(key, element->getId()).second)
            findings.add(triangle + " is meshed twice");
        const auto found = faces.find(key);
        if (found == faces.end()) {
            findings.add(triangle + " bounds no tetrahedron");
            continue;
        }
        const auto& solids = found->second;
        // A boundary triangle belongs to one tetrahedron, and an interface triangle to one
        // tetrahedron on each side of two solids. Two tetrahedra of the same solid mean the
        // triangle lies inside that solid.
        if (!(solids.size() == 1 || (solids.size() == 2 && solids[0] != solids[1])))
            findings.add(triangle + " bounds " + std::to_string(solids.size()) + " tetrahedra of its solids");
    }
    for (const auto& [key, solids] : faces) {
        const std::string face = "tetrahedron face " + std::to_string(key[0]) + "-" + std::to_string(key[1]) + "-"
            + std::to_string(key[2]);
        if (solids.size() > 2)
            findings.add(face + " is shared by " + std::to_string(solids.size()) + " tetrahedra");
        // Only a face of exactly one tetrahedron is on the mesh boundary, and it has to match some
        // face-mesh triangle.
        if (solids.size() == 1 && !triangles.count(key))
            findings.add(face + " is on the boundary, but no face mesh covers it");
    }
}

void expectPositiveTetrahedra(const Mesh& mesh)
{
    std::vector<std::pair<int, double>> volumes;
    double total = 0;
    for (const auto& element : mesh.elementList())
        if (element->getType() == TETRA) {
            volumes.emplace_back(element->getId(), tetraVolume(*element));
            total += volumes.back().second;
        }
    // ASSERT returns from this function, so a mesh without tetrahedra gives one fatal failure
    // instead of a division by zero below.
    ASSERT_FALSE(volumes.empty());
    Findings findings("tetrahedra without positive volume");
    // The floor is 1e-12 of the mean volume: 1000 tetrahedra totalling 5.0 give 5e-15. It is never
    // negative, so a zero or negative volume always fails.
    const double floor = 1e-12 * std::fabs(total) / volumes.size();
    for (const auto& [id, volume] : volumes)
        if (volume <= floor)
            findings.add("tetrahedron " + std::to_string(id) + " has volume " + std::to_string(volume));
}

void expectSolidVolumes(const Mesh& mesh, double tolerance)
{
    // Keyed by the element's entity, so the volumes sum per solid; a solid without tetrahedra
    // reads 0 through operator[] and then fails against its CAD volume.
    std::map<std::shared_ptr<MeshEntity>, double> meshed;
    for (const auto& element : mesh.elementList())
        if (element->getType() == TETRA)
            meshed[element->getEntity()] += tetraVolume(*element);
    for (const auto& entity : mesh.entityList()) {
        if (entity->getType() != TopoEntity::SOLID)
            continue;
        const double cad = getVolume(entity->getShape());
        // The tolerance is relative: 0.01 on a 32 x 55 x 12 box (volume 21120) allows 211.2 either
        // way.
        EXPECT_NEAR(meshed[entity], cad, tolerance * cad) << "volume of " << entity->getName();
    }
}

void expectFaceAreas(const Mesh& mesh, double tolerance)
{
    for (const auto& entity : mesh.entityList()) {
        // Faces without elements are skipped, so an unmeshed face does not fail with an area of
        // zero.
        if (entity->getType() != TopoEntity::FACE || entity->getElements().empty())
            continue;
        const double cad = getArea(entity->getShape());
        EXPECT_NEAR(mesh.getArea(entity), cad, tolerance * cad) << "area of " << entity->getName();
    }
}

void expectElementsOnTheirEntities(const Mesh& mesh, int stride)
{
    Findings findings("elements off the entity they are attached to");
    // One classifier per solid, built on first use and reused for later elements of the same
    // solid.
    std::map<std::shared_ptr<MeshEntity>, std::unique_ptr<BRepClass3d_SolidClassifier>> classifiers;
    std::map<int, int> seen;
    for (const auto& element : mesh.elementList()) {
        const int dimension = element->getDimension();
        // Counts elements per dimension: with stride 3, the 1st, 4th, 7th, ... element of each
        // dimension is checked. stride has to be at least 1.
        if (seen[dimension]++ % stride != 0)
            continue;
        const std::string name = element->getTypeName() + " " + std::to_string(element->getId());
        const auto entity = element->getEntity();
        if (!entity || entity->getDimension() != dimension) {
            findings.add(name + (entity ? " sits on " + entity->getName() : " has no entity"));
            continue;
        }
        const TopoDS_Shape shape = entity->getShape();
        // The tolerance scales with the entity's size: a diagonal of 100 gives 1e-4 + 1e-9. The
        // 1e-9 keeps it above zero for a point-sized shape.
        const double tolerance = 1e-6 * diagonalOf(shape) + 1e-9;
        if (dimension == 3) {
            auto& classifier = classifiers[entity];
            if (!classifier)
                classifier = std::make_unique<BRepClass3d_SolidClassifier>(shape);
            // Only the centre is classified, since corners of volume elements may lie on the
            // solid's boundary rather than in it.
            classifier->Perform(centreOf(*element), tolerance);
            if (classifier->State() != TopAbs_IN)
                findings.add(name + " is not inside " + entity->getName());
        } else if (!nodesOnShape(*element, shape, tolerance)) {
            findings.add(name + " has nodes off " + entity->getName());
        }
    }
}

void expectNoInvertedSurfaceElements(const Mesh& mesh, const std::string& entityName)
{
    const auto entity = mesh.getEntityByName(entityName);
    ASSERT_TRUE(entity) << entityName;
    Findings findings("inverted or degenerate elements on " + entityName);
    std::optional<gp_Vec> reference;
    for (const auto& element : entity->getElements()) {
        const auto n = element->getNodes();
        // A quadrilateral is split along its 0-2 diagonal into two triangles, each checked on its
        // own.
        std::vector<std::array<int, 3>> triangles = {{0, 1, 2}};
        if (element->getType() == QUAD)
            triangles.push_back({0, 2, 3});
        for (const auto& t : triangles) {
            const gp_Vec normal = gp_Vec(pointOf(*n[t[0]]), pointOf(*n[t[1]]))
                                      .Crossed(gp_Vec(pointOf(*n[t[0]]), pointOf(*n[t[2]])));
            // The first triangle's normal is the reference. Later normals need a dot product with
            // it above 1e-12 of its squared length, which also rejects triangles whose normal is
            // near zero.
            if (!reference)
                reference = normal;
            if (normal.Dot(*reference) <= 1e-12 * reference->SquareMagnitude())
                findings.add(element->getTypeName() + " " + std::to_string(element->getId()));
        }
    }
}

} // namespace quality
