/*
 * Runs the whole chain on an imported STEP shaft. A description whose operate object imports the
 * file, adds air with padding 20 and partitions is then written, read back, meshed and exported.
 * Helpers key triangles by their sorted node ids so that node order does not matter, count how
 * many tetrahedra use each triangle, collect the triangles or count the elements of a group's
 * entities in the mesh, and read the physical names of an exported file. The conformity check
 * rests on these keys: a face used by only one tetrahedron must lie on the outer air boundary.
 */
#include "common/TestSupport.h"
#include "mesh/model/Mesh.h"
#include "mesh/generator/MeshGenerator.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/description/GeometryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Assets come from the source tree path given at build time.
const fs::path assetFolder = fs::path(TAVIN_SOURCE_DIR) / "src/tests/meshGenerator/tests/assets";

using TriangleKey = std::array<int, 3>;

// Sorting makes the key independent of node order, so a face seen from either of its tetrahedra
// gives the same key.
TriangleKey sortedKey(int a, int b, int c)
{
    TriangleKey key{a, b, c};
    std::sort(key.begin(), key.end());
    return key;
}

// How many tetrahedra use each triangle (by its sorted node ids).
std::map<TriangleKey, int> tetrahedronFaces(const Mesh& mesh)
{
    // The four triples are the four ways to pick three of a tetrahedron's corners, one per face;
    // only the first four nodes are read.
    static const int corners[4][3] = {{0, 1, 2}, {1, 3, 2}, {3, 0, 2}, {0, 3, 1}};
    std::map<TriangleKey, int> faces;
    for (const auto& element : mesh.elementList()) {
        // Other element types, such as surface triangles, are skipped so that only volume faces
        // are counted.
        if (element->getType() != TETRA)
            continue;
        const auto nodes = element->getNodes();
        for (const auto& c : corners)
            ++faces[sortedKey(nodes[c[0]]->getId(), nodes[c[1]]->getId(), nodes[c[2]]->getId())];
    }
    return faces;
}

std::set<TriangleKey> trianglesOf(const Mesh& mesh, const Group& group)
{
    std::set<TriangleKey> triangles;
    for (const auto& entity : group.getEntities()) {
        auto entityMesh = mesh.getEntityByName(entity->getName());
        // A missing entity mesh is a non-fatal failure here, because every entity of the group is
        // expected to be meshed.
        if (!entityMesh) {
            ADD_FAILURE() << "no entity mesh for " << entity->getName();
            continue;
        }
        for (const auto& element : entityMesh->getElements()) {
            const auto nodes = element->getNodes();
            // The first three nodes of each element give its triangle key.
            triangles.insert(sortedKey(nodes[0]->getId(), nodes[1]->getId(), nodes[2]->getId()));
        }
    }
    return triangles;
}

int elementCountOf(const Mesh& mesh, const Group& group)
{
    int count = 0;
    for (const auto& entity : group.getEntities()) {
        auto entityMesh = mesh.getEntityByName(entity->getName());
        // Unlike in trianglesOf, a missing entity mesh simply counts as zero.
        count += entityMesh ? static_cast<int>(entityMesh->getElements().size()) : 0;
    }
    return count;
}

// The names between $PhysicalNames and $EndPhysicalNames of a Gmsh file.
std::set<std::string> physicalNames(const fs::path& file)
{
    std::ifstream in(file);
    std::set<std::string> names;
    std::string line;
    // This loop skips to the header; if there is none, it reads to the end and the set stays
    // empty.
    while (std::getline(in, line) && line != "$PhysicalNames") {
    }
    std::getline(in, line); // the count
    while (std::getline(in, line) && line != "$EndPhysicalNames")
        names.insert(line.substr(line.find(' ') + 1));
    return names;
}

// A turned shaft (length 160, radius 20) imported from STEP, surrounded by
// air 20 away and partitioned, as a front end asks for it.
nlohmann::json shaftInAirDescription()
{
    nlohmann::json operate;
    operate["readCADfiles"] = {{"function", "readCADfiles"}, {"fileNames", {"workpiece2.stp"}}};
    // Padding 20 around a shaft of radius 20 and length 160 gives an air box of 200 by 80 by 80.
    operate["addAir"] = {{"function", "addAir"}, {"padding", 20.0}};
    operate["partition"] = {{"function", "partition"}};
    return nlohmann::json{{"operate", operate}};
}

std::shared_ptr<Mesh> coarseMeshOf(const std::shared_ptr<GeometryData>& data)
{
    MeshGenerator generator(data);
    auto parameters = std::make_shared<MeshParameters>();
    // The maximum and minimum element sizes are coarse next to the shaft's length of 160.
    parameters->setMaxH(20.0);
    parameters->setMinH(2.0);
    generator.setDefaultParameters(parameters);
    return generator.generate();
}

