/*
 * Tests how the operate entries of a geometry description change its entities and groups when it
 * is constructed: partition, CAD import, adding air (solid, planar, axisymmetric and with
 * terminals) and scaling. They also cover the errors for malformed, repeated or unsupported
 * operations. The fixture writes shapes as BREP records with describe, or as STEP files with
 * writeStep, in a fresh working folder, and constructs the description from that folder. The
 * application variable is unset for each test except inside a scoped override. Helpers pick the
 * entities of one kind, name a shape's faces Face_1 onward in map order, find a face by the x of
 * its centre, and wrap one operation under a key.
 */
#include "DescriptionFixtures.h"

#include "common/TestSupport.h"
#include "topology/AirRegions.h"
#include "topology/ErrorExpectations.h"
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/description/GeometryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

using namespace description_fixtures;
namespace fs = std::filesystem;

namespace {

constexpr double tolerance = 1e-6;

// Keeps the entities of one kind in the description's own entity order.
std::vector<std::shared_ptr<TopoEntity>> entitiesOfKind(const GeometryData& data, TopoEntity::EntityType kind)
{
    std::vector<std::shared_ptr<TopoEntity>> found;
    for (const auto& entity : data.getEntities()) {
        if (entity->getType() == kind)
            found.push_back(entity);
    }
    return found;
}

// The named faces of a shape, "Face_1".. in map order.
std::vector<NamedShape> namedFaces(const TopoDS_Shape& shape)
{
    std::vector<NamedShape> faces;
    int j = 0;
    // The counter is incremented before use, so the first face is Face_1.
    for (const TopoDS_Shape& face : mappedSubShapes(shape, TopAbs_FACE))
        faces.emplace_back("Face_" + std::to_string(++j), face);
    return faces;
}

// The name of the face whose centre has the given x coordinate.
std::string faceNamedAtX(const std::vector<NamedShape>& faces, double x)
{
    for (const auto& [name, face] : faces) {
        // The first face within tolerance is returned; if none matches, the test gets a non-fatal
        // failure and an empty name.
        if (std::abs(getShapeStatistics(face).centreX - x) < tolerance)
            return name;
    }
    ADD_FAILURE() << "no face at x = " << x;
    return std::string();
}

// Builds the object form, {key: operation}, that these tests give to "operate".
nlohmann::json operate(const std::string& key, const nlohmann::json& element)
{
    return nlohmann::json{{key, element}};
}

class GeometryOperationsTest : public ::testing::Test
{
protected:
    std::shared_ptr<GeometryData> construct(const nlohmann::json& description)
    {
        // Every description is read from and written to the fixture's working folder.
        return std::make_shared<GeometryData>(description, folder.str());
    }

    // A description of the shapes as solids (or faces) with BREP files.
    nlohmann::json describe(const std::vector<NamedShape>& solids, const std::vector<NamedShape>& faces = {})
    {
        nlohmann::json description = emptyDescription();
        // Solid ids start at 1 and face ids follow on; for example, one cube and its six faces
        // take ids 1 and 2 to 7.
        description["solids"] = savedRecords(folder.str(), solids, true, 1);
        description["faces"] = savedRecords(folder.str(), faces, true, static_cast<int>(solids.size()) + 1);
        return description;
    }

    void writeStep(const TopoDS_Shape& shape, const std::string& name)
    {
        // Parent folders are made first so that nested names such as parts/b.STP can be written.
        fs::create_directories((folder.path() / name).parent_path());
        ASSERT_TRUE(writeStepFile(shape, (folder.path() / name).string()));
    }

