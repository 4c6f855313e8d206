/*
 * Checks that a geometry description built in code is written to JSON with a VTK preview per group
 * and BREP files, reads back to an equal description, and can merge and split groups. The fixture
 * builds two touching boxes in a fresh working folder through twoBoxesInCode. It adds the entities
 * first, then groups built from that entity list, then the unit, mesh statistics, saved entities,
 * partition and prepare. Helpers sort the thread-ordered group arrays by name before comparing,
 * find a record by name, and list the files of the vtk folder. Other tests check that refused
 * names leave no files behind and that internal faces are warned about only while no mesh file is
 * set.
 */
#include "DescriptionFixtures.h"
#include "PreviewReading.h"

#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/description/GeometryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using namespace description_fixtures;

namespace {

// Builds statistics with a single element type whose count equals the element total; for example
// counts(2, 4, TRI) is written as triangles 2, elements 2, nodes 4.
MeshEntityStats counts(int elements, int nodes, ElementTypes type)
{
    MeshEntityStats statistics;
    statistics.elements = elements;
    statistics.nodes = nodes;
    statistics.countByType[type] = elements;
    return statistics;
}

// Group arrays are written in thread order, and a description read back
// lists its groups (and so its links) in that order: sort them to compare.
nlohmann::json byName(nlohmann::json records, const char* links)
{
    // Anything but an array is returned unchanged, such as the null that operator[] inserts in
    // normalised for a missing key.
    if (!records.is_array())
        return records;
    std::sort(records.begin(), records.end(),
              [](const nlohmann::json& a, const nlohmann::json& b) { return a["name"] < b["name"]; });
    // Links are sorted as well, since their order follows the order in which the groups were read.
    for (nlohmann::json& record : records)
        std::sort(record[links].begin(), record[links].end());
    return records;
}

// Domains list their boundaries and boundaries list their domains, so each side is sorted by its
// own link key.
nlohmann::json normalised(nlohmann::json description)
{
    description["domains"] = byName(description["domains"], "boundaries");
    description["boundaries"] = byName(description["boundaries"], "domains");
    return description;
}

const nlohmann::json& recordNamed(const nlohmann::json& records, const std::string& name)
{
    for (const nlohmann::json& record : records) {
        if (record["name"] == name)
            return record;
    }
    // On a miss the test gets a non-fatal failure and a reference to a static null value, which
    // stays valid after the return.
    static const nlohmann::json none;
    ADD_FAILURE() << "no record " << name;
    return none;
}

class GeometryDataWritingTest : public ::testing::Test
{
protected:
    // The two boxes built in code in a fresh working directory: domains
    // "left" and "right", boundary "inner" on the shared face, unit mm, mesh
    // statistics for Solid_1 and the shared face.
    std::shared_ptr<GeometryData> twoBoxesInCode()
    {
        // The working folder is where saveEntities, the partition file and the previews of toJson
        // are written.
        auto data = std::make_shared<GeometryData>(folder.str());
        for (const auto& [name, shape] : boxes.solids)
            data->addEntity(std::make_shared<TopoEntity>(shape, name));
        for (const auto& [name, shape] : boxes.faces)
            data->addEntity(std::make_shared<TopoEntity>(shape, name));
        // Groups resolve their entity names against this list, so it is taken only after every
        // solid and face has been added.
        Group::EntityList entities = data->getEntities();
        data->addDomain(std::make_shared<DomainGroup>(groupRecord("left", {"Solid_1"}), entities));
        data->addDomain(std::make_shared<DomainGroup>(groupRecord("right", {"Solid_2"}), entities));
        // The shared face bounds both solids, which makes inner the interface between left and
        // right.
        data->addBoundary(std::make_shared<BoundaryGroup>(groupRecord("inner", {boxes.sharedFace}), entities));
        data->setGeometryUnit(GeometryUnit::MM);
        data->setMeshStatistics(meshStatistics());
        // saveEntities, calculatePartition and prepare all run before any toJson;
        // RefusedWritingLeavesNoFiles shows that toJson fails with an empty-shape error when no
        // partition was calculated.
        data->saveEntities();
        data->calculatePartition();
        data->prepare();
        return data;
    }

    MeshStats meshStatistics() const
    {
        MeshStats statistics;
        // Only Solid_1 and the shared face get entries, so right is written with zero elements and
        // nodes and no per-type count.
        statistics.total = counts(10, 4, TRI);
        statistics.entities["Solid_1"] = counts(6, 8, TETRA);
        statistics.entities[boxes.sharedFace] = counts(2, 4, TRI);
        return statistics;
    }

