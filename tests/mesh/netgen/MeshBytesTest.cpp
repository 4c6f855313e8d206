// What crosses between meshing processes: Netgen meshes as binary records
// and local-size trees, copied and as bytes.
#include <mystdlib.h>
#include <meshing.hpp>

#include "NetgenMeshFixtures.h"
#include "common/TestSupport.h"

#include "mesh/netgen/ByteStreams.h"
#include "mesh/netgen/LocalSizeTreeCopy.h"
#include "mesh/netgen/NetgenMesh.h"
#include "mesh/netgen/NetgenMeshBytes.h"
#include "tavin_exception.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A meshed face with one tetrahedron added on its points, so that every
// kind of record is there.
std::shared_ptr<NetgenMesh> meshedProfile(const std::shared_ptr<NetgenMesh>& main)
{
    // The volume element uses Netgen's 1-based point indices 1 to 4 and domain index 1, so the
    // serialised mesh also holds a volume record.
    auto face = meshFace(makeProfileFace(), meshParameters(4, 0.5), main).face;
    netgen::Element tetrahedron(4);
    for (int k = 0; k < 4; ++k)
        tetrahedron[k] = netgen::PointIndex(k + 1);
    tetrahedron.SetIndex(1);
    face->mesh->AddVolumeElement(tetrahedron);
    return face;
}

std::string bytesOf(const NetgenMesh& mesh)
{
    std::string bytes;
    StringSink sink(bytes);
    // The mesh is serialised through a sink that appends to the string.
    writeNetgenMeshBytes(mesh, sink);
    return bytes;
}

// Reads into a fresh, empty mesh and returns the error text, or an empty string if the read
// succeeds.
std::string readError(const std::string& bytes)
{
    NetgenMesh target;
    ByteReader reader(bytes);
    try {
        readNetgenMeshBytes(reader, target);
    } catch (const tavin_exception& error) {
        return error.what();
    }
    return "";
}

class MeshBytes : public ::testing::Test
{
protected:
    ScopedTempFolder temp;
    // Each test gets its own 60×40×10 box prepared as the main mesh, whose size tree the other
    // meshes share or copy.
    std::shared_ptr<NetgenMesh> main = prepareMain(BRepPrimAPI_MakeBox(60, 40, 10).Shape(), meshParameters(4, 0.5));
};

} // namespace

TEST_F(MeshBytes, MeshComesBackRecordForRecordAndBitForBit)
{
    const auto original = meshedProfile(main);
    const netgen::Mesh& a = *original->mesh;
    NetgenMesh copy;
    // Delivered in small blocks, as a pipe delivers it.
    const std::string bytes = bytesOf(*original);
    ByteBlocks blocks;
    // Cuts the bytes into 1000-byte blocks with a shorter last one, so records must be joined
    // across block boundaries.
    for (std::size_t at = 0; at < bytes.size(); at += 1000)
        blocks.push_back(bytes.substr(at, 1000));
    ByteReader reader(std::move(blocks));
    readNetgenMeshBytes(reader, copy);
    // The reader must consume exactly the bytes that were written, with nothing left over.
    EXPECT_EQ(reader.remaining(), 0u);
    const netgen::Mesh& b = *copy.mesh;

    // This guard makes sure the comparison below covers a real surface mesh and not an empty one.
    ASSERT_GT(a.GetNSE(), 10);
    ASSERT_EQ(b.GetNP(), a.GetNP());
    ASSERT_EQ(b.GetNSeg(), a.GetNSeg());
    ASSERT_EQ(b.GetNFD(), a.GetNFD());
    ASSERT_EQ(b.GetNSE(), a.GetNSE());
    ASSERT_EQ(b.GetNE(), a.GetNE());
    int differing = 0;
    for (int i = 1; i <= int(a.GetNP()); ++i) {
        const netgen::MeshPoint &p = a.Point(i), &q = b.Point(i);
        // memcmp demands bit-identical coordinates, which is stricter than comparing the doubles
        // with a tolerance.
        differing += std::memcmp(&p(0), &q(0), 3 * sizeof(double)) != 0 || p.Type() != q.Type();
    }
    for (int i = 1; i <= int(a.GetNSeg()); ++i) {
        const netgen::Segment &s = a.LineSegment(i), &t = b.LineSegment(i);
        differing += s[0] != t[0] || s[1] != t[1] || s.edgenr != t.edgenr || s.si != t.si
                     || s.epgeominfo[0].dist != t.epgeominfo[0].dist;
    }
    for (int i = 1; i <= int(a.GetNSE()); ++i) {
        const netgen::Element2d &e = a.SurfaceElement(i), &f = b.SurfaceElement(i);
        differing += e.GetNP() != f.GetNP() || e.GetIndex() != f.GetIndex() || e[0] != f[0] || e[1] != f[1]
                     || e[2] != f[2] || e.GeomInfoPi(1).u != f.GeomInfoPi(1).u;
    }
    // Only the single volume element and the first face descriptor are compared.
    const netgen::Element &v = a.VolumeElement(1), &w = b.VolumeElement(1);
    differing += v.GetNP() != w.GetNP() || v.GetIndex() != w.GetIndex() || v[3] != w[3];
    const netgen::FaceDescriptor &d = a.GetFaceDescriptor(1), &e = b.GetFaceDescriptor(1);
    differing += d.SurfNr() != e.SurfNr() || d.DomainIn() != e.DomainIn() || d.DomainOut() != e.DomainOut();
    EXPECT_EQ(differing, 0);
}

