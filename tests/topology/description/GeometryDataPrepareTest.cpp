/*
 * Tests what a GeometryData built from a description holds once its groups are settled: ids for
 * entities left out of every group, relations between entities, and which domains each boundary
 * touches. Most tests use the fixture's two touching unit boxes, whose BREP files are written to a
 * temporary folder, with solid ids 1 and 2 and face ids 3 to 13. They then look groups up by name
 * and compare ids, roles and link counts. Two planar cases check that faces become the domains and
 * edges the boundaries. One test fills the object by hand and calls prepare itself, to check
 * regrouping after a shape change.
 */
#include "DescriptionFixtures.h"

#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"
#include "topology/description/GeometryData.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace description_fixtures;

namespace {

class GeometryDataPrepareTest : public ::testing::Test
{
protected:
    // Building from a description is all it takes: the tests below find the automatic groups and
    // links already present, before any call to prepare.
    std::shared_ptr<GeometryData> prepared(const nlohmann::json& description)
    {
        return std::make_shared<GeometryData>(description, folder.str());
    }

    // An empty vector becomes an empty JSON array, so passing {} for either argument still writes
    // that key.
    nlohmann::json boxesWith(const std::vector<nlohmann::json>& domains, const std::vector<nlohmann::json>& boundaries)
    {
        nlohmann::json description = twoBoxesDescription(folder.str(), boxes);
        description["domains"] = domains;
        description["boundaries"] = boundaries;
        return description;
    }

