// Merging entity meshes and the point fusion behind it.
#include "NetgenMeshFixtures.h"
#include "common/TestSupport.h"
#include "mesh/netgen/PointHashGrid.h"
#include "tavin_exception.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

namespace {

using Point = PointHashGrid::Point;

// The reference: the first (or last) point of a scan in number order whose
// squared distance is below tolerance^2.
int scan(const std::vector<Point>& points, const Point& p, double tolerance, bool last)
{
    // 0 means no match; otherwise the result is a 1-based index, matching the numbers passed to
    // grid.insert.
    int found = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        double d0 = points[i][0] - p[0], d1 = points[i][1] - p[1], d2 = points[i][2] - p[2];
        // The comparison is strict, so a point exactly at the tolerance does not match.
        if (d0 * d0 + d1 * d1 + d2 * d2 < tolerance * tolerance) {
            // With last set the scan continues, so the highest matching number wins.
            found = static_cast<int>(i + 1);
            if (!last)
                break;
        }
    }
    return found;
}

// Clusters of points closer than, around and beyond the tolerance, so that
// matches fall into neighbouring cells as well as into the same one.
std::vector<Point> clusteredCloud(std::mt19937& random, int count, double tolerance)
{
    // Cluster centres spread across a cube 40 tolerances wide.
    std::uniform_real_distribution<double> where(-20 * tolerance, 20 * tolerance);
    // Each coordinate is jittered by up to 1.5 tolerances, so points of one cluster fall both
    // within and beyond the tolerance of each other.
    std::uniform_real_distribution<double> jitter(-1.5 * tolerance, 1.5 * tolerance);
    std::vector<Point> cloud;
    Point centre{};
    for (int i = 0; i < count; ++i) {
        // A new centre every four points gives clusters of four.
        if (i % 4 == 0)
            centre = {where(random), where(random), where(random)};
        cloud.push_back({centre[0] + jitter(random), centre[1] + jitter(random), centre[2] + jitter(random)});
    }
    return cloud;
}

// The mesh has a geometry but no points; the geometry's size sets the fusion tolerance.
std::shared_ptr<NetgenMesh> meshOnGeometry(const TopoDS_Shape& shape)
{
    auto mesh = std::make_shared<NetgenMesh>();
    mesh->setGeometry(makeOccGeometry(shape));
    return mesh;
}

} // namespace

TEST(NetgenMeshPointFusion, HashGridFindsWhatALinearScanFinds)
{
    // A fixed seed gives the same clouds on every run.
    std::mt19937 random(20240611);
    for (double tolerance : {1e-6, 0.01, 3.0}) {
        const std::vector<Point> cloud = clusteredCloud(random, 1200, tolerance);
        PointHashGrid grid(tolerance);
        std::vector<Point> inserted;
        // Queries interleaved with insertions, as in a merge.
        for (const Point& p : cloud) {
            // Before each insertion, the grid's lowest and highest matching numbers must equal the
            // first-match and last-match scans over the points inserted so far.
            ASSERT_EQ(grid.findLowest(p), scan(inserted, p, tolerance, false)) << tolerance;
            ASSERT_EQ(grid.findHighest(p), scan(inserted, p, tolerance, true)) << tolerance;
            // A point is inserted when nothing matches it, and also whenever the inserted count is
            // divisible by 3. This creates close duplicates, so the lowest and highest matches can
            // differ.
            if (!scan(inserted, p, tolerance, false) || inserted.size() % 3 == 0) {
                inserted.push_back(p);
                grid.insert(p, static_cast<int>(inserted.size()));
            }
        }
    }
}

TEST(NetgenMeshPointFusion, MergeFusesLikeAFirstMatchScan)
{
    // Target and source clouds near each other inside a 1 x 1 x 1 geometry,
    // so the tolerance is 1e-6 * sqrt(3).
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 1)).Edge();
    // The unit box's diagonal, sqrt(3), times 1e-6.
    const double tolerance = 1e-6 * std::sqrt(3.0);
    std::mt19937 random(7);
    auto target = meshOnGeometry(box);
    auto source = meshOnGeometry(edge);
    std::vector<Point> expected;
    for (const Point& p : clusteredCloud(random, 400, tolerance)) {
        // Shifting by 0.5 moves the tiny cloud into the box's interior.
        const Point q{p[0] + 0.5, p[1] + 0.5, p[2] + 0.5};
        // The first 150 points go to the target and the rest to the source.
        if (expected.size() < 150) {
            target->addPoint(q[0], q[1], q[2]);
            expected.push_back(q);
        } else {
            source->addPoint(q[0], q[1], q[2]);
        }
    }
    // The merge's expected result: each source point with no earlier point within tolerance is
    // appended in source order. Matching runs against the growing list, so a source point can fuse
    // with a source point appended before it.
    for (int i = 1; i <= source->getPointCount(); ++i) {
        const auto p = source->getPoint(i);
        if (!scan(expected, p, tolerance, false))
            expected.push_back(p);
    }

    target->Ng_MergeMesh(source, 4);

    // Target points keep their numbers, and the appended source points follow in order.
    ASSERT_EQ(target->getPointCount(), static_cast<int>(expected.size()));
    for (int i = 1; i <= target->getPointCount(); ++i)
        EXPECT_EQ(target->getPoint(i), expected[i - 1]);
}

