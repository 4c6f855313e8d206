// Three-dimensional boundary layers: prism stacks grown into a solid's
// volume mesh from its faces, directly on the Netgen mesh and through the
// mesh generator.
#include <mystdlib.h>
#include <meshing.hpp>

#include "GmshCheck.h"
#include "VolumeElementChecks.h"
#include "MeshGeneratorFixtures.h"
#include "ScenarioShapes.h"
#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"

#include "mesh/netgen/BoundaryLayerFit3D.h"
#include "mesh/netgen/BoundaryLayers3D.h"
#include "mesh/model/Mesh.h"
#include "mesh/generator/MeshEntityRegistry.h"
#include "mesh/netgen/NetgenMesh.h"
#include "mesh/netgen/NetgenNodeOrder.h"
#include "misc/ProgressReporter.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Point = std::array<double, 3>;
// The corner ids of one element, in Gmsh's order.
using Cell = std::vector<int>;
using Key = std::vector<int>;

// The box fixture: 32 x 55 x 12, centred on the z axis, standing on z = 0.
const Point boxLow{-16, -27.5, 0};
const Point boxHigh{16, 27.5, 12};
const double boxVolume = 32.0 * 55.0 * 12.0;

Key sortedKey(Key key)
{
    std::sort(key.begin(), key.end());
    return key;
}

