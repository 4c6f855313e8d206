/*
 * Tests that build plain, domain and boundary groups from JSON records, resolving each listed
 * entity name against a shared entity list. They check default values, merged records, the errors
 * raised for bad records, what toJson writes, and links between domains and boundaries that do not
 * keep their targets alive. The tests also cover the free helpers that turn bounding boxes and
 * mesh counts into records or combine them.
 */
#include "DescriptionFixtures.h"
#include "PreviewReading.h"

#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"
#include "topology/description/BoundaryGroup.h"
#include "topology/description/DomainGroup.h"
#include "topology/description/Group.h"
#include "topology/description/StatisticsRecords.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace description_fixtures;

namespace {

// The six faces of the unit cube as entities Face_1..Face_6 with ids 11..16.
class GroupRecordTest : public ::testing::Test
{
protected:
    GroupRecordTest()
    {
        // Ids start at 11, so Face_n gets id 10 + n: the first face is Face_1 with id 11, the last
        // is Face_6 with id 16.
        int id = 11;
        for (const TopoDS_Shape& face : fixtures::subShapes(fixtures::box(1, 1, 1), TopAbs_FACE)) {
            entities.push_back(std::make_shared<TopoEntity>(face, "Face_" + std::to_string(id - 10), id));
            ++id;
        }
    }

