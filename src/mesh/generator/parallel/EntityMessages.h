#pragma once

// The messages between the process that runs a meshing pipeline and the
// processes that mesh its entities. The local executor (WorkerPool, forked
// workers) sends only results: a forked worker has the task in its memory
// already. A distributed engine (workers on other machines, the same
// messages over MPI) would send the tasks too; EntityTask holds what such a
// worker needs to mesh an entity exactly as the pipeline would here. See the
// README, "Meshing in worker processes".

#include <cstdint>
#include <string>
#include <vector>

class ByteReader;
class ByteSink;
class NetgenMesh;

// One log record made while the entity was meshed (easylogging++ level).
struct LogRecord
{
    int level = 0;
    std::string text;
};

// What meshing the entity said besides its mesh, to be said again by the
// merging process when it takes the result, in the order one process would
// have said it.
struct EntityNotes
{
    std::vector<LogRecord> log;
    // Progress messages posted while the entity was meshed.
    std::vector<std::string> progress;
    // Netgen's own output (the meshing log).
    std::string meshingLog;
    // What went to standard output and standard error.
    std::string output;
};

// The result of meshing one entity: its Netgen mesh follows in the message
// (NetgenMeshBytes) unless it failed.
struct EntityResult
{
    int dimension = 0;
    int entityId = 0;
    std::string entityName;
    // Empty when meshed; else the failure's message (it names the entity).
    std::string failure;
    EntityNotes notes;
};

// One entity to mesh, everything a worker without the pipeline's state
// needs: the shape, the sizes, the boundary mesh it is meshed inside and the
// local sizes it is meshed against.
struct EntityTask
{
    int dimension = 0; // 2: a face, 3: a solid
    int entityId = 0;
    std::string entityName;
    // The entity's shape as BREP text.
    std::string shape;
    double maxh = 0, minh = 0, grading = 0, sizeFactor = 1;
    std::vector<double> boundaryLayers;
    // NetgenMeshBytes of the boundary: a face's edge segments, numbered as
    // the face's mesh numbers them; a solid's face triangles and edge
    // segments, merged as the solid's mesh merges them.
    std::string boundaryMesh;
    // LocalSizeTreeBytes of the shared local-size tree the entity is meshed
    // against.
    std::string localSizes;
    // Solids growing layers: which of their faces (merge order) grow them,
    // which are held, and the faces' names for messages.
    std::vector<int> growingSurfaces;
    std::vector<int> heldSurfaces;
    std::vector<std::string> surfaceNames;
};

// The result, then (when it has one) the mesh.
void writeEntityResult(const EntityResult& result, const NetgenMesh* mesh, ByteSink& sink);
// Reads the result; its mesh, when it has one, into mesh (empty). Throws
// tavin_exception for a damaged message.
EntityResult readEntityResult(ByteReader& reader, NetgenMesh& mesh);

void writeEntityTask(const EntityTask& task, ByteSink& sink);
EntityTask readEntityTask(ByteReader& reader);