    ScopedTempFolder temp;
    TemporaryFolder folder;
    TwoBoxes boxes = twoTouchingBoxes();
};

TEST_F(GeometryDataPrepareTest, EveryUngroupedEntityGetsAGroupOfItsOwnOnce)
{
    // Only Solid_1 and Face_1 are grouped, so Solid_2 and the ten other faces are left to get
    // groups of their own.
    nlohmann::json description = boxesWith({groupRecord("left", {"Solid_1"})}, {groupRecord("walls", {"Face_1"})});
    auto data = prepared(description);

    // Boundaries first: the ten faces not in "walls" get ids after the
    // largest group id (3, which "walls" took from its entity Face_1).
    EXPECT_EQ(data->getBoundaries().size(), 11u);
    // "left" plus the group made for Solid_2.
    EXPECT_EQ(data->getDomains().size(), 2u);
    auto face2 = data->getBoundary("Face_2");
    EXPECT_EQ(face2->getLabel(), "Face_2");
    EXPECT_EQ(face2->getRole(), "");
    EXPECT_FALSE(face2->isIndefinite());
    // Face_2 is the first face outside "walls", so it takes 3 + 1.
    EXPECT_EQ(face2->getId(), 4);
    // Boundaries are numbered first: Face_2..Face_11 take 4..13, so the one domain left over
    // continues at 14.
    EXPECT_EQ(data->getDomain("Solid_2")->getId(), 14);
    EXPECT_EQ(data->getDomain("left")->getId(), 1);

    // A second prepare must not add another group for any entity, so both counts stay at 11 and 2.
    data->prepare();
    EXPECT_EQ(data->getBoundaries().size(), 11u);
    EXPECT_EQ(data->getDomains().size(), 2u);
}

// In this mode, every boundary made for an ungrouped face is given the role "indefinite", while a
// domain made for an ungrouped solid keeps an empty role.
TEST_F(GeometryDataPrepareTest, PreprocessorModeMarksAutomaticBoundariesIndefinite)
{
    nlohmann::json description = boxesWith({}, {});
    description["groupMode"] = "groupsFromPreprocessor";
    auto data = prepared(description);
    for (const auto& boundary : data->getBoundaries()) {
        EXPECT_EQ(boundary->getRole(), "indefinite");
        EXPECT_TRUE(boundary->isIndefinite());
    }
    EXPECT_EQ(data->getDomain("Solid_1")->getRole(), "");
}

TEST_F(GeometryDataPrepareTest, ValidationRefusesAMissingFolderAndRepeatedNames)
{
    // An empty working directory is refused at construction, before the description is read.
    EXPECT_EQ(tavinErrorOf([&] { GeometryData(emptyDescription(), ""); }),
              "Working directory not set in GeometryData. Please report this to Tavin support!");
    // A domain named like a boundary: the two lists share one name space.
    nlohmann::json description =
        boxesWith({groupRecord("same", {"Solid_1"})}, {groupRecord("same", {boxes.sharedFace})});
    EXPECT_EQ(tavinErrorOf([&] { prepared(description); }),
              "Names of boundaries and domains are not unique! Please rename boundaries or domains!");
}

TEST_F(GeometryDataPrepareTest, SharedFaceInsideOneDomain)
{
    auto data = prepared(
        boxesWith({groupRecord("both", {"Solid_1", "Solid_2"})}, {groupRecord("inner", {boxes.sharedFace})}));

    // Each entity name maps to its neighbours: a face to the solids it bounds, a solid to its six
    // faces.
    GeometryData::Relations relations = data->getRelations();
    EXPECT_EQ(relations[boxes.sharedFace], (std::vector<std::string>{"Solid_1", "Solid_2"}));
    EXPECT_EQ(relations["Solid_1"].size(), 6u);
    EXPECT_EQ(relations["Solid_2"].size(), 6u);
    for (const auto& [name, shape] : boxes.faces) {
        if (name != boxes.sharedFace)
            EXPECT_EQ(relations[name].size(), 1u) << name;
    }
    auto inner = data->getBoundary("inner");
    EXPECT_TRUE(inner->isInDomain());
    EXPECT_EQ(groupNames(inner->getDomains()), std::vector<std::string>{"both"});
    // Picks a face that is not the shared one, whichever index the shared face got.
    auto outer = data->getBoundary(boxes.sharedFace == "Face_1" ? "Face_2" : "Face_1");
    EXPECT_FALSE(outer->isInDomain());
    // "inner" plus the ten automatic face groups: all eleven faces bound a solid of "both".
    EXPECT_EQ(data->getDomain("both")->getBoundaries().size(), 11u);
}

// When the shared face's two solids are in different domains, the face is not inside either domain
// and links to both, in domain order.
TEST_F(GeometryDataPrepareTest, SharedFaceBetweenTwoDomains)
{
    auto data = prepared(boxesWith({groupRecord("left", {"Solid_1"}), groupRecord("right", {"Solid_2"})},
                                   {groupRecord("inner", {boxes.sharedFace})}));

    auto inner = data->getBoundary("inner");
    EXPECT_FALSE(inner->isInDomain());
    EXPECT_EQ(groupNames(inner->getDomains()), (std::vector<std::string>{"left", "right"}));
    // Five faces of its own plus "inner" each.
    EXPECT_EQ(data->getDomain("left")->getBoundaries().size(), 6u);
    EXPECT_EQ(data->getDomain("right")->getBoundaries().size(), 6u);
}

TEST_F(GeometryDataPrepareTest, RelationsFromTheDescriptionAreKeptAndDriveTheLinks)
{
    nlohmann::json description = boxesWith({groupRecord("left", {"Solid_1"})}, {});
    // A deliberately partial map: Solid_2 and the other faces have no entries, so the given
    // relations alone decide the links.
    GeometryData::Relations given{{"Solid_1", {"Face_5"}}, {"Face_5", {"Solid_1"}}};
    description["relations"] = given;

    auto data = prepared(description);

    EXPECT_EQ(data->getRelations(), given);
    EXPECT_EQ(groupNames(data->getDomain("left")->getBoundaries()), std::vector<std::string>{"Face_5"});
    EXPECT_TRUE(data->getDomain("Solid_2")->getBoundaries().empty());
}

// After an operation rebuilt the entities, groups find their new entities by
// geometry and take their ids.
TEST_F(GeometryDataPrepareTest, ShapeChangeRegroupsByGeometry)
{
    // Old_1 is a separate box made to the same geometry as Solid_1, and Old_2 is the very face
    // stored as boxes.faces[0]. Their ids 50 and 51 are not the ids expected after regrouping.
    Group::EntityList before{std::make_shared<TopoEntity>(fixtures::box(1, 1, 1), "Old_1", 50),
                             std::make_shared<TopoEntity>(boxes.faces[0].second, "Old_2", 51)};
    // Built from the folder alone, so nothing is read or prepared until prepare is called below.
    GeometryData data(folder.str());
    for (const auto& [name, shape] : boxes.solids)
        data.addEntity(std::make_shared<TopoEntity>(shape, name));
    for (const auto& [name, shape] : boxes.faces)
        data.addEntity(std::make_shared<TopoEntity>(shape, name));
    data.addDomain(std::make_shared<DomainGroup>(groupRecord("part", {"Old_1"}), before));
    data.addBoundary(std::make_shared<BoundaryGroup>(groupRecord("wall", {"Old_2"}), before));
    data.setShapeChanged(true);

    data.prepare();

    // Preparing clears the flag, so the later check has to set it again.
    EXPECT_FALSE(data.isShapeChanged());
    auto part = data.getDomain("part");
    ASSERT_EQ(part->getEntities().size(), 1u);
    EXPECT_EQ(part->getEntities()[0]->getName(), "Solid_1");
    EXPECT_EQ(part->getId(), 1);
    auto wall = data.getBoundary("wall");
    ASSERT_EQ(wall->getEntities().size(), 1u);
    EXPECT_EQ(wall->getEntities()[0]->getName(), boxes.faces[0].first);
    EXPECT_EQ(wall->getId(), 3);
    // "part" plus the automatic group for Solid_2.
    EXPECT_EQ(data.getDomains().size(), 2u);

    // A box away from the two boxes matches no current entity, so regrouping leaves "far" empty
    // and prepare refuses it.
    data.addDomain(std::make_shared<DomainGroup>(
        groupRecord("far", {"Far"}), Group::EntityList{std::make_shared<TopoEntity>(fixtures::box(1, 1, 1, 9), "Far")}));
    data.setShapeChanged(true);
    EXPECT_EQ(tavinErrorOf([&] { data.prepare(); }),
              "There are no entities assigned to group far. This is internal error. Please contact support!");
}

TEST_F(GeometryDataPrepareTest, PlanarDescriptionTurnsDownwardFacesUp)
{
    TopoDS_Shape up = fixtures::rectangle(1, 1);
    // The plane's normal points down -z, so this face starts out facing down, unlike the
    // rectangle.
    TopoDS_Shape down = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(2, 0, 0), -gp::DZ()), -0.5, 0.5, -0.5, 0.5).Shape();
    nlohmann::json description = emptyDescription();
    description["faces"] = savedRecords(folder.str(), {{"Face_1", up}, {"Face_2", down}});

    auto data = prepared(description);

    // There are no solids, so the dimension comes from the faces: 2.
    EXPECT_EQ(data->getDimension(), 2);
    EXPECT_EQ(data->getEntity("Face_1")->getShape().Orientation(), TopAbs_FORWARD);
    EXPECT_EQ(data->getEntity("Face_2")->getShape().Orientation(), TopAbs_REVERSED);
    EXPECT_EQ(fixtures::countDistinctSubShapes(data->getPartitionShape(), TopAbs_FACE), 2);
    // In 2D the edges are the boundaries and the faces the domains.
    EXPECT_EQ(data->getBoundaries().size(), 0u);
    EXPECT_EQ(data->getDomains().size(), 2u);
}