    ScopedTempFolder temp;
    TemporaryFolder folder;
    // Each test starts with the application variable unset, and tests that need it set use a
    // nested ScopedEnvironment.
    ScopedEnvironment application{"TAVIN_APP", std::nullopt};
};

// ---- parsing ----

TEST_F(GeometryOperationsTest, OnlyAnOperateObjectWithThePartitionKeySchedulesAPartition)
{
    // Two overlapping boxes: a partition turns them into three pieces.
    std::vector<NamedShape> boxes{{"A", fixtures::box(2, 1, 1)}, {"B", fixtures::box(2, 1, 1, 1, 0, 0)}};
    nlohmann::json partition{{"function", "partition"}};

    // The same operation given in an array leaves both solids and their names as they were.
    nlohmann::json asArray = describe(boxes);
    asArray["operate"] = nlohmann::json::array({partition});
    auto unchanged = construct(asArray);
    EXPECT_EQ(entitiesOfKind(*unchanged, TopoEntity::SOLID).size(), 2u);
    EXPECT_NO_THROW(unchanged->getEntity("A"));

    nlohmann::json asObject = describe(boxes);
    // Under the partition key the operation runs: two boxes of volume 2 that overlap in a unit
    // cube split into three unit pieces renamed Solid_1 onward, with a total volume of 2 + 2 - 1 =
    // 3.
    asObject["operate"] = operate("partition", partition);
    auto partitioned = construct(asObject);
    auto solids = entitiesOfKind(*partitioned, TopoEntity::SOLID);
    ASSERT_EQ(solids.size(), 3u);
    EXPECT_EQ(solids[0]->getName(), "Solid_1");
    EXPECT_NEAR(getVolume(partitioned->getPartitionShape()), 3.0, 1e-9);
    // The new solids are saved as BREP files.
    EXPECT_TRUE(fs::exists(folder.path() / "geometry/raw/Solid_3.brep"));
}

TEST_F(GeometryOperationsTest, MalformedOperationsRaiseTheJsonLibrarysErrors)
{
    nlohmann::json description = emptyDescription();
    // Each element lacks a key it needs: the function, the file names, the scale factor, or a
    // terminal's name.
    const nlohmann::json missing[] = {
        {{"padding", 1.0}},
        {{"function", "readCADfiles"}},
        {{"function", "scale"}},
        {{"function", "addAir"}, {"terminals", {{{"label", "no name"}}}}},
    };
    for (const nlohmann::json& element : missing) {
        description["operate"] = nlohmann::json::array({element});
        // Even in the array form each element is read, so a missing key comes out as the JSON
        // library's out_of_range.
        EXPECT_THROW(construct(description), nlohmann::json::out_of_range) << element;
    }
    const nlohmann::json mistyped[] = {
        {{"function", "readCADfiles"}, {"fileNames", "part.step"}},
        {{"function", "scale"}, {"scale", "small"}},
    };
    for (const nlohmann::json& element : mistyped) {
        description["operate"] = nlohmann::json::array({element});
        EXPECT_THROW(construct(description), nlohmann::json::type_error) << element;
    }
}

TEST_F(GeometryOperationsTest, ASecondImportIsRefusedInsteadOfReplacingTheFirst)
{
    nlohmann::json description = emptyDescription();
    nlohmann::json import{{"function", "readCADfiles"}, {"fileNames", {"a.step"}}};
    // The same import listed twice is refused as an error instead of the second replacing the
    // first.
    description["operate"] = nlohmann::json::array({import, import});
    EXPECT_NE(tavinErrorOf([&] { construct(description); }).find("Only one readCADfiles"), std::string::npos);
}

// ---- CAD import ----

TEST_F(GeometryOperationsTest, TwoOverlappingStepBoxesBecomeThreeNumberedSolids)
{
    writeStep(fixtures::box(2, 1, 1), "a.step");
    // The second file sits in a subfolder and has an upper-case extension, and both files are
    // read.
    writeStep(fixtures::box(2, 1, 1, 1, 0, 0), "parts/b.STP");
    // The entities of the object are not read at all when CAD files are
    // imported (this record points at no file), and the group mode is reset.
    nlohmann::json description = emptyDescription();
    description["solids"] = nlohmann::json::array({{{"name", "ghost"}, {"path", "geometry/raw/ghost.brep"}}});
    description["groupMode"] = "groupsFromPreprocessor";
    description["operate"] =
        operate("readCADfiles", {{"function", "readCADfiles"}, {"fileNames", {"a.step", "parts/b.STP"}}});

    auto data = construct(description);

    auto edges = entitiesOfKind(*data, TopoEntity::EDGE);
    auto faces = entitiesOfKind(*data, TopoEntity::FACE);
    auto solids = entitiesOfKind(*data, TopoEntity::SOLID);
    // Three unit cubes in a row have 3 * 6 - 2 = 16 faces and 3 * 12 - 2 * 4 = 28 edges, since
    // each of the two shared faces also shares its four edges.
    ASSERT_EQ(solids.size(), 3u);
    EXPECT_EQ(faces.size(), 16u);
    EXPECT_EQ(edges.size(), 28u);
    // Ids run through edges, then faces, then solids: edges take 1 to 28 and faces 29 to 44, so
    // the solids start at 45.
    const int firstSolidId = static_cast<int>(edges.size() + faces.size()) + 1;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(solids[k]->getName(), "Solid_" + std::to_string(k + 1));
        EXPECT_EQ(solids[k]->getId(), firstSolidId + k);
        EXPECT_NEAR(getVolume(solids[k]->getShape()), 1.0, 1e-9);
    }
    EXPECT_EQ(edges.front()->getName(), "Edge_1");
    EXPECT_EQ(faces.front()->getId(), static_cast<int>(edges.size()) + 1);
    EXPECT_EQ(data->getDimension(), 3);
    // The groupsFromPreprocessor mode given above is reset by the import.
    EXPECT_EQ(data->getGroupMode(), GroupMode::GROUPS_FROM_ALL_ENTITIES);
    // The ghost record was never read, so no entity has that name.
    EXPECT_THROW(data->getEntity("ghost"), tavin_exception);
    EXPECT_TRUE(fs::exists(folder.path() / "geometry/raw/Face_16.brep"));

