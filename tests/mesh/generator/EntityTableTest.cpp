// The generator's entity table: one row per registered entity, keyed by
// (dimension, id), found by name and by the numbers Netgen merges with.
#include "mesh/generator/EntityTable.h"

#include "MeshFixtures.h"
#include "MeshGeneratorFixtures.h"
#include "common/TestSupport.h"

#include "mesh/generator/MeshGenerator.h"
#include "mesh/model/Mesh.h"
#include "mesh/netgen/NetgenMesh.h"
#include "topology/TopoEntity.h"

#include <TopExp_Explorer.hxx>
#include <gtest/gtest.h>

#include <optional>

namespace {

using Row = EntityTable::Row;

// Edge_1 (id 1), Face_1 (id 2), Solid_1 (id 3), Edge_2 (id 4): rows 0..3.
EntityTable fourRows()
{
    // The same shared object is passed as both the entity and its entity mesh, so each row's two
    // halves are one object. Rows are numbered in the order they are added, so Edge_1 is row 0 and
    // Edge_2 is row 3.
    EntityTable table;
    for (const auto& entity : {fixtures::edgeEntity("Edge_1", 1), fixtures::faceEntity("Face_1", 2),
                               fixtures::solidEntity("Solid_1", 3), fixtures::edgeEntity("Edge_2", 4)})
        table.add(entity, entity);
    return table;
}

// Turns an optional row into the name of the entity at that row, or "(none)" on a miss. Every
// expectation then compares plain strings, and a miss prints readably.
std::string nameOf(const EntityTable& table, std::optional<Row> row)
{
    return row ? table.entities()[*row]->getName() : "(none)";
}

// Keeps only the Warning records, in the order they were logged, so a test can count and compare
// the table's reports while ignoring other output.
std::vector<std::string> warningsOf(const LogCapture& log)
{
    std::vector<std::string> warnings;
    for (const auto& record : log.records())
        if (record.level == el::Level::Warning)
            warnings.push_back(record.message);
    return warnings;
}

TEST(EntityTable, RowsAreKeyedByDimensionAndIdAndFoundByName)
{
    const EntityTable table = fourRows();
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table.entityMeshes().size(), 4u);
    // dimensionOf takes a row index, not an id: row 2 is Solid_1, so the answer is 3. Id 2 would
    // have meant Face_1, with dimension 2.
    EXPECT_EQ(table.dimensionOf(2), 3);

    // Each key pairs (dimension, id) with the name that find must return. The last three show that
    // an id matches only under its own dimension and that an unknown id misses.
    const struct
    {
        int dimension, id;
        const char* found;
    } keys[] = {
        {1, 1, "Edge_1"}, {2, 2, "Face_1"}, {3, 3, "Solid_1"}, {1, 4, "Edge_2"},
        {2, 1, "(none)"}, // id 1 is an edge's
        {1, 2, "(none)"}, // id 2 is a face's
        {1, 9, "(none)"},
    };
    // The streamed pair labels the failing key in the test output.
    for (const auto& key : keys)
        EXPECT_EQ(nameOf(table, table.find(key.dimension, key.id)), key.found)
            << "(" << key.dimension << ", " << key.id << ")";

    EXPECT_EQ(nameOf(table, table.findByName("Face_1")), "Face_1");
    // The name lookup is case-sensitive, so "face_1" finds nothing.
    EXPECT_EQ(nameOf(table, table.findByName("face_1")), "(none)") << "names match exactly";
    // An unknown name gives an empty list rather than an error.
    EXPECT_TRUE(table.allNamed("Edge_9").empty());
}

TEST(EntityTable, RowsOfOneNameAreAllFoundInOrder)
{
    // Two rows share the name Face_1, with the edge row between them. The expected rows {0, 2}
    // show that allNamed returns every match in insertion order and skips the other name.
    EntityTable table;
    const auto first = fixtures::faceEntity("Face_1", 1);
    const auto twin = fixtures::faceEntity("Face_1", 2);
    table.add(first, first);
    table.add(fixtures::edgeEntity("Edge_1", 3), fixtures::edgeEntity("Edge_1", 3));
    table.add(twin, twin);
    EXPECT_EQ(table.allNamed("Face_1"), (std::vector<Row>{0, 2}));
    // When a name is duplicated, findByName answers with the first row added.
    EXPECT_EQ(table.findByName("Face_1"), std::optional<Row>(0));
}

