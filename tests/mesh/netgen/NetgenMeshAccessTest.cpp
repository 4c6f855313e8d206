// Parameters, the read and build access used by the copy-in and the
// hand-over, small mesh operations and refinement.
#include "NetgenMeshFixtures.h"
#include "common/TestSupport.h"
#include "tavin_exception.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Two tetrahedra sharing a face, built through the build access only (as a
// mesh handed back from the system's own mesh is), without geometry.
std::shared_ptr<NetgenMesh> twoTetrahedra()
{
    // Points are numbered 1 to 5 in insertion order. The tetrahedra 1-2-3-4 and 2-3-4-5 share the
    // face 2-3-4.
    auto mesh = std::make_shared<NetgenMesh>();
    for (auto [x, y, z] : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}})
        mesh->addPoint(x, y, z);
    mesh->addFaceDescriptor(1, 1, 0, 0);
    // These are the six outer triangles, three from each tetrahedron. The shared face 2-3-4 is not
    // among them, so the surface is closed around both volumes.
    for (const std::vector<int>& face : {std::vector<int>{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 5}, {2, 5, 4}, {3, 4, 5}})
        mesh->addSurfaceElement(2, face, 1);
    // Both tetrahedra go into domain 1.
    mesh->addVolumeElement(4, {1, 2, 3, 4}, 1);
    mesh->addVolumeElement(4, {2, 3, 4, 5}, 1);
    return mesh;
}

} // namespace

TEST(NetgenMeshParameters, RecordIsWrittenIntoNetgensParameters)
{
    MeshParameters record;
    record.setMaxH(4);
    record.setMinH(1);
    record.setSizeFactor(0.5);
    record.setGrading(0.3);
    // These fields start at values that the wrapper is expected to replace, so that the checks
    // below show applyParameters writing them rather than keeping what was there.
    netgen::mparam.optsteps2d = 7;
    netgen::mparam.quad = 1;
    netgen::mparam.elsizeweight = 0.25; // not the wrapper's: stays

    // Applying the record writes into Netgen's global mparam. maxh and minh become the record's
    // values times the size factor (4 * 0.5 = 2 and 1 * 0.5 = 0.5), and grading passes through
    // unchanged. optsteps2d and quad are overwritten with fixed values, while elsizeweight, which
    // the wrapper does not set, keeps 0.25.
    NetgenMesh().applyParameters(record);

    const netgen::MeshingParameters& mp = netgen::mparam;
    EXPECT_EQ(mp.maxh, 2.0);
    EXPECT_EQ(mp.minh, 0.5);
    EXPECT_EQ(mp.grading, 0.3);
    EXPECT_TRUE(mp.uselocalh);
    EXPECT_EQ(mp.curvaturesafety, 2.0);
    EXPECT_EQ(mp.segmentsperedge, 2.0);
    EXPECT_FALSE(mp.secondorder);
    EXPECT_FALSE(mp.quad);
    EXPECT_EQ(mp.meshsizefilename, "");
    EXPECT_EQ(mp.optsteps2d, 3);
    EXPECT_EQ(mp.optsteps3d, 3);
    EXPECT_FALSE(mp.inverttets);
    EXPECT_FALSE(mp.inverttrigs);
    EXPECT_TRUE(mp.checkoverlap);
    EXPECT_TRUE(mp.checkoverlappingboundary);
    EXPECT_EQ(mp.elsizeweight, 0.25);
}