    // The faces between the pieces (at x = 1 and x = 2) name both solids.
    GeometryData::Relations relations = data->getRelations();
    int shared = 0;
    for (const auto& face : faces) {
        // Each face maps to the solids it bounds: one for an outer face and two for an interface.
        const std::vector<std::string>& neighbours = relations.at(face->getName());
        if (neighbours.size() == 2) {
            ++shared;
            EXPECT_NE(neighbours[0], neighbours[1]);
            for (const std::string& solid : neighbours)
                EXPECT_EQ(solid.rfind("Solid_", 0), 0u) << solid;
        } else {
            EXPECT_EQ(neighbours.size(), 1u) << face->getName();
        }
    }
    EXPECT_EQ(shared, 2);
    EXPECT_EQ(relations.at("Solid_1").size(), 6u);
}

TEST_F(GeometryOperationsTest, CadFileNamesLeadingOutOfTheWorkingDirectoryAreRefused)
{
    // Parent steps, absolute paths, backslash separators and a drive-relative name are all
    // refused, and the operate key here is not the function name.
    for (const char* name : {"../a.step", "/tmp/a.step", "parts/../../a.step", "..\\a.step", "\\a.step", "C:a.step"}) {
        SCOPED_TRACE(name);
        nlohmann::json description = emptyDescription();
        description["operate"] = operate("import", {{"function", "readCADfiles"}, {"fileNames", {name}}});
        std::string message = tavinErrorOf([&] { construct(description); });
        EXPECT_NE(message.find("leads out of the working directory"), std::string::npos) << message;
    }
}

