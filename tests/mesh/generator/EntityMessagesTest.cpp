// The messages between the meshing pipeline and its workers.
#include <mystdlib.h>
#include <meshing.hpp>

#include "mesh/generator/parallel/EntityMessages.h"
#include "mesh/netgen/ByteStreams.h"
#include "mesh/netgen/NetgenMesh.h"
#include "tavin_exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Serialises a result into a fresh string through a StringSink, so each test can hand the same
// bytes to a ByteReader and read them back.
std::string resultBytes(const EntityResult& result, const NetgenMesh* mesh)
{
    std::string bytes;
    StringSink sink(bytes);
    writeEntityResult(result, mesh, sink);
    return bytes;
}

} // namespace

TEST(EntityMessages, ResultComesBackWithNotesAndMesh)
{
    NetgenMesh mesh;
    mesh.mesh->AddPoint(netgen::Point3d(0.1, 0.2, 0.3));
    mesh.mesh->AddPoint(netgen::Point3d(1.0 / 3, 2, 3));
    EntityResult result;
    result.dimension = 3;
    result.entityId = 7;
    result.entityName = "Solid_7";
    // Two log entries, so that checking the size and then entry 1 shows that both the count and
    // the order survive the round trip.
    result.notes.log = {{4, "a warning"}, {128, "an info"}};
    result.notes.progress = {"Meshing solid 7 / 9"};
    result.notes.meshingLog = "Netgen says\n";
    result.notes.output = "printed\n";

    // The result is written with its mesh and read into a separate empty mesh, so every value
    // checked below had to travel through the bytes.
    ByteReader reader(resultBytes(result, &mesh));
    NetgenMesh back;
    const EntityResult read = readEntityResult(reader, back);
    EXPECT_EQ(read.dimension, 3);
    EXPECT_EQ(read.entityId, 7);
    EXPECT_EQ(read.entityName, "Solid_7");
    EXPECT_EQ(read.failure, "");
    ASSERT_EQ(read.notes.log.size(), 2u);
    EXPECT_EQ(read.notes.log[1].level, 128);
    EXPECT_EQ(read.notes.log[1].text, "an info");
    EXPECT_EQ(read.notes.progress, result.notes.progress);
    EXPECT_EQ(read.notes.meshingLog, "Netgen says\n");
    EXPECT_EQ(read.notes.output, "printed\n");
    ASSERT_EQ(back.mesh->GetNP(), 2);
    // Both points were added, so GetNP is 2 and Point(2) is the second one. Exact equality with
    // 1.0 / 3 shows that coordinates come back bit for bit rather than rounded.
    EXPECT_EQ(back.mesh->Point(2)(0), 1.0 / 3);
}

TEST(EntityMessages, FailedResultCarriesNoMesh)
{
    NetgenMesh mesh;
    mesh.mesh->AddPoint(netgen::Point3d(0, 0, 0));
    EntityResult result;
    result.entityName = "Face_3";
    result.failure = "Could not create face mesh (Face_3)";
    ByteReader reader(resultBytes(result, &mesh));
    NetgenMesh back;
    // The sent mesh holds a point, yet the empty mesh read back shows that a result with a failure
    // text carries no mesh data.
    EXPECT_EQ(readEntityResult(reader, back).failure, result.failure);
    EXPECT_EQ(back.mesh->GetNP(), 0);
}

TEST(EntityMessages, TaskComesBackAsWritten)
{
    EntityTask task;
    task.dimension = 2;
    task.entityId = 12;
    task.entityName = "Face_12";
    task.shape = "DBRep_DrawableShape ...";
    task.maxh = 2.5;
    task.minh = 0.1;
    task.grading = 0.3;
    task.sizeFactor = 0.8;
    task.boundaryLayers = {0.1, 0.14};
    // The NUL byte is a real content byte here, so a read that stopped at the first zero would
    // fail the check below.
    task.boundaryMesh = std::string("\0\1\2", 3);
    task.localSizes = "tree";
    task.growingSurfaces = {1, 3};
    task.heldSurfaces = {2};
    task.surfaceNames = {"Face_1", "Face_2", "Face_3"};
    std::string bytes;
    StringSink sink(bytes);
    writeEntityTask(task, sink);
    ByteReader reader(bytes);
    const EntityTask read = readEntityTask(reader);
    EXPECT_EQ(read.entityName, "Face_12");
    EXPECT_EQ(read.shape, task.shape);
    EXPECT_EQ(read.sizeFactor, 0.8);
    EXPECT_EQ(read.boundaryLayers, task.boundaryLayers);
    EXPECT_EQ(read.boundaryMesh, task.boundaryMesh);
    EXPECT_EQ(read.growingSurfaces, task.growingSurfaces);
    EXPECT_EQ(read.heldSurfaces, task.heldSurfaces);
    EXPECT_EQ(read.surfaceNames, task.surfaceNames);
}

TEST(EntityMessages, DamagedMessagesAreRefused)
{
    EntityResult result;
    result.entityName = "Solid_1";
    // This result has no failure and no mesh. Its bytes are the base for the cut and enlarged
    // copies below.
    const std::string bytes = resultBytes(result, nullptr);
    NetgenMesh back;
    // A task read as a result, a cut message, a list longer than the message.
    EntityTask task;
    std::string taskBytes;
    StringSink sink(taskBytes);
    writeEntityTask(task, sink);
    ByteReader wrongKind(taskBytes);
    // A task's bytes must be refused by the result reader, so the two message kinds are told apart
    // in the data itself.
    EXPECT_THROW(readEntityResult(wrongKind, back), tavin_exception);
    // Dropping the last byte must make the reader throw rather than read past the end.
    ByteReader cut(bytes.substr(0, bytes.size() - 1));
    EXPECT_THROW(readEntityResult(cut, back), tavin_exception);
    std::string huge = bytes;
    // The log count follows magic, dimension, id and the two texts.
    const std::size_t logCount = 4 + 4 + 4 + 8 + result.entityName.size() + 8;
    // This overwrites byte 42, the last of the count's eight bytes. The test expects this to raise
    // the count beyond what the remaining bytes could hold.
    huge[logCount + 7] = 0x7f;
    ByteReader tooLong(huge);
    EXPECT_THROW(readEntityResult(tooLong, back), tavin_exception);
}