TEST(NetgenMeshAccess, ElementTypesFollowThePointCount)
{
    ScopedTempFolder temp;
    NetgenMesh mesh;
    // Ten points on the x axis, numbered 1 to 10, so that an element of n points can use points
    // 1..n. Only the element types are read, so the degenerate geometry does not matter.
    for (int i = 0; i < 10; ++i)
        mesh.addPoint(i, 0, 0);
    mesh.addFaceDescriptor(1, 1, 0, 0);
    std::vector<int> points;

    struct Case
    {
        int points, surfaceType, volumeType;
    };
    // Each case gives the number of points, the type getSurfaceElement should report and the type
    // getVolumeElement should report. A surface element is built only for at most 8 points, and a
    // volume element only for at least 4.
    for (Case c : {Case{3, 2, 4}, Case{4, 3, 4}, Case{5, 2, 7}, Case{6, 9, 6}, Case{8, 16, 4}, Case{10, 2, 11}}) {
        SCOPED_TRACE(c.points);
        if (c.points <= 8) {
            // The element is added directly to the wrapped netgen mesh rather than through
            // addSurfaceElement, so the read access meets elements of every point count.
            netgen::Element2d surface(c.points);
            for (int j = 0; j < c.points; ++j)
                surface[j] = j + 1;
            surface.SetIndex(1);
            mesh.mesh->AddSurfaceElement(surface);
            // The element just added is the last one, so its number equals the current count.
            // getSurfaceElement fills points and returns the type code.
            EXPECT_EQ(mesh.getSurfaceElement(mesh.getSurfaceElementCount(), points), c.surfaceType);
            EXPECT_EQ(points.size(), static_cast<std::size_t>(c.points));
        }
        if (c.points >= 4) {
            netgen::Element volume(c.points); // 8 points: a hexahedron, reported as tetrahedron
            for (int j = 0; j < c.points; ++j)
                volume[j] = j + 1;
            volume.SetIndex(5);
            mesh.mesh->AddVolumeElement(volume);
            EXPECT_EQ(mesh.getVolumeElement(mesh.getVolumeElementCount(), points), c.volumeType);
            // points is overwritten by each read. Its last entry is the element's last point
            // number, which equals the point count because points were numbered from 1.
            EXPECT_EQ(points.back(), c.points);
            // The index given to SetIndex is read back as the volume element's domain.
            EXPECT_EQ(mesh.getVolumeElementDomain(mesh.getVolumeElementCount()), 5);
        }
    }
    // At most five volume elements were added, so reading element 99 throws.
    EXPECT_THROW(mesh.getVolumeElement(99, points), tavin_exception);
}

TEST(NetgenMeshAccess, BuildAccessCreatesWhatTheReadAccessReturns)
{
    ScopedTempFolder temp;
    NetgenMesh mesh;
    // addPoint returns the new point's 1-based number.
    EXPECT_EQ(mesh.addPoint(1, 2, 3), 1);
    EXPECT_EQ(mesh.addPoint(4, 5, 6), 2);
    EXPECT_EQ(mesh.addPoint(7, 8, 9), 3);
    EXPECT_EQ(mesh.addPoint(0, 0, 9), 4);
    mesh.addSegment(1, 2, 6);
    // The first argument, 8, is what getSurfaceElementFaceIndex reports later on.
    mesh.addFaceDescriptor(8, 0, 0, 0);
    mesh.addSurfaceElement(3, {1, 2, 3, 4}, 1);
    mesh.addSurfaceElement(2, {1, 2, 3, 4}, 1); // only the first three
    // A six-point element in domain 3; repeated point numbers are accepted.
    mesh.addVolumeElement(6, {1, 2, 3, 4, 1, 2}, 3);

    EXPECT_EQ(mesh.getPoint(2), (std::array<double, 3>{4, 5, 6}));
    EXPECT_EQ(mesh.getSegment(1), (std::array<int, 2>{1, 2}));
    // getSegmentEdgeIndex returns the number given to addSegment (6). The netgen segment's own
    // edgenr is one higher (7), and the second end's geometry info holds 6.
    EXPECT_EQ(mesh.getSegmentEdgeIndex(1), 6);
    const netgen::Segment& segment = mesh.mesh->LineSegment(1);
    EXPECT_EQ(segment.edgenr, 7);
    EXPECT_EQ(segment.epgeominfo[1].edgenr, 6);
    // The ends' u and v hold the x and y coordinates of the segment's end points: point 1 is (1,
    // 2, 3) and point 2 is (4, 5, 6).
    EXPECT_EQ(segment.epgeominfo[0].u, 1);
    EXPECT_EQ(segment.epgeominfo[0].v, 2);
    EXPECT_EQ(segment.epgeominfo[1].u, 4);
    EXPECT_EQ(segment.epgeominfo[1].v, 5);
    std::vector<int> points;
    EXPECT_EQ(mesh.getSurfaceElement(1, points), 3);
    EXPECT_EQ(mesh.getSurfaceElement(2, points), 2);
    EXPECT_EQ(points, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mesh.getSurfaceElementFaceIndex(2), 8);
    EXPECT_EQ(mesh.getVolumeElement(1, points), 6);
    EXPECT_EQ(mesh.getVolumeElementDomain(1), 3);

    // Only four points exist, so point 9 is refused.
    EXPECT_THROW(mesh.addSegment(1, 9, 0), tavin_exception);
    // Two points are too few for a surface element.
    EXPECT_THROW(mesh.addSurfaceElement(2, {1, 2}, 1), tavin_exception);
    EXPECT_THROW(mesh.addSurfaceElement(2, {1, 2, 3}, 2), tavin_exception); // no such face descriptor
}