TEST_F(GeometryOperationsTest, CadFilesWithoutGeometryAreRefusedByNameBeforeTheRepair)
{
    // A text file that is not STEP and a name with no file behind it both get the same message
    // naming the file.
    std::ofstream(folder.path() / "garbage.step") << "this is no STEP file\n";
    for (const char* name : {"garbage.step", "missing.stp"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        nlohmann::json description = emptyDescription();
        description["operate"] = operate("import", {{"function", "readCADfiles"}, {"fileNames", {name}}});
        std::string message = tavinErrorOf([&] { construct(description); });
        EXPECT_EQ(message, std::string("Could not import any geometry from CAD file ") + name
                               + ". Please check the file!");
        // No log record may mention pre_process_cad, which shows the refusal comes before that
        // step.
        for (const auto& record : log.records())
            EXPECT_EQ(record.message.find("pre_process_cad"), std::string::npos) << record.message;
    }
}

// ---- air ----

TEST_F(GeometryOperationsTest, AddAirWithoutParametersPadsByHalfTheDiagonalAndGroupsTheAir)
{
    TopoDS_Shape cube = fixtures::box(1, 1, 1);
    nlohmann::json description = describe({{"cube", cube}}, namedFaces(cube));
    description["domains"] = nlohmann::json::array({groupRecord("part", {"cube"})});
    // No padding is given, so the default applies.
    description["operate"] = operate("addAir", {{"function", "addAir"}});

    auto data = construct(description);

    auto air = data->getDomain("air");
    EXPECT_EQ(air->getLabel(), "Air");
    EXPECT_EQ(air->getRole(), "air");
    ASSERT_EQ(air->getEntities().size(), 1u);
    // The air domain takes the id of its single solid.
    EXPECT_EQ(air->getId(), air->getEntities().front()->getId());
    // Half the diagonal of the unit cube, sqrt(3) / 2 or about 0.866, pads every side, so minX is
    // -0.866 and maxZ is 1.866.
    double half = 0.5 * std::sqrt(3.0);
    ShapeStatistics bounds = getShapeStatistics(air->getShape());
    EXPECT_NEAR(bounds.minX, -half, tolerance);
    EXPECT_NEAR(bounds.maxZ, 1 + half, tolerance);

    auto infinity = data->getBoundary("air_infinity");
    EXPECT_EQ(infinity->getLabel(), "Infinity");
    EXPECT_EQ(infinity->getRole(), "infinity");
    EXPECT_FALSE(infinity->isIndefinite());
    EXPECT_EQ(infinity->getEntities().size(), 6u);
    EXPECT_EQ(infinity->getDomains().size(), 1u);

    // In the groupsFromAllEntities mode the old groups go; the cube gets an
    // automatic domain of its own, and the air touches its six faces too.
    EXPECT_THROW(data->getDomain("part"), tavin_exception);
    EXPECT_EQ(data->getDomains().size(), 2u);
    // The air solid relates to 12 faces: its six outer faces and the cube's six.
    EXPECT_EQ(data->getRelations().at(air->getEntities().front()->getName()).size(), 12u);
    // Without axisymmetry no axis boundary is made.
    EXPECT_THROW(data->getBoundary("air_axis"), tavin_exception);
}

TEST_F(GeometryOperationsTest, AddAirKeepsThePreprocessorsGroupsOnTheRenumberedEntities)
{
    TopoDS_Shape cube = fixtures::box(1, 1, 1);
    std::vector<NamedShape> faces = namedFaces(cube);
    nlohmann::json description = describe({{"cube", cube}}, faces);
    // This mode keeps the given groups, and they follow their entities through the renumbering.
    description["groupMode"] = "groupsFromPreprocessor";
    description["domains"] = nlohmann::json::array({groupRecord("part", {"cube"})});
    description["boundaries"] = nlohmann::json::array({groupRecord("end", {faceNamedAtX(faces, 1.0)})});
    description["operate"] = operate("addAir", {{"function", "addAir"}, {"padding", 1.0}});

    auto data = construct(description);

    auto part = data->getDomain("part");
    ASSERT_EQ(part->getEntities().size(), 1u);
    // The cube gets a Solid_ name, but part still holds it with the same volume.
    EXPECT_EQ(part->getEntities()[0]->getName().rfind("Solid_", 0), 0u);
    EXPECT_NEAR(getVolume(part->getShape()), 1.0, 1e-9);
    auto end = data->getBoundary("end");
    ASSERT_EQ(end->getEntities().size(), 1u);
    EXPECT_NEAR(getShapeStatistics(end->getShape()).centreX, 1.0, tolerance);
    EXPECT_EQ(data->getDomain("air")->getEntities().size(), 1u);
}

TEST_F(GeometryOperationsTest, TerminalGroupsAreMadeForKestrimorOnly)
{
    TopoDS_Shape cube = fixtures::box(1, 1, 1);
    std::vector<NamedShape> faces = namedFaces(cube);
    nlohmann::json description = describe({{"cube", cube}}, faces);
    nlohmann::json terminals = nlohmann::json::array(
        {{{"name", faceNamedAtX(faces, 1.0)}}, {{"name", faceNamedAtX(faces, 0.0)}}});
    description["operate"] = operate("addAir", {{"function", "addAir"}, {"padding", 1.0}, {"terminals", terminals}});

    {
        // Terminals are made only under this application value; between them the air spans x from
        // 0 to 1 while it is still padded by 1 in y.
        ScopedEnvironment kestrimor("TAVIN_APP", std::string("KESTRIMOR"));
        auto data = construct(description);
        // Terminals are numbered in entity order; both cut the air flat.
        auto first = data->getBoundary("Terminal1");
        auto second = data->getBoundary("Terminal2");
        EXPECT_EQ(first->getRole(), "terminal");
        EXPECT_EQ(second->getRole(), "terminal2");
        EXPECT_EQ(second->getLabel(), "Terminal2");
        ASSERT_EQ(first->getEntities().size(), 1u);
        ASSERT_EQ(second->getEntities().size(), 1u);
        std::vector<double> planes{getShapeStatistics(first->getShape()).centreX, getShapeStatistics(second->getShape()).centreX};
        std::sort(planes.begin(), planes.end());
        EXPECT_NEAR(planes[0], 0.0, tolerance);
        EXPECT_NEAR(planes[1], 1.0, tolerance);
        ShapeStatistics air = getShapeStatistics(data->getDomain("air")->getShape());
        EXPECT_NEAR(air.minX, 0.0, tolerance);
        EXPECT_NEAR(air.maxX, 1.0, tolerance);
        EXPECT_NEAR(air.minY, -1.0, tolerance);
    }
    {
        // Under any other application value the terminals are not made, and the usual outer
        // boundary is.
        ScopedEnvironment other("TAVIN_APP", std::string("OTHER"));
        auto data = construct(description);
        EXPECT_THROW(data->getBoundary("Terminal1"), tavin_exception);
        EXPECT_NO_THROW(data->getBoundary("air_infinity"));
    }
}

TEST_F(GeometryOperationsTest, PlanarAirGroupsItsFaceAndFourOuterEdges)
{
    nlohmann::json description = emptyDescription();
    // The numbers below fit a unit square padded by 1 on every side: an air area of 3 * 3 - 1 = 8
    // and an outer length of 4 * 3 = 12.
    description["faces"] = savedRecords(folder.str(), {{"square", fixtures::rectangle(1, 1, 0.5, 0.5)}});
    description["operate"] = operate("addAir", {{"function", "addAir"}, {"padding", 1.0}});

    auto data = construct(description);

    // Only a face is given, so the description is planar.
    EXPECT_EQ(data->getDimension(), 2);
    auto air = data->getDomain("air");
    ASSERT_EQ(air->getEntities().size(), 1u);
    EXPECT_NEAR(getArea(air->getShape()), 8.0, 1e-9);
    auto infinity = data->getBoundary("air_infinity");
    EXPECT_EQ(infinity->getEntities().size(), 4u);
    EXPECT_NEAR(getLength(infinity->getShape()), 12.0, 1e-9);
    for (const auto& edge : infinity->getEntities())
        EXPECT_EQ(data->getRelations().at(edge->getName()), std::vector<std::string>{air->getEntities()[0]->getName()});
}

TEST_F(GeometryOperationsTest, AxisymmetricAirGroupsTheAxisEdges)
{
    nlohmann::json description = emptyDescription();
    description["faces"] = savedRecords(folder.str(), {{"square", fixtures::rectangle(1, 1, 0.5, 0.5)}});
    GeometryData data(description, folder.str());
    // Axisymmetry is set before addAir, which then also makes an axis boundary.
    data.setAxisymmetric(true);

    data.addAir(1.0, {});
    data.prepare();

    auto axis = data.getBoundary("air_axis");
    EXPECT_EQ(axis->getLabel(), "Symmetry Axis");
    EXPECT_EQ(axis->getRole(), "axis");
    // The numbers fit air from x = 0 to 2 and y = -1 to 2 around the unit square: an area of 2 * 3
    // - 1 = 5, an axis at x = 0 that the square splits into two edges totalling 3 - 1 = 2, and an
    // outer length of 2 + 3 + 2 = 7.
    EXPECT_EQ(axis->getEntities().size(), 2u);
    EXPECT_NEAR(getLength(axis->getShape()), 2.0, 1e-9);
    EXPECT_NEAR(getLength(data.getBoundary("air_infinity")->getShape()), 7.0, 1e-9);
    EXPECT_NEAR(getArea(data.getDomain("air")->getShape()), 5.0, 1e-9);
}

TEST_F(GeometryOperationsTest, AirNeedsASolidOrPlanarGeometry)
{
    nlohmann::json description = emptyDescription();
    description["edges"] = savedRecords(folder.str(), {{"wire", fixtures::segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0))}});
    description["operate"] = operate("addAir", {{"function", "addAir"}});
    // With only an edge the dimension is 1, and construction fails with this message.
    EXPECT_EQ(tavinErrorOf([&] { construct(description); }), "Dimension of GeometryData is 1is not supported");
}