    ScopedTempFolder temp;
    Group::EntityList entities;
};

TEST_F(GroupRecordTest, MergedFromRecordsAddTheirEntitiesInDescriptionOrder)
{
    nlohmann::json record = groupRecord("merged", {});
    // The merged records are listed with Face_4 before Face_2, yet the group's entities come out
    // as Face_2 then Face_4, the order of the entity list.
    record["mergedFrom"] = {groupRecord("second", {"Face_4"}), groupRecord("first", {"Face_2"})};

    BoundaryGroup group(record, entities);

    EXPECT_EQ(groupNames(group.getEntities()), (std::vector<std::string>{"Face_2", "Face_4"}));
    // No id is given in the record, so the group takes the id of its first entity in entity-list
    // order, Face_2 = 12.
    EXPECT_EQ(group.getId(), 12);
    // getMergedFrom keeps the record order: index 0 is "second" and index 1 is "first", whose only
    // entity Face_2 gives it id 12.
    ASSERT_EQ(group.getMergedFrom().size(), 2u);
    EXPECT_EQ(group.getMergedFrom()[0]->getName(), "second");
    EXPECT_EQ(group.getMergedFrom()[1]->getId(), 12);
    EXPECT_EQ(fixtures::countSubShapes(group.getShape(), TopAbs_FACE), 2);
    EXPECT_FALSE(group.isInDomain());
    EXPECT_FALSE(group.isIndefinite());
    // A newly built group has a preview due, while it starts outside any domain and is not
    // indefinite.
    EXPECT_TRUE(group.isPreviewDue());

    nlohmann::json written = group.toJson();
    ASSERT_EQ(written["mergedFrom"].size(), 2u);
    EXPECT_EQ(written["mergedFrom"][1]["entities"], nlohmann::json({"Face_2"}));
}

TEST_F(GroupRecordTest, OptionalMembersTakeTheirDefaults)
{
    nlohmann::json record = groupRecord("terminal", {"Face_3", "Face_1"});
    // A null role is read as an empty string, but a null label throws (see the next test).
    record["role"] = nullptr;

    DomainGroup group(record, entities);

    // Without a "label" member the label falls back to the name.
    EXPECT_EQ(group.getLabel(), "terminal");
    EXPECT_EQ(group.getRole(), "");
    // The entities are given as Face_3, Face_1 and come back sorted by list position, so the id is
    // Face_1's 11.
    EXPECT_EQ(groupNames(group.getEntities()), (std::vector<std::string>{"Face_1", "Face_3"}));
    EXPECT_EQ(group.getId(), 11);
    EXPECT_EQ(group.getGroup(), "");
    EXPECT_TRUE(group.getBoundaries().empty());

    record["label"] = "Terminal";
    record["role"] = "terminal";
    // An explicit "id" replaces the id taken from the first entity.
    record["id"] = 7;
    Group labelled(record, entities);
    EXPECT_EQ(labelled.getLabel(), "Terminal");
    EXPECT_EQ(labelled.getRole(), "terminal");
    EXPECT_EQ(labelled.getId(), 7);
}

TEST_F(GroupRecordTest, RecordMatchingNoEntityIsRefusedWithItsName)
{
    // Every listed name must match an entity; Face_99 matches none, and the message quotes the
    // group's name.
    EXPECT_EQ(tavinErrorOf([&] { Group(groupRecord("lonely", {"Face_99"}), entities); }),
              "There are no entities assigned to group lonely. This is internal error. Please contact support!");
    // A default-built group has an empty name and no entities, so update refuses it with an empty
    // name in the message.
    EXPECT_EQ(tavinErrorOf([] { Group().update(); }),
              "There are no entities assigned to group . This is internal error. Please contact support!");
}

TEST_F(GroupRecordTest, MissingOrMistypedMembersRaiseTheJsonLibrarysErrors)
{
    // A missing "name" or "entities" surfaces as out_of_range. A wrong type surfaces as
    // type_error, as does null in place of entities, a label or the whole record.
    EXPECT_THROW(Group(nlohmann::json{{"entities", {"Face_1"}}}, entities), nlohmann::json::out_of_range);
    EXPECT_THROW(Group(nlohmann::json{{"name", "a"}}, entities), nlohmann::json::out_of_range);
    EXPECT_THROW(Group(nlohmann::json{{"name", 5}, {"entities", {"Face_1"}}}, entities),
                 nlohmann::json::type_error);
    EXPECT_THROW(Group(nlohmann::json{{"name", "a"}, {"entities", nullptr}}, entities), nlohmann::json::type_error);
    EXPECT_THROW(Group(nlohmann::json{{"name", "a"}, {"entities", {1, 2}}}, entities), nlohmann::json::type_error);
    nlohmann::json nullLabel = groupRecord("a", {"Face_1"});
    nullLabel["label"] = nullptr;
    EXPECT_THROW(Group(nullLabel, entities), nlohmann::json::type_error);
    EXPECT_THROW(Group(nlohmann::json(nullptr), entities), nlohmann::json::type_error);
}

TEST_F(GroupRecordTest, RecordsOfTheThreeKinds)
{
    auto domain = std::make_shared<DomainGroup>(groupRecord("part", {"Face_1"}), entities);
    auto boundary = std::make_shared<BoundaryGroup>(groupRecord("wall", {"Face_2"}), entities);
    domain->addBoundaryLink(boundary);
    // The same boundary is linked twice, yet "boundaries" in the record lists "wall" only once.
    domain->addBoundaryLink(boundary);
    boundary->addDomainLink(domain);
    boundary->setInDomain();
    domain->setGroup("coils");

    // A plain group writes seven members and no links or statistics. The preview path is
    // "vtk/<name>.vtk", relative to the folder later given to writePreview.
    nlohmann::json plain = Group(groupRecord("plain", {"Face_1"}), entities).toJson();
    EXPECT_EQ(plain, (nlohmann::json{{"name", "plain"},
                                     {"label", "plain"},
                                     {"id", 11},
                                     {"entities", {"Face_1"}},
                                     {"role", ""},
                                     {"previewPath", "vtk/plain.vtk"},
                                     {"mergedFrom", nlohmann::json::array()}}));
    nlohmann::json domainRecord = domain->toJson();
    EXPECT_EQ(domainRecord["boundaries"], nlohmann::json({"wall"}));
    EXPECT_EQ(domainRecord["group"], "coils");
    // Only domain records carry statistics; the boundary record at the end has none.
    EXPECT_TRUE(domainRecord["statistics"].contains("lengthX"));
    nlohmann::json boundaryRecord = boundary->toJson();
    EXPECT_EQ(boundaryRecord["domains"], nlohmann::json({"part"}));
    EXPECT_EQ(boundaryRecord["isInDomain"], true);
    EXPECT_FALSE(boundaryRecord.contains("statistics"));
}

TEST_F(GroupRecordTest, LinksNameOnlyGroupsThatStillExist)
{
    auto domain = std::make_shared<DomainGroup>(groupRecord("part", {"Face_1"}), entities);
    {
        auto boundary = std::make_shared<BoundaryGroup>(groupRecord("gone", {"Face_2"}), entities);
        domain->addBoundaryLink(boundary);
        boundary->addDomainLink(domain);
        EXPECT_EQ(domain->getBoundaries().size(), 1u);
    }
    EXPECT_TRUE(domain->getBoundaries().empty());
    EXPECT_EQ(domain->toJson()["boundaries"], nlohmann::json::array());
}

TEST(BoundaryGroupTest, IsPartOfGroupWhenItsFaceBelongsToTheOtherShape)
{
    TopoDS_Shape cube = fixtures::box(1, 1, 1);
    // Solid_1 is the cube and Face_1 is one of its faces. Solid_2 is a second box, built with
    // extra arguments, that does not contain that face.
    Group::EntityList entities{std::make_shared<TopoEntity>(cube, "Solid_1", 1),
                               std::make_shared<TopoEntity>(fixtures::firstSubShape(cube, TopAbs_FACE), "Face_1", 2),
                               std::make_shared<TopoEntity>(fixtures::box(1, 1, 1, 5, 5, 5), "Solid_2", 3)};
    BoundaryGroup face(groupRecord("face", {"Face_1"}), entities);
    EXPECT_TRUE(face.isPartOfGroup(DomainGroup(groupRecord("cube", {"Solid_1"}), entities)));
    EXPECT_FALSE(face.isPartOfGroup(DomainGroup(groupRecord("far", {"Solid_2"}), entities)));
    // A default-built domain has no shape, so no face can be part of it.
    EXPECT_FALSE(face.isPartOfGroup(DomainGroup()));
}

TEST(StatisticsRecordTest, BoundingBoxRecordOfABox)
{
    auto entity = std::make_shared<TopoEntity>(fixtures::box(2, 3, 4), "Solid_1", 1);
    DomainGroup domain(groupRecord("box", {"Solid_1"}), {entity});

    nlohmann::json record = boundingBoxJson(domain.getStatistics());

    EXPECT_NEAR(record["lengthX"].get<double>(), 2.0, 1e-6);
    EXPECT_NEAR(record["lengthY"].get<double>(), 3.0, 1e-6);
    EXPECT_NEAR(record["lengthZ"].get<double>(), 4.0, 1e-6);
    EXPECT_NEAR(record["minX"].get<double>(), 0.0, 1e-6);
    EXPECT_NEAR(record["maxZ"].get<double>(), 4.0, 1e-6);
    // The record has exactly nine members, five of which are checked here.
    EXPECT_EQ(record.size(), 9u);
}

TEST(StatisticsRecordTest, MeshStatisticsRecordOfTenTrianglesOnFourNodes)
{
    MeshEntityStats statistics;
    statistics.elements = 10;
    statistics.nodes = 4;
    // Only nonzero per-type counts appear as keys, so the empty statistics below give just
    // "elements" and "nodes".
    statistics.countByType[TRI] = 10;

    EXPECT_EQ(meshStatisticsJson(statistics), (nlohmann::json{{"triangles", 10}, {"elements", 10}, {"nodes", 4}}));
    EXPECT_EQ(meshStatisticsJson(MeshEntityStats()), (nlohmann::json{{"elements", 0}, {"nodes", 0}}));

    MeshEntityStats lines;
    lines.elements = 3;
    lines.nodes = 4;
    lines.countByType[LINE] = 3;
    addMeshStatistics(statistics, lines);
    addMeshStatistics(statistics, lines);
    EXPECT_EQ(meshStatisticsJson(statistics),
              (nlohmann::json{{"lines", 6}, {"triangles", 10}, {"elements", 16}, {"nodes", 12}}));
}

TEST(StatisticsRecordTest, UnionBoundingBoxEnclosesBothBoxes)
{
    ShapeStatistics a, b;
    a.maxX = a.maxY = a.maxZ = 1.0;
    b.minX = b.minY = b.minZ = -1.0;
    b.maxX = b.maxY = b.maxZ = 0.5;
    a.volume = 1.0;
    a.centreX = 0.5;

    // The union takes the smaller minimum and the larger maximum on each axis: min(0, -1) = -1 and
    // max(1, 0.5) = 1. It does not carry a's volume or centre over, so both read 0.
    ShapeStatistics united = unionBoundingBox(a, b);

    EXPECT_EQ(united.minX, -1.0);
    EXPECT_EQ(united.minY, -1.0);
    EXPECT_EQ(united.minZ, -1.0);
    EXPECT_EQ(united.maxX, 1.0);
    EXPECT_EQ(united.maxY, 1.0);
    EXPECT_EQ(united.maxZ, 1.0);
    EXPECT_EQ(united.volume, 0.0);
    EXPECT_EQ(united.centreX, 0.0);
}

} // namespace