TEST(EntityTable, NetgenNumbersAreKeptPerDimension)
{
    EntityTable table = fourRows();
    // The third argument is a row index: row 3 is Edge_2 and row 0 is Edge_1. Numbers are kept
    // separately for each dimension, so edge number 1 and face number 1 do not collide.
    table.setNetgenNumber(1, 1, 3); // Netgen edge 1 is Edge_2
    table.setNetgenNumber(1, 2, 0);
    table.setNetgenNumber(2, 1, 1);
    table.setNetgenNumber(3, 1, 2);

    EXPECT_EQ(nameOf(table, table.findByNetgenNumber(1, 1)), "Edge_2");
    EXPECT_EQ(nameOf(table, table.findByNetgenNumber(2, 1)), "Face_1");
    EXPECT_EQ(nameOf(table, table.findByNetgenNumber(3, 1)), "Solid_1");
    EXPECT_EQ(nameOf(table, table.findByNetgenNumber(2, 2)), "(none)");
    EXPECT_EQ(nameOf(table, table.findByNetgenNumber(0, 1)), "(none)");
    // The map goes from Netgen number to entity id, not to row. Number 1 maps to Edge_2's id 4,
    // and number 2 maps to Edge_1's id 1.
    EXPECT_EQ(table.netgenNumbers(1), (std::map<int, int>{{1, 4}, {2, 1}}));
    EXPECT_EQ(table.netgenNumbers(2), (std::map<int, int>{{1, 2}}));
    // A dimension that was never numbered gives an empty map.
    EXPECT_TRUE(table.netgenNumbers(0).empty());

    // A number given again names the new row; the old row keeps its others.
    table.setNetgenNumber(1, 1, 0);
    // Giving number 1 to row 0 replaces its entry (id 4 becomes 1) and leaves number 2 untouched.
    EXPECT_EQ(table.netgenNumbers(1), (std::map<int, int>{{1, 1}, {2, 1}}));
    // Row 4 is one past the last of four rows, so the call throws and records nothing.
    EXPECT_THROW(table.setNetgenNumber(1, 5, 4), std::exception) << "no row 4";
}

TEST(EntityTable, ResolvingTakesNetgenNumbersThenTheKeyThenTheIdAlone)
{
    EntityTable table = fourRows();
    table.setNetgenNumber(1, 1, 3); // Netgen edge 1 is Edge_2 (id 4)
    // resolve tries three steps in order: a Netgen number of that dimension, then the exact
    // (dimension, id) key, then the first row with that id in any dimension. Each case's why names
    // the step that answers it.
    const struct
    {
        int dimension, number;
        const char* found;
        const char* why;
    } cases[] = {
        {1, 1, "Edge_2", "the Netgen number wins over id 1"},
        {1, 4, "Edge_2", "no edge numbered 4: the key (1, 4)"},
        {2, 2, "Face_1", "the key (2, 2)"},
        {2, 1, "Edge_1", "no face with id 1: the first row with id 1"},
        {3, 2, "Face_1", "no solid with id 2: the first row with id 2"},
        {2, 9, "(none)", "no row with id 9"},
    };
    // The why text is printed only when its case fails.
    for (const auto& c : cases)
        EXPECT_EQ(nameOf(table, table.resolve(c.dimension, c.number)), c.found) << c.why;
}

TEST(EntityTable, ASharedIdIsReportedOnceNamingBoth)
{
    // The capture starts before the first add, so it collects every warning the table logs.
    LogCapture log;
    EntityTable table;
    const auto first = fixtures::faceEntity("Face_1", 5);
    const auto second = fixtures::faceEntity("Face_9", 5);
    const auto edge = fixtures::edgeEntity("Edge_3", 5);
    table.add(first, first);
    // A single row with id 5 has nothing to clash with, so no warning is logged yet.
    EXPECT_TRUE(warningsOf(log).empty());
    table.add(second, second);
    // Face_9 and Edge_3 both reuse id 5. Each of these two adds logs one warning that names the
    // first row with that id and the newcomer, with their dimensions.
    table.add(edge, edge);

    // Lookups answer without saying it again.
    EXPECT_EQ(nameOf(table, table.find(2, 5)), "Face_1");
    EXPECT_EQ(nameOf(table, table.resolve(2, 5)), "Face_1");
    EXPECT_EQ(nameOf(table, table.findByName("Face_9")), "Face_9");
    // The dimension tells the edge apart; the id alone does not.
    EXPECT_EQ(nameOf(table, table.find(1, 5)), "Edge_3");
    EXPECT_EQ(nameOf(table, table.resolve(1, 5)), "Edge_3");
    // There is no solid with id 5, so the id-only fallback takes the first row with that id,
    // Face_1, which is the one the warnings named.
    EXPECT_EQ(nameOf(table, table.resolve(3, 5)), "Face_1");

    const auto warnings = warningsOf(log);
    // There are exactly two warnings, one per later entity, and none from the lookups above.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "Entities Face_1 (dimension 2) and Face_9 (dimension 2) share id 5; "
                           "a lookup that cannot tell them apart takes Face_1");
    EXPECT_EQ(warnings[1], "Entities Face_1 (dimension 2) and Edge_3 (dimension 1) share id 5; "
                           "a lookup that cannot tell them apart takes Face_1");

    // A copy says nothing again, and rows added to it stay its own.
    EntityTable copy = table;
    const auto carried = fixtures::solidEntity("Solid_7", 7);
    copy.add(carried, carried, 3);
    EXPECT_EQ(warningsOf(log).size(), 2u);
    EXPECT_EQ(copy.size(), 4u);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_FALSE(table.find(3, 7));
}