// ---- partition, scaling ----

TEST_F(GeometryOperationsTest, PartitionOfAPlanarGeometryRelatesFacesThroughTheirEdges)
{
    nlohmann::json description = emptyDescription();
    description["faces"] = savedRecords(folder.str(), {{"left", fixtures::rectangle(2, 1, 1, 0.5)},
                                                       {"right", fixtures::rectangle(2, 1, 2, 0.5)}});
    description["operate"] = operate("partition", {{"function", "partition"}});

    auto data = construct(description);

    auto faces = entitiesOfKind(*data, TopoEntity::FACE);
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(data->getDimension(), 2);
    GeometryData::Relations relations = data->getRelations();
    int interfaces = 0;
    for (const auto& edge : entitiesOfKind(*data, TopoEntity::EDGE))
        interfaces += relations.at(edge->getName()).size() == 2 ? 1 : 0;
    EXPECT_EQ(interfaces, 2);
    // Every boundary left by the partition is linked to at least one domain.
    for (const auto& boundary : data->getBoundaries())
        EXPECT_FALSE(boundary->getDomains().empty()) << boundary->getName();
}

TEST_F(GeometryOperationsTest, ScalingMillimetresToMetresRebuildsEntitiesGroupsAndPartition)
{
    // A cube of side 1000 from x = 1000 to 2000; scaling by 0.001 makes it a unit cube from x = 1
    // to 2.
    TopoDS_Shape cube = fixtures::box(1000, 1000, 1000, 1000, 0, 0);
    std::vector<NamedShape> faces = namedFaces(cube);
    nlohmann::json description = describe({{"cube", cube}}, faces);
    description["geometryUnit"] = "mm";
    description["domains"] = nlohmann::json::array({groupRecord("part", {"cube"})});
    description["boundaries"] = nlohmann::json::array({groupRecord("end", {faceNamedAtX(faces, 2000.0)})});
    description["operate"] = operate("scale", {{"function", "scale"}, {"scale", 0.001}});

    auto data = construct(description);

    // The entity keeps its name, unlike after a partition.
    auto solid = data->getEntity("cube");
    EXPECT_NEAR(getVolume(solid->getShape()), 1.0, 1e-9);
    EXPECT_NEAR(getShapeStatistics(solid->getShape()).minX, 1.0, tolerance);
    EXPECT_NEAR(getVolume(data->getDomain("part")->getShape()), 1.0, 1e-9);
    EXPECT_NEAR(getShapeStatistics(data->getBoundary("end")->getShape()).centreX, 2.0, tolerance);
    EXPECT_NEAR(getVolume(data->getPartitionShape()), 1.0, 1e-9);
    // Reading the entity back from its record gives the scaled volume, so its BREP file was
    // written again.
    TopoEntity saved(solid->toJson(), folder.str());
    EXPECT_NEAR(getVolume(saved.getShape()), 1.0, 1e-9);
}

TEST_F(GeometryOperationsTest, PartitionNeedsADimensionOfTwoOrThree)
{
    nlohmann::json description = emptyDescription();
    description["edges"] = savedRecords(folder.str(), {{"wire", fixtures::segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0))}});
    GeometryData data(description, folder.str());
    EXPECT_EQ(tavinErrorOf([&] { data.calculatePartition(); }),
              "Cannot calculate partition for geometryData with dimension other than 2 or 3.");
    // A scale of 0 falls outside the allowed range from 1e-09 to 1e+09.
    EXPECT_EQ(tavinErrorOf([&] { data.scale(0.0); }),
              "Geometry description value \"scale\" must be a number from 1e-09 to 1e+09, got 0");
}

} // namespace