TEST(NetgenMeshMerge, EdgeMeshGetsTheGivenOrDerivedEdgeNumber)
{
    ScopedTempFolder temp;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
    auto parameters = meshParameters(1, 0);
    auto main = prepareMain(box, parameters);
    // The third edge of the box, meshed on the main mesh's tree.
    auto third = TopoDS::Edge(main->getOccGeometry()->emap(3));
    auto edgeMesh = meshEdge(third, parameters, main);

    struct Case
    {
        int index, edgenr, pointEdge;
    };
    // An index of 5 gives segments with edgenr 6 and end edge numbers 5. An index of -1 gives the
    // derived numbers 3 and 2 for this third edge.
    for (Case c : {Case{5, 6, 5}, Case{-1, 3, 2}}) {
        auto target = std::make_shared<NetgenMesh>();
        target->setGeometry(main->getOccGeometry());
        target->Ng_MergeMesh(edgeMesh, c.index);
        // The target starts empty, so every segment and point of the edge mesh is copied.
        ASSERT_EQ(target->getSegmentCount(), edgeMesh->getSegmentCount());
        EXPECT_EQ(target->getPointCount(), edgeMesh->getPointCount());
        for (int i = 1; i <= target->getSegmentCount(); ++i) {
            const netgen::Segment& segment = target->mesh->LineSegment(i);
            EXPECT_EQ(segment.edgenr, c.edgenr);
            EXPECT_EQ(segment.epgeominfo[0].edgenr, c.pointEdge);
            EXPECT_EQ(segment.epgeominfo[1].edgenr, c.pointEdge);
            EXPECT_EQ(segment.si, 1);
            EXPECT_EQ(target->getSegmentEdgeIndex(i), c.pointEdge);
        }
    }
}

TEST(NetgenMeshMerge, FaceMeshesSharingAnEdgeShareItsPoints)
{
    ScopedTempFolder temp;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(6, 6, 6).Shape();
    auto parameters = meshParameters(2, 0);
    auto main = prepareMain(box, parameters);
    const auto& faces = main->getOccGeometry()->fmap;
    // Faces 1 and 3 of a box share one edge.
    MeshedFace first = meshFace(TopoDS::Face(faces(1)), parameters, main);
    MeshedFace second = meshFace(TopoDS::Face(faces(3)), parameters, main);
    std::set<std::array<double, 3>> firstPoints, sharedPoints;
    for (int i = 1; i <= first.face->getPointCount(); ++i)
        firstPoints.insert(first.face->getPoint(i));
    for (int i = 1; i <= second.face->getPointCount(); ++i)
        if (firstPoints.count(second.face->getPoint(i)))
            sharedPoints.insert(second.face->getPoint(i));
    // The points of the edge common to both faces appear in both face meshes.
    ASSERT_GE(sharedPoints.size(), 4u);

    // The first face is merged with face index 11, the second with -1.
    main->Ng_MergeMesh(first.face, 11);
    main->Ng_MergeMesh(second.face, -1);

    // Points on the common edge fuse, so the merged count is the sum of both meshes minus the
    // shared points.
    EXPECT_EQ(main->getPointCount(),
              first.face->getPointCount() + second.face->getPointCount() - static_cast<int>(sharedPoints.size()));
    EXPECT_EQ(main->getSurfaceElementCount(), first.face->getSurfaceElementCount() + second.face->getSurfaceElementCount());
    EXPECT_EQ(main->getSegmentCount(), 0); // only the source's own kind of element is copied
    EXPECT_EQ(main->getSurfaceElementFaceIndex(1), 11);
    // With -1 the face index becomes the next descriptor number, here 2 because the first merge
    // added one.
    EXPECT_EQ(main->getSurfaceElementFaceIndex(main->getSurfaceElementCount()), 2); // GetNFD() + 1
}

TEST(NetgenMeshMerge, SourceOfSeveralFacesIsRefusedWithItsCounts)
{
    ScopedTempFolder temp;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    auto boxGeometry = makeOccGeometry(box);
    TopoDS_Compound twoFaces;
    BRep_Builder builder;
    builder.MakeCompound(twoFaces);
    builder.Add(twoFaces, boxGeometry->fmap(1));
    builder.Add(twoFaces, boxGeometry->fmap(3));
    auto source = meshOnGeometry(twoFaces);
    auto target = meshOnGeometry(box);

    // The two faces share one edge, so the compound has 4 + 4 - 1 = 7 edges.
    const std::string message = "Ng_MergeMesh() supports only single edge or single face or single solid as origin "
                                "geometry. Passed Edges: 7, Faces: 2, Solids: 0.";
    testing::internal::CaptureStdout();
    try {
        target->Ng_MergeMesh(source, -1);
        // The capture is closed before FAIL, so that standard output is not left redirected.
        testing::internal::GetCapturedStdout();
        FAIL() << "no exception";
    } catch (const tavin_exception& error) {
        EXPECT_EQ(error.what(), message);
        // (the error's log record follows on standard output)
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(message + "\n", 0), 0u);
    }
}