double distance(const Point& a, const Point& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Signed volume in Gmsh's convention (positive for a valid element), by the
// element's own formula.
double gmshVolume(const Cell& cell, const std::vector<Point>& points)
{
    std::vector<volumes::Corner> corners;
    for (int id : cell)
        corners.push_back(points[id]);
    return volumes::elementVolume(corners);
}

bool gmshPositive(const Cell& cell, const std::vector<Point>& points)
{
    std::vector<volumes::Corner> corners;
    for (int id : cell)
        corners.push_back(points[id]);
    return volumes::isPositive(corners);
}

// The faces of a tetrahedron, pyramid or prism by corner position; the same
// sets in Netgen's and in Gmsh's corner order.
const std::vector<std::vector<int>>& faceTable(std::size_t corners)
{
    static const std::map<std::size_t, std::vector<std::vector<int>>> tables{
        {4, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}},
        {5, {{0, 1, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}},
        {6, {{0, 1, 2}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}}};
    return tables.at(corners);
}

// A single solid's mesh is conforming when every element face is shared by
// two elements or is a surface element, and every surface element is the
// face of exactly one element. Returns the breaches found.
// How many elements each element face (by its sorted corners) belongs to.
std::map<Key, int> elementFaceUses(const std::vector<Cell>& cells)
{
    std::map<Key, int> uses;
    for (const Cell& cell : cells)
        for (const auto& face : faceTable(cell.size())) {
            Key key;
            for (int corner : face)
                key.push_back(cell[corner]);
            ++uses[sortedKey(key)];
        }
    return uses;
}

int conformityBreaches(const std::vector<Cell>& cells, const std::vector<Cell>& surface)
{
    const std::map<Key, int> uses = elementFaceUses(cells);
    std::set<Key> surfaceKeys;
    int breaches = 0;
    for (const Cell& element : surface) {
        const Key key = sortedKey(element);
        const auto found = uses.find(key);
        breaches += !surfaceKeys.insert(key).second || found == uses.end() || found->second != 1;
    }
    for (const auto& [key, count] : uses)
        breaches += count > 2 || (count == 1 && !surfaceKeys.count(key));
    return breaches;
}

bool onBoxEdge(const Point& p)
{
    int extremes = 0;
    for (int k = 0; k < 3; ++k)
        extremes += std::fabs(p[k] - boxLow[k]) < 1e-9 || std::fabs(p[k] - boxHigh[k]) < 1e-9;
    return extremes >= 2;
}

// ---- the Netgen mesh as plain data ----

struct NetgenContent
{
    std::vector<Point> points; // by Netgen number, [0] unused
    std::vector<Cell> cells;   // in Gmsh's order, converted as the copy-in does
    std::vector<int> cellTypes;
    std::vector<int> cellDomains;
    std::vector<Cell> surface;
    std::vector<int> surfaceIndex;
    std::vector<Cell> segments;

    bool operator==(const NetgenContent& other) const
    {
        return points == other.points && cells == other.cells && cellDomains == other.cellDomains
            && surface == other.surface && surfaceIndex == other.surfaceIndex && segments == other.segments;
    }
};

NetgenContent contentOf(const NetgenMesh& ng)
{
    NetgenContent content;
    content.points.push_back({0, 0, 0});
    for (int i = 1; i <= ng.getPointCount(); ++i)
        content.points.push_back(ng.getPoint(i));
    std::vector<int> points;
    for (int i = 1; i <= ng.getVolumeElementCount(); ++i) {
        const auto type = static_cast<ElementTypes>(ng.getVolumeElement(i, points));
        convertVolumeNodeOrder(type, points);
        content.cells.push_back(points);
        content.cellTypes.push_back(type);
        content.cellDomains.push_back(ng.getVolumeElementDomain(i));
    }
    for (int i = 1; i <= ng.getSurfaceElementCount(); ++i) {
        ng.getSurfaceElement(i, points);
        content.surface.push_back(points);
        content.surfaceIndex.push_back(ng.mesh->SurfaceElement(i).GetIndex());
    }
    for (int i = 1; i <= ng.getSegmentCount(); ++i) {
        const auto ends = ng.getSegment(i);
        content.segments.push_back({ends[0], ends[1]});
    }
    return content;
}

int countCells(const NetgenContent& content, ElementTypes type)
{
    return static_cast<int>(std::count(content.cellTypes.begin(), content.cellTypes.end(), type));
}

// The side lengths of the prisms stacked on a surface triangle, from the
// surface inward; empty when a triangle carries more than one prism.
std::vector<double> stackHeights(const NetgenContent& content, const Cell& surfaceTriangle)
{
    std::map<Key, std::vector<int>> prismsByTriangle;
    for (std::size_t i = 0; i < content.cells.size(); ++i) {
        const Cell& c = content.cells[i];
        if (c.size() != 6)
            continue;
        prismsByTriangle[sortedKey({c[0], c[1], c[2]})].push_back(static_cast<int>(i));
        prismsByTriangle[sortedKey({c[3], c[4], c[5]})].push_back(static_cast<int>(i));
    }
    std::vector<double> heights;
    std::set<int> used;
    Key current = sortedKey(surfaceTriangle);
    for (;;) {
        std::vector<int> next;
        for (int prism : prismsByTriangle[current])
            if (!used.count(prism))
                next.push_back(prism);
        if (next.empty())
            return heights;
        if (next.size() > 1)
            return {};
        used.insert(next[0]);
        const Cell& c = content.cells[next[0]];
        const bool fromBottom = sortedKey({c[0], c[1], c[2]}) == current;
        heights.push_back(distance(content.points[c[0]], content.points[c[3]]));
        current = fromBottom ? sortedKey({c[3], c[4], c[5]}) : sortedKey({c[0], c[1], c[2]});
    }
}

// ---- meshes to grow layers on ----

// The box's solid mesh as the pipeline leaves it in the entity-mesh table
// (surface elements, segments and tetrahedra of one solid).
struct MeshedSolid
{
    std::unique_ptr<MeshGenerator> generator;
    std::shared_ptr<NetgenMesh> solid;
};

MeshedSolid meshedSolid(const TopoDS_Shape& shape, double maxh, double minh, const std::string& name)
{
    MeshedSolid meshed{generatorFixtures::registeredGenerator(shape, maxh, minh), nullptr};
    meshed.generator->setKeepEntityMeshes(true);
    meshed.generator->generate();
    meshed.solid = meshed.generator->getEntityMeshes().getNetgenMesh(
        generatorFixtures::entityNamed(*meshed.generator, name));
    return meshed;
}

MeshedSolid meshedBox()
{
    return meshedSolid(generatorFixtures::box(), 7, 2, "Solid_1");
}

std::vector<int> allSurfaces(const NetgenMesh& ng)
{
    std::vector<int> surfaces(ng.mesh->GetNFD());
    std::iota(surfaces.begin(), surfaces.end(), 1);
    return surfaces;
}

const fs::path assets = fs::path(TAVIN_TEST_ROOT) / "meshGenerator/tests/assets";

class BoundaryLayers3D : public ::testing::Test
{
protected:
    ScopedTempFolder temp;
};

} // namespace

