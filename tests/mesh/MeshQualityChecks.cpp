/*
 * Provides Google Test checks of a generated mesh against its CAD model: conformity, positive
 * tetrahedra, solid volumes and face areas, elements on their entities, and consistent face
 * orientation. Faces are matched by the sorted node ids of their corners, and geometry uses Open
 * CASCADE boxes, distances and solid classification. EXPECT and ADD_FAILURE let one check list
 * many faults, while ASSERT stops a check when its input is unusable.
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

namespace quality {

namespace {

using Key = std::array<int, 3>;

// Sorting makes the key independent of corner order, so a face read from a triangle and from
// either tetrahedron gives the same key.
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
    return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

double distanceTo(const TopoDS_Shape& shape, const gp_Pnt& point)
{
    BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(point).Vertex(), shape);
    // A failed distance computation yields 1e300, which fails any tolerance check.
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
        // The four faces of a tetrahedron by corner position. Each face is keyed once per
        // tetrahedron, so an inner face collects two solid ids and a boundary face collects one.
        static const int corners[4][3] = {{0, 1, 2}, {1, 3, 2}, {3, 0, 2}, {0, 3, 1}};
        for (const auto& f : corners)
            faces[sortedKey(n[f[0]]->getId(), n[f[1]]->getId(), n[f[2]]->getId())].push_back(solid);
    }
    return faces;
}

void expectLineOnEdge(const Element& line, const TopoDS_Shape& edge, double tolerance)
{
    for (const auto& node : line.getNodes())
        EXPECT_LE(distanceTo(edge, pointOf(*node)), tolerance)
            << "line element " << line.getId() << " node " << node->getId() << " is off its edge "
            << line.getEntity()->getName();
}

void expectSurfaceElementOnFace(const Element& element, const TopoDS_Shape& face, double tolerance)
{
    for (const auto& node : element.getNodes())
        EXPECT_LE(distanceTo(face, pointOf(*node)), tolerance)
            << "surface element " << element.getId() << " node " << node->getId() << " is off its face "
            << element.getEntity()->getName();
}

} // namespace

double tetraVolume(const Element& tetra)
{
    const auto n = tetra.getNodes();
    const gp_Vec a(pointOf(*n[0]), pointOf(*n[1]));
    const gp_Vec b(pointOf(*n[0]), pointOf(*n[2]));
    const gp_Vec c(pointOf(*n[0]), pointOf(*n[3]));
    // Scalar triple product over six, signed by corner order. For corners (0,0,0), (1,0,0),
    // (0,1,0) and (0,0,1), a×b = (0,0,1); dotted with c it gives 1, so the volume is 1/6. Swapping
    // two corners flips the sign.
    return a.Crossed(b).Dot(c) / 6.0;
}

void expectConforming(const Mesh& mesh)
{
    const auto faces = tetraFaces(mesh);
    std::map<Key, int> triangles;
    for (const auto& element : mesh.elementList()) {
        if (element->getType() != TRI)
            continue;
        const auto n = element->getNodes();
        const Key key = sortedKey(n[0]->getId(), n[1]->getId(), n[2]->getId());
        // emplace returns false for a key that is already present, which marks a triangle meshed
        // twice.
        EXPECT_TRUE(triangles.emplace(key, element->getId()).second)
            << "triangle " << element->getId() << " is meshed twice";
        const auto found = faces.find(key);
        if (found == faces.end()) {
            ADD_FAILURE() << "triangle " << element->getId() << " of " << element->getEntity()->getName()
                          << " bounds no tetrahedron";
            continue;
        }
        const auto& solids = found->second;
        // One tetrahedron means an outer face. Two must come from different solids, so a triangle
        // inside a single solid fails.
        EXPECT_TRUE(solids.size() == 1 || (solids.size() == 2 && solids[0] != solids[1]))
            << "triangle " << element->getId() << " of " << element->getEntity()->getName() << " bounds "
            << solids.size() << " tetrahedra";
    }
    int boundaryFacesWithoutTriangle = 0;
    for (const auto& [key, solids] : faces) {
        EXPECT_LE(solids.size(), 2u) << "a tetrahedron face is shared by " << solids.size() << " tetrahedra";
        // A face used by only one tetrahedron lies on the boundary and must be covered by a
        // triangle.
        if (solids.size() == 1 && !triangles.count(key))
            ++boundaryFacesWithoutTriangle;
    }
    EXPECT_EQ(boundaryFacesWithoutTriangle, 0) << "tetrahedron faces on the boundary that no face mesh covers";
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
    // Stops the check when there are no tetrahedra, which also avoids dividing by a zero count
    // below.
    ASSERT_FALSE(volumes.empty());
    // The floor is relative to the mean volume: 1000 tetrahedra totalling 1000 give a floor of
    // 1e-12, so near-zero slivers count as non-positive whatever the mesh's scale.
    const double floor = 1e-12 * std::fabs(total) / volumes.size();
    int nonPositive = 0;
    for (const auto& [id, volume] : volumes)
        if (volume <= floor && ++nonPositive <= 5)
            ADD_FAILURE() << "tetrahedron " << id << " has volume " << volume;
    EXPECT_EQ(nonPositive, 0) << "tetrahedra without positive volume";
}

void expectSolidVolumes(const Mesh& mesh, double tolerance)
{
    std::map<std::shared_ptr<MeshEntity>, double> meshed;
    for (const auto& element : mesh.elementList())
        if (element->getType() == TETRA)
            meshed[element->getEntity()] += tetraVolume(*element);
    for (const auto& entity : mesh.entityList()) {
        if (entity->getType() != TopoEntity::SOLID)
            continue;
        const double cad = getVolume(entity->getShape());
        // The tolerance is relative: 0.01 with a CAD volume of 100 accepts 99 to 101.
        EXPECT_NEAR(meshed[entity], cad, tolerance * cad) << "volume of " << entity->getName();
    }
}

void expectFaceAreas(const Mesh& mesh, double tolerance)
{
    for (const auto& entity : mesh.entityList()) {
        if (entity->getType() != TopoEntity::FACE || entity->getElements().empty())
            continue;
        const double cad = getArea(entity->getShape());
        EXPECT_NEAR(mesh.getArea(entity), cad, tolerance * cad) << "area of " << entity->getName();
    }
}

void expectElementsOnTheirEntities(const Mesh& mesh, int stride)
{
    std::map<std::shared_ptr<MeshEntity>, std::unique_ptr<BRepClass3d_SolidClassifier>> classifiers;
    std::map<int, int> seen;
    for (const auto& element : mesh.elementList()) {
        const int dimension = element->getDimension();
        // Counting per dimension checks the first element of each dimension and then every
        // stride-th one; stride 10 checks the 0th, 10th and 20th elements, and so on.
        if (seen[dimension]++ % stride != 0)
            continue;
        const auto entity = element->getEntity();
        ASSERT_TRUE(entity) << "element " << element->getId() << " has no entity";
        ASSERT_EQ(entity->getDimension(), dimension)
            << "element " << element->getId() << " sits on " << entity->getName();
        const TopoDS_Shape shape = entity->getShape();
        // The tolerance scales with the shape's size, and the absolute 1e-9 keeps it positive for
        // a zero-size shape.
        const double tolerance = 1e-6 * diagonalOf(shape) + 1e-9;
        if (dimension == 1) {
            expectLineOnEdge(*element, shape, tolerance);
        } else if (dimension == 2) {
            expectSurfaceElementOnFace(*element, shape, tolerance);
        } else {
            auto& classifier = classifiers[entity];
            // A classifier is built once per solid entity and reused for that entity's later
            // elements.
            if (!classifier)
                classifier = std::make_unique<BRepClass3d_SolidClassifier>(shape);
            classifier->Perform(centreOf(*element), tolerance);
            EXPECT_EQ(classifier->State(), TopAbs_IN)
                << "volume element " << element->getId() << " is not inside " << entity->getName();
        }
    }
}

void expectNoInvertedSurfaceElements(const Mesh& mesh, const std::string& entityName)
{
    const auto entity = mesh.getEntityByName(entityName);
    ASSERT_TRUE(entity) << entityName;
    std::optional<gp_Vec> reference;
    for (const auto& element : entity->getElements()) {
        const auto n = element->getNodes();
        std::vector<std::array<int, 3>> triangles = {{0, 1, 2}};
        // A quadrilateral is checked as two triangles sharing the 0–2 diagonal.
        if (element->getType() == QUAD)
            triangles.push_back({0, 2, 3});
        for (const auto& t : triangles) {
            const gp_Vec normal = gp_Vec(pointOf(*n[t[0]]), pointOf(*n[t[1]]))
                                      .Crossed(gp_Vec(pointOf(*n[t[0]]), pointOf(*n[t[2]])));
            // The first triangle's normal is the reference, so every normal of the entity must
            // stay within a right angle of it.
            if (!reference)
                reference = normal;
            // The threshold scales with the reference's squared length, so a degenerate triangle
            // with a near-zero normal fails too.
            EXPECT_GT(normal.Dot(*reference), 1e-12 * reference->SquareMagnitude())
                << element->getTypeName() << " " << element->getId() << " of " << entityName
                << " is inverted or degenerate";
        }
    }
}

} // namespace quality