TEST(EntityTable, RowsNeedAnEntityAndAnEntityMesh)
{
    EntityTable table;
    const auto face = fixtures::faceEntity("Face_1", 1);
    // Either null argument throws, and the failed calls leave the table empty.
    EXPECT_THROW(table.add(nullptr, face), std::exception);
    EXPECT_THROW(table.add(face, nullptr), std::exception);
    EXPECT_EQ(table.size(), 0u);
}

// An entity read back from a mesh file has no shape: it is filed under the
// dimension it is given.
TEST(EntityTable, AnEntityWithoutShapeIsFiledUnderTheGivenDimension)
{
    EntityTable table;
    // The (name, id) constructor makes an entity without shape whose own dimension reads 0. The
    // third argument of add is therefore what files it under dimension 2.
    const auto read = std::make_shared<MeshEntity>("Inlet", 4);
    table.add(read, read, 2);
    EXPECT_EQ(read->getDimension(), 0);
    EXPECT_EQ(nameOf(table, table.find(2, 4)), "Inlet");
    EXPECT_EQ(nameOf(table, table.find(0, 4)), "(none)");
}

// ---- the table inside the generator ----

TEST(EntityTableInTheGenerator, EntitiesSharingAnIdAreToldApartByDimensionWhenCopiedIn)
{
    // The temporary folder and the log capture are set up before the generator, so the
    // registration warning is caught.
    ScopedTempFolder temp;
    LogCapture log;
    const TopoDS_Shape box = generatorFixtures::box();
    MeshGenerator generator(box);
    auto face = std::make_shared<TopoEntity>(TopExp_Explorer(box, TopAbs_FACE).Current(), "given", 2);
    // The face is given id 2 explicitly and the edge is given no id. The assertion below checks
    // that addEntity numbered the edge 2 as well, so the two entities clash.
    auto edge = std::make_shared<TopoEntity>(TopExp_Explorer(box, TopAbs_EDGE).Current(), "counted");
    ASSERT_TRUE(generator.addEntity(face));
    ASSERT_TRUE(generator.addEntity(edge));
    ASSERT_EQ(edge->getId(), 2);
    const auto warnings = warningsOf(log);
    ASSERT_EQ(warnings.size(), 1u);
    // The one warning must name both entities together with their dimensions.
    EXPECT_NE(warnings[0].find("given (dimension 2)"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("counted (dimension 1)"), std::string::npos) << warnings[0];

    // A segment and a triangle merged by id 2, as a face run merges them.
    auto netgen = std::make_shared<NetgenMesh>();
    for (const auto& p : {gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(0, 1, 0)})
        netgen->addPoint(p.X(), p.Y(), p.Z());
    // The segment's last argument is the edge number 2 and the triangle's is surface 2, so both
    // Netgen elements carry the number that the edge and the face share.
    netgen->addSegment(1, 2, 2);
    // Descriptors 1 and 2 are added so that surface 2 exists for the triangle.
    for (int surface = 1; surface <= 2; ++surface)
        netgen->addFaceDescriptor(surface, 0, 0, 0);
    netgen->addSurfaceElement(TRI, {1, 2, 3}, 2);
    // The copy must file the segment under "counted" and the triangle under "given". This works
    // only because the lookup uses the dimension as well as the id.
    const auto mesh = generator.copyMeshData(netgen);
    EXPECT_EQ(generatorFixtures::entityNamesOf(*mesh, 1), (std::vector<std::string>{"counted"}));
    EXPECT_EQ(generatorFixtures::entityNamesOf(*mesh, 2), (std::vector<std::string>{"given"}));
    // Copying in logs nothing new; the clash was reported once, when the edge was registered.
    EXPECT_EQ(warningsOf(log).size(), 1u) << "said once, at registration";
}

TEST(EntityTableInTheGenerator, TheRegistryAndTheGettersReadTheTable)
{
    // For the box this registers one solid, twelve edges and six faces, which gives the 19
    // entities asserted below.
    const auto generator = generatorFixtures::registeredGenerator(generatorFixtures::box(), 7, 2);
    const auto& registered = generator->getEntities();
    const auto& meshes = generator->getEntityMeshes().getEntityMeshes();
    ASSERT_EQ(registered.size(), 19u);
    ASSERT_EQ(meshes.size(), registered.size());
    // The registry's entity meshes line up with getEntities index by index, with the same name and
    // id in each.
    for (std::size_t i = 0; i < registered.size(); ++i) {
        EXPECT_EQ(meshes[i]->getName(), registered[i]->getName());
        EXPECT_EQ(meshes[i]->getId(), registered[i]->getId());
    }
    // Only a run fills the Netgen index maps, so a freshly registered generator has empty ones.
    EXPECT_TRUE(generator->getEdgeIndexMap().empty()) << "nothing numbered before a run";
    EXPECT_TRUE(generator->getFaceIndexMap().empty());
    EXPECT_TRUE(generator->getSolidIndexMap().empty());
}

} // namespace