    std::vector<fs::path> previews() const
    {
        std::vector<fs::path> files;
        // directory_iterator throws if the vtk folder does not exist, so every call here comes
        // after a toJson.
        for (const auto& entry : fs::directory_iterator(folder.path() / "vtk"))
            files.push_back(entry.path());
        return files;
    }

    // Members are constructed in declaration order, so the scoped temporary folder exists before
    // the working folder and is destroyed after it.
    ScopedTempFolder temp;
    TemporaryFolder folder;
    TwoBoxes boxes = twoTouchingBoxes();
};

TEST_F(GeometryDataWritingTest, DescriptionReadsBackEqualWithPreviewsVtkCanRead)
{
    auto original = twoBoxesInCode();
    nlohmann::json written = original->toJson();

    // Reading back uses the same working folder, so the file paths in the written records resolve.
    GeometryData back(written, folder.str());
    // The statistics are set again because rewritten is compared with a description that carried
    // them.
    back.setMeshStatistics(meshStatistics());
    // Written before the comparisons below triangulate the shapes, which
    // would widen the triangulation-based boxes of the statistics.
    nlohmann::json rewritten = back.toJson();

    // Both sides are normalised because group arrays come out in thread order.
    EXPECT_EQ(normalised(rewritten), normalised(written));
    // Reading takes faces before solids, so the lists are compared by name.
    ASSERT_EQ(back.getEntities().size(), original->getEntities().size());
    // Each entity must keep its id, type and shape through the round trip.
    for (const auto& a : original->getEntities()) {
        auto b = back.getEntity(a->getName());
        EXPECT_EQ(b->getId(), a->getId());
        EXPECT_EQ(b->getType(), a->getType());
        EXPECT_TRUE(isSameShape(a->getShape(), b->getShape())) << a->getName();
    }
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(sorted(groupNames(back.getDomains())), sorted(groupNames(original->getDomains())));
    EXPECT_EQ(sorted(groupNames(back.getBoundaries())), sorted(groupNames(original->getBoundaries())));
    EXPECT_EQ(back.getRelations(), original->getRelations());
    EXPECT_EQ(back.getGeometryUnit(), GeometryUnit::MM);
    EXPECT_EQ(back.getDimension(), 3);
    EXPECT_TRUE(isSameShape(back.getPartitionShape(), original->getPartitionShape()));

    // Every group wrote a preview that VTK's reader takes.
    std::size_t groups = written["domains"].size() + written["boundaries"].size();
    // 13 is the 2 solids plus the 11 faces of two boxes sharing one face (6 + 6 - 1), which are
    // the counts RecordsCarryStatisticsLinksAndSettings checks.
    EXPECT_EQ(groups, 13u);
    EXPECT_EQ(previews().size(), groups);
    for (const char* list : {"domains", "boundaries"}) {
        for (const nlohmann::json& record : written[list]) {
            // previewPath is joined to the working folder with a slash.
            PreviewContent content = readPreview(folder.str() + "/" + record["previewPath"].get<std::string>());
            EXPECT_TRUE(content.isPolyData) << record["name"];
            EXPECT_GT(content.points, 0) << record["name"];
            EXPECT_GT(content.cells, 0) << record["name"];
        }
    }
}

TEST_F(GeometryDataWritingTest, RecordsCarryStatisticsLinksAndSettings)
{
    nlohmann::json written = twoBoxesInCode()->toJson();

    // Two unit boxes side by side along x have 6 + 6 - 1 = 11 faces, which fits the lengths of 2
    // along x and 1 along y checked below.
    EXPECT_EQ(written["solids"].size(), 2u);
    EXPECT_EQ(written["faces"].size(), 11u);
    EXPECT_EQ(written["edges"], nlohmann::json::array());
    EXPECT_EQ(written["geometryUnit"], "mm");
    EXPECT_EQ(written["groupMode"], "groupsFromAllEntities");
    EXPECT_EQ(written["dimensions"], 3);
    EXPECT_EQ(written["editorFile"], "");
    EXPECT_EQ(written["partitionShape"]["path"], "/geometry/raw/partitionShape.brep");
    EXPECT_TRUE(fs::exists(folder.path() / "geometry/raw/partitionShape.brep"));
    // The total of counts(10, 4, TRI) is written with its type count under triangles.
    EXPECT_EQ(written["meshStatistics"], (nlohmann::json{{"triangles", 10}, {"elements", 10}, {"nodes", 4}}));
    const nlohmann::json& statistics = written["statistics"];
    EXPECT_NEAR(statistics["lengthX"].get<double>(), 2.0, 1e-6);
    EXPECT_NEAR(statistics["lengthY"].get<double>(), 1.0, 1e-6);
    EXPECT_NEAR(statistics["minZ"].get<double>(), 0.0, 1e-6);

    const nlohmann::json& inner = recordNamed(written["boundaries"], "inner");
    EXPECT_EQ(inner["meshStatistics"], (nlohmann::json{{"triangles", 2}, {"elements", 2}, {"nodes", 4}}));
    // inner lies between two different domains, so it is not inside one; merging left and right
    // changes this, as MergingDomainsAndRefusingUnknownNames shows.
    EXPECT_EQ(inner["isInDomain"], false);
    std::vector<std::string> domains = inner["domains"];
    std::sort(domains.begin(), domains.end());
    EXPECT_EQ(domains, (std::vector<std::string>{"left", "right"}));
    const nlohmann::json& left = recordNamed(written["domains"], "left");
    EXPECT_EQ(left["meshStatistics"], (nlohmann::json{{"tetrahedrons", 6}, {"elements", 6}, {"nodes", 8}}));
    EXPECT_NEAR(left["statistics"]["lengthX"].get<double>(), 1.0, 1e-6);
    // right has no mesh statistics entry, so only zero elements and nodes are written.
    EXPECT_EQ(recordNamed(written["domains"], "right")["meshStatistics"],
              (nlohmann::json{{"elements", 0}, {"nodes", 0}}));
}

TEST_F(GeometryDataWritingTest, EveryWritingRewritesTheDuePreviews)
{
    auto data = twoBoxesInCode();
    // The first write makes every due preview, and the files are then deleted, so the second write
    // must make them all again.
    data->toJson();
    std::vector<fs::path> first = previews();
    for (const fs::path& file : first)
        fs::remove(file);

    data->toJson();

    // Equal counts show that previews are written again on every writing, not skipped because they
    // were written once before.
    EXPECT_EQ(previews().size(), first.size());
}

TEST_F(GeometryDataWritingTest, WithoutMeshFileInternalFacesAreWarnedAbout)
{
    GeometryData data(folder.str());
    auto solid = std::make_shared<TopoEntity>(boxWithInternalFace(), "Solid_1");
    data.addEntity(solid);
    data.addEntity(std::make_shared<TopoEntity>(fixtures::box(1, 1, 1, 3), "Solid_2"));
    data.addDomain(std::make_shared<DomainGroup>(groupRecord("first", {"Solid_1"}), data.getEntities()));
    // Both domains hold Solid_1, the box with an internal face, yet only coil is named in the
    // expected warning.
    data.addDomain(std::make_shared<DomainGroup>(groupRecord("coil", {"Solid_1"}), data.getEntities()));
    data.calculatePartition();
    data.prepare();
    const std::string warning =
        "WARNING: Currently Tavin MeshGenerator does not support internal faces. Internal face found in domain coil";

    EXPECT_EQ(data.warnInternalFaces(), std::vector<std::string>{warning});

    // While no mesh file is set, toJson prints the same warning to stderr, followed by a newline.
    testing::internal::CaptureStderr();
    nlohmann::json written = data.toJson();
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(warning + "\n"), std::string::npos) << errors;
    EXPECT_TRUE(written["meshFile"].is_null());
    EXPECT_EQ(written["hasMeshData"], false);

