/*
 * Tests readJson on its own, without preparing. The tests cover which keys are required and what
 * their defaults are, which errors mistyped members raise, how ids are filled in, how the
 * dimension is found, and how groups, relations and the partition shape are read. They also cover
 * name lookups and refusing paths outside the working directory. A few tests build through the
 * JSON constructor instead, to check variables, the "operate" list, copying and the default
 * partition shape. Each test writes its BREP files into the fixture's temporary folder, and the
 * entity records point to those files by relative path.
 */
#include "DescriptionFixtures.h"

#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"
#include "topology/description/GeometryData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace description_fixtures;

namespace {

class GeometryDataReadingTest : public ::testing::Test
{
protected:
    // Reads without preparing, so that reading alone is under test.
    std::shared_ptr<GeometryData> read(const nlohmann::json& description)
    {
        auto data = std::make_shared<GeometryData>(folder.str());
        data->readJson(description);
        return data;
    }

    ScopedTempFolder temp;
    TemporaryFolder folder;
    TwoBoxes boxes = twoTouchingBoxes();
};

TEST_F(GeometryDataReadingTest, EntityListsAreRequiredInTheOrderSolidsFacesEdges)
{
    // A missing list is reported by its key; solids are checked first, since an empty object names
    // solids.
    const std::string prefix = "Error while reading geometry data: Could not find key ";
    EXPECT_EQ(tavinErrorOf([&] { read(nlohmann::json::object()); }), prefix + "solids in geometryData json");
    nlohmann::json noEdges{{"solids", nlohmann::json::array()}, {"faces", nlohmann::json::array()}};
    EXPECT_EQ(tavinErrorOf([&] { read(noEdges); }), prefix + "edges in geometryData json");
    nlohmann::json noFaces{{"solids", nlohmann::json::array()}, {"edges", nlohmann::json::array()}};
    EXPECT_EQ(tavinErrorOf([&] { read(noFaces); }), prefix + "faces in geometryData json");
    // An array is reported like an object without keys, not as a JSON type error.
    EXPECT_EQ(tavinErrorOf([&] { read(nlohmann::json::array()); }), prefix + "solids in geometryData json");
    // Null is checked before any key, and the constructor gives the same message.
    EXPECT_EQ(tavinErrorOf([&] { read(nlohmann::json()); }), "Empty json object passed to GeometryData.");
    EXPECT_EQ(tavinErrorOf([&] { GeometryData(nlohmann::json(), folder.str()); }),
              "Empty json object passed to GeometryData.");
}

TEST_F(GeometryDataReadingTest, SettingsAndTheirDefaults)
{
    nlohmann::json description = emptyDescription();
    auto plain = read(description);
    EXPECT_EQ(plain->getGroupMode(), GroupMode::GROUPS_FROM_ALL_ENTITIES);
    EXPECT_EQ(plain->getGeometryUnit(), GeometryUnit::UNKNOWN);
    EXPECT_EQ(plain->getMeshFile(), "");
    EXPECT_EQ(plain->getEditorFile(), "");
    EXPECT_TRUE(plain->getVariables().is_null());

    // "meshFile" is read only while "hasMeshData" is true: with the flag back at false below, the
    // mesh file reads empty although the key is still set.
    description["hasMeshData"] = true;
    description["meshFile"] = "mesh.msh";
    description["geometryUnit"] = "mm";
    description["editorFile"] = "model.fcstd";
    EXPECT_EQ(read(description)->getMeshFile(), "mesh.msh");
    EXPECT_EQ(read(description)->getGeometryUnit(), GeometryUnit::MM);
    EXPECT_EQ(read(description)->getEditorFile(), "model.fcstd");

    description["hasMeshData"] = false;
    EXPECT_EQ(read(description)->getMeshFile(), "");
}

// Only that exact string selects the preprocessor mode; any other string falls back to grouping
// from all entities.
TEST_F(GeometryDataReadingTest, OnlyGroupsFromPreprocessorSelectsThatMode)
{
    struct Case
    {
        nlohmann::json mode;
        GroupMode expected;
    };
    for (const Case& test : {Case{"groupsFromPreprocessor", GroupMode::GROUPS_FROM_PREPROCESSOR},
                             Case{"groupsFromAllEntities", GroupMode::GROUPS_FROM_ALL_ENTITIES},
                             Case{"somethingElse", GroupMode::GROUPS_FROM_ALL_ENTITIES}}) {
        nlohmann::json description = emptyDescription();
        description["groupMode"] = test.mode;
        EXPECT_EQ(read(description)->getGroupMode(), test.expected) << test.mode;
    }
}

TEST_F(GeometryDataReadingTest, NullOrMistypedMembersRaiseTheJsonLibrarysErrors)
{
    auto with = [](const std::string& key, const nlohmann::json& value) {
        nlohmann::json description = emptyDescription();
        description[key] = value;
        return description;
    };
    EXPECT_THROW(read(with("hasMeshData", nullptr)), nlohmann::json::type_error);
    EXPECT_THROW(read(with("hasMeshData", "yes")), nlohmann::json::type_error);
    nlohmann::json noFlag = emptyDescription();
    noFlag.erase("hasMeshData");
    // "hasMeshData" is required: a missing key raises out_of_range, not a type error.
    EXPECT_THROW(read(noFlag), nlohmann::json::out_of_range);
    nlohmann::json nullMeshFile = with("hasMeshData", true);
    nullMeshFile["meshFile"] = nullptr;
    EXPECT_THROW(read(nullMeshFile), nlohmann::json::type_error);
    EXPECT_THROW(read(with("groupMode", nullptr)), nlohmann::json::type_error);
    EXPECT_THROW(read(with("geometryUnit", 3)), nlohmann::json::type_error);
    EXPECT_THROW(read(with("dimensions", "3")), nlohmann::json::type_error);
    EXPECT_THROW(read(with("relations", nlohmann::json::array({"a"}))), nlohmann::json::type_error);
    // This builds an object that maps a name to a single string instead of a list of names.
    EXPECT_THROW(read(with("relations", {{"Face_1", "Solid_1"}})), nlohmann::json::type_error);
    // A one-element initializer list makes the array [null], so the entity record itself is null.
    EXPECT_THROW(read(with("solids", {nullptr})), nlohmann::json::type_error);
    EXPECT_THROW(read(with("solids", 5)), nlohmann::json::type_error);
    EXPECT_THROW(read(with("boundaries", {nullptr})), nlohmann::json::type_error);
    EXPECT_THROW(read(with("editorFile", nullptr)), nlohmann::json::type_error);
    // Null lists and a null partition shape are simply empty.
    nlohmann::json nulls = with("solids", nullptr);
    nulls["domains"] = nullptr;
    nulls["relations"] = nullptr;
    nulls["partitionShape"] = nullptr;
    EXPECT_TRUE(read(nulls)->getEntities().empty());
}

TEST_F(GeometryDataReadingTest, EntitiesWithoutIdAreNumberedEdgesThenFacesThenSolidsAfterTheLargestId)
{
    nlohmann::json description = emptyDescription();
    std::vector<NamedShape> edges;
    for (const TopoDS_Shape& edge : fixtures::subShapes(boxes.faces[0].second, TopAbs_EDGE))
        edges.emplace_back("Edge_" + std::to_string(edges.size() + 1), edge);
    description["solids"] = savedRecords(folder.str(), boxes.solids, false);
    nlohmann::json faces = savedRecords(folder.str(), {boxes.faces[0], boxes.faces[1]}, false);
    // Only Face_2 and Edge_1 carry ids (40 and 7); the other four entities are left without one.
    faces[1]["id"] = 40;
    description["faces"] = faces;
    nlohmann::json edgeRecords = savedRecords(folder.str(), {edges[0], edges[1]}, false);
    edgeRecords[0]["id"] = 7;
    description["edges"] = edgeRecords;

    auto data = read(description);

    std::vector<std::pair<std::string, int>> ids;
    for (const auto& entity : data->getEntities())
        ids.emplace_back(entity->getName(), entity->getId());
    // The trace in edges, faces, solids order: Edge_1 keeps 7, Edge_2 gets 8, Face_1 gets 9,
    // Face_2 keeps 40, then Solid_1 and Solid_2 get 41 and 42. So each missing id is one more than
    // the id before it in that order, and the list comes back in the same order.
    EXPECT_EQ(ids, (std::vector<std::pair<std::string, int>>{
                       {"Edge_1", 7}, {"Edge_2", 8}, {"Face_1", 9}, {"Face_2", 40}, {"Solid_1", 41}, {"Solid_2", 42}}));
}

TEST_F(GeometryDataReadingTest, DimensionFromTheEntitiesWhenNotGiven)
{
    nlohmann::json solidsAndFaces = twoBoxesDescription(folder.str(), boxes);
    EXPECT_EQ(read(solidsAndFaces)->getDimension(), 3);

    nlohmann::json facesAndEdges = emptyDescription();
    facesAndEdges["faces"] = savedRecords(folder.str(), {boxes.faces[0]});
    // The face took id 1 in its own call, so the edge starts at 2 to keep ids distinct.
    facesAndEdges["edges"] = savedRecords(
        folder.str(), {{"Edge_1", fixtures::firstSubShape(boxes.faces[0].second, TopAbs_EDGE)}}, true, 2);
    EXPECT_EQ(read(facesAndEdges)->getDimension(), 2);

    // A given "dimensions" wins over what the entities imply, and with no entities at all the
    // dimension is 0.
    solidsAndFaces["dimensions"] = 2;
    EXPECT_EQ(read(solidsAndFaces)->getDimension(), 2);
    EXPECT_EQ(read(emptyDescription())->getDimension(), 0);
}

TEST_F(GeometryDataReadingTest, GroupsRelationsAndPartitionShapeAreRead)
{
    nlohmann::json description = twoBoxesDescription(folder.str(), boxes);
    description["domains"] = nlohmann::json::array({groupRecord("both", {"Solid_1", "Solid_2"})});
    description["boundaries"] = nlohmann::json::array({groupRecord("inner", {boxes.sharedFace})});
    // "x" names no entity; the relations are still read exactly as given, with no check against
    // the entities.
    description["relations"] = GeometryData::Relations{{"Solid_1", {"x"}}, {"x", {"Solid_1"}}};
    // The partition shape is a single entity record, so only the first element of the returned
    // array is used.
    description["partitionShape"] = savedRecords(folder.str(), {{"partition", boxes.solids[0].second}})[0];

    auto data = read(description);

    ASSERT_EQ(data->getDomains().size(), 1u);
    EXPECT_EQ(data->getDomain("both")->getEntities().size(), 2u);
    EXPECT_EQ(data->getDomain("both")->getId(), 1);
    EXPECT_EQ(data->getBoundary("inner")->getEntities().size(), 1u);
    EXPECT_EQ(data->getRelations(), (GeometryData::Relations{{"Solid_1", {"x"}}, {"x", {"Solid_1"}}}));
    EXPECT_FALSE(data->getPartitionShape().IsNull());
    EXPECT_EQ(data->getPartitionShape().ShapeType(), TopAbs_SOLID);
}

TEST_F(GeometryDataReadingTest, LookUpsRaiseOnMisses)
{
    auto data = read(twoBoxesDescription(folder.str(), boxes));
    EXPECT_EQ(data->getEntity("Solid_2")->getId(), 2);
    EXPECT_EQ(tavinErrorOf([&] { data->getDomain("x"); }),
              "Error in geometry data: Could not find domain x. Check your geometry input!");
    EXPECT_EQ(tavinErrorOf([&] { data->getBoundary("x"); }),
              "Error in geometry data: Could not find boundary x. Check your geometry input!");
    EXPECT_EQ(tavinErrorOf([&] { data->getEntity("x"); }),
              "Error in geometry data: Could not find entity x. Check your geometry input!");
}

TEST_F(GeometryDataReadingTest, EntityPathsThatLeaveTheWorkingDirectoryAreRefused)
{
    // A real file outside the working directory: the path must be refused,
    // not read.
    TemporaryFolder outside;
    // Writes geometry/raw/Solid_1.brep below the outside folder, so the refused path points at a
    // file that exists.
    savedRecords(outside.str(), {boxes.solids[0]});
    fs::path relative = fs::relative(outside.path() / "geometry/raw/Solid_1.brep", folder.path());
    // Guards the test itself: the relative path must climb out with "..", or the refusal would
    // prove nothing.
    ASSERT_EQ(relative.string().rfind("..", 0), 0u);
    nlohmann::json description = emptyDescription();
    description["solids"] = nlohmann::json::array({{{"name", "Solid_1"}, {"path", relative.string()}}});

    std::string message = tavinErrorOf([&] { read(description); });
    EXPECT_NE(message.find("leads out of the working directory"), std::string::npos) << message;

    description["solids"] = nlohmann::json::array();
    // Backslash separators that climb out are refused as well, here for the partition shape rather
    // than an entity.
    description["partitionShape"] = {{"name", "partitionShape"}, {"path", "geometry\\..\\..\\x.brep"}};
    message = tavinErrorOf([&] { read(description); });
    EXPECT_NE(message.find("leads out of the working directory"), std::string::npos) << message;
}

TEST_F(GeometryDataReadingTest, VariablesPassThroughAndOperateElementsNeedAFunction)
{
    nlohmann::json description = emptyDescription();
    description["variables"] = {{"frequency", 50}};
    GeometryData data(description, folder.str());
    // Variables come back exactly as written, without interpretation.
    EXPECT_EQ(data.getVariables(), (nlohmann::json{{"frequency", 50}}));

    // An "operate" array cannot schedule a partition; a function of no known
    // operation is refused by its name rather than ignored.
    description["operate"] = {{{"function", "partition"}}};
    EXPECT_NO_THROW(GeometryData(description, folder.str()));
    description["operate"] = {{{"function", "partition"}}, {{"function", "partitoin"}}};
    EXPECT_EQ(tavinErrorOf([&] { GeometryData(description, folder.str()); }),
              "Unknown geometry operation \"partitoin\"; known operations: partition, addAir, readCADfiles, scale");
    description["operate"] = nlohmann::json::array({{{"scale", 0.001}}});
    // An element without a "function" key raises the JSON library's out_of_range.
    EXPECT_THROW(GeometryData(description, folder.str()), nlohmann::json::out_of_range);
}

TEST_F(GeometryDataReadingTest, CopySharesEntitiesAndGroupsButNotRelationsOrSettings)
{
    nlohmann::json description = twoBoxesDescription(folder.str(), boxes);
    description["relations"] = GeometryData::Relations{{"Solid_1", {}}};
    description["variables"] = {{"a", 1}};
    description["hasMeshData"] = true;
    description["meshFile"] = "mesh.msh";
    description["geometryUnit"] = "cm";
    GeometryData original(description, folder.str());

    GeometryData copy(original);

    // Vectors of shared pointers compare by pointer, so equality shows the copy holds the same
    // entity and group objects.
    EXPECT_EQ(copy.getEntities(), original.getEntities());
    EXPECT_EQ(copy.getDomains(), original.getDomains());
    EXPECT_EQ(copy.getBoundaries(), original.getBoundaries());
    EXPECT_EQ(copy.getGeometryUnit(), GeometryUnit::CM);
    EXPECT_EQ(copy.getDimension(), 3);
    EXPECT_EQ(copy.getWorkingDirectory(), folder.str());
    // Relations, variables and the mesh file are not carried over, while the unit, dimension and
    // working directory are.
    EXPECT_TRUE(copy.getRelations().empty());
    EXPECT_TRUE(copy.getVariables().is_null());
    EXPECT_EQ(copy.getMeshFile(), "");
}

TEST_F(GeometryDataReadingTest, PartitionShapeDefaultsToTheFusedDomainShapes)
{
    // Read without preparing, yet a partition shape is still produced, because the description
    // gives none.
    auto data = read(twoBoxesDescription(folder.str(), boxes));
    TopoDS_Shape partition = data->getPartitionShape();
    EXPECT_EQ(fixtures::countDistinctSubShapes(partition, TopAbs_SOLID), 2);
    // The shared face is counted once: 6 + 6 - 1 = 11.
    EXPECT_EQ(fixtures::countDistinctSubShapes(partition, TopAbs_FACE), 11);
    ShapeStatistics statistics = data->getPartitionStatistics();
    // The two unit cubes side by side span 2 along x and fill a volume of 2.
    EXPECT_NEAR(statistics.maxX - statistics.minX, 2.0, 1e-6);
    EXPECT_NEAR(statistics.volume, 2.0, 1e-9);
}

} // namespace