// In 2D the faces are the domains and the edges the boundaries; an edge
// between two faces relates to both.
TEST_F(GeometryDataPrepareTest, PlanarRelationsRunThroughSharedEdges)
{
    TopTools_ListOfShape rectangles;
    rectangles.Append(fixtures::rectangle(1, 1, 0.5, 0.5));
    rectangles.Append(fixtures::rectangle(1, 1, 1.5, 0.5));
    TopoDS_Shape fused = fuseShapes(rectangles);
    std::vector<NamedShape> faces, edges;
    for (const TopoDS_Shape& face : fixtures::subShapes(fused, TopAbs_FACE))
        faces.emplace_back("Face_" + std::to_string(faces.size() + 1), face);
    TopTools_IndexedMapOfShape distinctEdges;
    TopExp::MapShapes(fused, TopAbs_EDGE, distinctEdges);
    for (int i = 1; i <= distinctEdges.Extent(); ++i)
        edges.emplace_back("Edge_" + std::to_string(i), distinctEdges(i));
    nlohmann::json description = emptyDescription();
    description["faces"] = savedRecords(folder.str(), faces, false);
    description["edges"] = savedRecords(folder.str(), edges, false);

    auto data = prepared(description);

    EXPECT_EQ(data->getDimension(), 2);
    EXPECT_EQ(groupNames(data->getDomains()), (std::vector<std::string>{"Face_1", "Face_2"}));
    // Each rectangle has four edges and one is shared, so there are 4 + 4 - 1 = 7 distinct edges,
    // each a boundary.
    EXPECT_EQ(data->getBoundaries().size(), 7u);
    int shared = 0;
    for (const auto& [name, neighbours] : data->getRelations()) {
        // Skips faces, and edges with a single neighbour; rfind at position 0 tests for the
        // "Edge_" prefix.
        if (name.rfind("Edge_", 0) != 0 || neighbours.size() != 2)
            continue;
        ++shared;
        EXPECT_EQ(neighbours, (std::vector<std::string>{"Face_1", "Face_2"}));
        auto boundary = data->getBoundary(name);
        EXPECT_FALSE(boundary->isInDomain());
        EXPECT_EQ(groupNames(boundary->getDomains()), (std::vector<std::string>{"Face_1", "Face_2"}));
    }
    EXPECT_EQ(shared, 1);
    // Face_1 relates to its four edges, the shared one included.
    EXPECT_EQ(data->getRelations()["Face_1"].size(), 4u);
}

} // namespace
