/*
 * Tests for writing VTK previews of shapes and groups. They cover a solid, an edge and shapes with
 * nothing to show, one preview per face plus the volume written on worker threads, one error for a
 * missing folder, and group previews written below "vtk" only while due. Group names that would
 * leave that folder are refused.
 */
#include "DescriptionFixtures.h"
#include "PreviewReading.h"

#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"
#include "topology/description/DomainGroup.h"
#include "topology/description/ShapePreviews.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace description_fixtures;

namespace {

TEST(ShapePreviewsTest, PreviewOfASolidHoldsTrianglesAndEdgeLines)
{
    TemporaryFolder folder;
    std::string path = folder.str() + "/box.vtk";

    ASSERT_TRUE(writeVtkPreview(fixtures::box(1, 2, 3), path));

    PreviewContent content = readPreview(path);
    EXPECT_TRUE(content.isPolyData);
    EXPECT_GT(content.points, 0);
    // A box gives at least two triangles for each of its six faces, hence at least 12, and one
    // line for each of its 12 edges.
    EXPECT_GE(content.polygons, 12);
    EXPECT_EQ(content.lines, 12);
    std::string text = readTextFile(path);
    // rfind with start 0 only matches at position 0, so this checks the header is the file's
    // prefix.
    EXPECT_EQ(text.rfind("# vtk DataFile Version", 0), 0u);
    EXPECT_NE(text.find("ASCII"), std::string::npos);
    EXPECT_NE(text.find("SUBSHAPE_IDS"), std::string::npos);
}

TEST(ShapePreviewsTest, NothingToShowWritesNoFile)
{
    TemporaryFolder folder;
    // A null shape and a lone vertex give no triangles or lines, so both calls return false and
    // leave the folder empty.
    EXPECT_FALSE(writeVtkPreview(TopoDS_Shape(), folder.str() + "/null.vtk"));
    EXPECT_FALSE(writeVtkPreview(fixtures::vertex(1, 2, 3), folder.str() + "/vertex.vtk"));
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(ShapePreviewsTest, AnEdgeAloneGivesALine)
{
    TemporaryFolder folder;
    std::string path = folder.str() + "/edge.vtk";
    ASSERT_TRUE(writeVtkPreview(fixtures::segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0)), path));
    PreviewContent content = readPreview(path);
    EXPECT_EQ(content.lines, 1);
    EXPECT_EQ(content.polygons, 0);
}

// The faces of one solid share their edges; each thread must tessellate a
// shape of its own.
TEST(ShapePreviewsTest, VolumePreviewsWriteEveryFaceAndTheVolume)
{
    TemporaryFolder folder;
    TwoBoxes boxes = twoTouchingBoxes();
    const TopoDS_Shape& solid = boxes.solids[1].second;

    // With index 4 the volume is named Volume_5, while its faces are Face_0..Face_5 with
    // zero-based ids. Every path sits directly in the given folder, not below "vtk".
    nlohmann::json record = writeVolumePreviews(solid, folder.str(), 4);

    EXPECT_EQ(record["id"], 4);
    EXPECT_EQ(record["name"], "Volume_5");
    EXPECT_EQ(record["previewPath"], folder.str() + "/Volume_5.vtk");
    ASSERT_EQ(record["boundaries"].size(), 6u);
    for (int n = 0; n < 6; ++n) {
        const nlohmann::json& face = record["boundaries"][n];
        EXPECT_EQ(face["id"], n);
        EXPECT_EQ(face["name"], "Face_" + std::to_string(n));
        EXPECT_EQ(face["previewPath"], folder.str() + "/Face_" + std::to_string(n) + ".vtk");
        PreviewContent content = readPreview(face["previewPath"]);
        EXPECT_GT(content.points, 0) << face;
        EXPECT_GE(content.polygons, 2) << face;
        // Each face preview holds at least two triangles and its four boundary edges as lines.
        EXPECT_EQ(content.lines, 4) << face;
    }
    PreviewContent volume = readPreview(record["previewPath"]);
    EXPECT_GE(volume.polygons, 12);
    EXPECT_EQ(volume.lines, 12);
}

// Each preview thread meets the missing folder; one error is raised once all
// have finished, and no file is left behind.
TEST(ShapePreviewsTest, MissingFolderIsOneErrorAndLeavesNothing)
{
    ScopedTempFolder temp;
    TemporaryFolder folder;
    std::string missing = folder.str() + "/missing";
    EXPECT_EQ(tavinErrorOf([&] { writeVtkPreview(fixtures::box(1, 1, 1), missing + "/box.vtk"); }),
              "Could not write VTK preview " + missing + "/box.vtk");
    // Only one error comes back, and it names Face_0's file.
    EXPECT_EQ(tavinErrorOf([&] { writeVolumePreviews(fixtures::box(1, 1, 1), missing, 0); }),
              "Could not write VTK preview " + missing + "/Face_0.vtk");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

class GroupPreviewTest : public ::testing::Test
{
protected:
    GroupPreviewTest()
    {
        // Group previews go below "<folder>/vtk", which must already exist.
        fs::create_directories(folder.path() / "vtk");
        entities.push_back(std::make_shared<TopoEntity>(fixtures::box(1, 1, 1), "Solid_1", 1));
    }

    ScopedTempFolder temp;
    TemporaryFolder folder;
    Group::EntityList entities;
};

TEST_F(GroupPreviewTest, DuePreviewIsWrittenBelowVtkAndRewrittenEachTime)
{
    DomainGroup group(groupRecord("part", {"Solid_1"}), entities);
    fs::path preview = folder.path() / "vtk" / "part.vtk";

    group.writePreview(folder.str());
    ASSERT_TRUE(fs::exists(preview));
    EXPECT_GT(readPreview(preview.string()).cells, 0);
    fs::remove(preview);
    // While the preview is due, each call writes the file again, even after it has been removed.
    group.writePreview(folder.str());
    EXPECT_TRUE(fs::exists(preview));

    fs::remove(preview);
    group.setPreviewDue(false);
    group.writePreview(folder.str());
    EXPECT_FALSE(fs::exists(preview));
}

TEST_F(GroupPreviewTest, NamesThatWouldLeaveThePreviewFolderAreRefused)
{
    // The embedded NUL needs the length-taking string constructor, which keeps all eight
    // characters.
    const std::vector<std::string> names{"../escape", "..\\escape", "sub/part", std::string("nul\0part", 8)};
    for (const std::string& name : names) {
        DomainGroup group(groupRecord("part", {"Solid_1"}), entities);
        group.setName(name);
        std::string message = tavinErrorOf([&] { group.writePreview(folder.str()); });
        EXPECT_NE(message.find("cannot be used in a file name"), std::string::npos) << message;
    }
    // Every refused name left nothing in "vtk", and "../escape" created no file in the parent
    // either.
    EXPECT_TRUE(fs::is_empty(folder.path() / "vtk"));
    EXPECT_FALSE(fs::exists(folder.path() / "escape.vtk"));
}

} // namespace