    // Once a mesh file is set, writing prints no warning and records both the file and that mesh
    // data exists.
    data.setMeshFile("model.msh");
    testing::internal::CaptureStderr();
    written = data.toJson();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("WARNING"), std::string::npos);
    EXPECT_EQ(written["meshFile"], "model.msh");
    EXPECT_EQ(written["hasMeshData"], true);
}

TEST_F(GeometryDataWritingTest, RefusedWritingLeavesNoFiles)
{
    GeometryData data(folder.str());
    data.addEntity(std::make_shared<TopoEntity>(fixtures::box(1, 1, 1), "Solid_1"));
    // prepare runs without calculatePartition, so toJson fails on the empty partition shape.
    data.prepare();
    EXPECT_EQ(tavinErrorOf([&] { data.toJson(); }), "TopoEntity::TopoEntity - empty shape passed as argument");

    data.calculatePartition();
    // The domain named after Solid_1 is renamed so that its preview path would leave the vtk
    // folder, and toJson refuses it.
    data.getDomain("Solid_1")->setName("../outside");
    std::string message = tavinErrorOf([&] { data.toJson(); });
    EXPECT_NE(message.find("cannot be used in a file name"), std::string::npos) << message;

    data.addEntity(std::make_shared<TopoEntity>(fixtures::box(1, 1, 1, 3), "../../Solid_2"));
    // An entity name with separators is refused by saveEntities.
    message = tavinErrorOf([&] { data.saveEntities(); });
    EXPECT_NE(message.find("cannot be used in a file name"), std::string::npos) << message;
    // None of the three refused calls left a file or folder behind.
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // Names that hold no separator but name no file of their own: refused
    // before the folders or the other entity's file are written.
    for (const std::string name : {"", ".."}) {
        GeometryData other(folder.str());
        other.addEntity(std::make_shared<TopoEntity>(fixtures::box(1, 1, 1), "Solid_1"));
        other.addEntity(std::make_shared<TopoEntity>(fixtures::box(1, 1, 1, 3), name));
        message = tavinErrorOf([&] { other.saveEntities(); });
        // The empty name and ".." both get the same message about the name being empty.
        EXPECT_NE(message.find("cannot be used in a file name: it must not be empty"), std::string::npos)
            << name << ": " << message;
        EXPECT_TRUE(fs::is_empty(folder.path())) << name;
    }
}

