/*
 * Tests TopoEntity, which pairs a shape with a name, an id, primary and marked flags and a list of
 * linked entities. The tests cover how the dimension and kind follow the shape, what a copy keeps,
 * and the geometric part-of and sharing checks. They also cover saving the shape as a BREP file
 * whose relative path goes into the entity's JSON record, so a second entity can be built back
 * from that record and the same folder. Errors are checked by the message text that tavinErrorOf
 * returns.
 */
#include "topology/TopoEntity.h"

#include "ErrorExpectations.h"
#include "MalformedFiles.h"
#include "ShapeFixtures.h"
#include "common/TestSupport.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_CompSolid.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Wraps a shape in a shared_ptr entity, the form taken by isPartOf, sharesFaceWith, sharesEdgeWith
// and addLinkedEntity.
std::shared_ptr<TopoEntity> entityOf(const TopoDS_Shape& shape, const std::string& name = "E")
{
    return std::make_shared<TopoEntity>(shape, name);
}

// A folder with the "/geometry/raw" sub-folder that saveBrep writes into.
struct GeometryFolder
{
    TemporaryFolder folder;
    GeometryFolder() { fs::create_directories(folder.path() / "geometry" / "raw"); }
    std::string str() const { return folder.str(); }
    // Counts every entry below the folder, directories included, and subtracts the two created
    // ones, geometry and geometry/raw. A result of 0 therefore means no file was written anywhere
    // inside.
    int fileCount() const
    {
        return static_cast<int>(std::distance(fs::recursive_directory_iterator(folder.path()),
                                              fs::recursive_directory_iterator()))
            - 2;
    }
};

} // namespace

TEST(TopoEntity, NullShapeIsRefused)
{
    ScopedTempFolder temp;
    EXPECT_EQ(tavinErrorOf([] { TopoEntity(TopoDS_Shape(), "Face_1"); }),
              "TopoEntity::TopoEntity - empty shape passed as argument");
    TopoEntity entity(box(1, 1, 1), "Solid_1");
    EXPECT_EQ(tavinErrorOf([&] { entity.setShape(TopoDS_Shape()); }),
              "TopoEntity::setShape - empty shape passed as argument");
    // After a refused setShape the entity keeps its earlier shape, so its dimension is still that
    // of the box.
    EXPECT_EQ(entity.getDimension(), 3);
}

TEST(TopoEntity, DimensionAndKindFollowTheShapeType)
{
    TopoDS_Shape solid = box(1, 2, 3);
    TopoDS_Shape face = firstSubShape(solid, TopAbs_FACE);
    TopoDS_Shape edge = firstSubShape(solid, TopAbs_EDGE);
    TopoDS_CompSolid compsolid;
    BRep_Builder builder;
    builder.MakeCompSolid(compsolid);
    builder.Add(compsolid, solid);
    struct Case
    {
        const char* what;
        TopoDS_Shape shape;
        int dimension;
        TopoEntity::EntityType kind;
    };
    // Dimension is 1 for edges and wires, 2 for faces and 3 for solids; shells, vertices,
    // compsolids and compounds holding none of these give 0 and UNDEFINED. A mixed compound takes
    // its highest dimension, so a box with a loose face is a solid.
    const Case cases[] = {
        {"edge", edge, 1, TopoEntity::EDGE},
        {"wire", firstSubShape(solid, TopAbs_WIRE), 1, TopoEntity::EDGE},
        {"face", face, 2, TopoEntity::FACE},
        {"solid", solid, 3, TopoEntity::SOLID},
        {"shell", firstSubShape(solid, TopAbs_SHELL), 0, TopoEntity::UNDEFINED},
        {"vertex", vertex(0, 0, 0), 0, TopoEntity::UNDEFINED},
        {"compsolid", compsolid, 0, TopoEntity::UNDEFINED},
        {"empty compound", compound({}), 0, TopoEntity::UNDEFINED},
        {"box and loose face", compound({face, solid}), 3, TopoEntity::SOLID},
        {"face and edge", compound({edge, face}), 2, TopoEntity::FACE},
        {"edges", compound({edge}), 1, TopoEntity::EDGE},
        {"vertices", compound({vertex(0, 0, 0)}), 0, TopoEntity::UNDEFINED},
    };
    for (const Case& c : cases) {
        TopoEntity entity(c.shape, c.what);
        EXPECT_EQ(entity.getDimension(), c.dimension) << c.what;
        EXPECT_EQ(entity.getType(), c.kind) << c.what;
    }
    // setShape recomputes the kind from the new shape.
    TopoEntity changing(edge, "changing");
    changing.setShape(solid);
    EXPECT_EQ(changing.getType(), TopoEntity::SOLID);
    // EDGE, FACE and SOLID are consecutive values in the order of their dimension.
    EXPECT_EQ(TopoEntity::FACE, TopoEntity::EDGE + 1);
    EXPECT_EQ(TopoEntity::SOLID, TopoEntity::EDGE + 2);
}