TEST_F(BoundaryLayers3D, BoxGrowsPrismStacksFromAllFacesKeepingItsSurfaceAndVolume)
{
    MeshedSolid box = meshedBox();
    const NetgenContent before = contentOf(*box.solid);
    ASSERT_EQ(countCells(before, TETRA), static_cast<int>(before.cells.size()));
    // Not sorted, so that a reversed stack would show.
    const std::vector<double> thicknesses{0.2, 0.1, 0.3};

    box.solid->addBoundaryLayers3D(allSurfaces(*box.solid), thicknesses);
    const NetgenContent after = contentOf(*box.solid);

    // Every triangle away from the box's edges carries a full stack,
    // innermost layer at the surface; near edges Netgen closes stacks with
    // pyramids, so no triangle carries more layers than asked for.
    int fullStacks = 0;
    for (const Cell& triangle : after.surface) {
        if (std::any_of(triangle.begin(), triangle.end(), [&](int p) { return onBoxEdge(after.points[p]); }))
            continue;
        const std::vector<double> heights = stackHeights(after, triangle);
        ASSERT_EQ(heights.size(), thicknesses.size());
        for (std::size_t k = 0; k < heights.size(); ++k)
            EXPECT_NEAR(heights[k], thicknesses[k], 1e-9) << "layer " << k;
        ++fullStacks;
    }
    EXPECT_GT(fullStacks, 0);
    const int triangles = static_cast<int>(after.surface.size());
    EXPECT_GE(countCells(after, PRISM), fullStacks * static_cast<int>(thicknesses.size()));
    EXPECT_LE(countCells(after, PRISM) + countCells(after, PYRA), triangles * static_cast<int>(thicknesses.size()));

    // The surface stays where it was: the same triangles at the same places.
    ASSERT_EQ(after.surface.size(), before.surface.size());
    for (std::size_t i = 0; i < after.surface.size(); ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(after.points[after.surface[i][j]], before.points[before.surface[i][j]]) << "triangle " << i;
    EXPECT_EQ(after.surfaceIndex, before.surfaceIndex);
    // The segments follow it and still run along the box's edges.
    ASSERT_EQ(after.segments.size(), before.segments.size());
    std::set<int> surfacePoints;
    for (const Cell& triangle : after.surface)
        surfacePoints.insert(triangle.begin(), triangle.end());
    for (std::size_t i = 0; i < after.segments.size(); ++i)
        for (int end : {0, 1}) {
            EXPECT_EQ(after.points[after.segments[i][end]], before.points[before.segments[i][end]]);
            EXPECT_TRUE(surfacePoints.count(after.segments[i][end])) << "segment " << i;
        }

    // No element inverted, none lost or overlapping, all in the solid.
    EXPECT_EQ(countInvertedVolumeElements(*box.solid->mesh), 0);
    double volume = 0;
    int notPositive = 0;
    for (const Cell& cell : after.cells) {
        const double v = gmshVolume(cell, after.points);
        notPositive += !(v > 0);
        volume += v;
    }
    EXPECT_EQ(notPositive, 0);
    EXPECT_NEAR(volume, boxVolume, 0.005 * boxVolume);
    EXPECT_EQ(conformityBreaches(after.cells, after.surface), 0);
    EXPECT_EQ(std::set<int>(after.cellDomains.begin(), after.cellDomains.end()), std::set<int>{1});
}

// What a layered solid mesh must be: every element positive by its own
// formula and by Netgen's orientation, the solid's volume kept, conforming,
// one domain.
void expectSoundLayeredMesh(const NetgenMesh& ng, double volumeBefore)
{
    const NetgenContent after = contentOf(ng);
    EXPECT_EQ(countInvertedVolumeElements(*ng.mesh), 0);
    double volume = 0;
    int notPositive = 0;
    for (const Cell& cell : after.cells) {
        notPositive += !gmshPositive(cell, after.points);
        volume += gmshVolume(cell, after.points);
    }
    EXPECT_EQ(notPositive, 0);
    EXPECT_NEAR(volume, volumeBefore, 1e-6 * volumeBefore);
    EXPECT_EQ(conformityBreaches(after.cells, after.surface), 0);
    EXPECT_EQ(std::set<int>(after.cellDomains.begin(), after.cellDomains.end()).size(), 1u);
}

double volumeOf(const NetgenMesh& ng)
{
    const NetgenContent content = contentOf(ng);
    double volume = 0;
    for (const Cell& cell : content.cells)
        volume += gmshVolume(cell, content.points);
    return volume;
}

std::vector<double> scenarioLayers(double limit, double depth)
{
    MeshParameters parameters;
    parameters.computeBoundaryLayers(limit, depth, 0);
    return parameters.getBoundaryLayers();
}

TEST_F(BoundaryLayers3D, StacksThatDoNotFitAreLoweredWhereTheyDoNot)
{
    struct Case
    {
        const char* what;
        std::function<MeshedSolid()> solid;
        std::vector<double> thicknesses;
    };
    const std::vector<Case> cases{
        {"thicker than half the box", meshedBox, {3, 5}},
        // The first layer scenario's plate: 15.5 of layers in 0.05.
        {"the thin plate", [] { return meshedSolid(makeTestBox(1, 1, 0.05), 0.1, 0.04, "Solid_1"); },
         scenarioLayers(0.5, 10)},
        // The coil of the large inductor at the sizes of its scenario: coarse
        // triangles on curved turns, which a high stack would fold.
        {"the coarse coil",
         [] { return meshedSolid(readScenarioStep((assets / "inductor3.step").string()), 1500, 500, "Solid_2"); },
         scenarioLayers(30, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshedSolid meshed = c.solid();
        const double volumeBefore = volumeOf(*meshed.solid);
        const double total = std::accumulate(c.thicknesses.begin(), c.thicknesses.end(), 0.0);

        const BoundaryLayerSummary summary = meshed.solid->addBoundaryLayers3D(allSurfaces(*meshed.solid), c.thicknesses);

        EXPECT_GT(summary.prisms, 0);
        EXPECT_GT(summary.compressedPoints, 0);
        EXPECT_LE(summary.compressedPoints, summary.growingPoints);
        EXPECT_LT(summary.thinnestStack, total);
        EXPECT_GE(summary.thinnestStack, kLeastFirstLayerShare * c.thicknesses.front());
        EXPECT_EQ(summary.requestedLayers, static_cast<int>(c.thicknesses.size()));
        EXPECT_EQ(countCells(contentOf(*meshed.solid), PRISM), summary.prisms);
        EXPECT_NE(compressionWarning(summary).find("Boundary layers compressed to fit at "), std::string::npos);
        expectSoundLayeredMesh(*meshed.solid, volumeBefore);
    }
}

TEST_F(BoundaryLayers3D, LayersThatFitAreNotCompressed)
{
    // A tenth of the box's smallest size in three layers.
    MeshedSolid box = meshedBox();
    const double volumeBefore = volumeOf(*box.solid);
    const BoundaryLayerSummary summary = box.solid->addBoundaryLayers3D(allSurfaces(*box.solid), {0.1, 0.1, 0.1});
    EXPECT_EQ(summary.compressedPoints, 0);
    EXPECT_EQ(compressionWarning(summary), "");
    EXPECT_NEAR(summary.thinnestStack, 0.3, 1e-12);
    EXPECT_EQ(summary.prisms, 3 * box.solid->getSurfaceElementCount());
    expectSoundLayeredMesh(*box.solid, volumeBefore);
}

TEST_F(BoundaryLayers3D, RequestWhereNotEvenAThinFirstLayerFitsIsRefusedAndLeavesTheMeshAsItWas)
{
    // A first layer of 40 in a box 12 high: not even 4 fits anywhere.
    MeshedSolid box = meshedBox();
    const NetgenContent before = contentOf(*box.solid);
    const std::vector<std::string> names{"Bottom", "Top", "Front", "Back", "Left", "Right"};
    const std::string error =
        tavinErrorOf([&] { box.solid->addBoundaryLayers3D(allSurfaces(*box.solid), {40, 1}, names); });
    EXPECT_TRUE(std::regex_search(error, std::regex("^Boundary layers do not fit on (Bottom|Top|Front|Back|Left|Right): "
                                                    "at [0-9]+ of its points not even a first layer of 4 \\(a tenth "
                                                    "of the requested first layer 40\\) fits \\(room for [0-9.e-]+ at "
                                                    "most\\); 5 more surfaces fail the same way\\. Ask for a thinner "
                                                    "first layer\\.$")))
        << error;
    EXPECT_TRUE(contentOf(*box.solid) == before);
    // Without names the surface goes by its number.
    EXPECT_EQ(tavinErrorOf([&] { box.solid->addBoundaryLayers3D({1}, {40}); }).rfind("Boundary layers do not fit on surface 1: ", 0),
              0u);
}

TEST_F(BoundaryLayers3D, BadInputsAreRefusedAndLeaveTheMeshAsItWas)
{
    struct Case
    {
        std::vector<int> surfaces; // empty with allFaces: every surface
        bool allFaces;
        std::vector<double> thicknesses;
        const char* message;
    };
    const std::vector<Case> cases{
        {{}, true, {0.1, 0}, "Boundary layer thicknesses must be positive, got 0"},
        {{}, true, {-0.1}, "Boundary layer thicknesses must be positive, got -0.1"},
        {{}, true, {std::numeric_limits<double>::quiet_NaN()}, "Boundary layer thicknesses must be positive, got "},
        {{}, true, {std::numeric_limits<double>::infinity()}, "Boundary layer thicknesses must be positive, got "},
        {{1, 7}, false, {0.1}, "Boundary layers: the volume mesh has no surface 7"},
        {{0}, false, {0.1}, "Boundary layers: the volume mesh has no surface 0"},
        {{}, false, {0.1}, "Boundary layers need at least one surface to grow from"}};
    MeshedSolid box = meshedBox();
    const NetgenContent before = contentOf(*box.solid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto surfaces = c.allFaces ? allSurfaces(*box.solid) : c.surfaces;
        const std::string error = tavinErrorOf([&] { box.solid->addBoundaryLayers3D(surfaces, c.thicknesses); });
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_TRUE(contentOf(*box.solid) == before);
    }

    // An empty list asks for no layers at all.
    box.solid->addBoundaryLayers3D(allSurfaces(*box.solid), {});
    EXPECT_TRUE(contentOf(*box.solid) == before);
    // Layers need tetrahedra to push aside.
    NetgenMesh empty;
    EXPECT_EQ(tavinErrorOf([&] { empty.addBoundaryLayers3D({1}, {0.1}); }),
              "Boundary layers need a volume mesh to grow into");
}

TEST_F(BoundaryLayers3D, GeneratorWithLayersCopiesPositivePrismsInThatGmshReads)
{
    auto generator = generatorFixtures::registeredGenerator(generatorFixtures::box(), 7, 2);
    auto parameters = std::make_shared<MeshParameters>(*generator->getDefaultParameters());
    const int layers = parameters->computeBoundaryLayers(0.5, 0.3, 0);
    generator->setDefaultParameters(parameters);

    const auto mesh = generator->generate();

    std::vector<Point> points{{0, 0, 0}};
    for (const auto& node : mesh->getNodes())
        points.push_back({node->getX(), node->getY(), node->getZ()});
    std::vector<Cell> cells, triangles;
    std::map<int, int> byType;
    double volume = 0;
    int notPositive = 0;
    for (const auto& element : mesh->elementList()) {
        Cell cell;
        for (const auto& node : element->getNodes())
            cell.push_back(node->getId());
        if (element->getDimension() == 2)
            triangles.push_back(cell);
        if (element->getDimension() != 3)
            continue;
        ++byType[element->getType()];
        EXPECT_EQ(element->getEntity()->getName(), "Solid_1");
        const double v = gmshVolume(cell, points);
        notPositive += !(v > 0);
        volume += v;
        cells.push_back(cell);
    }
    EXPECT_EQ(notPositive, 0);
    EXPECT_GE(byType[PRISM], layers * static_cast<int>(triangles.size()) / 2);
    EXPECT_LE(byType[PRISM] + byType[PYRA], layers * static_cast<int>(triangles.size()));
    EXPECT_NEAR(volume, boxVolume, 0.005 * boxVolume);
    EXPECT_EQ(conformityBreaches(cells, triangles), 0);
    // Handed back to Netgen (as for refinement), prisms and pyramids turn
    // back into Netgen's order too.
    EXPECT_EQ(countInvertedVolumeElements(*mesh->toNetgenMesh()->mesh), 0);

    const fs::path file = temp.folder().path() / "layers.msh";
    mesh->exportMesh(file.string(), "GMSH", 0);
    const GmshCheckReport report = runGmshCheck(file.string());
    EXPECT_EQ(report.nodes, static_cast<long>(mesh->getNodes().size()));
    EXPECT_EQ(report.elements, static_cast<long>(mesh->elementList().size()));
    EXPECT_EQ(report.complaintCount, 0) << report.firstComplaints;
}

TEST_F(BoundaryLayers3D, GeneratorCompressesTheThinPlateStackAndWarnsOnce)
{
    // The thin plate of the first layer scenario: 15.5 of layers in 0.05.
    auto generator = generatorFixtures::registeredGenerator(makeTestBox(1, 1, 0.05), 0.1, 0.04);
    auto parameters = std::make_shared<MeshParameters>(*generator->getDefaultParameters());
    parameters->computeBoundaryLayers(0.5, 10, 0);
    generator->setDefaultParameters(parameters);
    std::vector<std::string> messages;
    generator->setProgressReporter(std::make_shared<ProgressReporter>(
        [&](const FrontendMessage& message) { messages.push_back(message.toJsonString()); }));

    const auto mesh = generator->generate();

    const auto warnings = std::count_if(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find("Solid_1: Boundary layers compressed to fit at ") != std::string::npos;
    });
    EXPECT_EQ(warnings, 1) << ::testing::PrintToString(messages);
    const volumes::VolumeReport report = volumes::inspectVolumes(*mesh);
    EXPECT_GT(report.prisms, 0);
    EXPECT_EQ(report.notPositive, 0);
    EXPECT_NEAR(report.volume, 0.05, 0.01 * 0.05);
    const fs::path file = temp.folder().path() / "plate.msh";
    mesh->exportMesh(file.string(), "GMSH", 0);
    const GmshCheckReport gmsh = runGmshCheck(file.string());
    EXPECT_EQ(gmsh.elements, static_cast<long>(mesh->elementList().size()));
    EXPECT_EQ(gmsh.complaintCount, 0) << gmsh.firstComplaints;
}

TEST_F(BoundaryLayers3D, GeneratorRefusalNamesTheFaceAndWhatIsWrongWithTheRequest)
{
    auto generator = generatorFixtures::registeredGenerator(generatorFixtures::box(), 7, 2);
    auto parameters = std::make_shared<MeshParameters>(*generator->getDefaultParameters());
    parameters->setBoundaryLayers({40, 1});
    generator->setDefaultParameters(parameters);
    TemporaryFolder work;
    generator->setWorkDirectory(work.str());

    const std::string error = tavinErrorOf([&] { generator->generate(); });
    EXPECT_TRUE(std::regex_search(error, std::regex("^Could not grow the boundary layers of Solid_1: Boundary layers do not fit on "
                                                    "Face_[1-6]: .*a tenth of the requested first layer 40.* Ask for a "
                                                    "thinner first layer\\.$")))
        << error;
    EXPECT_TRUE(fs::exists(work.path() / "debug/failed_occ_mesh.vol"));
}

namespace {

// The registered face whose centre lies at the given height.
std::shared_ptr<TopoEntity> faceAtHeight(const MeshGenerator& generator, double z)
{
    for (const auto& entity : generator.getEntities()) {
        if (entity->getDimension() != 2)
            continue;
        gp_Pnt centre;
        getCentreOfMass(entity->getShape(), centre);
        if (std::fabs(centre.Z() - z) < 1e-9)
            return entity;
    }
    ADD_FAILURE() << "no face at height " << z;
    return nullptr;
}

struct CopiedMesh
{
    std::vector<Point> points{{0, 0, 0}};
    std::vector<Cell> cells, surface;
};

CopiedMesh copiedCells(const Mesh& mesh)
{
    CopiedMesh copied;
    for (const auto& node : mesh.getNodes())
        copied.points.push_back({node->getX(), node->getY(), node->getZ()});
    for (const auto& element : mesh.elementList()) {
        Cell cell;
        for (const auto& node : element->getNodes())
            cell.push_back(node->getId());
        if (element->getDimension() == 3)
            copied.cells.push_back(cell);
        else if (element->getDimension() == 2)
            copied.surface.push_back(cell);
    }
    return copied;
}

} // namespace

TEST_F(BoundaryLayers3D, LayersFromChosenFacesOnlyWithTheSideFacesFollowing)
{
    auto generator = generatorFixtures::registeredGenerator(generatorFixtures::box(), 7, 2);
    auto parameters = std::make_shared<MeshParameters>(*generator->getDefaultParameters());
    parameters->setBoundaryLayers({0.4, 0.6});
    generator->setDefaultParameters(parameters);
    const auto bottom = faceAtHeight(*generator, 0);
    generator->setBoundaryLayerFaces({std::make_shared<TopoEntity>(bottom->getShape(), bottom->getName(), 0)});

    const auto mesh = generator->generate();

    const volumes::VolumeReport report = volumes::inspectVolumes(*mesh);
    EXPECT_GT(report.prisms, 0);
    EXPECT_EQ(report.notPositive, 0);
    EXPECT_NEAR(report.volume, boxVolume, 1e-9 * boxVolume);
    // Prisms stand on the bottom only, full height (nothing is compressed).
    std::map<std::string, int> quadsByFace;
    for (const auto& element : mesh->elementList()) {
        if (element->getType() == PRISM)
            for (const auto& node : element->getNodes())
                EXPECT_LE(node->getZ(), 1.0 + 1e-9);
        if (element->getType() == QUAD)
            ++quadsByFace[element->getEntity()->getName()];
    }
    // The four side faces carry the stacks' sides; top and bottom none.
    EXPECT_EQ(quadsByFace.size(), 4u) << ::testing::PrintToString(quadsByFace);
    EXPECT_EQ(quadsByFace.count(bottom->getName()), 0u);
    EXPECT_EQ(quadsByFace.count(faceAtHeight(*generator, 12)->getName()), 0u);
    // Conforming: every element face met twice or on the surface mesh (whose
    // side faces now hold quadrilaterals), and gmsh agrees.
    const CopiedMesh copied = copiedCells(*mesh);
    EXPECT_EQ(conformityBreaches(copied.cells, copied.surface), 0);
    // The vertical edges got the stack's points: each has one at height 0.4.
    int linePointsAtFirstLayer = 0;
    for (const auto& element : mesh->elementList())
        if (element->getType() == LINE)
            for (const auto& node : element->getNodes())
                linePointsAtFirstLayer += std::fabs(node->getZ() - 0.4) < 1e-9;
    EXPECT_EQ(linePointsAtFirstLayer, 4 * 2);
    const fs::path file = temp.folder().path() / "bottom-layers.msh";
    mesh->exportMesh(file.string(), "GMSH", 0);
    const GmshCheckReport gmsh = runGmshCheck(file.string());
    EXPECT_EQ(gmsh.elements, static_cast<long>(mesh->elementList().size()));
    EXPECT_EQ(gmsh.complaintCount, 0) << gmsh.firstComplaints;
}

TEST_F(BoundaryLayers3D, ChosenFacesMustBeRegisteredFaces)
{
    auto generator = generatorFixtures::registeredGenerator(generatorFixtures::box(), 7, 2);
    const auto edge = generatorFixtures::entityNamed(*generator, "Edge_1");
    const auto face = generatorFixtures::entityNamed(*generator, "Face_1");
    struct Case
    {
        std::vector<std::shared_ptr<TopoEntity>> faces;
        const char* message;
    };
    const std::vector<Case> cases{
        {{face, std::make_shared<TopoEntity>(face->getShape(), "Face_99", 0)},
         "Boundary layer faces: no entity named Face_99 is registered"},
        {{edge}, "Boundary layers grow from faces; Edge_1 is not a face"},
        {{nullptr}, "Boundary layer faces: a face is missing (null)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tavinErrorOf([&] { generator->setBoundaryLayerFaces(c.faces); }), c.message);
}

// OpenFOAM's own check of a layered mesh: prisms, and the pyramids and
// tetrahedra that close stacks of different heights, as polyhedral cells.
TEST_F(BoundaryLayers3D, CheckMeshAcceptsALayeredMesh)
{
    const std::string bashrc = "/usr/share/openfoam/etc/bashrc";
    ASSERT_TRUE(fs::exists(bashrc)) << "OpenFOAM is not installed (scripts/setup installs it)";
    auto generator = generatorFixtures::registeredGenerator(generatorFixtures::box(), 7, 2);
    auto parameters = std::make_shared<MeshParameters>(*generator->getDefaultParameters());
    parameters->setBoundaryLayers({1, 2, 3}); // lowered near the box's edges: pyramids there
    generator->setDefaultParameters(parameters);
    const auto mesh = generator->generate();
    const volumes::VolumeReport report = volumes::inspectVolumes(*mesh);
    ASSERT_GT(report.pyramids, 0);

    const fs::path caseFolder = temp.folder().path() / "layered";
    fs::create_directories(caseFolder / "system");
    auto dictionary = [&](const std::string& name, const std::string& body) {
        std::ofstream(caseFolder / "system" / name) << "FoamFile\n{\n    version 2.0;\n    format ascii;\n    class "
                                                       "dictionary;\n    object "
                                                    << name << ";\n}\n"
                                                    << body;
    };
    dictionary("controlDict", "application checkMesh;\nstartFrom startTime;\nstartTime 0;\nstopAt endTime;\nendTime 1;\n"
                              "deltaT 1;\nwriteControl timeStep;\nwriteInterval 1;\n");
    dictionary("fvSchemes", "ddtSchemes {}\ngradSchemes {}\ndivSchemes {}\nlaplacianSchemes {}\n"
                            "interpolationSchemes {}\nsnGradSchemes {}\n");
    dictionary("fvSolution", "");
    mesh->exportMesh((caseFolder / "constant").string(), "OF", 0);

    const std::string log = runCommand("bash -c 'set +u; source \"" + bashrc + "\" >/dev/null 2>&1; checkMesh -case \""
                                       + caseFolder.string() + "\"'");
    EXPECT_NE(log.find("\nMesh OK.\n"), std::string::npos) << log;
    const long cells = report.tetrahedra + report.pyramids + report.prisms;
    EXPECT_TRUE(std::regex_search(log, std::regex("cells: +" + std::to_string(cells) + "\n"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("prisms: +" + std::to_string(report.prisms) + "\n"))) << log;
}

TEST_F(BoundaryLayers3D, CurvedWallsFollowTheirFaceToATenthOfTheStack)
{
    // A cylinder of radius 10 at sizes that leave its side coarse: layers
    // of stack 1 ask its triangles to stay within 0.1 of the side.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(10, 10).Shape();
    const double exact = M_PI * 100 * 10;
    auto meshedVolume = [&](std::vector<double> layers) {
        auto generator = generatorFixtures::registeredGenerator(cylinder, 8, 0.1);
        auto parameters = std::make_shared<MeshParameters>(*generator->getDefaultParameters());
        parameters->setBoundaryLayers(std::move(layers));
        generator->setDefaultParameters(parameters);
        const auto mesh = generator->generate();
        const volumes::VolumeReport report = volumes::inspectVolumes(*mesh);
        EXPECT_EQ(report.notPositive, 0);
        return report.volume;
    };
    const double coarse = meshedVolume({});
    const double layered = meshedVolume({0.3, 0.7});
    // A polygon of chords within d of a circle of radius R misses about
    // 4 d / (3 R) of its area.
    EXPECT_GT(exact - coarse, 0.02 * exact);
    EXPECT_LT(exact - layered, 4.0 * 0.1 / 30 * exact * 1.2);
    EXPECT_GT(exact - layered, 0);
}

TEST_F(BoundaryLayers3D, WallSharedWithAnotherSolidKeepsItsMeshAndTheStacksEndBeforeIt)
{
    // Two boxes side by side, sharing the face x = 20; layers grow from the
    // first box's bottom only.
    TopTools_ListOfShape boxes;
    boxes.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 10).Shape());
    boxes.Append(BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), 20, 20, 10).Shape());
    auto generator = generatorFixtures::registeredGenerator(fuseShapes(boxes), 5, 1);
    auto parameters = std::make_shared<MeshParameters>(*generator->getDefaultParameters());
    parameters->setBoundaryLayers({0.5, 0.5});
    generator->setDefaultParameters(parameters);
    std::shared_ptr<TopoEntity> bottom;
    for (const auto& entity : generator->getEntities()) {
        gp_Pnt centre;
        if (entity->getDimension() == 2 && (getCentreOfMass(entity->getShape(), centre), centre.Distance(gp_Pnt(10, 10, 0)) < 1e-9))
            bottom = entity;
    }
    ASSERT_TRUE(bottom);
    generator->setBoundaryLayerFaces({bottom});

    const auto mesh = generator->generate();

    const volumes::VolumeReport report = volumes::inspectVolumes(*mesh);
    EXPECT_GT(report.prisms, 0);
    EXPECT_EQ(report.notPositive, 0);
    EXPECT_NEAR(report.volume, 8000, 1e-9 * 8000);
    for (const auto& element : mesh->elementList())
        if (element->getType() == PRISM)
            for (const auto& node : element->getNodes()) {
                // Not in the second box, nor on the shared face (the stacks
                // end before it, closed by pyramids and tetrahedra).
                EXPECT_LT(node->getX(), 20 - 1e-9);
                EXPECT_LE(node->getZ(), 1 + 1e-9);
            }
    // Conforming across both solids: an element face met once is a surface
    // element, and every surface element is some element's face.
    const CopiedMesh copied = copiedCells(*mesh);
    const std::map<Key, int> uses = elementFaceUses(copied.cells);
    std::set<Key> surface;
    for (const Cell& element : copied.surface)
        surface.insert(sortedKey(element));
    int open = 0, floating = 0;
    for (const auto& [key, count] : uses)
        open += count == 1 && !surface.count(key);
    for (const Key& key : surface)
        floating += !uses.count(key);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(floating, 0);
    const fs::path file = temp.folder().path() / "two-boxes.msh";
    mesh->exportMesh(file.string(), "GMSH", 0);
    const GmshCheckReport gmsh = runGmshCheck(file.string());
    EXPECT_EQ(gmsh.complaintCount, 0) << gmsh.firstComplaints;
}