TEST(GeometryOperationsEndToEndTest, ImportedShaftInAirIsDescribedWrittenAndMeshedConforming)
{
    ScopedTempFolder temp;
    // The application variable is unset for the lifetime of the test.
    ScopedEnvironment application("TAVIN_APP", std::nullopt);
    TemporaryFolder folder;
    // The STEP file is copied into the working folder because import file names must not lead out
    // of it.
    fs::copy_file(assetFolder / "workpiece2.stp", folder.path() / "workpiece2.stp");

    auto data = std::make_shared<GeometryData>(shaftInAirDescription(), folder.str());

    auto air = data->getDomain("air");
    auto infinity = data->getBoundary("air_infinity");
    ASSERT_EQ(air->getEntities().size(), 1u);
    // The air is one solid, and its outer boundary is the six faces of its box.
    ASSERT_EQ(infinity->getEntities().size(), 6u);
    ShapeStatistics bounds;
    getShapeStatistics(air->getShape(), bounds);
    EXPECT_NEAR(bounds.minX, -20.0, 1e-3);
    // Padding 20 on each side of a shaft running from x = 0 to 160 puts the air from -20 to 180.
    EXPECT_NEAR(bounds.maxX, 180.0, 1e-3);
    ASSERT_EQ(data->getDomains().size(), 2u);
    // Of the two domains, the shaft is whichever one is not the air.
    auto shaft = data->getDomains()[0] == air ? data->getDomains()[1] : data->getDomains()[0];
    // Together the air and the shaft fill the whole box, 200 * 80 * 80 = 1280000, so the air
    // volume leaves out the shaft.
    EXPECT_NEAR(getVolume(air->getShape()) + getVolume(shaft->getShape()), 200.0 * 80.0 * 80.0, 1.0);

    // The description is written with its previews and reads back.
    nlohmann::json written = data->toJson();
    // The description is saved to geometry.json and parsed back from it, so the reread goes
    // through the text form.
    std::ofstream(folder.path() / "geometry.json") << written.dump(2);
    EXPECT_TRUE(fs::exists(folder.path() / "vtk/air.vtk"));
    EXPECT_TRUE(fs::exists(folder.path() / "vtk/air_infinity.vtk"));
    EXPECT_TRUE(fs::exists(folder.path() / "geometry/raw/partitionShape.brep"));
    GeometryData reread(nlohmann::json::parse(std::ifstream(folder.path() / "geometry.json")), folder.str());
    EXPECT_EQ(reread.getDomain("air")->getEntities().size(), 1u);
    EXPECT_EQ(reread.getBoundary("air_infinity")->getEntities().size(), 6u);

    std::shared_ptr<Mesh> mesh = coarseMeshOf(data);

    ASSERT_TRUE(mesh);
    EXPECT_GT(elementCountOf(*mesh, *air), 0);
    EXPECT_GT(elementCountOf(*mesh, *infinity), 0);
    EXPECT_GT(elementCountOf(*mesh, *shaft), 0);
    // Conforming: no tetrahedron face is shared by more than two tetrahedra,
    // and the faces of one tetrahedron only are exactly the triangles of the
    // air's outer boundary - the shaft and the air meet face to face.
    std::set<TriangleKey> outer = trianglesOf(*mesh, *infinity);
    std::set<TriangleKey> open;
    // A count above two would mean three tetrahedra share a face; a count of one marks an open
    // face.
    for (const auto& [key, users] : tetrahedronFaces(*mesh)) {
        EXPECT_LE(users, 2);
        if (users == 1)
            open.insert(key);
    }
    EXPECT_EQ(open.size(), outer.size());
    EXPECT_TRUE(open == outer);

    fs::path gmshFile = folder.path() / "shaftInAir.msh";
    mesh->exportMesh(gmshFile.string(), "GMSH", 0);
    std::set<std::string> names = physicalNames(gmshFile);
    // Every entity of the air and of its outer boundary must appear as a physical name in the
    // exported file.
    for (const auto& group : {std::static_pointer_cast<Group>(air), std::static_pointer_cast<Group>(infinity)}) {
        for (const auto& entity : group->getEntities())
            EXPECT_TRUE(names.count(entity->getName())) << entity->getName() << " of " << group->getName();
    }

    // The groups carry the mesh counts of their entities.
    data->setMeshStatistics(mesh->getStatistics());
    nlohmann::json withMesh = data->toJson();
    auto airRecord = std::find_if(withMesh["domains"].begin(), withMesh["domains"].end(),
                                  [](const nlohmann::json& record) { return record["name"] == "air"; });
    ASSERT_NE(airRecord, withMesh["domains"].end());
    EXPECT_EQ((*airRecord)["meshStatistics"]["elements"], elementCountOf(*mesh, *air));
}

} // namespace