TEST(TopoEntity, CopyDropsMarkAndLinksButKeepsTheRest)
{
    // The third argument is the id, read back as 7 from each copy below.
    auto original = std::make_shared<TopoEntity>(box(1, 1, 1), "Solid_1", 7);
    original->setPrimary(false);
    original->setMarked();
    original->addLinkedEntity(entityOf(box(2, 2, 2)));
    ASSERT_EQ(original->getLinkedEntities().size(), 1u);

    // Covers both the copy from a reference and the one from a shared_ptr. Each keeps the name,
    // id, primary flag and the same shape object, but starts unmarked with no linked entities.
    for (const TopoEntity& copy : {TopoEntity(*original), TopoEntity(original)}) {
        EXPECT_EQ(copy.getName(), "Solid_1");
        EXPECT_EQ(copy.getId(), 7);
        EXPECT_FALSE(copy.isPrimary());
        EXPECT_FALSE(copy.isMarked());
        EXPECT_TRUE(copy.getLinkedEntities().empty());
        EXPECT_TRUE(copy.getShape().IsSame(original->getShape()));
        EXPECT_EQ(copy.getDimension(), 3);
    }
}

TEST(TopoEntity, FreshEntityState)
{
    TopoEntity entity(box(1, 1, 1), "Solid_1");
    EXPECT_EQ(entity.getId(), 0);
    EXPECT_TRUE(entity.isPrimary());
    EXPECT_FALSE(entity.isMarked());
    // Until saveBrep runs, the record's path is empty.
    EXPECT_EQ(entity.toJson(), (nlohmann::json{{"name", "Solid_1"}, {"id", 0}, {"path", ""}}));
    entity.setMarked();
    EXPECT_TRUE(entity.isMarked());
    entity.clearMarked();
    EXPECT_FALSE(entity.isMarked());
}

TEST(TopoEntity, IsPartOfNeedsTheRightDimensionPair)
{
    TopoDS_Shape solid = box(10, 10, 10);
    TopoDS_Shape face = firstSubShape(solid, TopAbs_FACE);
    TopoDS_Shape edge = firstSubShape(face, TopAbs_EDGE);
    // An edge rebuilt from its end points is a different OCCT object.
    std::vector<TopoDS_Shape> ends = subShapes(edge, TopAbs_VERTEX);
    TopoDS_Shape copiedEdge = segment(BRep_Tool::Pnt(TopoDS::Vertex(ends[0])), BRep_Tool::Pnt(TopoDS::Vertex(ends[1])));
    auto solidEntity = entityOf(solid);
    auto faceEntity = entityOf(face);

    // copiedEdge is a separate object, so being part of the face and of the solid is decided by
    // geometry. The check runs only from lower to higher dimension: a solid is not part of a face,
    // and a second face of the same box is not part of the first.
    EXPECT_TRUE(entityOf(copiedEdge)->isPartOf(faceEntity));
    EXPECT_TRUE(entityOf(copiedEdge)->isPartOf(solidEntity));
    EXPECT_TRUE(faceEntity->isPartOf(solidEntity));
    // isPartOf also accepts a plain shape instead of an entity.
    EXPECT_TRUE(faceEntity->isPartOf(solid));
    EXPECT_FALSE(entityOf(subShapes(solid, TopAbs_FACE)[1])->isPartOf(faceEntity));
    EXPECT_FALSE(solidEntity->isPartOf(faceEntity));
    EXPECT_FALSE(faceEntity->isPartOf(entityOf(box(10, 10, 10, 50, 0, 0))));
}

TEST(TopoEntity, SharedEdgesAndFacesAreFoundGeometrically)
{
    // Two separate boxes touching along x = 10: the touching faces are
    // different OCCT objects at the same place.
    auto left = entityOf(box(10, 10, 10));
    // right starts at x = 10, where left ends; far starts at x = 30, leaving a gap of 10 to right.
    auto right = entityOf(box(10, 10, 10, 10, 0, 0));
    auto far = entityOf(box(10, 10, 10, 30, 0, 0));
    EXPECT_TRUE(left->sharesFaceWith(right));
    EXPECT_TRUE(left->sharesEdgeWith(right));
    EXPECT_FALSE(left->sharesFaceWith(far));
    EXPECT_FALSE(left->sharesEdgeWith(far));
}

TEST(TopoEntity, SaveBrepAndReadBackRestoresTheEntity)
{
    ScopedTempFolder temp;
    GeometryFolder directory;
    TopoDS_Shape face = rectangle(10, 4, 1, 2);
    TopoEntity saved(face, "Face_1", 12);
    saved.saveBrep(directory.str());
    // The recorded path is relative to the folder given to saveBrep and is built from the entity's
    // name.
    EXPECT_EQ(saved.toJson()["path"], "/geometry/raw/Face_1.brep");
    EXPECT_TRUE(fs::exists(directory.folder.path() / "geometry" / "raw" / "Face_1.brep"));

    // Dumping and parsing again checks that the record still works after passing through text.
    nlohmann::json record = nlohmann::json::parse(saved.toJson().dump());
    TopoEntity restored(record, directory.str());
    EXPECT_EQ(restored.getName(), "Face_1");
    EXPECT_EQ(restored.getId(), 12);
    EXPECT_EQ(restored.toJson(), saved.toJson());
    EXPECT_EQ(restored.getDimension(), 2);
    EXPECT_TRUE(restored.isPrimary());
    // The shape read from the file is a new object, not IsSame with the saved one, but it matches
    // by geometry in both directions.
    EXPECT_FALSE(restored.getShape().IsSame(face));
    EXPECT_TRUE(isSameShape(restored.getShape(), face));
    EXPECT_TRUE(isSameShape(face, restored.getShape()));
}