TEST_F(MeshBytes, DamagedOrForeignBlocksAreRefused)
{
    const std::string bytes = bytesOf(*meshedProfile(main));
    // Cut anywhere: the record counts promise more than there is.
    for (const std::size_t length : {std::size_t(0), std::size_t(10), bytes.size() / 2, bytes.size() - 1})
        EXPECT_NE(readError(bytes.substr(0, length)), "") << length;
    // Another build's record sizes (the point size is the third word).
    std::string foreign = bytes;
    // Changing one bit in that size word must give the specific layout message rather than a
    // truncation error.
    foreign[8] ^= 0x10;
    EXPECT_EQ(readError(foreign), "Netgen mesh block of another build (its record layout differs)");
    // Only into an empty mesh.
    auto filled = meshedProfile(main);
    ByteReader reader(bytes);
    // Reading into a mesh that already has content is refused.
    EXPECT_THROW(readNetgenMeshBytes(reader, *filled), tavin_exception);
}

TEST_F(MeshBytes, TreeCopyIsEqualAndIndependent)
{
    main->mesh->RestrictLocalH(netgen::Point3d(5, 5, 5), 0.3);
    const netgen::LocalH& tree = main->mesh->LocalHFunction();
    const std::uint64_t before = localSizeTreeFingerprint(tree);

    // The copy must equal the original in both fingerprint and sampled size before either is
    // changed.
    const auto copy = copyLocalSizeTree(tree);
    EXPECT_EQ(localSizeTreeFingerprint(*copy), before);
    EXPECT_EQ(copy->GetH(netgen::Point3d(5, 5, 5)), tree.GetH(netgen::Point3d(5, 5, 5)));
    copy->SetH(netgen::Point3d(30, 20, 5), 0.05);
    EXPECT_NE(localSizeTreeFingerprint(*copy), before);
    // Refining the copy leaves the original's fingerprint alone, and the original's size at (30,
    // 20, 5) stays above 0.05.
    EXPECT_EQ(localSizeTreeFingerprint(tree), before);
    EXPECT_GT(tree.GetH(netgen::Point3d(30, 20, 5)), 0.05);

}

TEST_F(MeshBytes, RestoreUndoesWhatMeshingDidToTheTree)
{
    main->mesh->RestrictLocalH(netgen::Point3d(5, 5, 5), 0.3);
    netgen::LocalH& tree = main->mesh->LocalHFunction();
    const std::uint64_t before = localSizeTreeFingerprint(tree);
    auto entity = std::make_shared<NetgenMesh>();
    // The entity mesh shares the main mesh's tree object, as the address check below confirms, so
    // its refinements write into that same tree.
    entity->shareLocalH(main);
    {
        const LocalSizeTreeRestore restore(tree);
        // Finer sizes in new boxes and lower sizes in old ones, through a
        // mesh that shares the tree.
        entity->mesh->RestrictLocalH(netgen::Point3d(50, 30, 5), 0.05);
        entity->mesh->RestrictLocalH(netgen::Point3d(5, 5, 5), 0.1);
        EXPECT_NE(localSizeTreeFingerprint(tree), before);
    }
    // Leaving the scope undoes both the new finer boxes and the lowered old sizes, back to the
    // same fingerprint.
    EXPECT_EQ(localSizeTreeFingerprint(tree), before);
    EXPECT_EQ(&entity->mesh->LocalHFunction(), &tree);
    EXPECT_GT(entity->mesh->GetH(netgen::Point3d(50, 30, 5)), 0.05);
    // Also when meshing throws.
    try {
        const LocalSizeTreeRestore restore(tree);
        entity->mesh->RestrictLocalH(netgen::Point3d(30, 20, 5), 0.05);
        // The restore runs in the destructor during unwinding, so the throw still leaves the tree
        // as it was.
        throw tavin_exception("meshing failed");
    } catch (const tavin_exception&) {
    }
    EXPECT_EQ(localSizeTreeFingerprint(tree), before);
}

TEST_F(MeshBytes, TreeComesBackFromItsBytes)
{
    main->mesh->RestrictLocalH(netgen::Point3d(5, 5, 5), 0.3);
    const netgen::LocalH& tree = main->mesh->LocalHFunction();
    std::string bytes;
    StringSink sink(bytes);
    writeLocalSizeTree(tree, sink);
    ByteReader reader(bytes);
    const auto back = readLocalSizeTree(reader);
    EXPECT_EQ(localSizeTreeFingerprint(*back), localSizeTreeFingerprint(tree));
    ByteReader cut(bytes.substr(0, bytes.size() / 2));
    // A tree read from half its bytes throws instead of returning a partial tree.
    EXPECT_THROW(readLocalSizeTree(cut), tavin_exception);
}