TEST_F(GeometryDataWritingTest, MergingTwoBoundariesAndSplittingThemAgain)
{
    auto data = twoBoxesInCode();
    std::vector<std::string> before = groupNames(data->getBoundaries());
    // a and b are the second and third boundaries in list order, and the merge asks for them as
    // {b, a}.
    const std::string a = before[1], b = before[2];
    int nextId = data->nextGroupId();

    data->mergeGroups({b, a}, "Both");

    std::vector<std::string> merged = groupNames(data->getBoundaries());
    ASSERT_EQ(merged.size(), before.size() - 1);
    // The merged group takes the place and name of a, the first of its parts in list order
    // whatever order they were passed in, and it takes the next free group id.
    EXPECT_EQ(merged[1], "Merged_" + a);
    auto group = data->getBoundary("Merged_" + a);
    EXPECT_EQ(group->getLabel(), "Both");
    EXPECT_EQ(group->getId(), nextId);
    // Only the merged group needs a new preview; untouched groups keep theirs.
    EXPECT_TRUE(group->isPreviewDue());
    EXPECT_FALSE(data->getBoundary("inner")->isPreviewDue());
    EXPECT_FALSE(data->getDomain("left")->isPreviewDue());
    nlohmann::json record = group->toJson();
    ASSERT_EQ(record["mergedFrom"].size(), 2u);
    // mergedFrom keeps the parts in list order, a before b.
    EXPECT_EQ(record["mergedFrom"][0]["name"], a);
    EXPECT_EQ(record["mergedFrom"][1]["name"], b);
    EXPECT_EQ(record["entities"].size(), 2u);
    EXPECT_FALSE(group->getDomains().empty());

    // A merged record written out and read back keeps its parts.
    auto reread = std::make_shared<BoundaryGroup>(record, data->getEntities());
    EXPECT_EQ(reread->getMergedFrom().size(), 2u);

    // Splitting puts both boundaries back at their old places and removes every domain link to the
    // merged group.
    data->splitGroups({"Merged_" + a});

    EXPECT_EQ(groupNames(data->getBoundaries()), before);
    for (const auto& domain : data->getDomains()) {
        for (const auto& linked : domain->getBoundaries())
            EXPECT_NE(linked->getName(), "Merged_" + a);
    }
    EXPECT_EQ(data->getBoundary(a)->getDomains().size(), 1u);
}

TEST_F(GeometryDataWritingTest, MergingDomainsAndRefusingUnknownNames)
{
    auto data = twoBoxesInCode();
    data->mergeGroups({"left", "right"}, "Parts");
    // Merging both domains leaves one, named after the first.
    EXPECT_EQ(groupNames(data->getDomains()), std::vector<std::string>{"Merged_left"});
    // inner now has the merged domain on both sides, so it counts as lying inside a domain.
    EXPECT_TRUE(data->getBoundary("inner")->isInDomain());

    EXPECT_THROW(data->mergeGroups({"nothing"}, "x"), tavin_exception);
    // A list with one unknown name throws and leaves Merged_left unsplit, as the next line checks.
    EXPECT_THROW(data->splitGroups({"Merged_left", "nothing"}), tavin_exception);
    EXPECT_EQ(groupNames(data->getDomains()), std::vector<std::string>{"Merged_left"});
    // Splitting a group that was never merged keeps it.
    data->splitGroups({"inner"});
    EXPECT_NO_THROW(data->getBoundary("inner"));
}

} // namespace