TEST(TopoEntity, JsonRecordErrors)
{
    ScopedTempFolder temp;
    GeometryFolder directory;
    TopoEntity(box(1, 1, 1), "Solid_1").saveBrep(directory.str());

    // A record without an id gives id 0, the same as a fresh entity.
    TopoEntity withoutId({{"name", "Solid_1"}, {"path", "/geometry/raw/Solid_1.brep"}}, directory.str());
    EXPECT_EQ(withoutId.getId(), 0);

    EXPECT_EQ(tavinErrorOf([&] { TopoEntity({{"name", "Face_3"}, {"path", ""}}, directory.str()); }),
              "No shape path specified for entity Face_3");
    // The message joins the folder, a '/' and the path as given, so a path starting with '/' shows
    // as '//'; the cases below join the same way.
    EXPECT_EQ(tavinErrorOf([&] { TopoEntity({{"name", "Face_3"}, {"path", "/missing.brep"}}, directory.str()); }),
              "Brep file." + directory.str() + "//missing.brepdoes not exist");

    std::ofstream(directory.folder.path() / "broken.brep") << "this is not a BREP file\n";
    // A file that exists but does not hold BREP text is refused as unreadable.
    EXPECT_EQ(tavinErrorOf([&] { TopoEntity({{"name", "Face_4"}, {"path", "broken.brep"}}, directory.str()); }),
              "Could not read BREP file " + directory.str() + "/broken.brep for entity Face_4");

    // OCCT's own failure while reading stays inside the reader.
    std::ofstream(directory.folder.path() / "singular.brep") << fixtures::brepWithSingularLocation(temp.str());
    // Only the start of the message is fixed: rfind from position 0 returns 0 only when the text
    // begins with that prefix.
    EXPECT_EQ(tavinErrorOf([&] { TopoEntity({{"name", "Face_5"}, {"path", "singular.brep"}}, directory.str()); })
                  .rfind("Could not read BREP file " + directory.str() + "/singular.brep", 0),
              0u);

    // Each id is refused: a float far beyond int range, 2^32, a fraction, a string and the largest
    // unsigned 64-bit value. The message repeats the id as dumped JSON.
    for (const auto& id : {nlohmann::json(3e43), nlohmann::json(4294967296LL), nlohmann::json(1.5),
                           nlohmann::json("7"), nlohmann::json(18446744073709551615ULL)})
        EXPECT_EQ(tavinErrorOf([&] {
                      TopoEntity({{"name", "Solid_1"}, {"id", id}, {"path", "/geometry/raw/Solid_1.brep"}},
                                 directory.str());
                  }),
                  "Entity Solid_1: id " + id.dump() + " is not a whole number that fits an int");
    // 2147483647, the largest int, is accepted, so the upper bound is inclusive.
    TopoEntity largest({{"name", "Solid_1"}, {"id", 2147483647}, {"path", "/geometry/raw/Solid_1.brep"}},
                       directory.str());
    EXPECT_EQ(largest.getId(), 2147483647);
}

TEST(TopoEntity, SaveBrepRefusesNamesThatLeaveTheFolder)
{
    ScopedTempFolder temp;
    GeometryFolder directory;
    // The last name holds a NUL inside it; giving the length 7 keeps that character, where a plain
    // C string would end at the NUL.
    const std::string names[] = {"", "..", "../../escaped", "sub/Face_1", "..\\Face_1", std::string("Face\0_1", 7)};
    for (const std::string& name : names) {
        TopoEntity entity(rectangle(1, 1), name);
        std::string message = tavinErrorOf([&] { entity.saveBrep(directory.str()); });
        // Each name is refused, and the path in the record stays empty.
        EXPECT_NE(message.find("Cannot save BREP file of entity"), std::string::npos) << name;
        EXPECT_EQ(entity.toJson()["path"], "") << name;
    }
    // Nothing was written inside the folder, and nothing beside it under the name that climbs out.
    EXPECT_EQ(directory.fileCount(), 0);
    EXPECT_FALSE(fs::exists(directory.folder.path().parent_path() / "escaped.brep"));
}

TEST(TopoEntity, SaveBrepIntoMissingFolderFails)
{
    ScopedTempFolder temp;
    TemporaryFolder bare; // without "/geometry/raw"
    TopoEntity entity(rectangle(1, 1), "Face_1");
    // Without geometry/raw the write fails, the message names the full target path, and the
    // record's path stays empty.
    EXPECT_EQ(tavinErrorOf([&] { entity.saveBrep(bare.str()); }),
              "Could not write BREP file " + bare.str() + "/geometry/raw/Face_1.brep for entity Face_1");
    EXPECT_EQ(entity.toJson()["path"], "");
}