TEST(NetgenMeshAccess, SegmentsAndElementsTurnAround)
{
    NetgenMesh mesh;
    mesh.addPoint(0, 0, 0);
    mesh.addPoint(1, 0, 0);
    mesh.addPoint(0, 1, 0);
    // The segment runs from point 1 to point 2 on edge 4. The per-end distances and the second
    // end's edge number are then set by hand so that the swap can be seen.
    mesh.addSegment(1, 2, 4);
    // This reference into the netgen mesh still denotes segment 1 after the reversal, so the
    // checks below read the reversed data through it.
    netgen::Segment& segment = mesh.mesh->LineSegment(1);
    segment.epgeominfo[0].dist = 0.25;
    segment.epgeominfo[1].dist = 0.75;
    segment.epgeominfo[1].edgenr = 9;
    mesh.addFaceDescriptor(1, 1, 0, 0);
    mesh.addSurfaceElement(2, {1, 2, 3}, 1);

    // Each segment's two ends are swapped together with their geometry info: dist, edgenr and u
    // travel with their point. For example, u at end 0 changes from 0 (x of point 1) to 1 (x of
    // point 2).
    mesh.reverseSegments();
    // Triangle 1-2-3 lies in z = 0 and runs counter-clockwise seen from +z. Its normal therefore
    // points up before the inversion and down after it.
    mesh.invertSurfaceElements();

    EXPECT_EQ(mesh.getSegment(1), (std::array<int, 2>{2, 1}));
    EXPECT_EQ(segment.epgeominfo[0].dist, 0.75);
    EXPECT_EQ(segment.epgeominfo[1].dist, 0.25);
    EXPECT_EQ(segment.epgeominfo[0].edgenr, 9);
    EXPECT_EQ(segment.epgeominfo[1].edgenr, 4);
    EXPECT_EQ(segment.epgeominfo[0].u, 1);
    EXPECT_EQ(segment.epgeominfo[1].u, 0);
    const netgen::Element2d& element = mesh.mesh->SurfaceElement(1);
    // The normal is the cross product taken in stored point order. With the original order,
    // (1,0,0) x (0,1,0) = (0,0,1), so a negative z means the order was turned.
    const netgen::Vec<3> normal =
        netgen::Cross(mesh.mesh->Point(element[1]) - mesh.mesh->Point(element[0]), mesh.mesh->Point(element[2]) - mesh.mesh->Point(element[0]));
    EXPECT_LT(normal(2), 0);
}

TEST(NetgenMeshAccess, ResetLeavesAnEmptyMeshAndSavingWritesNetgensFile)
{
    ScopedTempFolder temp;
    auto mesh = twoTetrahedra();
    const std::string path = temp.str() + "/two.vol";
    mesh->saveMesh(path);
    // The saved text contains Netgen's "volumeelements" section.
    EXPECT_NE(readTextFile(path).find("volumeelements"), std::string::npos);
    mesh->saveMesh(temp.str() + "/missing/two.vol"); // nothing written, nothing thrown
    // The missing folder is not created by the failed save.
    EXPECT_FALSE(std::filesystem::exists(temp.str() + "/missing"));

    // After resetMesh, the point, volume-element and surface-element counts are all zero.
    mesh->resetMesh();
    EXPECT_EQ(mesh->getPointCount(), 0);
    EXPECT_EQ(mesh->getVolumeElementCount(), 0);
    EXPECT_EQ(mesh->getSurfaceElementCount(), 0);
}

TEST(NetgenMeshRefinement, OnlyMarkedElementsAreBisected)
{
    ScopedTempFolder temp;
    // Netgen marks new elements itself: every element is set explicitly.
    auto unmarked = twoTetrahedra();
    unmarked->setRefinementFlag(1, false);
    unmarked->setRefinementFlag(2, false);
    // With no element marked, bisect leaves the two tetrahedra unsplit.
    unmarked->bisect();
    EXPECT_EQ(unmarked->getVolumeElementCount(), 2);

    auto marked = twoTetrahedra();
    marked->setRefinementFlag(1, true);
    marked->setRefinementFlag(2, false);
    // Marking only element 1 splits it, which adds elements and points beyond the original five.
    marked->bisect();
    EXPECT_GT(marked->getVolumeElementCount(), 2);
    EXPECT_GT(marked->getPointCount(), 5);

    // Only two volume elements exist, so element 999 is refused.
    EXPECT_THROW(marked->setRefinementFlag(999, true), tavin_exception);
}

TEST(NetgenMeshRefinement, MeshOnAnOccGeometryRefinesToo)
{
    ScopedTempFolder temp;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    auto mesh = twoTetrahedra();
    // The two tetrahedra lie inside the 2 x 2 x 2 box. Attaching it as geometry after the build
    // access still lets bisect add elements.
    mesh->setGeometry(makeOccGeometry(box));
    for (int i = 1; i <= 2; ++i)
        mesh->setRefinementFlag(i, true);
    mesh->bisect();
    EXPECT_GT(mesh->getVolumeElementCount(), 2);
}
